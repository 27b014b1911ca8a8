// Reading a generated 5,000-atom phase from a GSAS experiment file and from a
// FULLPROF control file, through the import entry point.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/defs.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "shell/defaults.h"

#include "bench/quietuser.h"

namespace {

constexpr int kAtoms = 5000;


void setup() {
    static QuietUser user;
    static bool done = false;
    if (done) return;
    setui(&user);
    initdefs();
    setdefaults();
    done = true;
}

// Atom i at a position of its own in a P 1 cell of 40 angstroms.
void position(int i, double xyz[3]) {
    xyz[0] = (i % 17) / 17.0;
    xyz[1] = (i / 17 % 17) / 17.0;
    xyz[2] = (i / 289) / 20.0;
}

std::string gsasfile() {
    const std::string path = (std::filesystem::temp_directory_path() / "tessaro_bench_5000.exp").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "CRS1    PNAM  generated\nCRS1   NATOM%5d\n", kAtoms);
    std::fprintf(f, "CRS1  ABC    40.000000 40.000000 40.000000    Y    0\n");
    std::fprintf(f, "CRS1  ANGLES   90.0000   90.0000   90.0000    Y    0\n");
    for (int i = 0; i < kAtoms; ++i) {
        double p[3];
        position(i, p);
        std::fprintf(f, "CRS1  AT%3dA  O       %10.6f%10.6f%10.6f%10.6fO%-7d %3d 000\n", i % 1000, p[0], p[1], p[2], 1.0,
                     i, 1);
        std::fprintf(f, "CRS1  AT%3dB%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f  I XU\n", i % 1000, 0.01, 0.0, 0.0, 0.0, 0.0,
                     0.0);
    }
    std::fprintf(f, "CRS1  SG SYM  P 1\n");
    std::fclose(f);
    return path;
}

std::string fprofile() {
    const std::string path = (std::filesystem::temp_directory_path() / "tessaro_bench_5000.pcr").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "COMM generated\n   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n");
    std::fprintf(f, "0 2 1\n1.54 1.54 0.5 30 20\n6 0.1 1 1 1 1\n  5\n0.0 0 0 0 0 0 0 0 0\n1 2 3\n0 0 0\n");
    std::fprintf(f, "generated\n%d 0 0 0.0 0.0 0.0 0 0 0 0 0 0.0 0 0 0\nP 1\n", kAtoms);
    for (int i = 0; i < kAtoms; ++i) {
        double p[3];
        position(i, p);
        std::fprintf(f, "O%-5d O     %9.6f %9.6f %9.6f 0.5 1.0 0 0 0\n      0.0 0.0 0.0 0.0 0.0\n", i, p[0], p[1], p[2]);
    }
    std::fprintf(f, "0.1 0 0 0 0 0 0\n0 0 0\n0.01 0 0 0 0 0 0 0\n0 0 0\n40 40 40 90 90 90\n0 0 0\n0 0 0 0 0 0\n0 0 0\n");
    std::fclose(f);
    return path;
}

void read(benchmark::State& state, FileFormat code, const std::string& path) {
    setup();
    std::string imported;
    for (auto _ : state) {
        bool ok = runimport(code, path, imported);
        if (!ok || natoms(0) != kAtoms) state.SkipWithError("the generated phase was not read");
    }
    state.SetItemsProcessed(state.iterations() * kAtoms);
}

}  // namespace

static void BM_ReadGsas5000(benchmark::State& state) { read(state, FmtGsas, gsasfile()); }
BENCHMARK(BM_ReadGsas5000)->Unit(benchmark::kMillisecond);

static void BM_ReadFullprof5000(benchmark::State& state) { read(state, FmtFullprof, fprofile()); }
BENCHMARK(BM_ReadFullprof5000)->Unit(benchmark::kMillisecond);
