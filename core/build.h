// Operations through which readers and dialogs build a structure in data set 0,
// and the structure checks that the import finishing runs.
#pragma once

#include "core/xtal.h"

// Makes data set 0 current and resets it for a new structure; mode 1 and above
// select custom operators, mode 2 also starts from the identity line.
void resetset(int mode);
// (Re)allocates the input atoms to at least n records; false after a message.
bool allocinat(int n);
// Appends one input atom; labeltext and typetext are its label and type symbol
// as read (they may point into atom, never into the input atoms). False after
// a message when the array cannot grow.
bool addinat(const AtomSite& atom, const char* labeltext, const char* typetext);
// An occupant whose type number is 0 or less (unknown) takes the element
// number that its element symbol, or else its label, names, by the same rule as
// addinat; it stays unknown when neither names an element. Returns the type.
int occupanttype(SiteOccupant& occ);
// Appends one operator text line. Lines beyond maxsym are not kept; they are
// counted, and reportsymdropped says how many once the file is read.
void addsymline(const char* text);
// The operator lines refused since the last resetset.
int symlinesdropped();
// When lines were refused: the one warning "More than 192 symmetry lines - N
// lines ignored" (caption "Message"), and the count starts again.
void reportsymdropped();
// Appends one operator given as three rows of rotation entries and translation.
void addsymmat(const double m[3][4]);
// Attaches a vector to input atom n (0-based).
void setvector(bool setvalues, double x, double y, double z, double length, int hasvec, int n);
// Fills in the cell constants that the header's axes type fixes (degrees).
void completecell(ImportHeader* h);
// Recomputes veclen of every input atom through the metric.
void veclengths();
// Stores temperature factors in the input atom that the label names.
void settfbylabel(const char label[8], const double values[6], int mult, int tftype, bool bymult);
// The SHELX instruction ignore list.
bool shxignored(const char* text);
void shxignore(const char* text);
// Records the name of data set n (1-based) of the import file; false above maxdsets.
bool adddataset(const char* name, int n);
void setpdbcif();
// Derives axestype, rhombaxes and uniqueaxis of the current set from its cell.
void axesfromcell();
// Whether a cell (angles in radians, or in degrees when alpha is 7 or more)
// has the shape of a rhombohedral cell: three edges equal within a part in a
// thousand and three angles equal within 0.001 radians (about 0.06 degrees,
// the tolerance of the axes dialog), 90 degrees included. An R group on such
// a cell can only be on rhombohedral axes.
bool rhombshape(const double cell[6]);
// Sets up the space group of the current set from its symbol of the given kind
// (0 hmsymbol, 1 hallsymbol, 2 sgnumtext); false after a message.
bool assignsg(int kind);
// Consolidates input atoms at the same position into one site with several occupants.
void mergedups();
// Converts occupancies given relative to the general position into site occupancies.
void scaleocc();
// Runs the import options dialog; false on Cancel.
bool impdialog();

// Reader hooks that do nothing in this program.
bool stubfalse(int);
void stubnop(int, int, int);
void setform(double, double, double, double);
int stubzero();
void cifextra(int, int, int, int, int, int);
