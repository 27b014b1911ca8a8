// The structures of the writers' round trips (roundtrip_test.cpp) and of
// the export files that outside readers check (check_exports.py), each made as
// data set 0 with the labels on the occupants and no title.
#pragma once

#include <string>

// NaCl in F m -3 m without temperature factors.
void makenacl();
// P 1 21/c 1: Fe with U aniso, O1 partly occupied (0.3725) on a general position,
// Mn half occupied on the inversion centre.
void makep21c();
// Fluorapatite in P 63/m, U iso 0.01.
void makeapatite();
// CuO in C 2/c as its 8 operator lines (centring and inversion written out)
// beside the lattice code C; O occupied 0.9.
void makec2cops();
// Two atoms in a triclinic P 1 cell, O1 occupied 0.8.
void makep1();
// Corundum in R -3 c on hexagonal axes ("R -3 c:H"), U iso; O occupied 0.95.
void makecorundum();
// Sr and Bi in R -3 m on hexagonal axes in the reverse setting, as a reader
// leaves a file that lists the 36 operators (the centring +(1/3 2/3 1/3),
// +(2/3 1/3 2/3) written out) beside the symbol 'R -3 m': custom lines on a
// primitive lattice, named after the obverse group.
void makereverse();
// makep21c's structure on the cell 2a x b x c as data set 1, its group kept as
// a transformation keeps it: custom lines named "P 1 21/c 1 (new axes)". The
// transformation writes its listing to the file listing.
void makenewaxes(const std::string& listing);
