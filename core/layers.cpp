#include "core/layers.h"

#include <cmath>
#include <cstdio>

#include "core/ui.h"
#include "core/xtal.h"

bool expandlayers(Document& doc, const LayerSettings& s) {
    const double t = s.expandtol, f = s.expandfactor;
    const int N = s.expandplanes, k = s.expandaxis;
    int maxplanes = s.expandzero ? kMaxSlabs : kMaxSlabs - 1;
    if (N < 1 || N > maxplanes) {
        char text[96];
        std::snprintf(text, sizeof text, "The number of planes must be from 1 to %d", maxplanes);
        msgbox(text, "Message");
        return false;
    }
    if (f == 0 || !std::isfinite(f)) {
        msgbox("The expansion factor must not be 0", "Message");
        return false;
    }
    if (k < 0 || k > 2) return false;

    double lower[kMaxSlabs], upper[kMaxSlabs], centre[kMaxSlabs];
    int nslabs;
    if (s.expandzero) {
        nslabs = N;
        for (int j = 0; j < N; ++j) {
            lower[j] = double(j) / N;
            upper[j] = double(j + 1) / N;
            centre[j] = double(2 * j + 1) / (2 * N);
        }
    } else {
        nslabs = N + 1;
        lower[0] = 0;
        upper[0] = 1.0 / (2 * N);
        centre[0] = 0;
        for (int j = 1; j < N; ++j) {
            lower[j] = double(2 * j - 1) / (2 * N);
            upper[j] = double(2 * j + 1) / (2 * N);
            centre[j] = double(j) / N;
        }
        lower[N] = double(2 * N - 1) / (2 * N);
        upper[N] = 1;
        centre[N] = 1;
    }

    doc.xtal[0].cell[k] *= f;
    for (int i = 0; i < doc.natoms(0); ++i) {
        double& x = doc.inat[0][i].xyz[k];
        if (!std::isfinite(x)) continue;
        x -= std::floor(x);  // into [0, 1)
        if (x > 0.999999) x -= 1;
        for (int j = 0; j < nslabs; ++j) {
            if (lower[j] > x + t) continue;
            if (x - lower[j] < t) break;
            if (x <= upper[j] - t) {
                x = centre[j] - (centre[j] - x) / f;
                break;
            }
        }
    }
    return true;
}
