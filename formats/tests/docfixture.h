// Documents for the formats tests, benchmarks and the export files checked by
// outside readers: built directly in the program-wide records, as a reader or
// the atom dialogs leave them.
#pragma once

#include <string>

// Clears every record that the data file holds (to zeros, not defaults), so that
// a value read back can only have come from the file.
void cleardocument();

// A document that uses every line of the data file: set 0 with three atoms (three
// occupants and a U aniso factor; no occupants, an empty label and type symbol
// and a B iso factor; a vector), set 1 with custom operator lines holding blanks
// and a 120-character Cartesian text, and settings unlike the defaults.
void makedocument();

// Gismondine (P 1 1 21/a, B iso) with 19 sites, SI3 holding Si 0.2 and Al 0.8, as
// the CIF reader builds it from the IZA file.
void makegismondine();
// SiC in F -4 3 m (Si 0,0,0 and C 1/4,1/4,1/4, U iso 0.005).
void makesic();
// n atoms with three occupants each in P 1 21/c 1 (benchmarks).
void makelarge(int n);

// The whole text of a file ("" when it cannot be read).
std::string slurp(const std::string& path);
void spill(const std::string& path, const std::string& text);
