// Full-cell transformation of a 100-atom structure to its 2x2x2 supercell,
// reduced with the symmetry of data set 1 (P 1) and with the symmetry search
// (the findsym program built beside the main program).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/paths.h"
#include "core/transform.h"
#include "core/xtal.h"
#include "core/transform_settings.h"
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // inv3

namespace {

// 100 atoms of four types on a jittered 5 x 5 x 4 grid of a triclinic cell.
void structure() {
    initdefs();
    copytext(numfmt, "%10.6f");
    copytext(numfmtsp, " %10.6f");
    resetset(doc, 0);
    CrystalDataSet& d = xtal[0];
    const double edges[3] = {10, 11, 12}, angles[3] = {85, 95, 100};
    for (int i = 0; i < 3; ++i) {
        d.cell[i] = edges[i];
        d.cell[i + 3] = angles[i] * degtorad;
    }
    axesfromcell(xtal[iset]);
    copytext(d.hmsymbol, "P 1");
    assignsg(xtal[iset], 0);
    static const char* const labels[] = {"O1", "Si1", "Al1", "Na1"};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.03, 0.03);
    allocinat(doc, 100);
    for (int i = 0; i < 100; ++i) {
        AtomSite s{};
        s.xyz[0] = (i % 5) / 5.0 + 0.05 + jitter(rng);
        s.xyz[1] = (i / 5 % 5) / 5.0 + 0.05 + jitter(rng);
        s.xyz[2] = (i / 25) / 4.0 + 0.05 + jitter(rng);
        s.nocc = 1;
        s.occ[0].sof = 1;
        s.tftype = -1;
        addinat(doc, s, labels[i % 4], "", ImportOptions{});
    }
    xtal[1] = xtal[0];
    xtal[1].matvalid = 0;
    const double m[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) xmat[i][j] = xmatinv[i][j] = m[i][j];
    inv3(xmatinv);
    xftol = 0.4;
    findsymtol = 0.01;
}

// Listing and the symmetry search's files go to a temporary folder; the
// findsym program is looked for beside the benchmark and in ../bin.
std::string prepare() {
    setprogdir();
    std::string here = progdir;
    if (access((here + "/findsym").c_str(), X_OK) != 0) {
        std::string bin = std::filesystem::path(here).parent_path().string() + "/bin";
        copytext(progdir, bin.c_str());
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaro-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) setwritedir(tmpl);
    return writedir(programfolders()) + "/transform.vxd";
}

void run(benchmark::State& state, int symopt) {
    std::string listing = prepare();
    if (symopt == 1 && access((std::string(progdir) + "/findsym").c_str(), X_OK) != 0) {
        state.SkipWithError("findsym is not built");
        return;
    }
    int positions = 0, unique = 0;
    for (auto _ : state) {
        state.PauseTiming();
        structure();
        newsymopt = symopt;
        state.ResumeTiming();
        positions = listedrun(listing.c_str(), [&] { return transcell(doc, xfsettings); }).noldcell;
        unique = natoms(1);
    }
    state.counters["old_cell"] = positions;
    state.counters["unique"] = unique;
    std::error_code ec;
    std::filesystem::remove_all(writedir(programfolders()), ec);
}

void BM_SupercellWithOwnSymmetry(benchmark::State& state) { run(state, -1); }
void BM_SupercellWithFindsym(benchmark::State& state) { run(state, 1); }

}  // namespace

BENCHMARK(BM_SupercellWithOwnSymmetry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupercellWithFindsym)->Unit(benchmark::kMillisecond);
