// Every window and dialog of the program at the size it opens at, with the
// default theme and font: no control smaller than the room its text needs and
// none reaching outside its parent. Also the space-group name beside the
// Symmetry button, and the listing window opening at its first line.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/filehistory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "diffraction/gui/patframes.h"
#include "formats/import.h"
#include "shell/app/installhooks.h"
#include "core/appstate.h"
#include "shell/defaults.h"
#include "shell/gui/app.h"  // appui
#include "shell/gui/appgui.h"
#include "shell/gui/doccommands.h"
#include "ui/fitcontent.h"
#include "shell/gui/initframe.h"
#include "shell/gui/mainframe.h"
#include "shell/gui/mainpanel.h"
#include "ui/testing/wxtest.h"
#include "shell/gui/textframe.h"
#include "ui/wxui.h"
#include "shell/startup.h"
#include "shell/testing/mainfixture.h"
#include "core/textutil.h"  // copytext

namespace {

using Faults = std::vector<std::string>;

void command(wxWindow* w, int id, wxEventType type = wxEVT_MENU) {
    wxCommandEvent e(type, id);
    w->GetEventHandler()->ProcessEvent(e);
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        globs.appname = "TESSARO";
        setdefaults();
        installprogramhooks();
        docstate = DocumentState{};
        if (!filehistory) filehistory = new wxFileHistory(9, kIdFileHistory1);
        mainplace = WinPlace{};  // nothing stored: the default size
        WinPlace p = clampplace(WinPlace{10, 10, 500, 400, 0}, kMainW, kMainH);
        auto* frame = new InitFrame(nullptr, "TESSARO Startup Window", wxPoint(p.x, p.y),
                                    wxSize(p.w, p.h));
        initframe = frame;
        frame->SetPanel(new InitPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600), 0,
                                      "StartUp"));
        frame->Show(true);
        makemainfixture();
        docstate.curfile = "fixture.vxo";
    }
    void TearDown() override {
        if (initframe) initframe->Close(true);
        settle();
    }
    ScriptedUi user;
};

// The one-line text fields under top of another height than the first one
// found, each as "id: height, not height".
Faults fieldheightfaults(wxWindow* top) {
    Faults faults;
    int first = -1;
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* c : parent->GetChildren()) {
            if (c->IsTopLevel() || !c->IsShown()) continue;
            if (auto* t = dynamic_cast<wxTextCtrl*>(c); t && !t->IsMultiLine()) {
                const int h = t->GetSize().y;
                if (first < 0) first = h;
                else if (h != first)
                    faults.push_back("field " + std::to_string(t->GetId()) + ": " + std::to_string(h) +
                                     " high, not " + std::to_string(first));
            }
            walk(c);
        }
    };
    walk(top);
    return faults;
}

// The window's rectangle on the screen inside the display's work area.
Faults offscreen(wxWindow* w, const std::string& what) {
    const wxRect area = wxGetClientDisplayRect();
    const wxRect r = w->GetScreenRect();
    if (area.Contains(r)) return {};
    return {what + " (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
            " x " + std::to_string(r.height) + ") reaches outside the screen's " + std::to_string(area.width) +
            " x " + std::to_string(area.height)};
}

// Opens the dialog that `open` starts, checks its layout inside its own modal
// loop and cancels it: every control whole, every one-line field of one
// height, the dialog on the screen.
Faults dialogfaults(const std::function<void()>& open) {
    Faults faults;
    bool opened = false;
    LiveDialog live([&](wxDialog* dlg) {
        opened = true;
        settle();
        faults = layoutfaults(dlg);
        for (const std::string& f : fieldheightfaults(dlg)) faults.push_back(f);
        for (const std::string& f : offscreen(dlg, "the dialog")) faults.push_back(f);
        dlg->EndModal(wxID_CANCEL);
    });
    open();
    if (!opened) faults.push_back("no dialog opened");
    return faults;
}

}  // namespace

TEST_F(Layout, StartupWindowShowsItsPicture) {
    settle();
    auto* frame = static_cast<InitFrame*>(initframe);
    EXPECT_EQ(layoutfaults(frame), Faults{});
    wxSize client = frame->GetClientSize();
    EXPECT_GE(client.x, frame->panel()->needed().x);
    EXPECT_GE(client.y, frame->panel()->needed().y);
    // Made smaller than its picture, it grows back once the resize is handled.
    frame->SetClientSize(300, 200);
    settle();
    EXPECT_GE(frame->GetClientSize().y, frame->panel()->needed().y);
}

TEST_F(Layout, MainWindowAtDefaultSizeShowsItsWholePanel) {
    showmain(mainframe);
    settle();
    ASSERT_NE(mainframe, nullptr);
    EXPECT_EQ(layoutfaults(mainframe), Faults{});
    // A stored size is used as stored when the panel fits in it; a smaller
    // one grows to the whole panel.
    mainframe->Close(true);
    settle();
    mainplace = WinPlace{20, 20, 1000, 800, 0};
    showmain(mainframe);
    EXPECT_EQ(mainframe->GetSize(), wxSize(1000, 800));
    mainframe->Close(true);
    settle();
    mainplace = WinPlace{20, 20, 420, 320, 0};
    showmain(mainframe);
    settle();
    EXPECT_EQ(layoutfaults(mainframe), Faults{});
    wxSize need = mainframe->panel()->GetEffectiveMinSize();
    EXPECT_GE(mainframe->GetClientSize().x, need.x);
    EXPECT_GE(mainframe->GetClientSize().y, need.y);
    mainframe->Close(true);
}

// The test runs on the screen it was asked to run on (TESSARO_SCREEN, such as
// "1024x768", set by the second run of these tests on a smaller screen).
TEST_F(Layout, RunsOnTheScreenAsked) {
    const char* asked = std::getenv("TESSARO_SCREEN");
    const wxSize screen = wxGetDisplaySize();
    if (asked) { EXPECT_EQ(std::to_string(screen.x) + "x" + std::to_string(screen.y), asked); }
    EXPECT_GE(screen.x, 1024);
}

// A long file path is shortened in the path label (whole in its tooltip):
// the main window stays within the screen with its Transform and Help buttons
// on it, also when its stored place is at the screen's right edge; its fields
// keep one height at every refresh.
TEST_F(Layout, MainWindowWithALongPathStaysOnTheScreen) {
    // The document keeps a path of up to 255 bytes.
    const std::string folder = "/data/minerals";
    const std::string name220 = std::string(216, 'n') + ".vxo";
    struct Case {
        const char* what;
        std::string path;
        WinPlace place;
    } cases[] = {
        {"a path of 103 characters", folder + "/" + std::string(103 - folder.size() - 5, 'p') + ".vxo", WinPlace{}},
        {"a name of 220 characters", folder + "/" + name220, WinPlace{}},
        {"a long name at the right edge", folder + "/" + name220, WinPlace{1000, 20, 500, 400, 0}},
    };
    ASSERT_EQ(cases[0].path.size(), 103u);
    ASSERT_LT(cases[1].path.size(), sizeof docstate.filepath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copytext(docstate.filepath, c.path.c_str());
        docstate.curfile = c.path.substr(c.path.rfind('/') + 1);
        mainplace = c.place;
        showmain(mainframe);
        settle();
        ASSERT_NE(mainframe, nullptr);
        MainPanel* panel = mainframe->panel();
        panel->UpdateFields();
        settle();
        EXPECT_EQ(offscreen(mainframe, "the main window"), Faults{});
        EXPECT_EQ(offscreen(panel->FindWindow(kIdTransform), "Transform"), Faults{});
        EXPECT_EQ(offscreen(panel->FindWindow(kIdPanelHelp), "Help"), Faults{});
        EXPECT_EQ(layoutfaults(mainframe), Faults{});
        auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow(kIdFileLabel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabelText().utf8_string(), "File: " + c.path);
        EXPECT_EQ(label->GetToolTipText().utf8_string(), "File: " + c.path);
        EXPECT_LT(label->GetSize().x, label->GetBestSize().x) << "shortened";
        // Refreshes (as each close of the Symmetry dialog) keep the fields'
        // one height.
        const int height = panel->FindWindow(kIdTitle)->GetSize().y;
        for (int refresh = 0; refresh < 3; ++refresh) {
            panel->UpdateFields();
            settle();
            EXPECT_EQ(fieldheightfaults(panel), Faults{}) << "refresh " << refresh;
            EXPECT_EQ(panel->FindWindow(kIdCellA)->GetSize().y, height) << "refresh " << refresh;
        }
        mainframe->Close(true);
        settle();
    }
}

// The powder dialog opens whole every time, not only the first: as wide and
// tall as its content, and as wide as its title needs.
TEST_F(Layout, PowderDialogOpensWholeEachTime) {
    showmain(mainframe);
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        LiveDialog live([](wxDialog* d) {
            settle();
            wxSize min = d->GetSizer()->GetMinSize(), client = d->GetClientSize();
            EXPECT_GE(client.x, min.x);
            EXPECT_GE(client.y, min.y);
            EXPECT_GE(d->GetSize().x, titlewidth(d));
            EXPECT_EQ(layoutfaults(d), Faults{});
            click(d, kIdOk);
        });
        EXPECT_EQ(appui().rundialog("POWDER"), 1);
        EXPECT_EQ(live.left(), 0u);
    }
    mainframe->Close(true);
}

// The symbol shows whole after each way a data set gets one, and stays clear
// of the Symmetry button; the cell fields show their values whole.
TEST_F(Layout, SpaceGroupNameAndCellValuesShowWhole) {
    showmain(mainframe);
    MainPanel* panel = mainframe->panel();
    struct Case {
        int kind;
        const char* symbol;
        const char* label;
    } cases[] = {
        {1, "F m -3 m", "Symmetry - Space group: F m -3 m"},
        {1, "P 1 1 21/n", "Symmetry - Space group: P 1 1 21/n"},
        {4, "P 42/m 21/n 2/m", "Symmetry - Custom: P 42/m 21/n 2/m"},
        {0, "P 1", ""},
    };
    for (const Case& c : cases) {
        xtal[0].symkind = c.kind;
        copytext(xtal[0].hmsymbol, c.symbol);
        xtal[0].cell[0] = 13.8016;
        panel->UpdateFields();
        settle();
        auto* label = panel->FindWindow(kIdSymLabel);
        EXPECT_EQ(label->GetLabel(), c.label);
        EXPECT_GE(label->GetSize().x, label->GetBestSize().x) << c.symbol;
        EXPECT_LT(label->GetRect().GetRight(), panel->FindWindow(kIdSymButton)->GetRect().x)
            << c.symbol;
        EXPECT_EQ(layoutfaults(panel), Faults{}) << c.symbol;
    }
    mainframe->Close(true);
}

TEST_F(Layout, EveryDialogShowsItsControlsWhole) {
    showmain(mainframe);
    ASSERT_NE(mainframe, nullptr);
    MainPanel* panel = mainframe->panel();
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"title and axes", [] { command(mainframe, kIdTitleAxes); }},
        {"symmetry", [] { command(mainframe, kIdSymmetry); }},
        {"atom", [panel] { command(panel, kIdEdit, wxEVT_BUTTON); }},
        {"bonds", [] { command(mainframe, kIdBonds); }},
        {"expand layers", [panel] { command(panel, kIdExpand, wxEVT_BUTTON); }},
        {"transformation", [panel] { command(panel, kIdTransform, wxEVT_BUTTON); }},
        {"export", [] { command(mainframe, kIdExportCif); }},
        {"import choice", [] { command(initframe, kIdImportFile); }},
        // The dialogs that logic code runs by key, as the program's interface runs them.
        {"import options", [] { appui().rundialog("IMPGEN"); }},
        {"powder", [] { appui().rundialog("POWDER"); }},
        {"precession", [] { command(mainframe, kIdPrecession); }},
    };
    for (const Case& c : cases) {
        if (!mainframe) {
            makemainfixture();
            showmain(mainframe);
            panel = mainframe->panel();
        }
        EXPECT_EQ(dialogfaults(c.open), Faults{}) << c.name;
        settle();
    }
    if (mainframe) mainframe->Close(true);
}

TEST_F(Layout, PatternWindowsAndTheirDeviceDialogs) {
    showmain(mainframe);
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    user.expect_dialog("POWDER", 1);
    command(mainframe, kIdPowder);
    settle();
    ASSERT_TRUE(mainframe->outopen[OutPowder0]);
    wxFrame* pattern = mainframe->outwin[OutPowder0];
    EXPECT_EQ(layoutfaults(pattern), Faults{});
    for (int id : {kIdPatPrint, kIdPatPostScript, kIdPatRaster, kIdPatMetafile})
        EXPECT_EQ(dialogfaults([pattern, id] { command(pattern, id); }), Faults{}) << id;
    mainframe->Close(true);
}

// The transformation listing opens at its first line and column.
TEST_F(Layout, ListingOpensAtItsStart) {
    std::string path = writedir(programfolders()) + "/layout-listing.vxd";
    {
        std::ofstream out(path);
        out << "File: " << std::string(200, 'x') << "\n";
        for (int i = 0; i < 300; ++i) out << " Transforming line " << i << "\n";
    }
    WinPlace place{};
    bool open = false;
    auto* f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY,
                            "TESSARO - Transformed Data");
    settle();
    EXPECT_EQ(f->text()->GetInsertionPoint(), 0);
    EXPECT_EQ(layoutfaults(f), Faults{});
    wxSize c = f->GetClientSize();
    EXPECT_GE(c.x, kTextW / 2);
    f->Close(true);
    settle();
}
