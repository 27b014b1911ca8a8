// Layer expansion: stretches the input structure along one cell edge, widening
// the gaps between layers while each layer keeps its shape.
#pragma once

#include "core/statename.h"

struct Document;

constexpr int kMaxSlabs = 13;

// Settings, reset at every program start (not archived).
TESSARO_STATENAME inline int expandzero = 1;        // planes at zero
TESSARO_STATENAME inline double expandfactor = 2.0; // factor for the cell edge
TESSARO_STATENAME inline int expandaxis = 2;        // 0 a, 1 b, 2 c
TESSARO_STATENAME inline double expandtol = 0.0001; // tolerance for atoms on a slab boundary
TESSARO_STATENAME inline int expandplanes = 1;      // number of planes N

// Expands data set 0 of doc and its input atoms. Returns false after a message
// when the settings cannot be used (plane count outside the slab table, factor 0).
bool expandlayers(Document& doc);
