// The doorway between the structure data and the space-group library: every
// part of the program that needs symmetry goes through these operations. They
// work on the data set they are given and show the library's errors.
#pragma once

#include <memory>
#include <optional>

#include "core/powder_settings.h"  // PowderSettings, ReflectionList

struct SgInfo;
struct TabSgNameRow;
struct CrystalDataSet;

// Sets the number, symbols, centric flags and operator lines of d from a symbol of the given kind (0 Hermann-Mauguin, 1 Hall, 2 number text),
// with the monoclinic table choice volchoice and the reduced flag (1 the
// representative operators, 0 the complete group), and checks them against the
// cell and axes. Returns 0 on success, 1 on failure.
int setspacegroup(CrystalDataSet& d, const char* symbol, int kind, int volchoice, int reduced);

// The row of the symbol table that a symbol of the given kind (as for
// setspacegroup, with table choice "A") names, or null when it names none (a
// symbol the table does not know, or a Hall symbol of a setting outside it).
// Shows nothing and writes nothing into a data set.
const TabSgNameRow* symbolrow(const char* symbol, int kind);

// Whether an H-M or Schoenflies symbol names its axes itself: a setting code
// after ":" or a setting letter H or R at its end ("R -3 m H").
bool namessetting(const char* symbol);

// The row that an import takes for a symbol of the given kind on a cell
// (edges, angles in radians): symbolrow's row, except that an R group named
// by an H-M symbol or a number without its axes is on rhombohedral axes on
// every cell that is not hexagonal (hexshape). Null as for symbolrow. Shows
// nothing.
const TabSgNameRow* symbolrowoncell(const char* symbol, int kind, const double cell[6]);

// Gives d the table setting of row (its Hall symbol as the symbol
// source, its number, symbols, lattice, centric flags and representative
// operator lines), without the checks against the cell and axes: for a set
// whose cell was made for the group. Returns 0, or 1 after the message.
int settabulated(CrystalDataSet& d, const TabSgNameRow* row);

// True when the set has symmetry to work with: a space group, operator lines,
// a symbol or Cartesian symmetry. A new cell for which none was given has none.
bool symmetrygiven(const CrystalDataSet& d);

// Releases a group that sgbuild built: the library's two lists and the record.
struct SgRelease {
    void operator()(SgInfo* sg) const;
};
// A group built for absence tests; it owns the library's lists, which sgfree
// (or the end of the value) releases.
using BuiltGroup = std::unique_ptr<SgInfo, SgRelease>;

// Builds the group of data set d (symbol by symsource; a set with custom
// symmetry by its operator lines) for the caller, who holds it from sgbuild to
// sgfree; null after a message (a set without symmetry says so, as the new
// cell when set is 1).
BuiltGroup sgbuild(const CrystalDataSet& d, int set);
// Absence test of h k l against a group that sgbuild built: positive (or -2
// and below) when systematically absent, 0 when allowed, -1 when the library
// failed.
int sgabsent(const SgInfo& group, int h, int k, int l);
// Releases the group (null afterwards).
void sgfree(BuiltGroup& group);

// The powder reflection list of data set d (data set number set) up to the
// given indices within the limits of the powder settings s (the group as
// sgbuild makes it; see Simple_hklList). None, after the message, when the
// space group cannot be set up.
std::optional<ReflectionList> hkllist(const CrystalDataSet& d, int set, const PowderSettings& s, int hmax, int kmax,
                                      int lmax);

// Parses every operator line of d into its matrices, completes a
// centrosymmetric list by the inversion, and sets nmat, nmatall and matvalid.
void symmats(CrystalDataSet& d);
// Parses line i of d into matrix slot nmat - 1; false when it does not parse.
bool symmatline(CrystalDataSet& d, int i);
// Detects lattice centring and an inversion centre among the operators and, on
// the user's consent, removes the extra lines. A question left unanswered
// (Escape) stops the reduction: false, with d as it was.
bool symreduce(CrystalDataSet& d, int centring, int inversion);
// Derives the space-group symbols of d from its operator lines. When the user
// leaves one of the reduction's questions unanswered, the derivation stops:
// false with *stopped set (when given) and d as it was.
bool sgfromxyz(CrystalDataSet& d, bool* stopped = nullptr);
