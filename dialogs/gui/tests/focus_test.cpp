// Where the keyboard starts in the structure dialogs: in the first field the
// user types into (the symbol field of the space-group dialog, the matrix of
// the transformation, the atom number of the bonds dialog), on OK where there
// is nothing to type, never on a radio button or on Help, with OK the default
// button and Tab running through the controls in the order of the layout.
// Escape leaves every one of them, the loop of the symmetry option included.
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "dialogs/gui/ccoord.h"
#include "dialogs/gui/cexpand.h"
#include "dialogs/gui/cinputat.h"
#include "dialogs/gui/cpropsymbasic.h"
#include "dialogs/gui/csymcu.h"
#include "dialogs/gui/ctlxdlg.h"
#include "dialogs/gui/ctransform.h"
#include "dialogs/gui/symopt.h"
#include "dlgtest.h"
#include "fixtures.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

namespace {

struct Case {
    const char* name;
    int first;  // the control the keyboard starts in
    std::function<void()> run;
};

// The structure every dialog opens on; HALL.DAT is the program's own.
class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override {
        makestructure(5.64, 5.64, 5.64, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
        xtal[1] = xtal[0];
        xtal[0].symkind = SymFromSymbol;
        saved_ = progdir;
        copytext(progdir, TESSARO_SOURCE_DIR "/data");
    }
    void TearDown() override {
        copytext(progdir, saved_.c_str());
        EXPECT_EQ(user.pending(), 0u);
    }
    ScriptedUi user;
    std::string saved_;
};

// The focused window, or the radio box or dialog it belongs to, as an id.
bool focusedon(wxWindow* dlg, int id) {
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* want = dlg->FindWindow(id);
    return focus && want && (focus == want || focus->GetParent() == want);
}

// The controls Tab visits, in its order.
std::vector<wxWindow*> taborder(wxWindow* parent) {
    std::vector<wxWindow*> out;
    for (wxWindow* w : parent->GetChildren()) {
        if (!w->IsShown() || w->IsTopLevel()) continue;
        if (w->AcceptsFocus() && !w->GetChildren().size()) out.push_back(w);
        std::vector<wxWindow*> inner = taborder(w);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// The texts of a dialog's controls that are still the layout's placeholders
// ("IDC_...").
std::vector<std::string> placeholders(wxWindow* parent) {
    std::vector<std::string> out;
    for (wxWindow* w : parent->GetChildren()) {
        std::string shown = w->GetLabel().utf8_string();
        if (auto* text = dynamic_cast<wxTextCtrl*>(w)) shown = text->GetValue().utf8_string();
        if (shown.rfind("IDC_", 0) == 0) out.push_back(shown);
        std::vector<std::string> inner = placeholders(w);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

void escape(wxDialog* d) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(d);
    d->ProcessWindowEvent(key);
}

}  // namespace

TEST_F(DialogKeys, StartInTheFirstFieldTheUserTypesInto) {
    const Case cases[] = {
        {"title and axes", ctlxdlgid::IdTitle, [] { Ctlxdlg().Run(nullptr); }},
        {"bonds", ccoordid::IdBondMax, [] { Ccoord().Run(nullptr); }},
        {"space group", cpropsymbasicid::IdHmSymbol, [] { Cpropsymbasic().Run(nullptr); }},
        {"space group from a Hall symbol", cpropsymbasicid::IdHallSymbol,
         [] {
             xtal[0].symsource = SymSourceHall;
             Cpropsymbasic().Run(nullptr);
             xtal[0].symsource = SymSourceHM;
         }},
        {"transformation", ctransformid::IdMatrix, [] { CTransform().Run(nullptr); }},
        {"atom", cinputatid::IdLabel, [] { Cinputat().Run(0, false, nullptr); }},
        // Nothing to type into: Enter presses OK.
        {"symmetry option", kIdOk, [] { Csymdlg().Run(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveDialog live([&c](wxDialog* w) {
            settle();
            EXPECT_TRUE(focusedon(w, c.first))
                << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0);
            if (auto* text = dynamic_cast<wxTextCtrl*>(w->FindWindow(c.first))) {
                // Typing replaces what the field showed.
                long from = 0, to = 0;
                text->GetSelection(&from, &to);
                EXPECT_EQ(to - from, long(text->GetValue().size()));
            }
            auto* ok = dynamic_cast<wxButton*>(w->GetDefaultItem());
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->GetId(), kIdOk);
            // Tab runs in the order of the layout: row by row, and from left
            // to right within a row of the same parent.
            std::vector<wxWindow*> tab = taborder(w);
            for (std::size_t i = 1; i < tab.size(); ++i) {
                wxRect a = tab[i - 1]->GetScreenRect(), b = tab[i]->GetScreenRect();
                bool samerow = a.y < b.GetBottom() && b.y < a.GetBottom();
                if (samerow && tab[i - 1]->GetParent() == tab[i]->GetParent()) {
                    EXPECT_LT(a.x, b.x) << tab[i - 1]->GetId() << " before " << tab[i]->GetId();
                }
            }
            click(w, kIdCancel);
        });
        c.run();
        EXPECT_EQ(live.left(), 0u);
    }
}

TEST_F(DialogKeys, NewAtomStartsAtItsLabel) {
    // The last atom's Next is "New": the fresh atom is typed in from its label.
    Cinputat dlg;
    LiveDialog live([](wxDialog* w) {
        settle();
        wxWindow* next = w->FindWindow(cinputatid::IdNext);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetLabel(), "New");
        next->SetFocus();
        click(w, cinputatid::IdNext);
        settle();
        EXPECT_TRUE(focusedon(w, cinputatid::IdLabel));
        EXPECT_EQ(field(w, cinputatid::IdLabel)->GetValue(), "");
        click(w, kIdCancel);
    });
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    dlg.Run(natoms(0) - 1, false, nullptr);
    EXPECT_EQ(live.left(), 0u);
    EXPECT_EQ(natoms(0), 2) << "the new atom, left empty, is dropped with Cancel";
}

TEST_F(DialogKeys, EscapeLeavesEveryDialog) {
    // Each dialog ended by Escape returns as Cancel would, changing nothing.
    const std::string title = "before";
    ::title = title;
    struct Run {
        const char* name;
        std::function<bool()> run;
    } runs[] = {
        {"title and axes", [] { return Ctlxdlg().Run(nullptr); }},
        {"bonds", [] { return Ccoord().Run(nullptr); }},
        {"space group", [] { return Cpropsymbasic().Run(nullptr); }},
        {"custom symmetry", [] { return Csymcu().Run(nullptr); }},
        {"transformation", [] { return CTransform().Run(nullptr); }},
        {"atom", [] { return Cinputat().Run(0, false, nullptr); }},
        {"expand layers", [] { return Cexpand().Run(nullptr); }},
        // Cancel gives back the set's option as it was.
        {"symmetry option", [] { return Csymdlg().Run(nullptr) != xtal[0].symkind; }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        LiveDialog live([](wxDialog* d) {
            // No control shows a placeholder of the layout instead of its text.
            for (const std::string& shown : placeholders(d)) ADD_FAILURE() << "shows " << shown;
            escape(d);
        });
        EXPECT_FALSE(r.run());
        EXPECT_EQ(live.left(), 0u);
    }
    EXPECT_EQ(::title, "before");

    // A set without symmetry: Escape in "Symmetry Option", then Escape in the
    // question that follows, stop the command: the set stays without one.
    xtal[0].symkind = SymNone;
    copytext(xtal[0].hmsymbol, "");
    iset = 0;
    {
        LiveDialog live(escape);
        user.expect_question("A symmetry option must be selected", Answer::Cancel);
        symopt(nullptr);
        EXPECT_EQ(live.left(), 0u);
    }
    EXPECT_EQ(xtal[0].symkind, SymNone);
    EXPECT_STREQ(xtal[0].hmsymbol, "");
    // No chooses again; the next Escape and Yes end it.
    xtal[0].symkind = SymNone;
    {
        LiveDialog live{escape, escape};
        user.expect_question("A symmetry option must be selected", Answer::No);
        user.expect_question("A symmetry option must be selected", Answer::Yes);
        symopt(nullptr);
        EXPECT_EQ(live.left(), 0u);
    }
}
