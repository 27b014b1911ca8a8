// The precession dialog and the two pattern windows on a virtual display: the
// values the dialog stores and refuses, the powder read-out under the pointer,
// the reflection box of a click, the placement kept on close, a paint during an
// output, and the output commands that have no device yet.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/output_state.h"
#include "core/paths.h"  // progdir, writedir
#include "core/testing/scripted_ui.h"
#include "diffraction/canvas.h"  // dots
#include "diffraction/gui/cprecess.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/tests/powder_fixture.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

namespace {

void setfield(wxDialog* d, int id, const char* text) {
    auto* t = dynamic_cast<wxTextCtrl*>(d->FindWindow(id));
    ASSERT_NE(t, nullptr) << id;
    t->ChangeValue(text);
}

void setchoice(wxDialog* d, int id, int n) {
    auto* c = dynamic_cast<wxChoice*>(d->FindWindow(id));
    ASSERT_NE(c, nullptr) << id;
    c->SetSelection(n);
}

bool runpatterndialog(std::function<void(wxDialog*)> act) {
    LiveDialog user(std::move(act));
    return runprecess(nullptr);
}

// Paints a window's pattern into a bitmap of its client size; the count of
// pixels that are not white.
int paintcount(PatternFrame* f, bool* drawn = nullptr) {
    wxSize s = f->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    int ink = 0;
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        bool did = f->paint(dc);
        if (drawn) *drawn = did;
    }
    wxImage img = bmp.ConvertToImage();
    const unsigned char* p = img.GetData();
    for (int i = 0; i < s.x * s.y; ++i, p += 3) ink += p[0] < 200 || p[1] < 200 || p[2] < 200;
    return ink;
}

class PatternWindows : public PowderCalc {
protected:
    ScriptedUi user;

    void SetUp() override {
        PowderCalc::SetUp();
        nacl();
        title = "NaCl";
        outstate = OutputState{};
    }
    void TearDown() override { settle(); }
};

TEST_F(PatternWindows, PrecessionDialogStoresAndRefuses) {
    // Equal axes keep the dialog open.
    EXPECT_FALSE(runpatterndialog([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Precession Pattern");
        setchoice(d, cprecessid::kIdHorizontal, 2);
        setchoice(d, cprecessid::kIdOther, 2);
        click(d, wxID_OK);
        EXPECT_TRUE(d->IsModal());
    }));
    EXPECT_TRUE(user.said("Axes must be different", "Message"));

    // a* across, c* the other axis, Mo, fixed factor.
    EXPECT_TRUE(runpatterndialog([](wxDialog* d) {
        setchoice(d, cprecessid::kIdHorizontal, 0);
        setchoice(d, cprecessid::kIdOther, 2);
        setchoice(d, cprecessid::kIdElement, 5);
        dynamic_cast<wxRadioBox*>(d->FindWindow(cprecessid::kIdScaling))->SetSelection(1);
        setfield(d, cprecessid::kIdLevel, "4");
        click(d, wxID_OK);
    }));
    EXPECT_EQ(praxis[2], 1);
    EXPECT_DOUBLE_EQ(prlam, 0.7107);
    EXPECT_EQ(prfitwin, 0);
    EXPECT_EQ(prlevel, 4);

    // Level 101 is refused by the field's range.
    user.clear();
    EXPECT_FALSE(runpatterndialog([](wxDialog* d) {
        setfield(d, cprecessid::kIdLevel, "101");
        click(d, wxID_OK);
        EXPECT_TRUE(d->IsModal());
    }));
    EXPECT_EQ(prlevel, 4);
    EXPECT_TRUE(user.said("Value of 101 is higher than limit of 100", "Error retrieving integer from input box"));
}

TEST_F(PatternWindows, PowderReadOutUnderThePointer) {
    calc(choice(0, 4), 80);
    powderlists = lists;  // the windows draw their own
    tthmax = 80;
    auto* f = new powframe(nullptr, "Powder Diffraction Pattern - Original Atoms", wxPoint(10, 10), wxSize(800, 600));
    EXPECT_EQ(f->GetName(), "frame");
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(), "") << "no placeholder text before the pointer moves";
    EXPECT_GT(paintcount(f), 1000);
    EXPECT_EQ(outstate.outbw, 0);

    f->ShowReading(f->powlayout().x0, 0);
    EXPECT_TRUE(f->GetStatusBar()->GetStatusText().StartsWith("2-theta:   0.00  d-spacing:  0.0000"));

    // The pointer on the 200 peak, drawn over 2-theta 30..34.
    tthmin = 30;
    tthmax = 34;
    paintcount(f);
    const Reflection* r200 = nullptr;
    for (int i = 0; i < lists[0].count(); ++i)
        if (std::fabs(lists[0].refl[i].d - 2.8201) < 1e-3) r200 = &lists[0].refl[i];  // 200 or an equivalent
    ASSERT_NE(r200, nullptr);
    const PowderLayout& lay = f->powlayout();
    f->ShowReading(lay.x0 + dots((r200->tth[0] - tthmin) * lay.xscale), lay.y0 - 10);
    double tth = 0, d = 0, inten = 0;
    wxString text = f->GetStatusBar()->GetStatusText();
    ASSERT_EQ(std::sscanf(text.utf8_str(), "2-theta:%lf  d-spacing:%lf  Intensity: %lf", &tth, &d, &inten), 3)
        << text;
    EXPECT_NEAR(tth, 31.73, 0.01);
    EXPECT_NEAR(d, 2.82, 0.01);
    EXPECT_GT(inten, 0);
    f->Destroy();
}

TEST_F(PatternWindows, ClickOnAReflectionShowsItsData) {
    praxis[0] = 0;
    praxis[1] = 1;
    praxis[2] = 2;
    prlam = 1.5418;
    auto* f = new preframe(nullptr, "Precession Pattern - Original Atoms", wxPoint(10, 10), wxSize(800, 600));
    EXPECT_GT(paintcount(f), 1000);
    const PrecessionLayout& lay = f->prlayout();
    int x = lay.x0 + dots(2 * lay.ax * lay.scale);
    f->ShowReflection(x, lay.y0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].caption, "Reflection Data");
    int h, k, l;
    double d, fabs, inten, lp;
    ASSERT_EQ(std::sscanf(user.messages[0].text.c_str(),
                          "Indices: %d  %d  %d \nd-spacing:  %lf \n|F|:  %lf \nInt:  %lf \nLp:  %lf", &h, &k, &l, &d,
                          &fabs, &inten, &lp),
              7)
        << user.messages[0].text;
    EXPECT_EQ(h, 2);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(l, 0);
    EXPECT_NEAR(d, 2.820100, 1e-4);
    EXPECT_NEAR(fabs, 80.1844, 1e-4);
    EXPECT_NEAR(inten, 60.3756, 1e-4);
    EXPECT_NEAR(lp, 0.75296, 1e-4);

    f->ShowReflection(x + dots(0.3 * lay.ax * lay.scale), lay.y0);
    EXPECT_EQ(user.messages.size(), 1u) << "0.3 of a cell off shows nothing";
    f->Destroy();
}

TEST_F(PatternWindows, PlacementKeptAndOpenFlagCleared) {
    bool open = false;
    powplace[0] = WinPlace{0, 0, 0, 0, 7};
    auto* f = makepowframe(nullptr, "Powder Diffraction Pattern - Original Atoms", wxPoint(30, 40), wxSize(640, 480));
    static_cast<PatternFrame*>(f)->setopenflag(&open);
    EXPECT_TRUE(open);
    settle();
    wxRect r = f->GetRect();
    f->Close();
    settle();
    EXPECT_FALSE(open);
    EXPECT_EQ(powplace[0].x, r.x);
    EXPECT_EQ(powplace[0].y, r.y);
    EXPECT_EQ(powplace[0].w, r.width);
    EXPECT_EQ(powplace[0].h, r.height);
    EXPECT_EQ(powplace[0].flag, 7);
    // The next window of that set opens where the last one was.
    WinPlace p = clampplace(powplace[0], kPatternW, kPatternH);
    EXPECT_EQ(p.x, r.x);
    EXPECT_EQ(p.w, r.width);
}

TEST_F(PatternWindows, PaintDuringAnOutputDrawsNothing) {
    calc(choice(0, 4), 80);
    powderlists = lists;  // the windows draw their own
    tthmax = 80;
    auto* f = new powframe(nullptr, "Powder Diffraction Pattern - Original Atoms", wxPoint(10, 10), wxSize(400, 300));
    outstate.outbusy = true;
    outstate.outbw = 1;
    bool drawn = true;
    EXPECT_EQ(paintcount(f, &drawn), 0);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(outstate.outbw, 1);
    outstate.outbusy = false;
    EXPECT_GT(paintcount(f, &drawn), 100);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(outstate.outbw, 1) << "the output's colours are the output's";
    EXPECT_EQ(outstate.outhdc, nullptr) << "no paint DC left behind";
    f->Destroy();
}

// A paint draws the window's own data set in colour from what the window keeps
// and writes nothing program-wide: the current data set, the output state and
// the document stay as they were, and SCATFAC.DAT, read when the window
// opened, is not read again (a program folder without it changes nothing).
TEST_F(PatternWindows, PaintWritesNothingAndReadsNoFile) {
    praxis[0] = 0;
    praxis[1] = 1;
    praxis[2] = 2;
    prlam = 1.5418;
    prgrid = 1;
    auto* f = new preframe(nullptr, "Precession Pattern - Original Atoms", wxPoint(10, 10), wxSize(600, 500));
    int reference = paintcount(f);
    ASSERT_GT(reference, 1000);
    const std::string keep = writedir(programfolders());
    char saved[sizeof progdir];
    std::memcpy(saved, progdir, sizeof progdir);
    copytext(progdir, (keep + "/nowhere").c_str());
    iset = 1;  // another set current: the window draws its own
    outstate.outbw = 1;
    outstate.outdpi = 300;
    const int trlist = trlisting;
    const int mult = inat[0][0].mult;

    wxSize s = f->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    {
        wxMemoryDC dc(bmp);
        EXPECT_TRUE(f->paint(dc));
    }
    std::memcpy(progdir, saved, sizeof progdir);
    wxImage img = bmp.ConvertToImage();
    int ink = 0, red = 0;
    const unsigned char* p = img.GetData();
    for (int i = 0; i < s.x * s.y; ++i, p += 3) {
        ink += p[0] < 200 || p[1] < 200 || p[2] < 200;
        red += p[0] > 200 && p[1] < 80 && p[2] < 80;
    }
    EXPECT_EQ(ink, reference) << "the same drawing as before";
    EXPECT_GT(red, 100) << "the grid in red: the screen draws in colour";
    EXPECT_EQ(iset, 1);
    EXPECT_EQ(outstate.outbw, 1);
    EXPECT_EQ(outstate.outdpi, 300);
    EXPECT_EQ(outstate.outhdc, nullptr);
    EXPECT_EQ(trlisting, trlist);
    EXPECT_EQ(inat[0][0].mult, mult);
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
    iset = 0;
    f->Destroy();
}

TEST_F(PatternWindows, OutputCommandsWithoutADevice) {
    auto* f = new preframe(nullptr, "Precession Pattern - Original Atoms", wxPoint(10, 10), wxSize(400, 300));
    for (int id : {kIdPatPostScript, kIdPatRaster, kIdPatMetafile, kIdPatPrint}) {
        user.clear();
        wxCommandEvent ev(wxEVT_MENU, id);
        f->GetEventHandler()->ProcessEvent(ev);
        ASSERT_EQ(user.messages.size(), 1u) << id;
        EXPECT_NE(user.messages[0].text.find("not available"), std::string::npos) << user.messages[0].text;
    }
    EXPECT_FALSE(outstate.outbusy);

    // With a device, it runs for the window's picture kind and subject.
    static int ran = 0;
    static wxString subject;
    patternhooks.postscript = [](int kind, wxWindow*, const wxString& title) {
        ran = kind;
        subject = title;
        return true;
    };
    wxCommandEvent ev(wxEVT_MENU, kIdPatPostScript);
    f->GetEventHandler()->ProcessEvent(ev);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(subject, "Precession Diffraction");
    patternhooks.postscript = nullptr;
    f->Destroy();
}

}  // namespace
