// Structures whose files list atoms on symmetry-equivalent positions or
// coordinates far outside the cell, through the whole import.
#include <gtest/gtest.h>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "importfixture.h"

namespace {

TEST(CellFilling, EquivalentAtomsListedSeparatelyAreOneSite) {
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, datafile("own/orbit_listed_Pnma.cif")));
    // S2 to S4 and Se1 lie on S1's orbit (4c): one S site with Se beside it.
    ASSERT_EQ(natoms(0), 2);
    EXPECT_STREQ(inat[0][0].label, "S1");
    ASSERT_EQ(inat[0][0].nocc, 2);
    EXPECT_STREQ(inat[0][0].occ[1].element, "Se");
    EXPECT_EQ(cellcount(), 4 + 8);
    EXPECT_EQ(inat[0][0].mult, 4);
    // S2 to S4 repeat S1 (each a whole atom): left out; Se1 joins S1's site.
    EXPECT_TRUE(user.said("4 atoms lie on symmetry-equivalent positions of earlier atoms: 3 repeat earlier atoms "
                          "(occupancies adding up to more than one) and were left out, 1 was merged into its site",
                          "Message"));
}

TEST(CellFilling, CoordinatesFarOutsideTheCellKeepTheirImages) {
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, datafile("own/far_coordinates_P21c.cif")));
    ASSERT_EQ(natoms(0), 3);
    // The general position of P 21/c, four images for each atom; the
    // coordinates stay as the file writes them.
    EXPECT_EQ(cellcount(), 12);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inat[0][i].mult, 4) << i;
    EXPECT_DOUBLE_EQ(inat[0][0].xyz[1], -1.6);
    EXPECT_DOUBLE_EQ(inat[0][2].xyz[0], 8.12);
}

}  // namespace
