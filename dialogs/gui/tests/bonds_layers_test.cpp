// The bonds options and expand-layers dialogs through their controls: the
// central atom chosen by number in either data set, the refusal of new atoms
// before a transformation, and the layer expansion with its settings kept.
#include <wx/radiobox.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bonds.h"  // the bonds listing settings
#include "core/layers.h"
#include "core/paths.h"
#include "core/sgservices.h"  // symmats
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "dialogs/gui/ccoord.h"
#include "dialogs/gui/cexpand.h"
#include "dlgtest.h"
#include "fixtures.h"
#include "ui/testing/wxtest.h"

namespace {

class CcoordTest : public ::testing::Test {
protected:
    void SetUp() override {
        makestructure(5.64, 5.64, 5.64, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
        inat[1].clear();
        bondsettings.bondmax = 3.0, bondsettings.ligmax = 4.0, bondsettings.anglemax = 3.0, bondsettings.bondangles = 0;
        bondsettings.bondsel = 1;
        iatsel = 0;
        user.clear();
    }
    void TearDown() override { EXPECT_EQ(user.pending(), 0u); }
    ScriptedUi user;
};

// Runs the dialog on the set and atom number given and returns its result.
bool runcoord(int set, const char* number) {
    LiveDialog live([set, number](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), "Bond Lengths and Angles");
        EXPECT_EQ(ctl<wxRadioBox>(w, ccoordid::IdSet)->GetSelection(), 0) << "opens on the old input atoms";
        EXPECT_EQ(ctl<wxRadioBox>(w, ccoordid::IdSet)->GetString(1), "New input atoms");
        ctl<wxRadioBox>(w, ccoordid::IdSet)->SetSelection(set);
        fill(w, ccoordid::IdAtom, number);
        click(w, kIdOk);
    });
    Ccoord dlg;
    return dlg.Run(nullptr);
}

std::string central(const char* file) {
    std::string text = readfile(progfile(programfolders(), file));
    std::size_t p = text.find(" Central:");
    return p == std::string::npos ? text : text.substr(p, 20);
}

}  // namespace

TEST_F(CcoordTest, CcoordCentralAtomByNumber) {
    EXPECT_TRUE(runcoord(0, "0"));
    EXPECT_EQ(central("Bonds1.vxd"), " Central:    1 Na1  ");
    EXPECT_EQ(iatsel, 0);
    EXPECT_TRUE(runcoord(0, "99"));
    EXPECT_EQ(central("Bonds1.vxd"), " Central:    2 Cl1  ");
    EXPECT_EQ(iatsel, 1);
    EXPECT_EQ(iset, 0);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(CcoordTest, CcoordNewAtoms) {
    // Before any transformation: refused, nothing stored.
    bondsettings.bondmax = 2.5;
    EXPECT_FALSE(runcoord(1, "1"));
    EXPECT_TRUE(user.said("No new input atoms - run Transformation", "Message"));
    EXPECT_EQ(bondsettings.bondmax, 2.5);

    // Eight new atoms (the conventional cell in P1) beside two input atoms:
    // number 5 is new atom 5, not the last input atom.
    // A transformation has built data set 0's matrices.
    iset = 0;
    symmats(xtal[iset]);
    ASSERT_GT(xtal[0].nmat, 0);
    xtal[1] = xtal[0];
    inat[1].assign(8, AtomSite{});
    const double f[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    for (int i = 0; i < 8; ++i) {
        AtomSite& a = inat[1][i];
        a = inat[0][i / 4];
        std::snprintf(a.label, sizeof a.label, "%s%d", i < 4 ? "Na" : "Cl", i + 1);
        for (int c = 0; c < 3; ++c) a.xyz[c] = f[i % 4][c] + (i < 4 ? 0 : 0.5);
    }
    EXPECT_TRUE(runcoord(1, "5"));
    EXPECT_EQ(central("Bonds2.vxd"), " Central:    5 Cl5  ");
    EXPECT_EQ(iatsel, 1) << "the input list's row stays within the input atoms";
    EXPECT_EQ(iset, 1);
}

// The atom number takes typing only while "Selected atom only:" is chosen, so
// a distance typed at the start never lands in it; OK reads it either way.
TEST_F(CcoordTest, CcoordAtomNumberOnlyForOneAtom) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(which);
        bondsettings.bondsel = which;
        LiveDialog live([which](wxDialog* w) {
            auto* number = dynamic_cast<wxTextCtrl*>(w->FindWindow(ccoordid::IdAtom));
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->IsEditable(), which == 1);
            auto choose = [w](int n) {
                wxRadioBox* box = ctl<wxRadioBox>(w, ccoordid::IdWhich);
                box->SetSelection(n);
                wxCommandEvent e(wxEVT_RADIOBOX, ccoordid::IdWhich);
                e.SetEventObject(box);
                e.SetInt(n);
                box->ProcessWindowEvent(e);
            };
            choose(1 - which);
            EXPECT_EQ(number->IsEditable(), which == 0);
            choose(which);
            EXPECT_EQ(number->IsEditable(), which == 1);
            click(w, kIdOk);
        });
        Ccoord dlg;
        EXPECT_TRUE(dlg.Run(nullptr)) << "OK takes the dialog whichever atoms are chosen";
        EXPECT_EQ(live.left(), 0u);
        EXPECT_EQ(bondsettings.bondsel, which);
        EXPECT_TRUE(user.messages.empty());
    }
}

TEST_F(CcoordTest, CcoordCancelStoresNothing) {
    LiveDialog live([](wxDialog* w) {
        fill(w, ccoordid::IdBondMax, "9.5");
        click(w, kIdCancel);
    });
    Ccoord dlg;
    EXPECT_FALSE(dlg.Run(nullptr));
    EXPECT_EQ(bondsettings.bondmax, 3.0);
}

namespace {

class CexpandTest : public ::testing::Test {
protected:
    void SetUp() override {
        makestructure(4, 4, 10, 90, 90, 90, "P 1", {{"A1", 0.1, 0.2, 0.25}});
        layersettings = LayerSettings{};
        user.clear();
    }
    ScriptedUi user;
};

}  // namespace

TEST_F(CexpandTest, CexpandOkExpands) {
    LiveDialog live([](wxDialog* w) {
        EXPECT_EQ(w->GetTitle(), "Expand Layers");
        EXPECT_EQ(ctl<wxRadioBox>(w, cexpandid::IdAxis)->GetSelection(), 2);
        EXPECT_EQ(std::stod(fieldtext(w, cexpandid::IdFactor)), 2.0);
        click(w, kIdOk);
    });
    Cexpand dlg;
    EXPECT_TRUE(dlg.Run(nullptr));
    EXPECT_DOUBLE_EQ(xtal[0].cell[2], 20);
    EXPECT_NEAR(inat[0][0].xyz[2], 0.375, 1e-12);
}

TEST_F(CexpandTest, CexpandCancelChangesNothing) {
    LiveDialog live([](wxDialog* w) {
        fill(w, cexpandid::IdFactor, "3");
        fill(w, cexpandid::IdPlanes, "2");
        click(w, kIdCancel);
    });
    Cexpand dlg;
    EXPECT_FALSE(dlg.Run(nullptr));
    EXPECT_EQ(layersettings.expandfactor, 2.0);
    EXPECT_EQ(layersettings.expandplanes, 1);
    EXPECT_DOUBLE_EQ(xtal[0].cell[2], 10);
    EXPECT_EQ(inat[0][0].xyz[2], 0.25);
}

TEST_F(CexpandTest, CexpandRefusedPlanesAreOfferedAgain) {
    LiveDialog live({[](wxDialog* w) {
                         fill(w, cexpandid::IdPlanes, "20");
                         click(w, kIdOk);
                     },
                     [](wxDialog* w) {
                         EXPECT_EQ(fieldtext(w, cexpandid::IdPlanes), "20");
                         click(w, kIdCancel);
                     }});
    {
        Cexpand dlg;
        EXPECT_FALSE(dlg.Run(nullptr));
    }
    EXPECT_TRUE(user.said("The number of planes must be from 1 to 13", "Message"));
    EXPECT_DOUBLE_EQ(xtal[0].cell[2], 10);
    Cexpand again;
    EXPECT_FALSE(again.Run(nullptr));
}
