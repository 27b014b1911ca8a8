// The large cell of the powder and pattern benchmarks: 4,000 C/N/O atoms in a
// 40 A P 1 cell (B 2), at the positions bench_powder_cctbx.py uses too, with Cu
// K-alpha average as the wavelength.
#pragma once

#include <cmath>

#include "core/build.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/paths.h"
#include "core/xtal.h"
#include "diffraction/settings.h"
#include "core/textutil.h"  // copytext

namespace bigcell {

constexpr int kAtoms = 4000;

inline double frac(double x) { return x - std::floor(x); }

// Whether data set 0 holds the large cell (a benchmark that builds another
// structure clears it).
inline bool made = false;

// Data set 0 as a cubic cell of edge a in group symbol with natoms C/N/O atoms
// (B 2) at the positions the cctbx script uses, X-rays.
inline void makecubic(double a, const char* symbol, int natoms) {
    initdefs();
    copytext(progdir, TESSARO_BIN_DIR);
    cleardata(doc);
    iset = 0;
    resetset(doc, 0);
    CrystalDataSet& d = xtal[0];
    for (int i = 0; i < 3; ++i) {
        d.cell[i] = a;
        d.cell[3 + i] = 90 * degtorad;
    }
    axesfromcell(xtal[iset]);
    copytext(d.hmsymbol, symbol);
    assignsg(xtal[iset], 0);
    allocinat(doc, natoms);
    const char* const elements[] = {"C", "N", "O"};
    for (int i = 0; i < natoms; ++i) {
        AtomSite s{};
        // The same positions as the cctbx script.
        s.xyz[0] = frac(i * 0.6180339887);
        s.xyz[1] = frac(i * 0.4142135623);
        s.xyz[2] = frac(i * 0.7320508075);
        s.nocc = 1;
        s.occ[0].sof = 1;
        s.tftype = 6;
        s.tfiso = 2;
        addinat(doc, s, elements[i % 3], "", ImportOptions{});
    }
    radkind = 0;
}

inline void makecell() {
    if (made) return;
    made = true;
    makecubic(40, "P 1", kAtoms);
    lambda[0] = (2 * 1.54051 + 1.54433) / 3;
    nlam = 1;
    maxrefl = kMaxRefl;
}

}  // namespace bigcell
