// A refresh of the main window's panel (every input atom listed with its
// temperature factor converted) for 2,000 and 20,000 atoms with anisotropic
// betas in a monoclinic cell. Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <clocale>
#include <cmath>

#include "core/build.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/xtal.h"
#include "shell/gui/mainpanel.h"

namespace {

void makeatoms(int n) {
    cleardata(doc);
    resetset(doc, 0);
    CrystalDataSet& d = xtal[0];
    const double cell[6] = {10, 12, 14, 90, 101, 90};
    for (int i = 0; i < 6; ++i) d.cell[i] = i < 3 ? cell[i] : cell[i] * degtorad;
    axesfromcell(xtal[iset]);
    allocinat(doc, n);
    for (int i = 0; i < n; ++i) {
        AtomSite s{};
        s.xyz[0] = std::fmod(i * 0.618034, 1.0);
        s.xyz[1] = std::fmod(i * 0.414214, 1.0);
        s.xyz[2] = std::fmod(i * 0.732051, 1.0);
        s.nocc = 1;
        s.occ[0].sof = 1;
        s.type = 8;
        s.tftype = 0;
        for (int k = 0; k < 3; ++k) s.tfaniso[k] = 0.002;
        addinat(doc, s, "O1", "", ImportOptions{});
    }
}

void BM_PanelRefresh(benchmark::State& state) {
    makeatoms(int(state.range(0)));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* panel = new MainPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600), 0, "Tessaro Main");
    for (auto _ : state) panel->UpdateFields();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_PanelRefresh)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->CallOnInit();
    std::setlocale(LC_NUMERIC, "C");
    initdefs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
