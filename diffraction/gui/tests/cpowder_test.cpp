// The Powder Diffraction dialog on a virtual display: the wavelengths it sets
// on OK, the stored scale, the five exclusive radiation buttons, its refusals
// and Cancel.
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>

#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/xtal.h"
#include "diffraction/gui/cpowder.h"
#include "diffraction/settings.h"
#include "shell/defaults.h"
#include "ui/testing/wxtest.h"

namespace {

// Finds radiation button k by its id, counted up from kIdRadFirst; the cast gives null when the
// window under that id is not a radio button.
wxRadioButton* radio(wxDialog* d, int k) {
    return dynamic_cast<wxRadioButton*>(d->FindWindow(cpowderid::kIdRadFirst + k));
}

// Clicks radiation button k as the user would.
void pick(wxDialog* d, int k) {
    wxRadioButton* b = radio(d, k);
    ASSERT_NE(b, nullptr);
    b->SetValue(true);
    // SetValue alone sends no event, so the click is replayed as a wxEVT_RADIOBUTTON from the
    // button itself with int 1, letting the dialog's own handler switch the other buttons off as
    // it would for a real click.
    wxCommandEvent ev(wxEVT_RADIOBUTTON, b->GetId());
    ev.SetEventObject(b);
    ev.SetInt(1);
    b->HandleWindowEvent(ev);
}

// Reports the one button that is on, or -1 - count when not exactly one is: none on gives -1, two
// on gives -3, so any negative result fails a comparison with a button index.
int selected(wxDialog* d) {
    int on = -1, count = 0;
    for (int k = 0; k < 5; ++k)
        if (radio(d, k)->GetValue()) {
            on = k;
            ++count;
        }
    return count == 1 ? on : -1 - count;
}

void settext(wxDialog* d, int id, const char* text) {
    auto* t = dynamic_cast<wxTextCtrl*>(d->FindWindow(id));
    ASSERT_NE(t, nullptr) << id;
    // ChangeValue sets the text without a text-changed event, so only OK reads the new value.
    t->ChangeValue(text);
}

void settube(wxDialog* d, int tube) {
    auto* c = dynamic_cast<wxChoice*>(d->FindWindow(cpowderid::kIdTube));
    ASSERT_NE(c, nullptr);
    // The tube choice must hold seven entries, so the tube indices 0 to 6 that the tests pass are
    // in range.
    ASSERT_EQ(c->GetCount(), 7u);
    c->SetSelection(tube);
}

// Runs the dialog with act playing the user (who ends it).
bool rundialog(std::function<void(wxDialog*)> act) {
    // The LiveDialog is made before Run so it is waiting when the modal dialog opens; the tests
    // expect true after an accepted OK and false after Cancel or a refusal.
    LiveDialog user(std::move(act));
    Cpowder dlg;
    return dlg.Run(nullptr);
}

class CpowderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from the default settings and one data set: cubic NaCl, a = 5.6402, F m
        // -3 m, Na at the origin and Cl at one half.
        structuredefaults = setdefaults;
        makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
    }
};

TEST_F(CpowderTest, WavelengthsByRadiationAndTube) {
    ScriptedUi user;
    EXPECT_TRUE(rundialog([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Powder Diffraction");
        EXPECT_EQ(selected(d), 0);
        EXPECT_EQ(d->FindWindow(cpowderid::kIdLineLabel)->GetLabel(), "Line width (in):");
        EXPECT_EQ(d->FindWindow(cpowderid::kIdDegLabel)->GetLabel(), "deg/in");
        settube(d, 4);
        pick(d, 1);
        click(d, wxID_OK);
    }));
    // Radiation 1 with tube 4 gives two wavelengths of equal weight 0.5.
    EXPECT_DOUBLE_EQ(lambda[0], 1.54051);
    EXPECT_DOUBLE_EQ(lambda[1], 1.54433);
    EXPECT_EQ(nlam, 2);
    EXPECT_DOUBLE_EQ(lamwt, 0.5);
    EXPECT_EQ(radkind, 1);

    EXPECT_TRUE(rundialog([](wxDialog* d) {
        // The second run opens with button 1 on, the radiation the first run stored.
        EXPECT_EQ(selected(d), 1);
        settube(d, 5);
        pick(d, 0);
        settext(d, cpowderid::kIdScale, "0");
        click(d, wxID_OK);
    }));
    EXPECT_NEAR(lambda[0], 0.710688, 5e-7);
    EXPECT_EQ(nlam, 1);
    EXPECT_EQ(anode, 5);
    // A scale of 0 is stored as 0.02, not as 0.
    EXPECT_DOUBLE_EQ(vscale, 0.02);

    // Neutrons take their own wavelength whatever the tube; Ka/Kb the beta weight.
    EXPECT_TRUE(rundialog([](wxDialog* d) {
        settext(d, cpowderid::kIdNeuLambda, "1.5");
        pick(d, 4);
        click(d, wxID_OK);
    }));
    EXPECT_DOUBLE_EQ(lambda[0], 1.5);
    EXPECT_EQ(nlam, 1);
    EXPECT_TRUE(rundialog([](wxDialog* d) {
        settube(d, 4);
        settext(d, cpowderid::kIdBeta, "0.3");
        pick(d, 2);
        click(d, wxID_OK);
    }));
    // 1.5417833 is the 2:1 weighted mean of the first run's pair, (2 × 1.54051 + 1.54433) / 3;
    // lambda[1] takes the second line and lamwt the beta weight 0.3.
    EXPECT_NEAR(lambda[0], 1.5417833, 1e-7);
    EXPECT_DOUBLE_EQ(lambda[1], 1.38102);
    EXPECT_DOUBLE_EQ(lamwt, 0.3);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(CpowderTest, OneRadiationButtonOnAtATime) {
    EXPECT_FALSE(rundialog([](wxDialog* d) {
        // Picking 2 twice checks that clicking the button already on keeps exactly one on.
        for (int k : {2, 2, 4, 0, 3, 1}) {
            pick(d, k);
            EXPECT_EQ(selected(d), k);
        }
        click(d, wxID_CANCEL);
    }));
}

TEST_F(CpowderTest, CancelChangesNothing) {
    radkind = 0;
    anode = 4;
    tthmax = 60;
    vscale = 1;
    lambda[0] = 1.5418;
    nlam = 1;
    EXPECT_FALSE(rundialog([](wxDialog* d) {
        pick(d, 4);
        settube(d, 0);
        settext(d, cpowderid::kIdThMax, "120");
        settext(d, cpowderid::kIdScale, "3");
        click(d, wxID_CANCEL);
    }));
    // Every value set before the run is still there after Cancel, though each was changed in the
    // dialog.
    EXPECT_EQ(radkind, 0);
    EXPECT_EQ(anode, 4);
    EXPECT_EQ(tthmax, 60);
    EXPECT_EQ(vscale, 1);
    EXPECT_EQ(lambda[0], 1.5418);
    EXPECT_EQ(nlam, 1);
}

TEST_F(CpowderTest, RefusesSetsWithoutAtoms) {
    ScriptedUi user;
    tthmax = 60;
    EXPECT_FALSE(rundialog([](wxDialog* d) {
        auto* which = dynamic_cast<wxRadioBox*>(d->FindWindow(cpowderid::kIdWhich));
        ASSERT_NE(which, nullptr);
        // Selection 1 of the box picks data set 1, which has no transformed atoms.
        which->SetSelection(1);
        settext(d, cpowderid::kIdThMax, "90");
        click(d, wxID_OK);
    }));
    EXPECT_TRUE(user.said("No transformed atoms - cannot do diffraction", "Message"));
    // The set choice is kept even though the other settings are not.
    EXPECT_EQ(iset, 1);
    EXPECT_EQ(tthmax, 60) << "settings unchanged";

    // Set 0 with its input atoms removed: here the settings are stored before the refusal, but the
    // wavelengths are left as they were.
    iset = 0;
    inat[0].resize(0);
    user.clear();
    lambda[0] = 1.5418;
    EXPECT_FALSE(rundialog([](wxDialog* d) {
        settext(d, cpowderid::kIdThMax, "90");
        pick(d, 3);
        click(d, wxID_OK);
    }));
    EXPECT_TRUE(user.said("No input atoms", "Message"));
    EXPECT_EQ(tthmax, 90) << "settings stored";
    EXPECT_EQ(radkind, 3);
    EXPECT_EQ(lambda[0], 1.5418) << "wavelengths not recomputed";
}

}  // namespace

// Settings that would draw empty axes are refused with a message and the
// dialog stays open; once mended, OK goes through.
TEST_F(CpowderTest, RefusesAnEmptyRangeAndAZeroWavelength) {
    struct Case {
        const char* tthmin;
        const char* tthmax;
        int radiation;
        // "-" marks a case whose radiation has no wavelength field to fill.
        const char* lambda;  // into the field of that radiation (-: none)
        const char* message;
    } cases[] = {
        {"90", "10", 0, "-", "The 2 Theta minimum (90) must be below the 2 Theta maximum (10)."},
        {"40", "40", 0, "-", "The 2 Theta minimum (40) must be below the 2 Theta maximum (40)."},
        {"5", "90", 4, "0", "The neutron wavelength (0) must be above 0."},
        {"5", "90", 3, "-1.5", "The X-ray wavelength (-1.5) must be above 0."},
    };
    for (const Case& c : cases) {
        // A new ScriptedUi per case makes the count of messages a count for that case only.
        ScriptedUi user;
        EXPECT_TRUE(rundialog([&c, &user](wxDialog* d) {
            settext(d, cpowderid::kIdThMin, c.tthmin);
            settext(d, cpowderid::kIdThMax, c.tthmax);
            pick(d, c.radiation);
            if (c.radiation == 4) settext(d, cpowderid::kIdNeuLambda, c.lambda);
            if (c.radiation == 3) settext(d, cpowderid::kIdXLambda, c.lambda);
            click(d, wxID_OK);
            // A refused OK leaves the dialog modal; the mended values and the second OK then close
            // it, so rundialog returns true with exactly one message said.
            EXPECT_TRUE(d->IsModal()) << c.message;
            EXPECT_TRUE(user.said(c.message, "Powder Diffraction")) << c.message;
            settext(d, cpowderid::kIdThMin, "5");
            settext(d, cpowderid::kIdThMax, "90");
            if (c.radiation == 4) settext(d, cpowderid::kIdNeuLambda, "1.2");
            if (c.radiation == 3) settext(d, cpowderid::kIdXLambda, "1.5");
            click(d, wxID_OK);
        })) << c.message;
        EXPECT_EQ(user.messages.size(), 1u) << c.message;
        EXPECT_DOUBLE_EQ(tthmax, 90);
    }
}
