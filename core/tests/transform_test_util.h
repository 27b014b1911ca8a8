// Shared set-up of the transformation tests.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "core/paths.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "core/matrix.h"  // inv3

// Sets the conversion matrix and its inverse (as the dialog does) and clears
// the translations.
inline void setxmat(const double m[3][3]) {
    std::memcpy(xmat, m, sizeof xmat);
    std::memcpy(xmatinv, m, sizeof xmatinv);
    inv3(xmatinv);
    for (int c = 0; c < 3; ++c) mattrans[c] = pretrans[c] = posttrans[c] = 0;
}

inline void setidentity() {
    const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    setxmat(id);
}

// Data set 1 takes data set 0's symmetry (what the dialog does when the
// symmetry is kept).
inline void keepsymmetry() {
    xtal[1] = xtal[0];
    xtal[1].matvalid = 0;
}

// The listing file of a run, in the test's write folder.
inline std::string listingpath() { return writedir(programfolders()) + "/transform.vxd"; }

// Fractional coordinates equal modulo whole cells within tol.
inline bool samepos(const double* a, const double* b, double tol = 1e-4) {
    for (int c = 0; c < 3; ++c) {
        double d = a[c] - b[c];
        d -= std::floor(d + 0.5);
        if (std::fabs(d) > tol) return false;
    }
    return true;
}
