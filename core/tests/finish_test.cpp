#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/build.h"
#include "core/defs.h"
#include "core/finish.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext

namespace {

// How a PDB file is finished: Cartesian atoms with a SCALE matrix.
constexpr FinishTraits kPdbFile{.cartesianatoms = true};

class Finishing : public ::testing::Test {
protected:
    void SetUp() override {
        setdefaults();
        resetset(doc, 0);
        symsrc = 0;
        AtomSite s{};
        copytext(s.label, "Na1");
        s.nocc = 1;
        s.occ[0].sof = 1;
        addinat(doc, s, "Na1", "", ImportOptions{});
    }
    static ImportHeader cubic(double a) {
        ImportHeader h{};
        h.cellfound = true;
        double c[6] = {a, a, a, 90, 90, 90};
        std::memcpy(h.cell, c, sizeof c);
        return h;
    }
    // A file of one Na1 atom whose operator lines are "x,y,z" and second, on
    // a cubic cell of 4 A.
    ImportHeader withops(const char* second) {
        user.clear();
        resetset(doc, 0);
        AtomSite s{};
        s.nocc = 1;
        addinat(doc, s, "Na1", "", ImportOptions{});
        addsymline(xtal[iset], "x,y,z");
        addsymline(xtal[iset], second);
        symsrc = 1;
        ImportHeader h = cubic(4);
        h.hasops = true;
        return h;
    }
    ScriptedUi user;
};
}  // namespace

TEST_F(Finishing, SymbolBranchSetsUpTheSpaceGroup) {
    ImportHeader h = cubic(5.64);
    copytext(h.hmsymbol, "F m -3 m");
    finishimport(doc, importoptions, xfsettings, false, h);
    EXPECT_EQ(xtal[0].sgnumber, 225);
    EXPECT_EQ(xtal[0].symkind, 1);
    EXPECT_EQ(xtal[0].axestype, 7);
    EXPECT_EQ(xtal[0].acentric, 0);
    EXPECT_GT(xtal[0].nsymline, 0);
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
}

TEST_F(Finishing, OperatorLinesWinForFormatsThatUseThem) {
    resetset(doc, 2);  // SHELX-style: identity line first
    AtomSite s{};
    copytext(s.label, "C1");
    s.nocc = 1;
    addinat(doc, s, "C1", "", ImportOptions{});
    addsymline(xtal[iset], "-X,1/2+Y,1/2-Z");
    symsrc = 1;
    ImportHeader h = cubic(5);
    h.hasops = true;
    copytext(h.hmsymbol, "P 21/c");
    finishimport(doc, importoptions, xfsettings, true, h);
    EXPECT_EQ(xtal[0].symkind, 4);
    EXPECT_STREQ(xtal[0].hmsymbol, "P 21/c");  // kept as read
    EXPECT_EQ(xtal[0].nmat, 2);
    EXPECT_EQ(xtal[0].matvalid, 1);
}

TEST_F(Finishing, NoCellMeansUnitCartesianAxes) {
    ImportHeader h{};
    copytext(h.hmsymbol, "P 1");
    finishimport(doc, importoptions, xfsettings, false, h);
    EXPECT_TRUE(user.said("Unit-cell not found - Cartesian axes will be used", "Message"));
    EXPECT_EQ(xtal[0].axestype, 8);
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 1.0);
}

TEST_F(Finishing, SymbolsNamingNoGroupRefuseTheImport) {
    struct Case {
        const char* name;
        const char *hall, *hm;
        int number;
        const char* message;
    };
    const Case cases[] = {
        {"a number outside the table", "", "", 231,
         "Space-group number 231 not found in Int. Tables list - file not imported"},
        {"an unknown H-M symbol", "", "P 4/x m m", 0,
         "Space-group symbol 'P 4/x m m' not found in Int. Tables list - file not imported"},
        {"a setting in words", "", "R 3 c {rhombohedral axes}", 0,
         "Space-group symbol 'R 3 c {rhombohedral axes}' not found in Int. Tables list - file not imported"},
        {"a Hall symbol that does not parse, and nothing else", "-P 9", "", 0,
         "Space-group symbol '-P 9' not found in Int. Tables list - file not imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.clear();
        ImportHeader h = cubic(4);
        copytext(h.hallsymbol, c.hall);
        copytext(h.hmsymbol, c.hm);
        h.sgnumber = c.number;
        EXPECT_FALSE(finishimport(doc, importoptions, xfsettings, false, h));
        ASSERT_EQ(user.messages.size(), 1u) << user.messages[0].text;
        EXPECT_TRUE(user.said(c.message, "Error"));
    }
}

// Each symbol is tried in turn (Hall, H-M, number); one that names no group
// gives way to the next with a note, and to the file's operator lines when
// the import option asked for the symbol. A PDB file's data set is P1
// whatever its symbol: its import goes on.
TEST_F(Finishing, AnUnknownSymbolGivesWayToTheNextSource) {
    {
        ImportHeader h = cubic(4);
        copytext(h.hmsymbol, "P 4/x m m");
        h.sgnumber = 123;
        EXPECT_TRUE(finishimport(doc, importoptions, xfsettings, false, h));
        EXPECT_EQ(xtal[0].sgnumber, 123);
        EXPECT_EQ(xtal[0].symkind, SymFromSymbol);
        EXPECT_TRUE(user.said("Space-group symbol 'P 4/x m m' not found in Int. Tables list - number 123 used instead",
                              "Message"));
    }
    {
        ImportHeader h = withops("-x,-y,-z");
        copytext(h.hmsymbol, "P -9");
        EXPECT_TRUE(finishimport(doc, importoptions, xfsettings, false, h));
        EXPECT_EQ(xtal[0].symkind, SymCustom);
        EXPECT_EQ(xtal[0].nmat, 2);
        EXPECT_TRUE(user.said(
            "Space-group symbol 'P -9' not found in Int. Tables list - the file's symmetry operators are used",
            "Message"));
    }
    {
        // Operator lines and no symbol at all: the lines, whatever the
        // symmetry option prefers (never P 1 in their place).
        ImportHeader h = withops("1/2-x,-y,z");
        EXPECT_TRUE(finishimport(doc, importoptions, xfsettings, false, h));
        EXPECT_EQ(xtal[0].symkind, SymCustom);
        EXPECT_EQ(xtal[0].nsymline, 2);
        EXPECT_FALSE(user.said_part("default P1"));
    }
    {
        user.clear();
        std::memset(pdbscale, 0, sizeof pdbscale);
        pdbscale[3] = pdbscale[7] = pdbscale[11] = 1;
        ImportHeader h = cubic(10);
        copytext(h.hmsymbol, "H 3");
        EXPECT_TRUE(finishimport(doc, importoptions, xfsettings, true, h, kPdbFile));
        EXPECT_STREQ(xtal[0].hmsymbol, "P1");
    }
}

// An R group named without its axes (an H-M or Schoenflies symbol, or a
// number) takes the rhombohedral setting on every cell that is not hexagonal
// (angles 0.1 degrees apart included), from whichever reader, without a word;
// on the hexagonal cell the hexagonal one. A symbol that names hexagonal axes
// (":H", a Hall symbol) on a rhombohedral cell gives way to an H-M symbol
// beside it that names none, and alone is refused naming the cell; so is an R
// group on a cell that is neither, and a group that is no R group on
// rhombohedral axes. No refusal follows an error message of the assignment.
TEST_F(Finishing, RGroupsOnRhombohedralCellsTakeTheRhombohedralSetting) {
    struct Case {
        const char* name;
        double cell[6];
        const char* hall;
        const char* hm;
        int number;
        const char* sgnumtext;  // the setting taken; "" refused
        const char* said;       // the one message, or null for none
    };
    const Case cases[] = {
        {"a number only", {5, 5, 5, 50, 50, 50}, "", "", 166, "166:R", nullptr},
        {"angles 0.01 degrees apart", {5, 5, 5, 47.36, 47.36, 47.37}, "", "R -3 m", 0, "166:R", nullptr},
        {"angles 0.1 degrees apart", {5, 5, 5, 50.0, 50.1, 50.0}, "", "R -3 m", 0, "166:R", nullptr},
        {"a Schoenflies symbol", {5.128, 5.128, 5.128, 55.28, 55.28, 55.28}, "", "D3d^6", 0, "167:R", nullptr},
        {"edges a part in ten thousand apart", {5.4321, 5.4322, 5.4321, 60, 60, 60}, "", "R3m", 0, "160:R", nullptr},
        {"three right angles", {5, 5, 5, 90, 90, 90}, "", "R 3", 0, "146:R", nullptr},
        {"the hexagonal cell", {5, 5, 13, 90, 90, 120}, "", "R -3 m", 0, "166:H", nullptr},
        {"the rhombohedral setting named", {5, 5, 5, 50, 50, 50}, "", "R -3 m:R", 0, "166:R", nullptr},
        {"a Hall symbol beside 'R -3 m'", {5, 5, 5, 50, 50, 50}, "-R 3 2\"", "R -3 m", 0, "166:R",
         "Space-group symbol '-R 3 2\"' is for hexagonal axes and the cell (5.0000 5.0000 5.0000 50.000 50.000 "
         "50.000) is not hexagonal - 'R -3 m' used instead"},
        {"a Hall symbol alone", {5, 5, 5, 50, 50, 50}, "-R 3 2\"", "", 0, "",
         "Space-group symbol '-R 3 2\"' is for hexagonal axes and the cell (5.0000 5.0000 5.0000 50.000 50.000 "
         "50.000) is not hexagonal - file not imported"},
        {"hexagonal axes named", {5, 5, 5, 50, 50, 50}, "", "R -3 m:H", 0, "",
         "Space-group symbol 'R -3 m:H' is for hexagonal axes and the cell (5.0000 5.0000 5.0000 50.000 50.000 "
         "50.000) is not hexagonal - file not imported"},
        {"rhombohedral axes named on the hexagonal cell", {5, 5, 13, 90, 90, 120}, "", "R -3 m:R", 0, "",
         "Space-group symbol 'R -3 m:R' is for rhombohedral axes and the cell (5.0000 5.0000 13.0000 90.000 "
         "90.000 120.000) is not rhombohedral - file not imported"},
        {"a cell of neither shape", {5, 6, 7, 90, 90, 90}, "", "R -3 m", 0, "",
         "Space-group symbol 'R -3 m' is an R group and the cell (5.0000 6.0000 7.0000 90.000 90.000 90.000) is "
         "neither hexagonal nor rhombohedral - file not imported"},
        {"another group on rhombohedral axes", {5, 5, 5, 60, 60, 60}, "", "F m -3 m", 0, "",
         "Space-group symbol 'F m -3 m' is not rhombohedral and the cell (5.0000 5.0000 5.0000 60.000 60.000 "
         "60.000) is rhombohedral - file not imported"},
        {"a number beyond the tables", {5, 5, 5, 90, 90, 90}, "", "", 300, "",
         "Space-group number 300 not found in Int. Tables list - file not imported"},
        {"a number below", {5, 5, 5, 90, 90, 90}, "", "", -3, "",
         "Space-group number -3 not found in Int. Tables list - file not imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.clear();
        ImportHeader h{};
        h.cellfound = true;
        std::memcpy(h.cell, c.cell, sizeof h.cell);
        copytext(h.hallsymbol, c.hall);
        copytext(h.hmsymbol, c.hm);
        h.sgnumber = c.number;
        ASSERT_EQ(finishimport(doc, importoptions, xfsettings, false, h), c.sgnumtext[0] != 0);
        if (c.said) {
            ASSERT_EQ(user.messages.size(), 1u) << user.messages[0].text;
            EXPECT_EQ(user.messages[0].text, c.said);
            EXPECT_EQ(user.messages[0].caption, c.sgnumtext[0] ? "Message" : "Error");
        } else {
            EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        }
        if (!c.sgnumtext[0]) continue;
        EXPECT_STREQ(xtal[0].sgnumtext, c.sgnumtext);
        if (c.sgnumtext[4] == 'R') {
            EXPECT_EQ(xtal[0].axestype, AxesTrigonal);
            EXPECT_EQ(xtal[0].rhombaxes, 1);
            EXPECT_EQ(xtal[0].latcode, LatP);
        }
    }
}

// Operator lines read from a file: the symbol's lattice letter adds its
// centring only to lines that carry none of their own (files that list the
// operators without the centring), and an R adds none on a rhombohedral cell.
TEST_F(Finishing, OperatorLinesTakeTheLettersCentringOnlyWhenTheyLackOne) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        const char* hm;
        double cell[6];
        int latcode;
    };
    const Case cases[] = {
        {"reverse R centring listed", {"x,y,z", "x+1/3,y+2/3,z+1/3", "x+2/3,y+1/3,z+2/3"}, "R 3",
         {4, 4, 28, 90, 90, 120}, LatP},
        {"C centring listed", {"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"}, "C 2",
         {5, 6, 7, 90, 100, 90}, LatP},
        {"no centring listed", {"x,y,z", "-x,y,-z"}, "C 2", {5, 6, 7, 90, 100, 90}, LatC},
        {"R on a rhombohedral cell", {"x,y,z", "z,x,y", "y,z,x"}, "R 3", {5, 5, 5, 47.36, 47.36, 47.37}, LatP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetset(doc, 0);
        AtomSite s{};
        s.nocc = 1;
        addinat(doc, s, "Na1", "", ImportOptions{});
        for (const char* l : c.lines) addsymline(xtal[iset], l);
        ImportHeader h{};
        h.cellfound = true;
        h.acentric = 1;
        h.hasops = true;
        std::memcpy(h.cell, c.cell, sizeof h.cell);
        copytext(h.hmsymbol, c.hm);
        ASSERT_TRUE(finishimport(doc, importoptions, xfsettings, false, h));
        EXPECT_EQ(xtal[0].symkind, SymCustom);
        EXPECT_EQ(xtal[0].latcode, c.latcode);
        EXPECT_EQ(xtal[0].lattice[0], c.latcode == LatC ? 'C' : 'P');
    }
}

TEST_F(Finishing, WithoutSymmetryP1GetsItsIdentityOperator) {
    finishimport(doc, importoptions, xfsettings, false, cubic(4));
    EXPECT_TRUE(user.said("Insufficient information to assign symmetry - default P1 will be used",
                          "Message"));
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
    EXPECT_STREQ(xtal[0].hallsymbol, "P 1");
    ASSERT_EQ(xtal[0].nsymline, 1);
    EXPECT_STREQ(xtal[0].symline[0], "X,Y,Z; ");
    EXPECT_EQ(xtal[0].acentric, 1);
}

TEST_F(Finishing, RhombohedralAxesUseAPrimitiveLattice) {
    ImportHeader h{};
    h.cellfound = true;
    double c[6] = {5.5, 5.5, 5.5, 55, 55, 55};
    std::memcpy(h.cell, c, sizeof c);
    h.rhombaxes = 2;
    copytext(h.hmsymbol, "R -3 c :R");
    copytext(h.lattice, "R");
    h.latcode = 7;
    finishimport(doc, importoptions, xfsettings, false, h);
    EXPECT_EQ(xtal[0].rhombaxes, 1);
    EXPECT_STREQ(xtal[0].lattice, "P");
    EXPECT_EQ(xtal[0].latcode, 1);
}

TEST_F(Finishing, PdbWithIdentityScaleAsksNothing) {
    std::memset(pdbscale, 0, sizeof pdbscale);
    pdbscale[3] = pdbscale[7] = pdbscale[11] = 1;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    finishimport(doc, importoptions, xfsettings, true, h, kPdbFile);
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(Finishing, PdbScaleSetsUpTheCartesianConversion) {
    std::memset(pdbscale, 0, sizeof pdbscale);
    pdbscale[0] = 0.5;
    pdbscale[3] = 0.1;
    pdbscale[7] = 0.05;
    pdbscale[11] = 0.04;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::Yes);
    finishimport(doc, importoptions, xfsettings, true, h, kPdbFile);
    EXPECT_NEAR(xmat[0][0], 10, 1e-9);
    EXPECT_NEAR(xmat[1][1], 20, 1e-9);
    EXPECT_NEAR(xmat[2][2], 25, 1e-9);
    EXPECT_DOUBLE_EQ(pretrans[0], 0.5);
    EXPECT_STREQ(xtal[1].hmsymbol, "P 21 21 21");
    EXPECT_EQ(xtal[1].symkind, 1);
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
    // The SCALE record itself is inverted in place.
    EXPECT_NEAR(pdbscale[3], 10, 1e-9);
    EXPECT_NEAR(pdbscale[11], 25, 1e-9);
    EXPECT_DOUBLE_EQ(pdbscale[0], 0.5);
}

TEST_F(Finishing, SingularPdbScaleIsReportedAndSetsUpNothing) {
    std::memset(pdbscale, 0, sizeof pdbscale);
    std::memset(xmat, 0, sizeof xmat);
    pdbscale[3] = 2;  // first row
    pdbscale[6] = 2;  // second row equals the first
    pdbscale[11] = 3;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::Yes);
    finishimport(doc, importoptions, xfsettings, true, h, kPdbFile);
    EXPECT_TRUE(user.said_part("singular"));
    EXPECT_DOUBLE_EQ(xmat[0][0], 0);
    EXPECT_DOUBLE_EQ(pdbscale[3], 2);
    EXPECT_EQ(xtal[1].symkind, 0);
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
}

TEST_F(Finishing, MolecularKindsAreNoted) {
    ImportHeader h = cubic(4);
    copytext(h.hmsymbol, "P 1");
    h.nonperiodic[2] = 1;
    finishimport(doc, importoptions, xfsettings, false, h);
    EXPECT_TRUE(user.said(
        "This structure is drawn by MOLYX as a polymer or molecule - may not be suitable as a crystal",
        "Message"));
    // The axis stays non-periodic: no lattice translation along it.
    EXPECT_EQ(xtal[0].nonperiodic[2], 1);
}
