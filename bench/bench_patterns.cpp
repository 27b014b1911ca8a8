// The pattern drawings on the large cell of the powder benchmark (bigcell.h):
// prspec of the hk0 layer (level 0, mu 30, Cu 1.5418, Lp on, fit in 800 x 600 at
// 96 dpi; about 2,100 spots, each one structure factor over 4,000 atoms) and
// powspec of the 999-reflection list as a curve over 2-theta 0..180, both into a
// canvas that draws nothing.
#include <benchmark/benchmark.h>

#include "bigcell.h"
#include "core/output_state.h"
#include "core/paths.h"  // programfolders
#include "diffraction/powder.h"
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/scatfac.h"  // loadscat
#include "core/transform_settings.h"  // vecsym
#include "diffraction/testing/recorder.h"
#include "shell/defaults.h"

namespace {

// The built-in settings, then the cell (once).
void setup() {
    static const bool done = [] {
        setdefaults();
        bigcell::makecell();
        diffont.size = 10;
        return true;
    }();
    (void)done;
}

void BM_PrspecHk0(benchmark::State& state) {
    setup();
    praxis[2] = 2;  // hk0
    prlam = 1.5418;
    NullCanvas sink;
    // The table as the window keeps it, read when it opens.
    const ScatteringTable table = loadscat(programfolders(), kPrecessionScatRows).value_or(ScatteringTable{});
    for (auto _ : state)
        prspec(table, doc, iset, vecsym != 0, presettings, powsettings, labelsettings, outstate, sink, 800, 600, 0, 96, 0);
    state.counters["calls"] = double(sink.count) / double(state.iterations());
}
BENCHMARK(BM_PrspecHk0)->Unit(benchmark::kMillisecond);

void BM_PowspecCurve180(benchmark::State& state) {
    setup();
    thetamax = 90;
    const ReflectionList list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0).value_or(ReflectionList{});  // stops at 999 reflections
    tthmax = 180;
    NullCanvas sink;
    for (auto _ : state) powspec(doc, iset, powsettings, list, labelsettings, outstate, sink, 800, 600, 0, 96, 0);
    state.counters["reflections"] = list.count();
}
BENCHMARK(BM_PowspecCurve180)->Unit(benchmark::kMillisecond);

}  // namespace
