// Values that are no numbers ("1/4", "0,25", "0.25x", "2/5") in the readers of
// free-format numbers: a row is left out with a note, a line is refused, or
// the file is refused naming the value; never read as its leading digits.
// The unit-cell counts of the fixtures are counted again by gemmi
// (oracle/cell_counts.py).
#include <gtest/gtest.h>

#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

const AtomSite* numbersatom(const char* label) {
    for (int i = 0; i < natin; ++i)
        if (std::string(inat[0][i].label) == label) return &inat[0][i];
    return nullptr;
}

TEST(ValuesNoNumbers, CifCoordinatesLeaveTheirRowsOut) {
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, datafile("own/cif_values_no_numbers.cif")));
    ASSERT_EQ(natin, 2);
    EXPECT_TRUE(user.said("3 atoms without coordinates not imported: Cl1, O1 and O2", "Message"));
    // A sign, an exponent and standard uncertainties are numbers.
    const AtomSite* s = numbersatom("S1");
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->xyz[0], 0.3);
    EXPECT_DOUBLE_EQ(s->xyz[1], 0.15);
    EXPECT_DOUBLE_EQ(s->xyz[2], -0.02);
    EXPECT_DOUBLE_EQ(s->occ[0].sof, 1.0);
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 5.0);
    EXPECT_EQ(cellcount(), 8);

    // A file of the COD that writes y as 1/4: the rows are left out, as
    // gemmi leaves them (14 positions, not the 40 of y = 1).
    freshstate();
    ScriptedUi cod;
    ASSERT_TRUE(importpath(FmtCif, datafile("cif/codtools_1100910-simple-fractions.cif")));
    EXPECT_EQ(natin, 4);
    EXPECT_EQ(cellcount(), 14);
    EXPECT_TRUE(cod.said_part("13 atoms without coordinates not imported: Bi1, Fe2"));
}

// An occupancy that is no number leaves its row out with a note (small
// molecule and mmCIF rows alike); a displacement that is none leaves the atom
// without one; a cell value that is none refuses the file naming it.
TEST(ValuesNoNumbers, CifOccupanciesAndCells) {
    const std::string head = "data_t\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n";
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                              "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
                              "Na1 .1 .2 .3 1 .01\n";
    for (const char* occ : {"2/5", "0,5", "0.5x", "1e", "0.5(", "0.5()", "--1", "nan", "0x1"}) {
        SCOPED_TRACE(occ);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtCif, writefile("occ.cif", head + atoms + "Na2 .2 .3 .4 " + occ + " .01\n")));
        ASSERT_EQ(natin, 1);
        EXPECT_TRUE(user.said("1 atom whose occupancy is no number not imported: Na2", "Message"));
    }
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtCif, writefile("u.cif", head + atoms + "Na2 .2 .3 .4 0.5(1) 1/100\n")));
        ASSERT_EQ(natin, 2);
        EXPECT_DOUBLE_EQ(numbersatom("Na2")->occ[0].sof, 0.5);
        EXPECT_EQ(numbersatom("Na2")->tftype, TfNone);
        EXPECT_EQ(numbersatom("Na1")->tftype, TfIsoU);
    }
    {
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        const std::string mm = "data_m\nloop_\n_atom_site.label_atom_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                               "_atom_site.Cartn_z\n_atom_site.occupancy\nCA 1.0 2.0 3.0 1.00\nCB 2.0 3.0 4.0 1/2\n";
        ASSERT_TRUE(importpath(FmtCif, writefile("mm.cif", mm)));
        ASSERT_EQ(natin, 1);
        EXPECT_TRUE(user.said("1 atom whose occupancy is no number not imported: CB", "Message"));
    }
    {
        freshstate();
        ScriptedUi user;
        const std::string bad = "data_t\n_cell_length_a 5.43x\n_cell_length_b 6\n_cell_length_c 7\n" + atoms;
        EXPECT_FALSE(importpath(FmtCif, writefile("cell.cif", bad)));
        EXPECT_TRUE(user.said("_cell_length_a '5.43x' is no number - file not imported", "Error"));
    }
}

}  // namespace
