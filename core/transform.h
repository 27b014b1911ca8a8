// Transformation of the structure of data set 0 to a new cell, setting or
// origin: one new atom per input atom (transatoms), or every atom of the old
// cell carried into the new cell and reduced to symmetry-unique atoms
// (transcell). Both fill data set 1 and write a listing file.
//
// They read the transformation settings of core/transform_settings.h: xmat (row i is
// new axis i in old axes), xmatinv (its inverse: row k is old axis k in new-cell
// fractions; the caller derives it before every run), mattrans (pre-matrix
// translation), pretrans (post-matrix translation), posttrans (pre-symmetry
// translation, full cells only), xftol, newsymopt, findsymtol, vecsym and numfmt.
#pragma once

#include <cstdio>
#include <string>

#include "core/transform_settings.h"

// The program's version text and date that the listing head names (beside the
// document's name, docstate.curfile). Core cannot see the shell's AppGlobals, so
// should they ever differ the caller copies verstext and verdate here first.
struct ListingNames {
    std::string verstext = "TESSARO V2.0.3 ";
    std::string verdate = "(02/01/2016)";
};
inline ListingNames listnames;

// Positions generated in the old cell by the last full-cell transformation.
inline int noldcell = 0;

// "Input atoms only": one new atom per input atom. On return iset is 1.
void transatoms(const char* listname);

// "Full unit cells": the new cell is filled from the old one, completed by the
// old lattice translations and reduced with data set 1's symmetry or with
// FINDSYM's (newsymopt 1). On return iset is 1.
void transcell(const char* listname);

// Brings a fractional coordinate into [-0.00001, 0.99999) by whole cells. A value
// that is not finite comes back not finite.
double intocell(double v);

// The head of a transformation listing: program, version date, the current
// date and time, the document's file name, then modeline as given.
void writehead(std::FILE* f, const char* modeline);

// True when xmat can be inverted; otherwise shows why the run is refused.
bool xmatusable();

// The new cell of data set 1 from data set 0's cell and the conversion matrix m
// (angles in radians).
void newcell(const double (&m)[3][3] = xmat);

// Data set 1 takes the cell that m makes of data set 0's and the axis type of
// that cell, so that a symmetry chosen for the new set is checked against the
// new axes (a rhombohedral group on a rhombohedral new cell), not the old ones.
// A matrix that gives no finite cell changes nothing.
void newsetaxes(const double (&m)[3][3]);
