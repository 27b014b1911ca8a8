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
#include "bigcell.h"

namespace {

using bigcell::makecell;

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
