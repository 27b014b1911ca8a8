// Reading and scanning the lines of a large text file, as every reader does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/lines.h"

static void BM_RdlineScanline(benchmark::State& state) {
    std::FILE* f = std::tmpfile();
    for (int i = 0; i < 10000; ++i)
        std::fprintf(f, "C%-5d %10.6f %10.6f %10.6f %8.4f\r\n", i, i * 1e-4, 0.5, 0.25, 1.5);
    char buf[128], label[8];
    double x, y, z, b;
    for (auto _ : state) {
        std::rewind(f);
        int n = 0;
        while (rdline(buf, sizeof buf, f)) n += scanline(buf, "%s %f %f %f %f", label, &x, &y, &z, &b);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    std::fclose(f);
}
BENCHMARK(BM_RdlineScanline);
