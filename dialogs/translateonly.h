// The translation-only run of the transformation: the input atoms shifted by
// the pre-symmetry translation into the new atoms, and their listing.
#pragma once

// Fills inat[1] with the input atoms moved by posttrans and brought into the
// cell, then writes the listing listname. Data set 1's cell and symmetry,
// trlisting and iset are left alone. Returns 0 when the listing was written,
// -1 after a message when it was not (an old listing then stays as it was).
int translateonly(const char* listname);
