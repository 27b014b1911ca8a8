// Expansion of the atoms of a data set into every position of its unit cell.
#pragma once

#include <cstdio>

#include "core/xtal.h"  // CrystalDataSet

// Positions generated in the old cell by the last expansion that wrote a
// listing for data set 0 or the working copy.
inline int noldcell = 0;
// Non-zero while a transformation writes its listing to ftrans; callers outside
// a transformation set it to 0 around their expansion.
inline int trlisting = 0;
inline std::FILE* ftrans = nullptr;

// Volume of the current set's cell in cubic angstroms (non-periodic axes use the
// atoms' extent along them).
double cellvolume();
// Releases cellat and allocates a fresh block sized for the current set. A cell
// whose volume is not finite (inconsistent angles) is reported and the block is
// sized from the atom count alone; the result is then false.
bool alloccell();
// Expands the first *natoms atoms of inat[set] with the symmetry of xtal[iset]
// into cellat, sets *ncell to the number of positions and recounts each atom's
// mult. An atom that repeats an earlier atom on its orbit (see
// mergeequivalent) gives no positions; parts of one site keep theirs. On an
// axis marked non-periodic no lattice translation applies.
void fillcell(int set, int* natoms, int* ncell);
// Merges the input atoms of data set 0 that lie, within the expansion's
// tolerance, on a symmetry-equivalent position of an earlier atom (its
// symmetry that of xtal[iset]). Atoms of the same elements on one orbit whose
// occupancies add up to at most one (within 0.01) are parts of one site: the
// first takes their summed occupancy. Adding up to more, they repeat one atom
// (a file that lists every atom of the cell): the first stays as it is and
// the others are left out. Atoms of other elements join the first atom's site
// as further occupants. Occupancies given per general position (pergeneral)
// are compared as the site's. No atom is merged along an axis that the set
// marks non-periodic. One message says how many atoms
// were merged and how many left out; returns the number of atoms that went.
// The cell is expanded afresh (cellat, natcell and every mult).
int mergeequivalent(bool pergeneral = false);
// Number of general positions of a data set: its operator lines, doubled for a
// centrosymmetric list (acentric 0), doubled again for A, B, C and I centring,
// tripled for R and multiplied by 4 for F. Site occupancies relative to the
// general position scale by it.
int genpositions(const CrystalDataSet& d);
// The lattice code of a lattice letter: 1 P, 2 A, 3 B, 4 C, 5 F, 6 I, 7 R, 8 S,
// 9 T; 1 for any other letter.
int latcodeofletter(int letter);
// Lattice code of the first character of a lattice text (P 1 .. R 7, other 1, S
// and T included).
int latcodeof(const char* lattice);
// Centring vectors of a lattice code (the zero vector first); returns their
// number, 0 for an unknown code.
int centrings(int latcode, const double (**vectors)[3]);

// Always true: the expansion calls it in place of parsing operator texts when a
// data set carries Cartesian symmetry.
bool symready();
