// Residues of mmCIF atoms in alternate locations: keyed on the author's
// residue number, else on label_seq_id, else on the atom's own row; the note
// says how many atoms were left out. The counts are cctbx's for the fixture
// (oracle/cell_content.py, which gemmi cannot judge without auth_seq_id).
#include <gtest/gtest.h>

#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

int mmresiduescount(const char* label) {
    int n = 0;
    for (int i = 0; i < natoms(0); ++i) n += std::string(inat[0][i].label) == label;
    return n;
}

TEST(MmcifResidues, LabelSeqIdWhereTheAuthorsNumberIsAbsent) {
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, datafile("own/mmcif_altloc_label_seq.cif")));
    // Four residues with CB in A and B, and GLY in A beside ALA in B at
    // number 5: the CB in A of each, GLY and none of ALA.
    EXPECT_EQ(natoms(0), 18);
    EXPECT_EQ(mmresiduescount("CB"), 4);
    EXPECT_TRUE(user.said("Atoms in alternate locations found - accepted only those designated 'A'; 7 atoms not "
                          "imported",
                          "Message"));
}

// Rows that give neither number are residues of their own: nothing of them
// is left out (two waters in A and B, no third location to drop), and the
// note says so, not that only 'A' was accepted; beside residues with a
// number, whose first location is kept, it says both.
TEST(MmcifResidues, RowsWithoutANumberAreTheirOwnResidue) {
    const std::string head =
        "data_w\nloop_\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n_atom_site.label_alt_id\n"
        "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n"
        "_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n";
    const std::string waters = "1 O O A HOH W . 1.0 1.0 1.0 0.5\n2 O O B HOH W . 1.4 1.0 1.0 0.5\n"
                               "3 O O A HOH W . 7.0 1.0 1.0 0.5\n";
    {
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(FmtCif, writefile("w.cif", head + waters)));
        EXPECT_EQ(natoms(0), 3);
        EXPECT_TRUE(user.said("Atoms in alternate locations found without residue numbers - every location kept "
                              "(3 atoms)",
                              "Message"));
        EXPECT_FALSE(user.said_part("accepted only"));
    }
    {
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(FmtCif, writefile("w.cif", head + waters +
                                                              "4 C CA A SER A 1 2.0 2.0 2.0 0.6\n"
                                                              "5 C CA B SER A 1 2.1 2.0 2.0 0.4\n")));
        EXPECT_EQ(natoms(0), 4);
        EXPECT_TRUE(user.said("Atoms in alternate locations found - accepted only those designated 'A'; 1 atom not "
                              "imported; of atoms without a residue number every location kept (3 atoms)",
                              "Message"));
    }
}

// Cartesian mmCIF atoms are a molecule in P1 whatever group the file names:
// the group (C 1 2 1) is not set up on their axes of 1 A, so nothing is said
// of axes it does not fit; only the conversion question is asked.
TEST(MmcifResidues, CartesianAtomsAreNotGivenTheFilesGroup) {
    freshstate();
    ScriptedUi user;
    user.expect_question("This file appears to be an mmCIF file with Cartesian coordinates", Answer::No);
    ASSERT_TRUE(importpath(FmtCif, datafile("mmcif/gemmi_3dg1_final_C121.cif")));
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
}

}  // namespace
