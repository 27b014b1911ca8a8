// The HKL-file transform on a 500,000-line HKLF 4 file, hexagonal to
// rhombohedral axes; items are lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/hkltransform.h"
#include "dialogs/stdmatrices.h"

static void BM_HklHexToRhomb(benchmark::State& state) {
    const int nlines = 500000;
    std::string data;
    data.reserve(std::size_t(nlines) * 33);
    char line[64];
    for (int i = 0; i < nlines; ++i) {
        int h = i % 41 - 20, k = (i / 41) % 41 - 20, l = (i / 1681) % 61 - 30;
        std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f%4d\n", h, k, l, (i % 9973) * 1.37, 0.5 + i % 97, 1);
        data += line;
    }
    const double(*m)[3] = stdmatrices[2].m;  // Hex -> Rhomb
    const int cols[3] = {1, 2, 3};
    std::FILE* in = std::tmpfile();
    std::fwrite(data.data(), 1, data.size(), in);
    for (auto _ : state) {
        std::rewind(in);
        std::FILE* out = std::tmpfile();
        benchmark::DoNotOptimize(hklstream(in, out, m, cols));
        std::fclose(out);
    }
    std::fclose(in);
    state.SetItemsProcessed(state.iterations() * nlines);
}
BENCHMARK(BM_HklHexToRhomb)->Unit(benchmark::kMillisecond);
