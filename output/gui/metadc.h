// A wxDC that records what is drawn on it as Windows metafile records
// (output/metafile.h), so that the pattern drawings draw on it as on any other
// device context. Coordinates are the metafile's units (device units of the
// DC); fonts are measured as on the screen at their pixel size.
#pragma once

#include <wx/dc.h>

#include "output/metafile.h"

class MetafileDC : public wxDC {
public:
    // A width x height picture at dpi units per inch, recorded as kind.
    MetafileDC(MetaRecorder::Kind kind, int width, int height, double dpi);
    // The records so far.
    MetaRecorder& recorder();
};

// The screen's physical horizontal resolution in dots per inch (pixels over
// millimetres x 25.4); screendpioverride, when positive, is answered instead.
double screendpi();
inline double screendpioverride = 0;
