// The pattern drawings as the output code's picture kinds.
#pragma once

struct Document;
struct PowderLists;

// Registers the powder pattern (powspec) as picture kind 1 and the precession
// pattern (prspec) as kind 2 with the output host hooks (output/hooks.h). They
// draw the current set of d with the program's powder and precession settings,
// the powder pattern from that set's list in lists; d and lists are kept for
// the drawings and must outlive the registration.
void registerpatterns(Document& d, const PowderLists& lists);
