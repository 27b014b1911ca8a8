// A structure entered by hand through the atom-site and site-occupant dialogs,
// as the New command leaves it, and its powder pattern against cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/build.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/xtal.h"
#include "core/paths.h"  // programfolders
#include "diffraction/powder.h"
#include "diffraction/settings.h"
#include "dialogs/gui/cinputat.h"
#include "dialogs/gui/csubat.h"  // control ids
#include "dlgtest.h"
#include "shell/defaults.h"
#include "diffraction/tests/powder_oracle.h"
#include "ui/testing/wxtest.h"
#include "core/transform_settings.h"  // vecsym, xfsettings

using oracle::kNaclCu;

// Na and Cl typed as element symbols in the occupant dialog, every type number
// left at 0 and labels that name no element: the types follow the symbols and
// NaCl scatters as cctbx computes it (default B 2).
TEST(HandEntered, NaClTakesItsTypesFromTheElementSymbols) {
    structuredefaults = setdefaults;
    makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {});
    ASSERT_TRUE(allocinat(doc, 1));
    inat[0].resize(1);
    inat[0][0] = AtomSite{};
    inat[0][0].tftype = -1;

    ScriptedUi user;
    user.expect_question("Save changes to current atom ?", Answer::Yes);
    auto site = [](wxDialog* w, const char* label, const char* xyz) {
        fill(w, cinputatid::IdLabel, label);
        fill(w, cinputatid::IdType, "0");
        for (int id : {cinputatid::IdX, cinputatid::IdY, cinputatid::IdZ}) fill(w, id, xyz);
        click(w, cinputatid::IdAddOccupant);  // the site's first occupant
    };
    auto occupant = [](wxDialog* w, const char* label, const char* element) {
        fill(w, csubatid::IdLabel, label);
        fill(w, csubatid::IdElement, element);
        fill(w, csubatid::IdOccupancy, "1");
        fill(w, csubatid::IdType, "0");
        click(w, kIdOk);
    };
    LiveDialog live{[&](wxDialog* w) {
                        site(w, "M1", "0");
                        click(w, cinputatid::IdNext);  // New: saves the first site
                        site(w, "X1", "0.5");
                        click(w, kIdOk);
                    },
                    [&](wxDialog* w) { occupant(w, "M1", "Na"); },
                    [&](wxDialog* w) { occupant(w, "X1", "Cl"); }};
    Cinputat dlg;
    ASSERT_TRUE(dlg.Run(0, false, nullptr));
    EXPECT_EQ(live.left(), 0u);
    ASSERT_EQ(natoms(0), 2);
    EXPECT_EQ(inat[0][0].type, 11);
    EXPECT_EQ(inat[0][0].occ[0].type, 11);
    EXPECT_EQ(inat[0][1].type, 17);
    EXPECT_EQ(inat[0][1].occ[0].type, 17);

    PowderChoice c = powderchoice(doc, powsettings);
    c.set = 0;
    c.radkind = 0;
    c.anode = 4;
    ASSERT_TRUE(setpowderchoice(doc, powsettings, c));
    ASSERT_DOUBLE_EQ(defb, 2);
    maxrefl = kMaxRefl;
    thetamax = 50;
    const std::optional<ReflectionList> list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(user.messages.empty());
    ASSERT_EQ(list->count(), int(kNaclCu.size()));
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_GT(list->refl[i].fabs, 1);
        EXPECT_NEAR(list->refl[i].fabs, kNaclCu[i].fabs, 1e-4 * kNaclCu[i].fabs);
        EXPECT_NEAR(list->refl[i].d, kNaclCu[i].d, 1e-5);
    }
}
