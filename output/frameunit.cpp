#include "output/frameunit.h"

#include "core/output_state.h"

namespace {
double cmperinch() { return outstate.cmperinch > 0 ? outstate.cmperinch : 2.54; }
}  // namespace

double frameshown(double inches, int unit, double dpi) {
    switch (unit) {
    case 1: return inches * dpi;
    case 3: return inches * cmperinch();
    default: return inches;
    }
}

double frameinches(double shown, int unit, double dpi) {
    switch (unit) {
    case 1: return dpi != 0 ? shown / dpi : 0;
    case 3: return shown / cmperinch();
    default: return shown;
    }
}

void convertframe(double* values, int n, int fromunit, int tounit, double dpi) {
    for (int i = 0; i < n; ++i) values[i] = frameshown(frameinches(values[i], fromunit, dpi), tounit, dpi);
}
