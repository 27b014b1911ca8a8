// Readers of the Rietveld refinement and ORTEP files (GSAS experiment files,
// DBWS and LHPM control files, RIETAN structure files, FULLPROF control files,
// ORTEP instruction files), and the small column helpers they share.
#pragma once

#include <string>
#include <vector>
#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ReadInput;
struct ReadRecord;

// The readers (formats/readrecord.h): each reads one phase of its file into
// the record, the user choosing the phase of a file of several. DBWS, LHPM
// and ORTEP read their text as a Fortran unit (formats/fortran.h); a DBWS file
// that does not fit the newer layout may be read again in the older one, as
// the user answers.
void readgsas(const ReadInput& in, ReadRecord& out);
void readdbws(const ReadInput& in, ReadRecord& out);
void readlhpm(const ReadInput& in, ReadRecord& out);
void readortep(const ReadInput& in, ReadRecord& out);
void readrietan(const ReadInput& in, ReadRecord& out);
void readfprof(const ReadInput& in, ReadRecord& out);

// Columns from..from+width-1 (counted from 1) of line, cut at its end (line
// feed, carriage return or NUL): the text as it stands.
std::string columns(const char* line, int from, int width);
// The same field with leading and trailing blanks removed.
std::string trimmedfield(const char* line, int from, int width);
// The field read as one real number: false when it is blank or holds anything
// besides the number and blanks.
bool colreal(const char* line, int from, int width, double& value);

// An atom count read from a file: false when count + 10 does not fit an int
// (such a count is unreadable). prealloc is the count the atom array is first
// sized for: the count itself, but never more than a bound, since the array
// grows with the atoms actually read.
bool countfits(long long count);
int prealloc(int count);

// The Cartesian components of the cell edges as rows, x along a and y in the
// a-b plane: (a, 0, 0), (b cos gamma, b sin gamma, 0), (c cos beta,
// c (cos alpha - cos beta cos gamma) / sin gamma, c V / sin gamma) with V the
// root of 1 + 2 ca cb cg - ca^2 - cb^2 - cg^2. False (m untouched) when sin
// gamma is 0 or the root is not positive: such angles close no cell.
bool edgematrix(double a, double b, double c, double alpha, double beta, double gamma, double rad,
                double m[3][3]);

// The value printed with "%width.decimals f", or with fewer decimals when that
// is wider than width, so that a fixed-column card keeps its columns (a value
// that does not fit even without decimals is printed whole).
std::string fitfield(double value, int width, int decimals);

// One operator of an explicit symmetry listing: the rotation rows (row p,
// column c) and the translation reduced into -0.00001..0.99999.
struct ExplicitOp {
    double r[3][3];
    double t[3];
};
struct CrystalDataSet;
// Every operation of the group the set uses (symgroup: its lines with the
// centring and inversion that its lattice code and centric flag add), the
// identity first. A list that makes no group is written from the set's
// matrices (symmats): for each, each centring translation of its lattice
// code and, for a centrosymmetric set, the operator and then its inverse.
std::vector<ExplicitOp> explicitops(const CrystalDataSet& d);
