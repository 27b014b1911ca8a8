// The ICSD classifier on a generated RETRIEVE file of 100 entries of 200
// atoms each (the scan that lists the entries, up to the chooser), and the
// read of its last entry by the RETRIEVE reader with the import finishing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/build.h"  // resetset, allocinat
#include "core/defs.h"
#include "core/import_options.h"  // importoptions
#include "core/textcursor.h"
#include "core/textfile.h"  // readtext
#include "core/transform_settings.h"  // xfsettings
#include "core/ui.h"
#include "formats/icsd.h"
#include "formats/importkit.h"  // ImportText, finishrecord
#include "formats/readrecord.h"
#include "shell/defaults.h"

#include "bench/quietuser.h"

namespace {


const ImportText& benchfile() {
    static const ImportText file = [] {
        std::string p = (std::filesystem::temp_directory_path() / "tessaro_bench_icsd.ret").string();
        std::FILE* f = std::fopen(p.c_str(), "w");
        for (int e = 1; e <= 100; ++e) {
            std::fprintf(f, " COL  Collection Code %d\n NAME Entry %d\n MINR Mineral %d\n", 1000 + e, e, e);
            std::fprintf(f, " CELL a=10.1(1) b=11.2(1) c=12.3(2) a=90. b=101.5 g=90.\n SGR  P 1 21/c 1  (14)\n");
            std::fprintf(f, " PARM Atom__No OxStat  Wyck -----X----- -----Y----- -----Z-----  -SOF-\n");
            for (int i = 1; i <= 200; ++i)
                std::fprintf(f, "      O    %3d -2.000    4e %8.5f    %8.5f    %8.5f     1.00\n", i, 0.001 + i * 0.0049,
                             0.5 * (i % 2) + i * 0.0013, 0.25 + i * 0.0007);
            std::fprintf(f, "\n TF   Atom   U(1,1)  U(2,2)  U(3,3)  U(1,2)  U(1,3)  U(2,3)\n");
            for (int i = 1; i <= 200; ++i) std::fprintf(f, "      O %3d   0.0100  0.0110  0.0120  0.0010  0.0020  0.0030\n", i);
        }
        std::fclose(f);
        ImportText t{p, {}};
        int err = 0;
        readtext(p.c_str(), t.text, err);
        return t;
    }();
    return file;
}

void setup() {
    static QuietUser user;
    static bool done = (setui(&user), initdefs(), setdefaults(), true);
    (void)done;
}

}  // namespace

static void BM_IcsdScan100Entries(benchmark::State& state) {
    setup();
    const ImportText& file = benchfile();
    ReadInput in;
    in.text = file.text;
    in.path = file.path;
    in.options = importoptions;
    for (auto _ : state) {
        // The read stops at the chooser, after the scan.
        ReadRecord record = runreader(readicsd, in);
        benchmark::DoNotOptimize(record.steps.size());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_IcsdScan100Entries)->Unit(benchmark::kMillisecond);

static void BM_IcsdReadLastEntry(benchmark::State& state) {
    setup();
    const ImportText& file = benchfile();
    for (auto _ : state) {
        TextCursor in(file.text);
        ReadRecord record;
        resetset(record.structure, 0);
        allocinat(record.structure, 20);
        rdicsdret(in, true, 1100, importoptions, record);
        benchmark::DoNotOptimize(finishrecord(doc, FmtIcsdRetrieve, std::move(record), importoptions, xfsettings));
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_IcsdReadLastEntry)->Unit(benchmark::kMillisecond);
