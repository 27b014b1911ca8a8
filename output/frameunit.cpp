#include "output/frameunit.h"

#include "core/output_state.h"

namespace {
double cmperinch(const OutputState& o) { return o.cmperinch > 0 ? o.cmperinch : 2.54; }
}  // namespace

double frameshown(const OutputState& o, double inches, int unit, double dpi) {
    switch (unit) {
    case 1: return inches * dpi;
    case 3: return inches * cmperinch(o);
    default: return inches;
    }
}

double frameinches(const OutputState& o, double shown, int unit, double dpi) {
    switch (unit) {
    case 1: return dpi != 0 ? shown / dpi : 0;
    case 3: return shown / cmperinch(o);
    default: return shown;
    }
}

void convertframe(const OutputState& o, double* values, int n, int fromunit, int tounit, double dpi) {
    for (int i = 0; i < n; ++i) values[i] = frameshown(o, frameinches(o, values[i], fromunit, dpi), tounit, dpi);
}
