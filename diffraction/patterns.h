// The pattern drawings as the output code's picture kinds.
#pragma once

// Registers powspec as picture kind 1 and prspec as kind 2 with the output
// host hooks (output/hooks.h).
void registerpatterns();
