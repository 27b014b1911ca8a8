// Saving and opening a 10,000-atom document (three occupants per site) in the
// own data file, and writing it as a SHELX file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/defs.h"
#include "core/document.h"
#include "core/ui.h"
#include "docfixture.h"
#include "core/transform_settings.h"  // xfsettings
#include "formats/export.h"  // exportfile
#include "formats/options.h"  // exportoptions
#include "formats/owndata.h"
#include "core/textutil.h"  // copytext

namespace {

// Answers every file choice with one path and every question with No.
class QuietUser final : public UserInterface {
public:
    std::string path;
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons, MsgIcon) override { return Answer::No; }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string& p) override {
        p = path;
        return true;
    }
    int rundialog(const std::string&) override { return 0; }
};

std::string tmpfile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void setup() {
    static bool done = false;
    if (done) return;
    initdefs();
    makelarge(10000);
    done = true;
}

}  // namespace

static void BM_SaveDataFile(benchmark::State& state) {
    setup();
    copytext(docstate.filepath, tmpfile("tessaro_bench.vxo").c_str());
    for (auto _ : state) benchmark::DoNotOptimize(wrdata());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMillisecond);

static void BM_OpenDataFile(benchmark::State& state) {
    setup();
    const std::string path = tmpfile("tessaro_bench_open.vxo");
    copytext(docstate.filepath, path.c_str());
    wrdata();
    for (auto _ : state) benchmark::DoNotOptimize(rddata(path.c_str()));
    state.SetItemsProcessed(state.iterations() * 10000);
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenDataFile)->Unit(benchmark::kMillisecond);

static void BM_WriteShelx(benchmark::State& state) {
    setup();
    QuietUser user;
    user.path = tmpfile("tessaro_bench.ins");
    UserInterface* previous = setui(&user);
    for (auto _ : state) benchmark::DoNotOptimize(exportfile(doc, iset, FmtShelx, exportoptions, xfsettings));
    setui(previous);
    state.SetItemsProcessed(state.iterations() * 10000);
    std::remove(user.path.c_str());
}
BENCHMARK(BM_WriteShelx)->Unit(benchmark::kMillisecond);
