// The uninstaller's leftover clean-up on the fake machine: 100,000 found entries
// and 2,000 recorded parents, each parent compared with every entry.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/leftovers.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"

namespace {

// The run the benchmarks work on.
unin::UninstallRun urun;

void BM_LeftoverParentCleanUp(benchmark::State& state) {
    unin::FakeMachine machine;
    unin::ResetUninstallerState(urun);
    // 2,000 folders of 49 files each, listed folder first as the search lists them.
    std::vector<std::string> found;
    std::vector<std::string> parents;
    for (int d = 0; d < 2000; ++d) {
        const std::string folder = "C:\\Apps\\Tool\\data" + std::to_string(d);
        found.push_back(folder);
        for (int f = 0; f < 49; ++f) found.push_back(folder + "\\file" + std::to_string(f) + ".dat");
        parents.push_back(folder + "\\cache");
    }
    for (auto _ : state) {
        state.PauseTiming();
        urun.FoundFileList = found;
        urun.FoundFileCount = static_cast<int>(found.size());
        urun.LeftoverParents = parents;
        state.ResumeTiming();
        unin::CleanUpLeftoverParents(urun);
        benchmark::DoNotOptimize(urun.FoundFileList.data());
    }
    state.counters["entries"] = static_cast<double>(found.size());
    state.counters["parents"] = static_cast<double>(parents.size());
}
BENCHMARK(BM_LeftoverParentCleanUp)->Unit(benchmark::kMillisecond);

}  // namespace
