// Layer expansion: stretches the input structure along one cell edge, widening
// the gaps between layers while each layer keeps its shape.
#pragma once

struct Document;

constexpr int kMaxSlabs = 13;

// Settings, reset at every program start (not archived).
inline int expandzero = 1;        // planes at zero
inline double expandfactor = 2.0; // factor for the cell edge
inline int expandaxis = 2;        // 0 a, 1 b, 2 c
inline double expandtol = 0.0001; // tolerance for atoms on a slab boundary
inline int expandplanes = 1;      // number of planes N

// Expands data set 0 of doc and its input atoms. Returns false after a message
// when the settings cannot be used (plane count outside the slab table, factor 0).
bool expandlayers(Document& doc);
