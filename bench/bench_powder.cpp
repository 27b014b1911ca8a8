// The powder calculation on a large cell: 4,000 C/N/O atoms in a 40 A P 1 cell
// (B 2). powcalc with Cu K-alpha average to 2-theta 17.1 (967 reflections), and
// strfac over the 3,117 reflections with d >= 3.5 A. bench_powder_cctbx.py times
// cctbx's direct summation of the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/paths.h"
#include "core/xtal.h"
#include "diffraction/powder.h"
#include "diffraction/scatfac.h"
#include "diffraction/settings.h"

namespace {

constexpr int kAtoms = 4000;

double frac(double x) { return x - std::floor(x); }

void makecell() {
    static bool made = false;
    if (made) return;
    made = true;
    initdefs();
    copytext(progdir, TESSARO_BIN_DIR);
    cleardata();
    maxsym = kMaxSym;
    iset = 0;
    resetset(0);
    CrystalDataSet& d = xtal[0];
    for (int i = 0; i < 3; ++i) {
        d.cell[i] = 40;
        d.cell[3 + i] = 90 * degtorad;
    }
    axesfromcell();
    copytext(d.hmsymbol, "P 1");
    assignsg(0);
    allocinat(kAtoms);
    const char* const elements[] = {"C", "N", "O"};
    for (int i = 0; i < kAtoms; ++i) {
        AtomSite s{};
        // The same positions as the cctbx script.
        s.xyz[0] = frac(i * 0.6180339887);
        s.xyz[1] = frac(i * 0.4142135623);
        s.xyz[2] = frac(i * 0.7320508075);
        s.nocc = 1;
        s.occ[0].sof = 1;
        s.tftype = 6;
        s.tfiso = 2;
        addinat(s, elements[i % 3], "");
    }
    radkind = 0;
    lambda[0] = (2 * 1.54051 + 1.54433) / 3;
    nlam = 1;
    maxrefl = kMaxRefl;
}

void BM_Powcalc(benchmark::State& state) {
    makecell();
    thetamax = 17.1 / 2;
    for (auto _ : state) powcalc();
    state.counters["reflections"] = nrefl[0];
}
BENCHMARK(BM_Powcalc)->Unit(benchmark::kMillisecond);

void BM_StrfacDMin35(benchmark::State& state) {
    makecell();
    struct Hkl {
        int h, k, l;
        double d;
    };
    // One of each Friedel pair with d >= 3.5 A.
    std::vector<Hkl> list;
    for (int h = 0; h <= 11; ++h)
        for (int k = -11; k <= 11; ++k)
            for (int l = -11; l <= 11; ++l) {
                if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                double d = dspacing(h, k, l);
                if (d >= 3.5) list.push_back({h, k, l, d});
            }
    allocscat(kPowderScatRows);
    rdscat();
    trlisting = 0;
    alloccell();
    fillcell(0, &natin, &natcell);
    for (auto _ : state) {
        double sum = 0, A, B;
        for (const Hkl& r : list) sum += strfac(r.h, r.k, r.l, r.d, &A, &B);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reflections"] = double(list.size());
}
BENCHMARK(BM_StrfacDMin35)->Unit(benchmark::kMillisecond);

}  // namespace
