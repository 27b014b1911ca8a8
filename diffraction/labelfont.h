// The label font of the pattern drawings, made from the label font record
// (diffont of the label settings, diffraction/settings.h).
#pragma once

#include "core/defs.h"           // FontRec
#include "diffraction/canvas.h"  // PatternFont

// Puts a size of font outside 4..200 points (either sign) back to 10 and
// returns the size in points.
int labelsize(FontRec& font);
// The font at factor x the label size for dpi dots per inch: toolkit height
// trunc(dpi x size x factor / 72); PostScript size |size| x factor x dpi / 72 x
// psfac. styled takes italic, underline and strike-out from font.
PatternFont labelfont(FontRec& font, double dpi, double factor, double psfac, bool styled, bool upward);
