// Layer expansion: stretches the input structure along one cell edge, widening
// the gaps between layers while each layer keeps its shape.
#pragma once

struct Document;

constexpr int kMaxSlabs = 13;

// The layer expansion settings: one value, edited by the layer expansion dialog
// and reset at every program start (not archived). `layersettings`, below, is
// the program's one record; the expansion takes the record it goes by as a
// parameter.
struct LayerSettings {
    int expandzero = 1;        // planes at zero
    double expandfactor = 2.0; // factor for the cell edge
    int expandaxis = 2;        // 0 a, 1 b, 2 c
    double expandtol = 0.0001; // tolerance for atoms on a slab boundary
    int expandplanes = 1;      // number of planes N

    bool operator==(const LayerSettings&) const = default;
};

// The one record of layer expansion settings.
inline LayerSettings layersettings;

// Expands data set 0 of doc and its input atoms by the settings s. Returns
// false after a message when the settings cannot be used (plane count outside
// the slab table, factor 0).
bool expandlayers(Document& doc, const LayerSettings& s);
