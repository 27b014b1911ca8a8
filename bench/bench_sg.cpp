// Space-group library: building groups from symbols, and reflection conditions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/sginfo.h"

namespace {

// Every one of the 530 settings from its number text ("14:b1"), completed.
void BM_BuildAll530Settings(benchmark::State& state) {
    std::vector<std::string> symbols;
    for (const TabSgNameRow* r = TabSgName; r->HallSymbol[0]; ++r) {
        std::string s = std::to_string(r->SgNumber);
        if (r->Extension[0]) s += std::string(":") + r->Extension;
        symbols.push_back(s);
    }
    SgInfo sg;
    for (auto _ : state) {
        int failures = 0;
        for (const std::string& s : symbols) {
            sg.Error.clear();
            failures += MakeSgInfo(&sg, s.c_str(), 2, 0, 1) != 0;
            benchmark::DoNotOptimize(sg.HallSymbol);
        }
        if (failures) state.SkipWithError("a setting failed");
    }
    FreeSgInfo(&sg);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(symbols.size()));
}
BENCHMARK(BM_BuildAll530Settings)->Unit(benchmark::kMillisecond);

// The same from the Hall symbols directly (no table lookup). bench/hall_cctbx.py
// times cctbx on the same work.
void BM_BuildAll530FromHall(benchmark::State& state) {
    SgInfo sg;
    for (auto _ : state) {
        for (const TabSgNameRow* r = TabSgName; r->HallSymbol[0]; ++r) {
            sg.Error.clear();
            MakeSgInfo(&sg, r->HallSymbol, 1, 0, 1);
            benchmark::DoNotOptimize(sg.TableRow);
        }
    }
    FreeSgInfo(&sg);
    state.SetItemsProcessed(state.iterations() * 530);
}
BENCHMARK(BM_BuildAll530FromHall)->Unit(benchmark::kMillisecond);

// Absence test plus equivalents over a 20 x 20 x 20 box of a cubic F group.
void BM_AbsentEquivBoxFd3m(benchmark::State& state) {
    SgInfo sg;
    if (MakeSgInfo(&sg, "Fd-3m", 0, 0, 1) != 0) {
        state.SkipWithError("Fd-3m failed");
        return;
    }
    for (auto _ : state) {
        long absent = 0, mult = 0;
        for (int h = 0; h < 20; ++h)
            for (int k = 0; k < 20; ++k)
                for (int l = 0; l < 20; ++l) {
                    absent += HklAbsent(&sg, h, k, l, nullptr) != 0;
                    mult += HklEquiv(&sg, nullptr, h, k, l);
                }
        benchmark::DoNotOptimize(absent);
        benchmark::DoNotOptimize(mult);
    }
    FreeSgInfo(&sg);
    state.SetItemsProcessed(state.iterations() * 8000);
}
BENCHMARK(BM_AbsentEquivBoxFd3m)->Unit(benchmark::kMicrosecond);

}  // namespace
