// The CCDC FDAT reader: entries chosen from several, the cell's decimal
// places, the operators in twelfths, the atoms in units of 0.00001, the CCDC's
// own example and each section's read failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/fdat.h"
#include "formats/import.h"
#include "importfixture.h"
#include "core/textutil.h"  // copytext

namespace {

std::vector<std::string> fdatlines(const std::string& name) {
    std::ifstream in(datafile(name));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool readfdat(const std::string& text) { return readwith(FmtFdat, writefile("test.fdt", text)); }

TEST(Fdat, FirstEntry) {
    ScriptedUi user;
    user.expect_dialog("CIF_LIST", 1);
    ASSERT_TRUE(readwith(FmtFdat, datafile("two_entries.fdt")));
    ASSERT_EQ(shownsets.count, 2);
    EXPECT_STREQ(shownsets.name(1), " ABCDEF01");
    EXPECT_STREQ(shownsets.name(2), " ABCDEF02");
    EXPECT_STREQ(title.c_str(), "ABCDEF01");
    const CrystalDataSet& d = xtal[0];
    EXPECT_EQ(d.sgnumber, 14);
    EXPECT_EQ(d.acentric, 1) << "centric flag 2";
    EXPECT_EQ(d.axestype, 2);
    EXPECT_NEAR(d.cell[1], 6.0, 1e-12);
    EXPECT_NEAR(d.cell[4], 100 * degtorad, 1e-12);
    ASSERT_EQ(d.nsymline, 4);
    EXPECT_STREQ(d.symline[0], "+X,+Y,+Z; ");
    EXPECT_STREQ(d.symline[1], "-X,1/2+Y,1/2-Z; ");
    ASSERT_EQ(natoms(0), 1);
    EXPECT_DOUBLE_EQ(inat[0][0].xyz[2], 0.3);
    EXPECT_EQ(inat[0][0].type, 6);
    // The general position of P21/c.
    EXPECT_EQ(cellcount(), 4);
}

TEST(Fdat, SecondEntry) {
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    user.expect_dialog("CIF_LIST", 2);
    ASSERT_TRUE(readwith(FmtFdat, datafile("two_entries.fdt")));
    EXPECT_STREQ(title.c_str(), "ABCDEF02");
    const CrystalDataSet& d = xtal[0];
    EXPECT_NEAR(d.cell[0], 12.3456, 1e-12) << "4 decimal places";
    EXPECT_NEAR(d.cell[1], 123456, 1e-9) << "none";
    EXPECT_EQ(d.axestype, 4);
    EXPECT_EQ(d.rhombaxes, 1) << "code 7 with a symbol ending in R";
    EXPECT_EQ(d.acentric, 0);
    ASSERT_GE(d.nsymline, 7);
    EXPECT_STREQ(d.symline[0], "1/2-X,+Y,+Z; ");
    EXPECT_STREQ(d.symline[6], "+X,+Y,+Z; ") << "the seventh from the second record";
    // The sixth atom is read and not taken; O4 at (0.99999, 1, 1.00001) is
    // O3's position (0.00001, 0.00002, 0.00003) one cell on, and joins it.
    ASSERT_EQ(natoms(0), 4);
    EXPECT_TRUE(user.said("1 atom repeats an earlier atom on symmetry-equivalent positions (occupancies adding "
                          "up to more than one) and was left out",
                          "Message"));
    const AtomSite& cu = inat[0][0];
    EXPECT_STREQ(cu.label, "Cu1");
    EXPECT_DOUBLE_EQ(cu.xyz[0], 0.23456);
    EXPECT_DOUBLE_EQ(cu.xyz[1], -0.5);
    EXPECT_STREQ(inat[0][3].occ[0].label, "O3");
    EXPECT_EQ(inat[0][3].nocc, 1);
}

TEST(Fdat, PublishedEntry) {
    ScriptedUi user;
    ASSERT_TRUE(readwith(FmtFdat, datafile("ActaC57-1405_PtCl2As2_P21c.fdt")));
    EXPECT_TRUE(user.dialogs.empty());
    EXPECT_STREQ(title.c_str(), "I");
    const CrystalDataSet& d = xtal[0];
    EXPECT_EQ(d.sgnumber, 14);
    EXPECT_NEAR(d.cell[0], 8.0566, 1e-12);
    EXPECT_NEAR(d.cell[2], 13.083, 1e-12);
    EXPECT_NEAR(d.cell[4], 94.2 * degtorad, 1e-12);
    EXPECT_EQ(d.acentric, 0);
    ASSERT_EQ(d.nsymline, 2);
    EXPECT_STREQ(d.symline[1], "1/2-X,1/2+Y,1/2-Z; ");
    // 47 atoms, the H atoms of a methyl group sharing their labels.
    int sites = 0;
    for (int i = 0; i < natoms(0); ++i) sites += inat[0][i].nocc;
    EXPECT_EQ(sites, 47);
    EXPECT_STREQ(inat[0][0].label, "Pt0");
    EXPECT_DOUBLE_EQ(inat[0][4].xyz[0], -0.01854);
}

TEST(Fdat, NoCellRecord) {
    std::vector<std::string> l = fdatlines("two_entries.fdt");
    std::string entry = l[0];
    entry[56] = '0';
    ScriptedUi user;
    // An entry without a cell is refused.
    ASSERT_FALSE(readfdat(entry + "\n" + l[3] + "\n"));
    EXPECT_TRUE(user.said("Unit-cell not found in import file", "Error"));
}

TEST(Fdat, ReadFailures) {
    std::vector<std::string> l = fdatlines("two_entries.fdt");
    // The second entry alone, cut after n of its records.
    auto cut = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 4; i < 4 + n; ++i) s += l[i] + "\n";
        return s;
    };
    struct Case {
        std::string text;
        int section;
    };
    const Case cases[] = {
        {"", 1}, {cut(1), 2}, {cut(2), 3}, {cut(3), 3}, {cut(4), 4}, {cut(5), 4},
        {cut(6), 5}, {cut(7), 5}, {cut(8), 6}, {cut(9), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ScriptedUi user;
        EXPECT_FALSE(readfdat(c.text));
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, "Read failed for FDAT file (" + std::to_string(c.section) + ")");
        EXPECT_EQ(user.messages[0].caption, c.section == 6 ? "Message" : "Error");
    }
    {
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 0);
        EXPECT_FALSE(readwith(FmtFdat, datafile("two_entries.fdt")));
        EXPECT_TRUE(user.messages.empty());
    }
    {
        ScriptedUi user;
        EXPECT_FALSE(rdformat(FmtFdat, missingfile()));
        EXPECT_TRUE(user.said("File open failed", "Error"));
    }
}

TEST(Fdat, ThroughTheDispatcher) {
    ScriptedUi user;
    freshstate();
    EXPECT_TRUE(rdformat(FmtFdat, datafile("ActaC57-1405_PtCl2As2_P21c.fdt")));
    EXPECT_EQ(xtal[0].sgnumber, 14);
}

}  // namespace
