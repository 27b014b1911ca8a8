// The pattern commands of the program from end to end: NaCl in the main window,
// Powder Diffraction shows the indexed peaks, Precession Diffraction the hk0
// layer, a click on a spot shows its reflection box, and the PostScript file of
// each pattern window opens in Ghostscript.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>

#include <string>

#include "core/document.h"
#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/xtal.h"
#include "diffraction/canvas.h"
#include "diffraction/gui/cprecess.h"  // control ids
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "diffraction/prspec.h"
#include "diffraction/settings.h"
#include "diffraction/testing/recorder.h"
#include "output/gui/devices.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/testing/gsjudge.h"
#include "shell/app/installhooks.h"
#include "core/appstate.h"
#include "shell/defaults.h"
#include "shell/gui/appgui.h"
#include "shell/gui/doccommands.h"
#include "shell/gui/initframe.h"
#include "shell/gui/mainframe.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk
#include "shell/startup.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

void menucommand(wxWindow* w, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    w->GetEventHandler()->ProcessEvent(e);
}

// What a paint of the window draws, recorded.
Recorder painted(PatternFrame* f) {
    Recorder rec;
    f->paintcanvas(&rec);
    wxSize s = f->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    {
        wxMemoryDC dc(bmp);
        f->paint(dc);
    }
    f->paintcanvas(nullptr);
    return rec;
}

class PatternCommands : public ::testing::Test {
protected:
    ScriptedUi user;
    TempDir dir;

    void SetUp() override {
        globs.appname = "TESSARO";
        structuredefaults = setdefaults;
        setdefaults();
        installmainhooks();
        registerpatterns(programfolders(), doc, powderlists, powsettings, presettings, labelsettings, xfsettings,
                         [] { return dccanvas; });
        installdccanvas();
        patternhooks.postscript = runpostscript;
        outstate = OutputState{};
        outputdefaults();
        outstate.outdpi = 96;
        outstate.psdest = 1;
        outstate.psportrait = 1;
        docstate = DocumentState{};
        initframe = new InitFrame(nullptr, "TESSARO Startup Window", wxPoint(0, 0), wxSize(400, 300));
        makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
        title = "NaCl";
        docstate.curfile = "nacl.vxo";
        showmain(mainframe);
    }
    void TearDown() override {
        if (mainframe) mainframe->Close(true);
        if (initframe) initframe->Close(true);
        settle();
        patternhooks.postscript = nullptr;
        setdrawer(1, nullptr);
        setdrawer(2, nullptr);
        EXPECT_EQ(user.pending(), 0u);
    }
    // The EPS file of a pattern window, rendered.
    void epsof(wxFrame* f, const std::string& name) {
        user.expect_file(dir / name);
        {
            LiveDialog live([](wxDialog* d) { click(d, kIdOk); });
            menucommand(f, kIdPatPostScript);
        }
        Render r = gsrender(dir / name, true);
        ASSERT_TRUE(r.ok);
        EXPECT_GT(r.ink(0, 0, r.w, r.h), 500);
    }
};

TEST_F(PatternCommands, PowderAndPrecessionOfNaCl) {
    ASSERT_NE(mainframe, nullptr);
    // Powder Diffraction with the dialog's values as they stand (a graph).
    user.expect_dialog("POWDER", 1);
    menucommand(mainframe, kIdPowder);
    ASSERT_TRUE(mainframe->outopen[OutPowder0]);
    auto* pow = dynamic_cast<powframe*>(mainframe->outwin[OutPowder0]);
    ASSERT_NE(pow, nullptr);
    Recorder rec = painted(pow);
    EXPECT_EQ(rec.of(Recorded::Polyline).size(), 1u);
    int labels = 0;
    for (const Recorded& t : rec.of(Recorded::Text)) labels += t.font.upward;
    EXPECT_GE(labels, 3) << "indexed peaks";
    EXPECT_NE(rec.textstarting("Space grp: F m -3 m"), nullptr);
    epsof(pow, "powder.eps");

    // Precession Diffraction: hk0 with Cu.
    {
        LiveDialog live([](wxDialog* d) {
            dynamic_cast<wxChoice*>(d->FindWindow(cprecessid::kIdElement))->SetSelection(4);
            click(d, kIdOk);
        });
        menucommand(mainframe, kIdPrecession);
    }
    ASSERT_TRUE(mainframe->outopen[OutPrecession0]);
    auto* pre = dynamic_cast<preframe*>(mainframe->outwin[OutPrecession0]);
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->GetTitle(), "Precession Pattern - Original Atoms");
    rec = painted(pre);
    int spots = 0;
    for (const Recorded& c : rec.of(Recorded::Circle)) spots += c.pen.ink == Ink::Black;
    EXPECT_EQ(spots, 8);
    EXPECT_NE(rec.textstarting("Hor. axis: a*  Other axis: b*  Level: 0  Lambda:  1.54180"), nullptr);

    // A click on the 200 spot.
    wxMouseEvent click200(wxEVT_LEFT_DOWN);
    const PrecessionLayout& lay = pre->prlayout();
    click200.SetPosition(wxPoint(lay.x0 + dots(2 * lay.ax * lay.scale), lay.y0));
    pre->GetEventHandler()->ProcessEvent(click200);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].caption, "Reflection Data");
    EXPECT_EQ(user.messages[0].text.substr(0, 39), "Indices: 2  0  0 \nd-spacing:  2.820100 ");
    epsof(pre, "precession.eps");
}

}  // namespace
