// Raster files of an A4 page at 300 dpi (2480 x 3508 pixels, 24-bit) drawn on
// the program's band bitmaps: PNG and TIFF (plain and PackBits), with no memory
// limit and with 1024 KB bands. The file size is reported beside the time.
// Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/output_state.h"
#include "core/ui.h"
#include "output/gui/rasterdc.h"
#include "output/hooks.h"
#include "output/outjob.h"
#include "output/raster.h"
#include "wxpicture.h"  // the test picture on the band's wxDC

namespace {

// Answers every file choice with one path and every question with OK.
class BenchUi : public UserInterface {
public:
    std::string path;
    void message(const std::string& text, const std::string&, MsgIcon) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    Answer ask(const std::string&, const std::string&, Buttons, MsgIcon) override { return Answer::Ok; }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string& chosen) override {
        chosen = path;
        return true;
    }
    int rundialog(const std::string&) override { return 0; }
};

bool startwx() {
    static bool ok = [] {
        static int argc = 1;
        static char name[] = "bench_raster";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return ok;
}

// state.range(0): 0 PNG, 1 TIFF, 2 TIFF PackBits; range(1): maxmemkb.
void BM_A4Page(benchmark::State& state) {
    if (!startwx()) {
        state.SkipWithError("no display");
        return;
    }
    firststart();
    setdrawer(1, wxtestpicture);
    usebitmaprenderer();
    BenchUi user;
    UserInterface* old = setui(&user);
    int kind = int(state.range(0));
    user.path = (std::filesystem::temp_directory_path() /
                 ("bench_raster_" + std::to_string(::getpid()) + (kind == 0 ? ".png" : ".tif")))
                    .string();
    OutputState& o = outstate;
    o.rastertype = kind == 0 ? 4 : 3;
    o.rasterbits = 24;
    o.compress = kind == 2;
    o.maxmemkb = int(state.range(1));
    o.rasterdpi = o.outdpi = 300;
    for (auto _ : state) {
        OutputJob job(o);
        imgout(job, 1, 2480, 3508);
    }
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(user.path, ec));
    std::filesystem::remove(user.path, ec);
    setui(old);
    setdrawer(1, nullptr);
    if (o.outerror) state.SkipWithError("the writer failed");
}

}  // namespace

BENCHMARK(BM_A4Page)
    ->ArgNames({"type", "maxmemkb"})
    ->ArgsProduct({{0, 1, 2}, {0, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
