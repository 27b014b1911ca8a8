// The powder calculation on a large cell: 4,000 C/N/O atoms in a 40 A P 1 cell
// (B 2). powcalc with Cu K-alpha average to 2-theta 17.1 (967 reflections), and
// strfac over the 3,117 reflections with d >= 3.5 A; the list search of large P 1
// cells; strfac on a P 21 3 cell. bench_powder_cctbx.py times cctbx's direct
// summation of the same and prints the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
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
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // dspacing
#include "core/transform_settings.h"  // vecsym

namespace {

using bigcell::makecell;

void BM_Powcalc(benchmark::State& state) {
    makecell();
    thetamax = 17.1 / 2;
    std::optional<ReflectionList> list;
    for (auto _ : state) list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
    state.counters["reflections"] = list ? list->count() : 0;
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
                double d = dspacing(xtal[iset].cell, h, k, l);
                if (d >= 3.5) list.push_back({h, k, l, d});
            }
    const ScatteringTable table = loadscat(programfolders(), kPowderScatRows).value_or(ScatteringTable{});
    const ExpandedCell cell = expandcell(doc, 0, vecsym != 0);
    for (auto _ : state) {
        // The sum laid out once for the list, as powcalc lays it out.
        FactorSum f = factorsum(doc, iset, cell, table, xtal[iset].recip);
        double sum = 0, A, B;
        for (const Hkl& r : list) sum += strfac(f, powsettings, r.h, r.k, r.l, r.d, &A, &B);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reflections"] = double(list.size());
}
BENCHMARK(BM_StrfacDMin35)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A P 1 cell of edge a with one atom: the list search keeps the 999
// reflections of largest spacing out of millions up to 2-theta 150.
void BM_BigCellList(benchmark::State& state) {
    bigcell::made = false;
    bigcell::makecubic(double(state.range(0)), "P 1", 1);
    lambda[0] = (2 * 1.54051 + 1.54433) / 3;
    nlam = 1;
    maxrefl = kMaxRefl;
    thetamax = 75;
    std::optional<ReflectionList> list;
    for (auto _ : state) list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
    state.counters["reflections"] = list ? list->count() : 0;
}
BENCHMARK(BM_BigCellList)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// P 21 3, a = 30 A, 100 C/N/O sites (1,200 atoms in the cell, B 2): strfac over
// one reflection of each orbit of m-3 with d >= 0.59845 A (about cctbx's 22,961
// unique set), as bench_powder_cctbx.py does.
constexpr double kDminP213 = 0.59845;

void BM_StrfacP213(benchmark::State& state) {
    bigcell::made = false;
    bigcell::makecubic(30, "P 21 3", 100);
    struct Hkl {
        int h, k, l;
        double d;
    };
    // m-3: an orbit is the cyclic turns of (|h| |k| |l|); its first member in
    // descending order stands for it.
    std::vector<Hkl> list;
    for (int h = 0; h <= 50; ++h)
        for (int k = 0; k <= 50; ++k)
            for (int l = 0; l <= 50; ++l) {
                if (h + k + l == 0) continue;
                auto less = [](int a, int b, int c, int x, int y, int z) {
                    return a < x || (a == x && (b < y || (b == y && c < z)));
                };
                if (less(h, k, l, k, l, h) || less(h, k, l, l, h, k)) continue;
                double dd = dspacing(xtal[iset].cell, h, k, l);
                if (dd >= kDminP213) list.push_back({h, k, l, dd});
            }
    const ScatteringTable table = loadscat(programfolders(), kPowderScatRows).value_or(ScatteringTable{});
    const ExpandedCell cell = buildcell(doc, iset, vecsym != 0);
    for (auto _ : state) {
        // The sum laid out once for the list, as powcalc lays it out.
        FactorSum f = factorsum(doc, iset, cell, table, xtal[iset].recip);
        double sum = 0, A, B;
        for (const Hkl& r : list) sum += strfac(f, powsettings, r.h, r.k, r.l, r.d, &A, &B);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reflections"] = double(list.size());
    state.counters["atoms"] = cell.count();
}
BENCHMARK(BM_StrfacP213)->Unit(benchmark::kMillisecond);

}  // namespace
