// The symmetry command of the main window through the real dialogs: Cancel or
// Escape at any step, in a dialog or on one of its questions, leaves the saved
// file byte for byte as it was, and the panel shows the symmetry it held.
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/appstate.h"  // globs
#include "core/build.h"     // addsymline
#include "core/document.h"
#include "core/paths.h"
#include "core/sgservices.h"  // symmats
#include "core/testing/scripted_ui.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"
#include "core/powder_settings.h"
#include "core/xtal.h"
#include "diffraction/settings.h"  // presettings
#include "dialogs/gui/cpropsymbasic.h"
#include "dialogs/gui/csymcu.h"
#include "dialogs/gui/symopt.h"
#include "formats/owndata.h"  // writedata
#include "shell/app/installhooks.h"
#include "shell/defaults.h"
#include "shell/gui/appgui.h"
#include "shell/gui/doccommands.h"  // showmain
#include "shell/gui/initframe.h"
#include "shell/gui/mainframe.h"
#include "shell/gui/mainpanel.h"  // kIdSymLabel
#include "shell/testing/mainfixture.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk, kIdCancel

namespace {

// The operator lines of C 1 2/c 1 written out whole: the centring and the
// inversion among them, so that "Change Symmetry Option..." asks about both.
const char* const kSymcancelLines[] = {
    "X,Y,Z",           "-X,Y,1/2-Z",         "-X,-Y,-Z",           "X,-Y,1/2+Z",
    "1/2+X,1/2+Y,Z",   "1/2-X,1/2+Y,1/2-Z",  "1/2-X,1/2-Y,-Z",     "1/2+X,1/2-Y,1/2+Z",
};
const char* const kSymcancelCentring = "C lattice centering detected - do you want to remove extra operators?";
const char* const kSymcancelInversion = "Inversion center detected - do you want to remove extra operators?";
const char* const kSymcancelP1 = "A symmetry option must be selected - do you want to select space group P1 ?";

std::string symcancelbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string symcancelsave(const std::string& path) {
    EXPECT_TRUE(writedata(path.c_str(), doc, xfsettings, powsettings, presettings));
    return symcancelbytes(path);
}

void symcancelescape(wxDialog* d) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(d);
    d->ProcessWindowEvent(key);
}

using Act = LiveDialog::Act;

Act symcancelin(const char* title, Act then) {
    return [title, then](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), title);
        then(w);
    };
}
Act symcancelpress(const char* title, int id) {
    return symcancelin(title, [id](wxDialog* w) { click(w, id); });
}
Act symcancelleave(const char* title) { return symcancelin(title, symcancelescape); }
Act symcancelchoose(int option) {
    return symcancelin("Symmetry Option", [option](wxDialog* w) {
        auto* box = dynamic_cast<wxRadioBox*>(w->FindWindow(symoptid::IdOptions));
        ASSERT_NE(box, nullptr);
        box->SetSelection(option);
        click(w, kIdOk);
    });
}
// "Change Symmetry Option..." in the custom dialog, whose questions the
// scripted user answers; when they stop it the dialog stays and is left by
// Escape.
Act symcancelchange(bool staysopen) {
    return symcancelin("Custom Symmetry (As XYZ)", [staysopen](wxDialog* w) {
        click(w, csymcuid::IdChangeOption);
        EXPECT_EQ(w->IsModal(), staysopen);
        if (w->IsModal()) symcancelescape(w);
    });
}

struct SymcancelStep {
    const char* name;
    std::vector<std::pair<const char*, Answer>> questions;
    std::vector<Act> dialogs;
};

// The document of each case: the main window's fixture with the custom lines
// of C 1 2/c 1 in both data sets.
void symcancelfixture() {
    docstate = DocumentState{};
    makemainfixture();
    CrystalDataSet& d = xtal[0];
    d.nsymline = 0;
    for (const char* l : kSymcancelLines) addsymline(d, l);
    copytext(d.hmsymbol, "C 1 2/c 1");
    d.latcode = LatP;
    copytext(d.lattice, "P");
    d.acentric = 1;
    d.symkind = SymCustom;
    symmats(d);
    xtal[1] = xtal[0];
    docstate.curfile = "symcancel.vxo";
}

class SymmetryCancel : public ::testing::Test {
protected:
    void SetUp() override {
        globs.appname = "TESSARO";
        setdefaults();
        installmainhooks();
        initframe = new InitFrame(nullptr, "TESSARO Startup Window", wxPoint(0, 0), wxSize(400, 300));
        symcancelfixture();
        showmain(mainframe);
        dir_ = writedir(programfolders()) + "/symcancel";
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (initframe) initframe->Close(true);
        settle();
        std::filesystem::remove_all(dir_);
        EXPECT_EQ(user.pending(), 0u);
    }
    // Runs the main window's Symmetry command with the dialogs played by acts.
    void symmetry(const std::vector<Act>& acts) {
        LiveDialog live(acts);
        wxCommandEvent e(wxEVT_MENU, kIdSymmetry);
        mainframe->ProcessWindowEvent(e);
        EXPECT_EQ(live.left(), 0u);
    }
    std::string shown() const {
        wxWindow* label = mainframe->panel()->FindWindow(kIdSymLabel);
        return label ? label->GetLabel().utf8_string() : std::string();
    }
    ScriptedUi user;
    std::string dir_;
};

}  // namespace

TEST_F(SymmetryCancel, EveryWayOutLeavesTheSavedFileAsItWas) {
    const Answer esc = Answer::Cancel;  // what Escape answers on a question
    const SymcancelStep steps[] = {
        {"Escape in the custom dialog", {}, {symcancelleave("Custom Symmetry (As XYZ)")}},
        {"Cancel in the custom dialog after a line edit",
         {},
         {symcancelin("Custom Symmetry (As XYZ)", [](wxDialog* w) {
             auto* f = dynamic_cast<wxTextCtrl*>(w->FindWindow(csymcuid::IdEditLine));
             ASSERT_NE(f, nullptr);
             f->SetValue("Y,X,Z");  // typed: the set's line follows each keystroke
             EXPECT_STREQ(xtal[0].symline[0], "Y,X,Z");
             click(w, kIdCancel);
         })}},
        {"Escape on the centring question", {{kSymcancelCentring, esc}}, {symcancelchange(true)}},
        {"Escape on the inversion question",
         {{kSymcancelCentring, Answer::Yes}, {kSymcancelInversion, esc}},
         {symcancelchange(true)}},
        {"Escape in the space-group dialog after No to both questions",
         {{kSymcancelCentring, Answer::No}, {kSymcancelInversion, Answer::No}},
         {symcancelchange(false), symcancelchoose(0), symcancelleave("Space Group Symmetry")}},
        {"Cancel in the space-group dialog after Yes to both",
         {{kSymcancelCentring, Answer::Yes}, {kSymcancelInversion, Answer::Yes}},
         {symcancelchange(false), symcancelchoose(0), symcancelpress("Space Group Symmetry", kIdCancel)}},
        {"a refused symbol in the space-group dialog",
         {{kSymcancelCentring, Answer::Yes}, {kSymcancelInversion, Answer::Yes}},
         {symcancelchange(false), symcancelchoose(0), symcancelin("Space Group Symmetry", [](wxDialog* w) {
              auto* f = dynamic_cast<wxTextCtrl*>(w->FindWindow(cpropsymbasicid::IdHmSymbol));
              ASSERT_NE(f, nullptr);
              f->ChangeValue("Q 9");
              click(w, kIdOk);
          })}},
        {"Escape in the custom dialog chosen again",
         {{kSymcancelCentring, Answer::Yes}, {kSymcancelInversion, Answer::No}},
         {symcancelchange(false), symcancelchoose(1), symcancelleave("Custom Symmetry (As XYZ)")}},
        {"Escape on the P1 question after No",
         {{kSymcancelCentring, Answer::No}, {kSymcancelInversion, Answer::No}, {kSymcancelP1, Answer::No},
          {kSymcancelP1, esc}},
         {symcancelchange(false), symcancelleave("Symmetry Option"),
          symcancelpress("Symmetry Option", kIdCancel)}},
    };
    for (const SymcancelStep& s : steps) {
        SCOPED_TRACE(s.name);
        symcancelfixture();
        mainframe->panel()->UpdateFields();
        const std::string before = symcancelsave(dir_ + "/before.vxo");
        ASSERT_NE(before.find("C 1 2/c 1"), std::string::npos);
        user.clear();
        for (const auto& q : s.questions) user.expect_question(q.first, q.second);
        symmetry(s.dialogs);
        EXPECT_EQ(user.pending(), 0u);
        EXPECT_EQ(symcancelsave(dir_ + "/after.vxo"), before);
        EXPECT_EQ(shown(), "Symmetry - Custom: C 1 2/c 1");
        EXPECT_FALSE(docstate.modified) << "a cancelled command is no edit";
    }
}

// The path of the walk with its answers given: the same steps end with a new
// symmetry, so the equal files above are no accident of the test.
TEST_F(SymmetryCancel, AnsweredPathChangesTheSymmetry) {
    const std::string before = symcancelsave(dir_ + "/before.vxo");
    user.expect_question(kSymcancelCentring, Answer::Yes);
    user.expect_question(kSymcancelInversion, Answer::Yes);
    symmetry({symcancelchange(false), symcancelchoose(0), symcancelin("Space Group Symmetry", [](wxDialog* w) {
                  auto* f = dynamic_cast<wxTextCtrl*>(w->FindWindow(cpropsymbasicid::IdHmSymbol));
                  ASSERT_NE(f, nullptr);
                  EXPECT_EQ(f->GetValue(), "C_1_2/c_1") << "the symbols derived from the lines";
                  f->ChangeValue("C 1 2/c 1");
                  click(w, kIdOk);
              })});
    EXPECT_EQ(xtal[0].symkind, SymFromSymbol);
    EXPECT_EQ(xtal[0].sgnumber, 15);
    EXPECT_NE(symcancelsave(dir_ + "/after.vxo"), before);
    EXPECT_EQ(shown(), "Symmetry - Space group: C 1 2/c 1");
    EXPECT_TRUE(docstate.modified);
}
