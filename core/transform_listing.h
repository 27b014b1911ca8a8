// The text of the "Transformed Data" listing that the transformations of
// core/transform.h write (writehead, the listing's head, is declared there).
#pragma once

#include <cstdio>

#include "core/cellexp.h"  // ExpansionNotes
#include "core/xtal.h"

namespace translist {

// Old cell with its volume and the old symmetry.
void writeoldcell(std::FILE* f, double vold);
// Pre-matrix translations, conversion matrix, post-matrix translations.
void writematrix(std::FILE* f);
// New cell with its volume and the volume ratio.
void writenewcell(std::FILE* f, double vnew, double ratio);
// The new symmetry line of the input-atoms run.
void writenewsymmetry(std::FILE* f);
// The new atoms of the input-atoms run, one per input atom.
void listnewinput(std::FILE* f);
// What an expansion met (notes) and the positions it made in the old cell, or
// in the new one (newcell): ncell positions of cell, atoms their source atoms.
void listexpansion(std::FILE* f, bool newcell, const ExpansionNotes& notes, const CellAtom* cell, int ncell,
                   const AtomSite* atoms);
// Two coincident positions of different types: the heading, both atoms (the new
// one at q).
void writeclash(std::FILE* f, const char* heading, const CellAtom& k, const CellAtom& other,
                const double q[3]);
// All positions of the new cell (newcellat), with vectors when any atom has one.
void listnewcell(std::FILE* f, bool anyvec);
// The symmetry-unique atoms of the new cell (inat[1]).
void listunique(std::FILE* f, bool anyvec);

}  // namespace translist
