// Expanding 10,000 atoms in general positions of Fm-3m into the unit cell.
#include <benchmark/benchmark.h>

#include <random>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/xtal.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym

static void BM_FillCellFm3m(benchmark::State& state) {
    initdefs();
    resetset(doc, 0);
    CrystalDataSet& d = xtal[0];
    for (int i = 0; i < 3; ++i) {
        d.cell[i] = 20.0;
        d.cell[i + 3] = 90 * degtorad;
    }
    axesfromcell(xtal[iset]);
    copytext(d.hmsymbol, "F m -3 m");
    assignsg(xtal[iset], 0);
    const int n = int(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0.01, 0.24);  // inside the asymmetric region: general
    allocinat(doc, n);
    for (int i = 0; i < n; ++i) {
        AtomSite s{};
        s.xyz[0] = u(rng);
        s.xyz[1] = u(rng) * 0.5;
        s.xyz[2] = u(rng) * 0.25;
        s.nocc = 1;
        s.type = 6;
        addinat(doc, s, "C1", "", ImportOptions{});
    }
    trlisting = 0;
    const Document& reader = doc;
    int positions = 0;
    for (auto _ : state) {
        const ExpandedCell cell = expandcell(reader, 0, vecsym != 0);
        positions = cell.count();
        benchmark::DoNotOptimize(cell.sites.data());
    }
    state.counters["positions"] = positions;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FillCellFm3m)->Arg(10000)->Unit(benchmark::kMillisecond);
