// The label font of the pattern drawings, made from the record diffont.
#pragma once

#include "diffraction/canvas.h"  // PatternFont

// Puts a size outside 4..200 points (either sign) back to 10 and returns the
// size in points.
int labelsize();
// The font at factor x the label size for dpi dots per inch: toolkit height
// trunc(dpi x size x factor / 72); PostScript size |size| x factor x dpi / 72 x
// psfac. styled takes italic, underline and strike-out from the record.
PatternFont labelfont(double dpi, double factor, double psfac, bool styled, bool upward);
