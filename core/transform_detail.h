// What the files of the transformation share among themselves (not part of its
// interface, core/transform.h): the carrying of positions, vectors and tensors
// to the new axes and the record's lines (core/transform.cpp), the old group
// on the new axes (core/transform_oldgroup.cpp), the working state of a
// full-cell run with its site rules (core/transform_cells.cpp), the merge of
// partners (core/transform_partners.cpp) and the symmetry cycles
// (core/transform_cycles.cpp).
#pragma once

#include <utility>
#include <vector>

#include "core/cellexp.h"            // ExpandedCell
#include "core/transform_listing.h"  // TransformRecord
#include "core/transform_settings.h"
#include "core/xtal.h"

namespace xfwork {

using Record = TransformRecord;

// A zero edge becomes 1 and a zero angle a right angle.
void fixoldcell(CrystalDataSet& d);

// Whether the old cell, its zero constants taken as fixoldcell takes them, is a
// cell: false after the message that says which constant is none and why.
bool oldcellusable(const CrystalDataSet& d);

// Old fractional coordinates x to new ones, reduced into the cell.
void tonew(const TransformSettings& xf, const double x[3], double p[3]);

// A vector carried to the new axes (no translation).
void vectonew(const TransformSettings& xf, const double v[3], double out[3]);

// Re-expresses the anisotropic temperature factor of input atom i on the new
// axes as new atom o (i itself when not given). The factor goes through beta
// (type 0, whose 12, 13, 23 values are the off-diagonal elements of the
// tensor), a tensor in reciprocal-lattice indices: with h_old = xmatinv h_new
// it becomes beta' = xmatinv^T beta xmatinv. For the image of the atom under
// an old operator of rotation r (old axes) the tensor is r beta r^T first.
// Both data sets' reciprocal cells must be current.
void newtensor(Document& doc, const TransformSettings& xf, int i, int o = -1, const double (*r)[3] = nullptr);

void copylabel(char (&to)[7], const char* from);

void copysymbol(char (&to)[40], const char* from);

// An atom as a line of the listing: its label, type, position, merge count
// and vector.
Record::Line atomline(const AtomSite& a);

// A position as a line of the listing, named by its source atom among atoms;
// its type is the position's own, or the source's (sourcetype).
Record::Line positionline(const CellAtom& p, const AtomSite* atoms, bool sourcetype, const double* xyz = nullptr);

// The head and the number formats of a record.
void startrecord(Record& rec, const Document& doc, const TransformSettings& xf, bool fullcells);

Record::OldCell oldcellstep(const CrystalDataSet& d, double volume);

Record::Matrix matrixstep(const TransformSettings& xf);

Record::NewCell newcellstep(const CrystalDataSet& d, double volume, double ratio);

// What an expansion met and the positions it made (when it made any).
// The positions' source numbers refer to atoms: the working copy for the old
// cell, data set 1's atoms for the new cell (newcell).
void noteexpansion(Record& rec, const ExpandedCell& cell, const AtomSite* atoms, bool newcell);

// The working state of one run: the document, the settings and the record it
// fills, and for full cells the working copy of the atoms and the state of
// the reduction.
struct Run {
    Run(Document& d, const TransformSettings& s, Record& r) : doc(d), xf(s), rec(r) {}
    Document& doc;
    const TransformSettings& xf;
    Record& rec;
    // The working copy: the input atoms, shifted by the pre-symmetry
    // translation, whose old-cell positions the run carries; after a
    // recycling the unique atoms of the cycle before.
    AtomList work;
    double tol[3] = {0, 0, 0};
    // One position: within 0.01 A (and the tolerance) on every axis.
    double same[3] = {0, 0, 0};
    int ngen = 0;
    bool anyvec = false;
    // The positions of the last expansion: the old cell (the working copy),
    // then the new cell of each symmetry cycle.
    ExpandedCell cell;
    // The new cell's positions while they are carried and completed; their
    // source numbers refer to the working copy.
    CellSites newcell;
    // Pairs of working-copy atoms (numbers from 1, the smaller first) whose
    // positions lie within the tolerance yet stay apart: images of one partial
    // atom about a symmetry element, or atoms of one element whose
    // occupancies add up to more than one.
    std::vector<std::pair<int, int>> apart;
    // Pairs of atoms of one element whose positions coincided and were merged
    // into the first: what went is listed and said once.
    std::vector<std::pair<int, int>> merged;
    // For each unique atom of the reduction, the working-copy atom it came from.
    std::vector<int> usource;
};

// ---------------------------------------------------------------- the old group on new axes

// True when data set 1 holds data set 0's own operators, so that they are
// written on the old axes.
bool keepsoldgroup(const Document& doc);

// True when the matrix is the unit matrix and both translations are zero.
bool unchangedaxes(const TransformSettings& xf);

// Data set 0's group applied to the new cell's fractions as it stands would
// put atoms where the new cell has none (an F-centred group on its primitive
// cell gives four times the atoms). When data set 1 keeps that group, its
// operators are rewritten on the new axes (opsonnewaxes).
//
// The set's name then names what its lines hold: a group that is one of the
// table's settings takes that setting (its Hall symbol as the symbol source);
// any other stays custom lines on a primitive lattice, named after the old
// group, and the calculations take its group from the lines.
//
// An operator that the matrix does not carry into a whole-number rotation
// does not map the new cell onto itself, and one whose translation on the new
// axes is not in twelfths cannot be written as a line: the set keeps the
// operators that can (they form a subgroup), or P 1 when the old lattice's
// translations themselves cannot be written or the lines would not fit a set;
// one message says which limit it met. The old operators never act on the
// new fractions. Data set 0's matrices must be current. True when the group
// was trimmed (a subgroup or P 1): its operators then make fewer atoms from
// one atom than the old group did. What the listing reports goes to rec.
bool oldgrouponnewaxes(Document& doc, const TransformSettings& xf, Record& rec);

// ---------------------------------------------------------------- full cells

// Total occupancy of a site.
double siteocc(const AtomSite& a);

// Two positions of working-copy atoms a and b (numbers from 1) that lie within
// the tolerance of each other but are not one position: they stay apart when
// they are images of one atom whose occupancy is at most a half (a partial
// atom beside a symmetry element: each image holds its own part), or belong
// to two atoms of one element (disorder partners adding up to more than one,
// a second atom beside the first). Two atoms of other elements are a clash of
// positions, merged as such.
bool keptapart(const AtomList& work, int a, int b);

// Whether the pair of working-copy atoms a and b was noted as kept apart.
bool isapart(const Run& run, int a, int b);
void noteapart(Run& run, int a, int b);

// Distance of p from y on one axis across the cell boundary: d is the distance,
// q is p moved by one cell towards y when the short way crosses the boundary.
void wrapdist(double p, double y, double* d, double* q);

// Disorder partners: two partial atoms of the working copy whose positions in
// the old cell lie closer than the coincidence tolerance (xftol, in angstroms)
// become occupants of one site, as the import consolidates duplicate atoms,
// when their occupancies add up to at most a full site and the site has room
// for the occupants. The site (the first atom's) moves to the mean of the
// partners' positions weighted by their occupancies, and the old cell is
// expanded again without the partners that joined it. The listing names every
// pair merged and every site moved. Partners adding up to more than one stay
// apart (keptapart).
void mergepartners(Run& run);

// The symmetry cycles: reduction (or FINDSYM), expansion with the new
// symmetry, and recycling on the user's request.
void symmetrycycles(Run& run);

}  // namespace xfwork
