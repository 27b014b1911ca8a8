// The pattern windows' File menu through the program's output devices: the
// raster file (a PNG read back) and the EPS file (rendered by Ghostscript) of
// both patterns, drawn by the device-context and PostScript canvases.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <regex>

#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "diffraction/settings.h"  // powsettings, presettings, labelsettings
#include "diffraction/tests/powder_fixture.h"
#include "output/gui/devices.h"
#include "output/gui/metadc.h"  // screendpioverride
#include "output/gui/printout.h"
#include "output/gui/rasterdc.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/testing/gsjudge.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk
#include "shell/startup.h"         // outputdefaults
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

class PatternOutput : public PowderCalc {
protected:
    ScriptedUi user;
    TempDir dir;

    void SetUp() override {
        PowderCalc::SetUp();
        nacl();
        title = "NaCl";
        patterns();
        outstate = OutputState{};
        outputdefaults();
        outstate.dpix = outstate.dpiy = 300;
        outstate.outdpi = 96;
        powderlists = lists;  // the windows draw their own
        registerpatterns(programfolders(), doc, powderlists, powsettings, presettings, labelsettings, xfsettings,
                         [] { return dccanvas; });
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
    // Writes f's pattern as a metafile of the type (1 placeable, 2 enhanced) on
    // a frame of across x down inches, at a screen of 96 dots per inch.
    void metafile(wxFrame* f, int type, double across, double down, const std::string& name) {
        patternhooks.metafile = runmetafile;
        screendpioverride = 96;
        outstate.frameunit = 2;
        outstate.mfsizex = across;
        outstate.mfsizey = down;
        outstate.mftype = type;
        user.expect_file(dir / name);
        confirmed(f, kIdPatMetafile);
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

// Numbers of the coordinate attributes of an SVG (transforms left out).
std::vector<double> svgcoords(const std::string& svg, const char* axis) {
    std::vector<double> v;
    std::regex attr(std::string("\\b") + axis + "[12]?=\"(-?[0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attr); it != std::sregex_iterator(); ++it)
        v.push_back(std::stod((*it)[1]));
    return v;
}

// The powder pattern as a TIFF and as metafiles; a print, a metafile and a
// repaint leave the metafile's device code. A window's output command puts
// back the colours and resolution it found, and a repaint writes no output
// state.
TEST_F(PatternOutput, PowderAsTiffAndMetafiles) {
    wxFrame* f = makepowframe(nullptr, "Powder", wxPoint(0, 0), wxSize(500, 400));
    std::string tif = dir / "p.tif";
    outstate.rastertype = 3;
    outstate.compress = 1;
    user.expect_file(tif);
    confirmed(f, kIdPatRaster);
    std::string out;
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(tif) + " >/dev/null 2>&1", out), 0);
    EXPECT_EQ(runcmd("convert " + quote(tif) + " -format '%w %h' info:", out), 0);
    EXPECT_EQ(out, "216 216");

    // A printed page first (on a memory DC in place of the printer).
    wxBitmap page(300, 400, 24);
    wxMemoryDC dc(page);
    outstate.printkind = 1;
    prpage(&dc);
    EXPECT_EQ(outstate.device, 1);

    const int printbw = outstate.outbw;
    const double printdpi = outstate.outdpi;
    metafile(f, 1, 4, 3, "p.wmf");
    EXPECT_EQ(outstate.outbw, printbw);
    EXPECT_EQ(outstate.outdpi, printdpi);
    ASSERT_EQ(runcmd("wmf2svg -o " + quote(dir / "p.svg") + " " + quote(dir / "p.wmf") + " 2>&1", out), 0) << out;
    std::string svg = readfile(dir / "p.svg");
    EXPECT_NE(svg.find("width=\"384\" height=\"288\""), std::string::npos) << svg.substr(0, 300);
    std::vector<double> xs = svgcoords(svg, "x"), ys = svgcoords(svg, "y");
    EXPECT_GT(xs.size(), 10u);
    for (double x : xs) EXPECT_TRUE(x >= -0.5 && x <= 384.5) << x;
    for (double y : ys) EXPECT_TRUE(y >= -0.5 && y <= 288.5) << y;

    metafile(f, 2, 4, 3, "p.emf");
    EXPECT_EQ(runcmd("emf2svg-conv -i " + quote(dir / "p.emf") + " -o " + quote(dir / "e.svg") + " 2>&1", out), 0)
        << out;
    EXPECT_NE(readfile(dir / "e.svg").find("<path"), std::string::npos);
    EXPECT_EQ(outstate.device, 5);

    // A repaint of the window draws with a device description of its own: the
    // output state stays as the outputs left it.
    const int bw = outstate.outbw;
    const double dpi = outstate.outdpi;
    wxBitmap screen(500, 400, 24);
    wxMemoryDC sdc(screen);
    static_cast<PatternFrame*>(f)->paint(sdc);
    EXPECT_EQ(outstate.device, 5);
    EXPECT_EQ(outstate.outbw, bw);
    EXPECT_EQ(outstate.outdpi, dpi);
    screendpioverride = 0;
    f->Destroy();
}

// The precession pattern as an enhanced metafile: each shape is outlined by
// the pen its drawing asked for: the origin mark (the first circle) and the
// open circles of absent reflections by the red grid pen, every spot in black.
TEST_F(PatternOutput, PrecessionShapesInAnEnhancedMetafileKeepTheirPens) {
    wxFrame* f = makepreframe(nullptr, "Precession", wxPoint(0, 0), wxSize(500, 400));
    metafile(f, 2, 4, 4, "pr.emf");
    std::string out;
    ASSERT_EQ(runcmd("emf2svg-conv -i " + quote(dir / "pr.emf") + " -o " + quote(dir / "pr.svg") + " 2>&1", out), 0)
        << out;
    const std::string svg = readfile(dir / "pr.svg");
    std::regex ellipse("<ellipse[^>]*fill=\"#([0-9A-F]{6})\" stroke=\"#([0-9A-F]{6})\"");
    int shapes = 0, spots = 0, absent = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ellipse); it != std::sregex_iterator(); ++it) {
        const std::string fill = (*it)[1], stroke = (*it)[2];
        SCOPED_TRACE(it->str());
        if (shapes++ == 0) {
            EXPECT_EQ(fill + stroke, "000000FF0000") << "the origin mark";
        } else if (fill == "FFFFFF") {
            EXPECT_EQ(stroke, "FF0000");
            ++absent;
        } else {
            EXPECT_EQ(fill + stroke, "000000000000");
            ++spots;
        }
    }
    EXPECT_GT(spots, 5);
    EXPECT_GT(absent, 5);
    screendpioverride = 0;
    f->Destroy();
}

}  // namespace
