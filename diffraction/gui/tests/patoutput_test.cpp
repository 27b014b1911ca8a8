// The pattern windows' File menu through the program's output devices: the
// raster file (a PNG read back) and the EPS file (rendered by Ghostscript) of
// both patterns, drawn by the device-context and PostScript canvases.
#include <wx/app.h>
#include <wx/image.h>

#include "core/helpers.h"
#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "diffraction/tests/powder_fixture.h"
#include "output/gui/devices.h"
#include "output/gui/rasterdc.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/testing/gsjudge.h"
#include "shell/gui/testing/wxtest.h"
#include "shell/gui/validialog.h"  // kIdOk
#include "shell/startup.h"         // outputdefaults

namespace {

class PatternOutput : public PowderCalc {
protected:
    ScriptedUi user;
    TempDir dir;

    void SetUp() override {
        PowderCalc::SetUp();
        nacl();
        copytext(title, "NaCl");
        calc(choice(0, 4), 80);
        tthmax = 80;
        praxis[0] = 0;
        praxis[1] = 1;
        praxis[2] = 2;
        prlam = 1.5418;
        prext = 1;
        closeoutfile();
        outstate = OutputState{};
        outputdefaults();
        outstate.dpix = outstate.dpiy = 300;
        outstate.outdpi = 96;
        registerpatterns();
        installdccanvas();
        usebitmaprenderer();
        patternhooks.postscript = runpostscript;
        patternhooks.raster = runraster;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override {
        patternhooks = PatternHooks{};
        setdrawer(1, nullptr);
        setdrawer(2, nullptr);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(user.pending(), 0u);
    }
    // Runs a File menu item whose device dialog is confirmed as it opens.
    static void confirmed(wxFrame* f, int id) {
        LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
        wxCommandEvent ev(wxEVT_MENU, id);
        f->GetEventHandler()->ProcessEvent(ev);
        EXPECT_EQ(live.left(), 0u);
    }
};

TEST_F(PatternOutput, RasterAndEpsOfBothPatterns) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        wxFrame* f = kind == 1 ? makepowframe(nullptr, "Powder", wxPoint(0, 0), wxSize(500, 400))
                               : makepreframe(nullptr, "Precession", wxPoint(0, 0), wxSize(500, 400));
        std::string png = dir / ("k" + std::to_string(kind) + ".png");
        outstate.rastertype = 4;
        user.expect_file(png);
        confirmed(f, kIdPatRaster);
        wxImage img(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(img.IsOk());
        int black = 0, red = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) {
                int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
                black += r < 80 && g < 80 && b < 80;
                red += r > 200 && g < 80 && b < 80;
            }
        EXPECT_GT(black, 200);
        if (kind == 2) {
            EXPECT_GT(red, 50) << "the grid";
        }

        std::string eps = dir / ("k" + std::to_string(kind) + ".eps");
        outstate.psdest = 1;
        outstate.psportrait = 1;
        user.expect_file(eps);
        confirmed(f, kIdPatPostScript);
        Render rendered = gsrender(eps, true);
        ASSERT_TRUE(rendered.ok);
        EXPECT_GT(rendered.ink(0, 0, rendered.w, rendered.h), 500);
        f->Destroy();
    }
    EXPECT_FALSE(outstate.outbusy);
}

}  // namespace
