// Operations through which readers and dialogs build a structure in data set 0
// of the document they are given, and the structure checks that the import
// finishing runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/import_options.h"  // ImportOptions
#include "core/xtal.h"

// Makes data set 0 of d current and resets it for a new structure; mode 1 and
// above select custom operators, mode 2 also starts from the identity line.
void resetset(Document& d, int mode);
// The note of input atoms that cannot grow (caption "Message"); allocinat and
// addinat say nothing themselves: a reader says it in its record (the record
// forms of formats/readrecord.h), other callers through the seam.
inline constexpr const char* kInatAllocFailed = "New allocation for input atoms failed";
// (Re)allocates the input atoms of d to at least n records; false, saying
// nothing, when they cannot grow (kInatAllocFailed).
bool allocinat(Document& d, int n);
// Appends one input atom to d; labeltext and typetext are its label and type
// symbol as read (they may point into atom, never into the input atoms). An
// atom without a type number or element takes them by atomelement, with the
// atom-type source (typsrc) of the import options opts, and its first occupant the
// scattering number of its element. False, saying nothing, when the array
// cannot grow (kInatAllocFailed).
bool addinat(Document& d, const AtomSite& atom, const char* labeltext, const char* typetext,
             const ImportOptions& opts);
// The element code of an atom as its file names it: its type number when that
// is an element code, else the element symbol (alone or with a charge: Fe3+ is
// iron) of its first occupant's element or of typetext, under either atom-type
// source. Where the file names none: typetext read as a label when typesource
// is 1 and it names one, else labeltext read as a label (labelelement). 0
// when nothing names an element.
int atomelement(const AtomSite& a, const char* labeltext, const char* typetext, int typesource);
// An occupant whose type number is 0 or less (unknown) takes the element
// number that its element symbol, or else its label, names; it stays unknown
// when neither names an element. Returns the type.
int occupanttype(SiteOccupant& occ);
// The labels (with the element taken) of the atoms that addinat gave the
// element of their label's first letter alone since the last resetset, the
// label's first two letters naming none (firstletteronly): the import says them.
const std::vector<std::pair<std::string, int>>& firstletterlabels();
// Whether addinat took the element of the atom labelled so from its label
// (the file named none), since the set was reset.
bool elementfromlabel(const char* label, std::size_t size);
// Appends one operator text line to data set d. Lines beyond maxsym are not
// kept; they are counted, and reportsymdropped says how many once the file is
// read.
void addsymline(CrystalDataSet& d, const char* text);
// The operator lines refused since the last resetset.
int symlinesdropped();
// When lines were refused: the one warning "More than 192 symmetry lines - N
// lines ignored" (caption "Message"), and the count starts again.
void reportsymdropped();
// Appends to d one operator given as three rows of rotation entries and
// translation. False, adding nothing, when no operator line holds it: a
// rotation entry other than -1, 0 or 1, a rotation that is no operation
// (determinant other than 1 or -1), or a translation that is no whole number
// of twelfths of the cell to within 0.01 (whole cells drop out); the caller
// says which.
bool addsymmat(CrystalDataSet& d, const double m[3][4]);
// The rows of an operator as the file gives them, for a note: "1 0 0 0.5 /
// 0 1 0 0 / 0 0 1 0" (rotation entries, then the translation).
std::string symmattext(const double m[3][4]);
// Attaches a vector to input atom n (0-based) of d.
void setvector(Document& d, bool setvalues, double x, double y, double z, double length, int hasvec, int n);
// Fills in the cell constants that the header's axes type fixes (degrees).
void completecell(ImportHeader* h);
// Recomputes veclen of every input atom of d through data set 0's metric.
void veclengths(Document& d);
// Stores temperature factors in the input atom of d that the label names;
// says kTfLabelUnknown (caption "Message") when no atom has that label.
void settfbylabel(Document& d, const char label[8], const double values[6], int mult, int tftype, bool bymult);
// The same saying nothing: false when no atom has that label.
bool settfof(Document& d, const char label[8], const double values[6], int mult, int tftype, bool bymult);
// The input atom of d that settfof would store the factors in: its index,
// -1 when no atom has that label.
int tfatom(const Document& d, const char label[8], int mult, bool bymult);
// Takes the input atoms of the given indices out of d (indices of the atoms
// as they stand, any order, repeats allowed); the atoms after them keep their
// order, and each occupant's input atom number follows its atom.
void dropinat(Document& d, std::vector<int> indices);
inline constexpr const char* kTfLabelUnknown = "Temperature factor atom label not identified";
// Whether a SHELX instruction is on the options' ignore list.
bool shxignored(const ImportOptions& options, const char* text);
// Adds the instruction word (its first four characters) to the list; false,
// saying nothing, when the list holds kMaxShxCmds words already (the reader
// that met the word says so in its record).
bool shxignore(ImportOptions& options, const char* text);
// Records in names the name of data set n (1-based) of the import file (cut to
// 31 bytes) and makes n the count; false, with a message, above maxdsets.
bool adddataset(DataSetNames& names, const char* name, int n);
// Marks d as read from an mmCIF file of a PDB entry.
void setpdbcif(Document& d);
// Derives axestype, rhombaxes and uniqueaxis of d from its cell.
void axesfromcell(CrystalDataSet& d);
// Sets up the space group of d from its symbol of the given kind
// (0 hmsymbol, 1 hallsymbol, 2 sgnumtext); false after a message.
bool assignsg(CrystalDataSet& d, int kind);
// Consolidates input atoms of d at the same position into one site with
// several occupants. An atom of an element the site holds already whose
// occupancy would fill that element's share beyond one repeats the site's
// atom and is left out, said once; with molecule (the atoms of a molecule
// file, whose models and entries may sit on one another) every atom stays.
// Occupants beyond a site's room are dropped and said once, with their number.
void mergedups(Document& d, bool molecule = false);
// Converts occupancies of d's input atoms given relative to the general
// position of data set 0 into site occupancies (the cell expanded with vecsym
// as for expandcell; with counted, each atom's mult is the count of that
// expansion already, as mergeequivalent leaves it, and the cell is not
// expanded again).
void scaleocc(Document& d, bool vecsym, bool counted = false);
// Runs the import options dialog; false on Cancel.
bool impdialog();

// Reader hooks that do nothing in this program.
void setform(double, double, double, double);
int stubzero();
void cifextra(int, int, int, int, int, int);
