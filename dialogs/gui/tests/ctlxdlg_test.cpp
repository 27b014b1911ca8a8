// The title and axes dialog through its controls: the fields each axes entry
// offers, the entry a data set opens on, Cancel, and the title kept on one line.
#include <wx/choice.h>

#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "dialogs/gui/ctlxdlg.h"
#include "dlgtest.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

using namespace ctlxdlgid;

namespace {

class CtlxdlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        CrystalDataSet& d = xtal[0];
        const double cell[6] = {5, 6, 7, 80, 85, 95};
        for (int i = 0; i < 6; ++i) d.cell[i] = i < 3 ? cell[i] : cell[i] * degtorad;
        d.axestype = 1;
        d.rhombaxes = 0;
        title = "Old title";
    }
    ScriptedUi user;
};

void choose(wxWindow* w, int entry) {
    wxChoice* c = ctl<wxChoice>(w, IdAxes);
    c->SetSelection(entry);
    wxCommandEvent event(wxEVT_CHOICE, IdAxes);
    event.SetEventObject(c);
    event.SetInt(entry);
    c->ProcessWindowEvent(event);
}

std::string shown(wxWindow* w) {
    std::string s;
    for (int i = 0; i < 6; ++i) {
        bool f = w->FindWindow(IdA + i)->IsShown(), l = w->FindWindow(IdALabel + i)->IsShown();
        EXPECT_EQ(f, l) << "field and label together";
        s += f ? '1' : '0';
    }
    return s;
}

}  // namespace

TEST_F(CtlxdlgTest, CtlxdlgChoiceShowsItsFieldsAndOkFixesTheRest) {
    LiveDialog live([](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), "Title - Crystal Axes");
        EXPECT_EQ(ctl<wxChoice>(w, IdAxes)->GetSelection(), 1);
        EXPECT_EQ(shown(w), "111111");
        const char* expected[] = {"000000", "111111", "111111", "111000", "100100",
                                  "101000", "101000", "101000", "100000"};
        for (int e = 0; e < 9; ++e) {
            choose(w, e);
            EXPECT_EQ(shown(w), expected[e]) << e;
        }
        EXPECT_EQ(fieldtext(w, IdB), "6") << "a hidden field keeps its text";
        click(w, kIdOk);
    });
    Ctlxdlg dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    const CrystalDataSet& d = xtal[0];
    EXPECT_EQ(d.axestype, 7);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(d.cell[i], 5);
    for (int i = 3; i < 6; ++i) EXPECT_DOUBLE_EQ(d.cell[i], 1.570796);
}

TEST_F(CtlxdlgTest, CtlxdlgOpeningEntry) {
    const struct {
        int axestype, rhomb, entry;
    } cases[] = {{4, 1, 4}, {4, 0, 5}, {8, 0, 0}, {0, 0, 0}, {99, 0, 0}, {-3, 0, 0}, {7, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axestype << "/" << c.rhomb);
        xtal[0].axestype = c.axestype;
        xtal[0].rhombaxes = c.rhomb;
        LiveDialog live([&](wxDialog* w) {
            EXPECT_EQ(ctl<wxChoice>(w, IdAxes)->GetSelection(), c.entry);
            click(w, kIdCancel);
        });
        Ctlxdlg dlg;
        EXPECT_FALSE(dlg.Run(nullptr));
    }
}

TEST_F(CtlxdlgTest, CtlxdlgCancelWritesNothing) {
    LiveDialog live([](wxDialog* w) {
        choose(w, 8);
        fill(w, IdTitle, "New title");
        fill(w, IdA, "9");
        click(w, kIdCancel);
    });
    Ctlxdlg dlg;
    EXPECT_FALSE(dlg.Run(nullptr));
    EXPECT_STREQ(title.c_str(), "Old title");
    EXPECT_EQ(xtal[0].axestype, 1);
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 5);
    EXPECT_DOUBLE_EQ(xtal[0].cell[3], 80 * degtorad);
}

TEST_F(CtlxdlgTest, CtlxdlgTitleOnOneLineWithinItsField) {
    for (const auto& [typed, stored] :
         {std::pair<std::string, std::string>{"Two\nlines", "Two lines"},
          {std::string(100, 'q'), std::string(79, 'q')}}) {
        LiveDialog live([&](wxDialog* w) {
            EXPECT_EQ(fieldtext(w, IdTitle), std::string(title));
            fill(w, IdTitle, typed);
            click(w, kIdOk);
        });
        Ctlxdlg dlg;
        EXPECT_TRUE(dlg.Run(nullptr));
        EXPECT_EQ(std::string(title), stored);
    }
}

TEST_F(CtlxdlgTest, CtlxdlgHiddenValueOutsideItsRangeStopsOk) {
    xtal[0].cell[1] = 2000;  // b beyond 1000
    LiveDialog live([&](wxDialog* w) {
        choose(w, 8);
        click(w, kIdOk);
        EXPECT_TRUE(user.said("Value of 2000 is higher than limit of 1000"));
        EXPECT_TRUE(w->IsModal());
        fill(w, IdB, "5");
        click(w, kIdOk);
    });
    Ctlxdlg dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    EXPECT_EQ(xtal[0].axestype, 7);
}

TEST_F(CtlxdlgTest, CtlxdlgMonoclinicMessage) {
    LiveDialog live([](wxDialog* w) {
        choose(w, 2);
        for (int id : {IdAlpha, IdBeta, IdGamma}) fill(w, id, "90");
        click(w, kIdOk);
    });
    Ctlxdlg dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    EXPECT_TRUE(user.said("No angles non-ninety in monoclinic - unique axis indeterminate", "Message"));
    EXPECT_EQ(xtal[0].axestype, 2);
    EXPECT_EQ(xtal[0].uniqueaxis, 0);
}

// A title read from an older file in a single-byte code is shown and kept,
// not emptied.
TEST_F(CtlxdlgTest, CtlxdlgTitleThatIsNotUtf8IsKept) {
    title = "Caf\xe9 au lait";
    LiveDialog live([](wxDialog* w) {
        EXPECT_EQ(fieldtext(w, IdTitle), "Caf\xc3\xa9 au lait");
        click(w, kIdOk);
    });
    Ctlxdlg dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    EXPECT_STREQ(title.c_str(), "Caf\xc3\xa9 au lait");
}
