// Transformation of the structure of data set 0 of a document to a new cell,
// setting or origin: one new atom per input atom (transatoms), or every atom of
// the old cell carried into the new cell and reduced to symmetry-unique atoms
// (transcell). Both fill data set 1 and return the record of what they did,
// from which their listing file is written (core/transform_listing.h).
//
// They take the transformation settings (core/transform_settings.h) as a
// record: xmat (row i is new axis i in old axes), xmatinv (its inverse: row k
// is old axis k in new-cell fractions; the caller derives it before every run),
// mattrans (pre-matrix translation), pretrans (post-matrix translation),
// posttrans (pre-symmetry translation, full cells only), xftol, newsymopt,
// findsymtol, vecsym and the number formats.
#pragma once

#include <cstdio>
#include <string>

#include "core/transform_listing.h"  // TransformRecord, listedrun, writehead
#include "core/transform_settings.h"
#include "core/xtal.h"

// "Input atoms only": one new atom per input atom of doc. Unless the matrix
// cannot be inverted, doc.iset is 1 on return. The caller writes the listing
// from the record (listedrun, core/transform_listing.h).
TransformRecord transatoms(Document& doc, const TransformSettings& xf);

// "Full unit cells": the new cell is filled from the old one, completed by the
// old lattice translations and reduced with data set 1's symmetry or with
// FINDSYM's (newsymopt 1). A tolerance below 0.00001 becomes 0.00001 in xf.
// Unless the matrix cannot be inverted, doc.iset is 1 on return. The caller
// writes the listing from the record. Cancel or Escape on its questions (the
// atom ratio, recycling) stops the run half way: the record says so
// (stopped), no listing is written, and the caller gives the document back.
TransformRecord transcell(Document& doc, TransformSettings& xf);

// Brings a fractional coordinate into [-0.00001, 0.99999) by whole cells. A value
// that is not finite comes back not finite.
double intocell(double v);

// True when xf's xmat can be inverted; otherwise shows why the run is refused.
bool xmatusable(const TransformSettings& xf);

// The cell of fresh (data set 1) from old's cell (data set 0) and the
// conversion matrix m (angles in radians).
void newcell(const CrystalDataSet& old, CrystalDataSet& fresh, const double (&m)[3][3]);

// fresh takes the cell that m makes of old's and the axis type of that cell,
// so that a symmetry chosen for the new set is checked against the new axes (a
// rhombohedral group on a rhombohedral new cell), not the old ones. A matrix
// that gives no finite cell changes nothing.
void newsetaxes(const CrystalDataSet& old, CrystalDataSet& fresh, const double (&m)[3][3]);
