// What the main window shows and the atom edits behind its buttons, checked
// without the toolkit against values worked out by hand (B = 8 pi^2 U,
// Beq = 4/3 sum beta_ii a_i^2 for a right-angled cell).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/defs.h"
#include "core/tempfactor.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "shell/mainview.h"
#include "shell/testing/mainfixture.h"
#include "core/textutil.h"  // copytext

namespace {
void showset0() {
    iset = 0;
    reccell(xtal[iset]);
}
}  // namespace

TEST(MainView, RowsAndDetailLines) {
    makemainfixture();
    showset0();
    EXPECT_EQ(atomrow(0), "     1 Na      11   0.00000   0.00000   0.00000   1.50   1.00    1");
    EXPECT_EQ(atomrow(1), "     2 Cl      17   0.50000   0.50000   0.50000   0.00   1.00    1");
    EXPECT_EQ(atomrow(2), "     3 M1      26   0.25000   0.25000   0.25000   1.00   0.75    2");
    EXPECT_EQ(tfdetail(0), "ORTEP 10, Uiso = 0.019000");
    EXPECT_EQ(tfdetail(1), "No temperature factor");
    EXPECT_EQ(tfdetail(2),
              "ORTEP 0, beta's = 0.010000 0.010000 0.010000 0.000000 0.000000 0.000000");
    EXPECT_EQ(vecdetail(0), "No vector");
    inat[0][1].hasvec = 1;
    inat[0][1].vec[2] = 1.5;
    inat[0][1].veclen = 7.5;
    EXPECT_EQ(vecdetail(1), "Vector:  0   0   1.5    Length: 7.500000 ");
    // Outside the atoms nothing is read and nothing shown.
    for (int i : {-1, 3, 1000}) {
        EXPECT_EQ(atomrow(i), "");
        EXPECT_EQ(tfdetail(i), "");
        EXPECT_EQ(vecdetail(i), "");
    }
    EXPECT_EQ(symlabel(), "Symmetry - Space group: P m -3 m");
    xtal[0].symkind = 4;
    EXPECT_EQ(symlabel(), "Symmetry - Custom: P m -3 m");
    xtal[0].symkind = 0;
    EXPECT_EQ(symlabel(), "");
}

TEST(MainView, EveryTemperatureFactorKindHasItsLine) {
    makemainfixture();
    AtomSite& a = inat[0][0];
    a.tfiso = 2.5;
    for (int k = 0; k < 6; ++k) a.tfaniso[k] = k + 1;
    struct Case {
        int type;
        const char* line;
    } cases[] = {
        {3, "ORTEP 3, beta's = 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000"},
        {4, "ORTEP 4, B's = 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000"},
        {5, "ORTEP 5, B's = 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000"},
        {6, "ORTEP 6, Biso = 2.500000"},
        {7, "ORTEP 7, mu = 2.500000"},
        {9, "ORTEP 9, U's = 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000"},
        {11, "ORTEP 11"},
    };
    for (const Case& c : cases) {
        a.tftype = c.type;
        EXPECT_EQ(tfdetail(0), c.line) << c.type;
    }
}

TEST(MainView, BeqFollowsTheCellOfSetZero) {
    makemainfixture();
    xtal[0].cell[0] = 10;
    // Set 1 has another cell: the rows still use set 0's.
    xtal[1] = xtal[0];
    xtal[1].cell[0] = 2;
    showset0();
    EXPECT_NE(atomrow(2).find("  2.00   0.75"), std::string::npos) << atomrow(2);
}

TEST(MainView, TitleIsOneLineOfAtMost79Characters) {
    storetitle("first line\r\nsecond");
    EXPECT_STREQ(title.c_str(), "first line  second");
    storetitle(std::string(200, 'x'));
    EXPECT_EQ(std::string(title), std::string(79, 'x'));
}

TEST(MainView, TitlesOutsideAsciiAreWholeCharacters) {
    // Cut to 79 bytes at the end of a character: 78 x and a two-byte letter
    // keep the x only; 77 x keep the letter.
    const std::string ue = "\xc3\xbc", han = "\xe6\x97\xa5";
    storetitle(std::string(78, 'x') + ue + "tail");
    EXPECT_EQ(std::string(title), std::string(78, 'x'));
    storetitle(std::string(77, 'x') + ue + "tail");
    EXPECT_EQ(std::string(title), std::string(77, 'x') + ue);
    storetitle(std::string(77, 'x') + han);
    EXPECT_EQ(std::string(title), std::string(77, 'x'));
    storetitle("\xc3\xa5ngstr\xc3\xb6m NaCl");
    EXPECT_STREQ(title.c_str(), "\xc3\xa5ngstr\xc3\xb6m NaCl");

    // What the panel shows of a title the document holds, as UTF-8: bytes
    // that are no UTF-8 (a file in Latin-1) are their Latin-1 letters, and a
    // character a byte limit cut off at the end is left out.
    struct Shown {
        const char* held;
        const char* shown;
    };
    const Shown cases[] = {
        {"Sb2O4_M\xc3\xbcller", "Sb2O4_M\xc3\xbcller"},
        {"Sb2O4_M\xfcller", "Sb2O4_M\xc3\xbcller"},           // Latin-1
        {"Caf\xe9", "Caf\xc3\xa9"},                               // Latin-1 at the end
        {"x\xe6\x97", "x"},                                     // cut: two bytes of three
        {"\xc3(", "\xc3\x83("},                                 // a lead byte without its tail
        {"\x80\xbf", "\xc2\x80\xc2\xbf"},                       // stray continuation bytes
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                       // an overlong "/"
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},           // a surrogate
        {"", ""},
    };
    for (const Shown& c : cases) EXPECT_EQ(showntitle(c.held), c.shown) << c.held;
    // A reader's cut at 75 bytes after the first byte of a letter.
    EXPECT_EQ(showntitle((std::string(74, 'x') + "\xc3").c_str()), std::string(74, 'x'));
    // A shown title stored again is what was shown.
    storetitle(showntitle("Sb2O4_M\xfcller"));
    EXPECT_STREQ(title.c_str(), "Sb2O4_M\xc3\xbcller");
}

// The content that tells whether a command changed the document sees an
// occupant beyond the first, and not a copy of the atoms made and put back.
TEST(MainView, ContentSeesEveryOccupant) {
    makemainfixture();
    inat[0][0].occ[3].sof = 0.5;
    const std::string before = documentcontent();
    const AtomSite kept = inat[0][0];
    inat[0][0] = kept;
    EXPECT_EQ(documentcontent(), before);
    inat[0][0].occ[3].sof = 0.25;
    EXPECT_NE(documentcontent(), before);
}

TEST(MainView, AtomIndexClamp) {
    makemainfixture();
    EXPECT_EQ(clampatom(-5), 0);
    EXPECT_EQ(clampatom(1), 1);
    EXPECT_EQ(clampatom(99), 2);
    inat[0].resize(0);
    EXPECT_EQ(clampatom(0), -1);
}

TEST(MainView, AddAndDeleteAtoms) {
    ScriptedUi user;
    makemainfixture();
    // Deleting the middle atom moves the last one down.
    ASSERT_TRUE(deleteatom(1));
    ASSERT_EQ(natoms(0), 2);
    EXPECT_STREQ(inat[0][1].label, "M1");
    EXPECT_FALSE(deleteatom(2));
    EXPECT_FALSE(deleteatom(-1));
    // Appending beyond the capacity grows the list and keeps the atoms.
    const int cap = int(inat[0].capacity());
    while (natoms(0) < cap) ASSERT_GE(appendatom(), 0);
    int n = appendatom();
    EXPECT_EQ(n, cap);
    EXPECT_GT(int(inat[0].capacity()), cap);
    EXPECT_EQ(inat[0][n].tftype, -1);
    EXPECT_STREQ(inat[0][0].label, "Na");
    while (natoms(0) > 0) ASSERT_TRUE(deleteatom(0));
    EXPECT_FALSE(deleteatom(0));
    EXPECT_TRUE(user.messages.empty());
}

TEST(MainView, NewStructureAndAtoms) {
    makemainfixture();
    iset = 1;
    storetitle("old");
    newstructure();
    EXPECT_EQ(iset, 0);
    const CrystalDataSet& d = xtal[0];
    EXPECT_EQ(d.axestype, 8);
    EXPECT_DOUBLE_EQ(d.cell[2], 1.0);
    EXPECT_NEAR(d.cell[4], M_PI / 2, 1e-6);
    EXPECT_EQ(d.nonperiodic[1], 1);
    EXPECT_STREQ(d.hmsymbol, "P1");
    EXPECT_STREQ(d.symline[0], "X,Y,Z;");
    EXPECT_EQ(d.nsymline, 1);
    EXPECT_STREQ(title.c_str(), "");
    ASSERT_TRUE(newatoms());
    EXPECT_EQ(natoms(0), 1);
    EXPECT_EQ(inat[0][0].tftype, -1);
    EXPECT_EQ(inat[0][0].nocc, 0);
}

TEST(MainView, TransformedDataBecomeTheInputData) {
    ScriptedUi user;
    makemainfixture();
    // Set 1: a cell of 6 angstroms in P1 with 45 new atoms.
    xtal[1] = xtal[0];
    xtal[1].cell[0] = 6;
    copytext(xtal[1].hmsymbol, "P 1");
    xtal[1].symsource = 0;
    inat[1].assign(45, AtomSite{});
    for (int i = 0; i < natoms(1); ++i) {
        inat[1][i].xyz[0] = i / 100.0;
        inat[1][i].tftype = -1;
        copytext(inat[1][i].label, "O");
    }
    ASSERT_TRUE(newtoold());
    EXPECT_EQ(natoms(0), 45);
    EXPECT_EQ(xtal[0].axestype, 1);
    EXPECT_EQ(xtal[1].axestype, 1);
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 6);
    EXPECT_DOUBLE_EQ(inat[0][44].xyz[0], 0.44);
    EXPECT_EQ(natoms(1), 45);  // the transformed atoms stay
    EXPECT_EQ(xtal[0].symkind, 1);
    EXPECT_TRUE(user.messages.empty());
}
