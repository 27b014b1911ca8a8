// Expanding 10,000 atoms in general positions of Fm-3m into the unit cell, and
// the merge of a listing that repeats its atoms at their images.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/import_options.h"  // ImportOptions
#include "core/ui.h"  // UserInterface, setui
#include "core/xtal.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym

#include "bench/quietuser.h"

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

// The merge of atoms that a listing repeats at their images (a viewer's grown
// export): n atoms of P -1 in general positions, each listed again at its
// inverted image under its own label, a third of them partial; the merge
// leaves the copies out. The time per atom (items per second) shows how the
// cost grows with the listing.
static void BM_MergeGrownListing(benchmark::State& state) {
    static QuietUser user;
    UserInterface* previous = setui(&user);
    initdefs();
    const int n = int(state.range(0));
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0.02, 0.48);
    std::vector<AtomSite> listed;
    for (int i = 0; i < n; ++i) {
        AtomSite s{};
        s.xyz[0] = u(rng);
        s.xyz[1] = u(rng);
        s.xyz[2] = u(rng);
        s.nocc = 1;
        s.type = 6;
        s.occ[0].sof = i % 3 == 0 ? 0.3 : 1.0;
        copytext(s.label, ("C" + std::to_string(i)).c_str());
        AtomSite image = s;
        for (double& c : image.xyz) c = -c;
        listed.push_back(s);
        listed.push_back(image);
    }
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc = Document{};
        resetset(doc, 0);
        CrystalDataSet& d = xtal[0];
        for (int i = 0; i < 3; ++i) {
            d.cell[i] = 40.0;
            d.cell[i + 3] = 90 * degtorad;
        }
        axesfromcell(d);
        copytext(d.hmsymbol, "P -1");
        assignsg(d, 0);
        allocinat(doc, int(listed.size()));
        for (const AtomSite& s : listed) addinat(doc, s, s.label, "", ImportOptions{});
        state.ResumeTiming();
        std::vector<MergedSite> merged;
        mergeequivalent(doc, false, false, &merged);
        kept = natoms(0);
    }
    state.counters["atoms"] = double(listed.size());
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * std::int64_t(listed.size()));
    setui(previous);
}
BENCHMARK(BM_MergeGrownListing)->Arg(2000)->Arg(8000)->Arg(32000)->Arg(64000)->Unit(benchmark::kMillisecond);
