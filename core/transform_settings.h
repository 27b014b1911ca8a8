// The transformation settings: program-wide, read by the transformations
// (core/transform.h), the unit-cell expansion and the FINDSYM run, edited by the
// transformation dialog and kept in the settings archive.
#pragma once

#include <cstdio>

inline double xmat[3][3];      // conversion matrix: row i is new axis i in old axes
inline double xmatinv[3][3];   // its inverse, derived before every run
inline double pretrans[3];     // post-matrix translation
inline double mattrans[3];     // pre-matrix translation
inline double posttrans[3];    // pre-symmetry translation
inline double xftol = 0;       // coincidence tolerance of the full-cell mode, angstroms
inline double findsymtol = 0;  // tolerance written into FINDSYM's input
inline int newsymopt = 0;      // -1 none (P1), 0 data set 1's symmetry, 1 FINDSYM
inline int xfmode = 0;         // 0 translation only, 1 input atoms only, 2 full unit cells
inline int vecsym = 0;         // symmetry rotations applied to vectors too
inline int hklcols[3];         // columns of h, k and l in an HKL file
inline int ndecimals = 0;      // decimals of listed coordinates
inline char numfmt[16];        // "%10.6f" built from ndecimals
inline char numfmtsp[16];      // " %10.6f"

// numfmt and numfmtsp from ndecimals: width ndecimals + 4 with ndecimals
// decimals. The decimals used are kept within 0..15, so that an edited archive
// or a typed value cannot give an unusable format.
inline void setnumfmt() {
    int d = ndecimals < 0 ? 0 : ndecimals > 15 ? 15 : ndecimals;
    std::snprintf(numfmt, sizeof numfmt, "%%%d.%df", d + 4, d);
    std::snprintf(numfmtsp, sizeof numfmtsp, " %%%d.%df", d + 4, d);
}
