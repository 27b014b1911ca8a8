#include <gtest/gtest.h>

extern "C" {
#include <spglib.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/defs.h"
#include "core/powder_settings.h"
#include "core/sginfo.h"
#include "core/sgservices.h"
#include "core/tempfactor.h"
#include "core/testing/scripted_ui.h"
#include "fixtures.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // dspacing

namespace {
class Services : public ::testing::Test {
protected:
    void SetUp() override { makestructure(5, 6, 7, 90, 90, 90, nullptr, {}); }
    CrystalDataSet& d = xtal[0];
    ScriptedUi user;
};

std::string lines(const CrystalDataSet& d) {
    std::string s;
    for (int i = 0; i < d.nsymline; ++i) s += std::string(d.symline[i]) + "|";
    return s;
}
}  // namespace

TEST_F(Services, NumberThreeGivesTheUniqueAxisBSetting) {
    d.axestype = 2;
    copytext(d.hmsymbol, "keep");
    ASSERT_EQ(setspacegroup(xtal[iset], "3", 2, 0, 1), 0);
    EXPECT_EQ(d.sgnumber, 3);
    EXPECT_STREQ(d.sgnumtext, "3:b");
    EXPECT_STREQ(d.hmsymbol, "P_1_2_1");
    EXPECT_EQ(lines(d), "X,Y,Z; |-X,Y,-Z; |");
    ASSERT_EQ(setspacegroup(xtal[iset], "P 1 2 1", 0, 0, 1), 0);
    EXPECT_STREQ(d.hmsymbol, "P_1_2_1");  // kind 0 leaves the symbol as given... by the caller
}

TEST_F(Services, SettingSuffixes) {
    d.axestype = 3;
    ASSERT_EQ(setspacegroup(xtal[iset], "48:1", 2, 0, 1), 0);
    EXPECT_STREQ(d.hmsymbol, "P_n_n_n:1");
    EXPECT_STREQ(d.sgnumtext, "48:1");
    EXPECT_EQ(d.acentric, 1);  // origin choice 1: the centre is off the origin
    d.axestype = 4;
    d.rhombaxes = 1;
    ASSERT_EQ(setspacegroup(xtal[iset], "146:R", 2, 0, 1), 0);
    EXPECT_STREQ(d.hmsymbol, "R_3:R");
    EXPECT_STREQ(d.sgnumtext, "146:R");
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Services, CompleteCubicGroupFillsExactlyTheLineTable) {
    d.axestype = 7;
    ASSERT_EQ(setspacegroup(xtal[iset], "F m -3 m", 0, 0, 0), 0);
    EXPECT_EQ(d.nsymline, 192);
    EXPECT_FALSE(user.said("Sginfo - more than 192 symmetry lines"));
    // Completing such a list by the inversion would need 384 matrices: refused,
    // never written past the table.
    d.acentric = 0;
    d.invoffset = 0;
    symmats(xtal[iset]);
    EXPECT_EQ(d.nmat, 192);
    EXPECT_EQ(d.nmatall, 192);
    EXPECT_TRUE(user.said("Limit reached for symmetry matrices: 192", "Warning"));
}

TEST_F(Services, CentrosymmetricListIsCompletedByInversion) {
    d.axestype = 2;
    d.cell[4] = 100 * degtorad;
    ASSERT_EQ(setspacegroup(xtal[iset], "P 1 21/c 1", 0, 0, 1), 0);
    EXPECT_EQ(d.acentric, 0);
    EXPECT_EQ(d.nsymline, 2);
    symmats(xtal[iset]);
    ASSERT_EQ(d.nmatall, 4);
    for (int k = 2; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(d.trans[i][k], 0.0);
            EXPECT_LT(d.trans[i][k], 1.0);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(d.rotm(k, i, j), -d.rotm(k - 2, i, j));
        }
}

TEST_F(Services, HallSymbolWithoutTableRowFailsCleanly) {
    copytext(d.hmsymbol, "before");
    EXPECT_EQ(setspacegroup(xtal[iset], "P 2 (1 2 3)", 1, 0, 1), 1);
    EXPECT_STREQ(d.hmsymbol, "before");
    EXPECT_TRUE(user.said("Space-group symbol not found in Int. Tables list", "Message"));
}

TEST_F(Services, HallSymbolOfTheTableWithTheCompleteList) {
    d.axestype = 2;
    ASSERT_EQ(setspacegroup(xtal[iset], "-P 2ybc", 1, 0, 0), 0);
    EXPECT_EQ(d.sgnumber, 14);
    EXPECT_EQ(d.nsymline, 4);
}

TEST_F(Services, MonoclinicUniqueAxisDisagreementLeavesTheCellAlone) {
    d.axestype = 2;
    d.uniqueaxis = 2;  // cell says c
    d.cell[5] = 100 * degtorad;
    ASSERT_EQ(setspacegroup(xtal[iset], "P 1 21/c 1", 0, 0, 1), 0);  // symmetry says b
    EXPECT_TRUE(user.said("Monoclinic - Symmetry and unit cell do not agree (unique axis)", "Message"));
    EXPECT_DOUBLE_EQ(d.cell[4], 90 * degtorad);
    EXPECT_DOUBLE_EQ(d.cell[5], 100 * degtorad);
}

TEST_F(Services, AxisAndRhombohedralChecksAreNotes) {
    d.axestype = 3;
    ASSERT_EQ(setspacegroup(xtal[iset], "P 4", 0, 0, 1), 0);
    EXPECT_TRUE(user.said("Warning: space group does not match axis type", "Message"));
    user.clear();
    d.axestype = 6;
    ASSERT_EQ(setspacegroup(xtal[iset], "146:R", 2, 0, 1), 0);
    EXPECT_TRUE(user.said("Error - space group is rhombohedral and crystal axes are non-rhombohedral",
                          "Message"));
    // A triclinic group fits a cell of any shape: no note on right-angled,
    // hexagonal, cubic or rhombohedral axes.
    for (const char* symbol : {"P 1", "P -1"})
        for (int axes : {2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(std::string(symbol) + " on axes " + std::to_string(axes));
            user.clear();
            d.axestype = axes;
            d.rhombaxes = axes == 4;
            ASSERT_EQ(setspacegroup(xtal[iset], symbol, 0, 0, 1), 0);
            EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        }
    d.rhombaxes = 0;
}

TEST_F(Services, UnreadableLineLeavesNoMatrixBehind) {
    d.nsymline = 0;
    addsymline(xtal[iset], "X,Y,Z");
    addsymline(xtal[iset], "X,Y");
    addsymline(xtal[iset], "-X,-Y,Z;");
    d.acentric = 1;
    symmats(xtal[iset]);
    EXPECT_TRUE(user.said("Failed to parse symmetry operator number 2", "Message"));
    ASSERT_EQ(d.nmat, 2);
    EXPECT_EQ(d.rotm(1, 0, 0), -1);
    EXPECT_EQ(d.rotm(1, 2, 2), 1);
    d.nmat = 0;  // no slot counted for the line yet
    EXPECT_FALSE(symmatline(xtal[iset], 0));
}

TEST_F(Services, SymreduceOffersBodyCentring) {
    const char* ops[] = {"X,Y,Z", "-X,-Y,Z", "1/2+X,1/2+Y,1/2+Z", "1/2-X,1/2-Y,1/2+Z"};
    d.nsymline = 0;
    for (const char* o : ops) addsymline(xtal[iset], o);
    d.acentric = 1;
    copytext(d.hmsymbol, "P 2");
    user.expect_question("I lattice centering detected", Answer::Yes);
    symreduce(xtal[iset], 1, 1);
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(d.nsymline, 2);
    EXPECT_EQ(d.latcode, 6);
    EXPECT_STREQ(d.lattice, "I");
    EXPECT_EQ(d.hmsymbol[0], 'I');
    EXPECT_EQ(d.matvalid, 1);
    EXPECT_EQ(d.nmat, 2);  // the matrices follow the remaining lines
}

// Escape on either question stops the reduction and the derivation with the
// set as it was, also after Yes to the first.
TEST_F(Services, EscapeOnAReductionQuestionLeavesTheSet) {
    const char* ops[] = {"X,Y,Z", "-X,-Y,-Z", "1/2+X,1/2+Y,1/2+Z", "1/2-X,1/2-Y,1/2-Z"};
    const std::vector<std::vector<Answer>> scripts = {{Answer::Cancel}, {Answer::Yes, Answer::Cancel},
                                                      {Answer::No, Answer::Cancel}};
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.size());
        d.nsymline = 0;
        for (const char* o : ops) addsymline(xtal[iset], o);
        d.acentric = 1;
        d.latcode = 1;
        copytext(d.hmsymbol, "P 1 as read");
        auto before = std::make_unique<CrystalDataSet>(d);
        user.clear();
        for (Answer a : script) user.expect_question("", a);
        bool stopped = false;
        EXPECT_FALSE(sgfromxyz(xtal[iset], &stopped));
        EXPECT_TRUE(stopped);
        EXPECT_EQ(user.pending(), 0u);
        EXPECT_EQ(std::memcmp(before.get(), &d, sizeof d), 0);
        for (Answer a : script) user.expect_question("", a);
        EXPECT_FALSE(symreduce(xtal[iset], 1, 1));
        EXPECT_EQ(std::memcmp(before.get(), &d, sizeof d), 0);
    }
}

TEST_F(Services, SymreduceOffersNothingWhenAnOperatorHasNoPartner) {
    const char* ops[] = {"X,Y,Z", "-X,-Y,Z", "1/2+X,1/2+Y,1/2+Z"};
    d.nsymline = 0;
    for (const char* o : ops) addsymline(xtal[iset], o);
    d.acentric = 1;
    symreduce(xtal[iset], 1, 1);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(d.nsymline, 3);
}

TEST_F(Services, SgfromxyzForP21c) {
    const char* ops[] = {"x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z", "x,1/2-y,1/2+z"};
    for (Answer a : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(a == Answer::Yes ? "Yes" : "No");
        user.clear();
        d.nsymline = 0;
        for (const char* o : ops) addsymline(xtal[iset], o);
        d.acentric = 1;
        d.latcode = 1;
        user.expect_question("Inversion center detected", a);
        ASSERT_TRUE(sgfromxyz(xtal[iset]));
        EXPECT_EQ(d.sgnumber, 14);
        EXPECT_STREQ(d.sgnumtext, "14:b1");
        EXPECT_STREQ(d.hmsymbol, "P_1_21/c_1");
        EXPECT_STREQ(d.hallsymbol, "-P 2ybc");
        if (a == Answer::Yes) {
            EXPECT_EQ(d.nsymline, 2);
            EXPECT_EQ(d.acentric, 0);
            EXPECT_TRUE(user.messages.empty());
        } else {
            // Every operation listed once, the inversion among the lines: the
            // flag (no completion by the inversion) agrees with them, and
            // nothing is reported.
            EXPECT_EQ(d.nsymline, 4);
            EXPECT_EQ(d.acentric, 1);
            EXPECT_TRUE(user.messages.empty());
        }
    }
    // One operation of the group left out: the lines make three of its four.
    user.clear();
    d.nsymline = 0;
    for (const char* o : {"x,y,z", "-x,1/2+y,1/2-z", "-x,-y,-z"}) addsymline(xtal[iset], o);
    d.acentric = 1;
    ASSERT_TRUE(sgfromxyz(xtal[iset]));
    EXPECT_TRUE(user.said("Space-group symmetry operations apparently invalid", "Message"));
}

TEST_F(Services, SgfromxyzOutsideTheTableGivesP1) {
    d.nsymline = 0;
    addsymline(xtal[iset], "X,Y,Z");
    addsymline(xtal[iset], "1/2-X,-Y,Z");  // a twofold axis at x = 1/4: no setting of the table
    d.acentric = 1;
    d.latcode = 1;
    EXPECT_TRUE(sgfromxyz(xtal[iset]));
    EXPECT_TRUE(user.said("Unable to assign space-group symbols", "Message"));
    EXPECT_EQ(d.sgnumber, 1);
    EXPECT_STREQ(d.hallsymbol, " P 1");
}

TEST_F(Services, SgfromxyzUnreadableLine) {
    copytext(d.hmsymbol, "unchanged");
    d.nsymline = 0;
    addsymline(xtal[iset], "X,Y,Z");
    addsymline(xtal[iset], "2X,Y,Z");
    EXPECT_FALSE(sgfromxyz(xtal[iset]));
    EXPECT_TRUE(user.said("ParseSymXYZ failed", "Message"));
    EXPECT_STREQ(d.hmsymbol, "unchanged");
}

// Every one of the 530 settings, given as the operator lines of spglib's database
// and answered No to every question, comes back with its number and symbols.
TEST(SgfromxyzOracle, EverySettingComesBack) {
    ScriptedUi user;
    int failures = 0;
    for (int hall = 1; hall <= 530; ++hall) {
        SpglibSpacegroupType t = spg_get_spacegroup_type(hall);
        int rot[192][3][3];
        double tr[192][3];
        int n = spg_get_symmetry_from_database(rot, tr, hall);
        makestructure(5, 6, 7, 90, 90, 90, nullptr, {});
        CrystalDataSet& d = xtal[0];
        d.nsymline = 0;
        d.acentric = 1;
        d.latcode = 1;
        for (int k = 0; k < n; ++k) {
            std::string line;
            for (int i = 0; i < 3; ++i) {
                if (i) line += ",";
                int twelfths = int(std::lround(tr[k][i] * 12)) % 12;
                if (twelfths < 0) twelfths += 12;
                if (twelfths) line += std::to_string(twelfths) + "/12";
                for (int j = 0; j < 3; ++j)
                    if (rot[k][i][j]) line += std::string(rot[k][i][j] > 0 ? "+" : "-") + "XYZ"[j];
            }
            if (d.nsymline < 192) copytext(d.symline[d.nsymline++], line.c_str());
        }
        // No to every centring and inversion question.
        for (int q = 0; q < 8; ++q) user.expect_question("", Answer::No);
        bool ok = sgfromxyz(xtal[iset]);
        user.clear();
        // The row's own Hall symbol (spglib spells some centred glides with other
        // but equivalent translation letters).
        const TabSgNameRow& row = TabSgName[hall - 1];
        std::string want = row.Extension[0]
                               ? std::to_string(row.SgNumber) + ":" + row.Extension
                               : std::to_string(row.SgNumber);
        bool same = ok && d.sgnumber == t.number && std::string(d.hallsymbol) == row.HallSymbol;
        // Three Hall symbols of number 68 stand on two rows each: operators
        // cannot tell the rows apart, and the first row is given.
        bool shared = same && want != d.sgnumtext && row.SgNumber == 68;
        if (!same || (want != d.sgnumtext && !shared)) {
            ++failures;
            ADD_FAILURE() << "hall " << hall << " (" << row.HallSymbol << " " << want << "): got "
                          << d.sgnumber << " '" << d.hallsymbol << "' " << d.sgnumtext;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Services, AbsencesAndReflectionListFromTheSymbolOfTheSet) {
    d.axestype = 2;
    d.cell[4] = 100 * degtorad;
    copytext(d.hmsymbol, "P 1 21/c 1");
    d.symsource = 0;
    BuiltGroup group = sgbuild(xtal[iset], iset);
    ASSERT_TRUE(group);
    EXPECT_GT(sgabsent(*group, 0, 1, 0), 0);  // 0k0 with k odd
    EXPECT_EQ(sgabsent(*group, 0, 2, 0), 0);
    EXPECT_NE(sgabsent(*group, 1, 0, 1), 0);  // h0l with l odd
    EXPECT_EQ(sgabsent(*group, 1, 1, 1), 0);
    sgfree(group);
    EXPECT_FALSE(group);
    lambda[0] = 1.5406;
    thetamax = 80;
    const std::optional<ReflectionList> list = hkllist(xtal[iset], iset, powsettings, 2, 2, 2);
    ASSERT_TRUE(list);
    EXPECT_GT(list->count(), 0);

    // An unknown symbol: the error is shown and no list is made.
    copytext(d.hmsymbol, "Q 9");
    EXPECT_FALSE(sgbuild(xtal[iset], iset));
    EXPECT_FALSE(hkllist(xtal[iset], iset, powsettings, 2, 2, 2));
    EXPECT_EQ(user.messages.size(), 2u);
    EXPECT_EQ(user.messages[0].caption, "Message");
}

// Each built group is its caller's own: two held at once answer each for its
// own symmetry, whatever was built in between.
TEST_F(Services, TwoBuiltGroupsAtOnce) {
    d.symsource = 0;
    copytext(d.hmsymbol, "P 1 21/c 1");
    const BuiltGroup monoclinic = sgbuild(xtal[iset], iset);
    copytext(d.hmsymbol, "F m -3 m");
    const BuiltGroup cubic = sgbuild(xtal[iset], iset);
    ASSERT_TRUE(monoclinic);
    ASSERT_TRUE(cubic);
    EXPECT_GT(sgabsent(*monoclinic, 0, 1, 0), 0);  // 21 along b
    EXPECT_NE(sgabsent(*cubic, 0, 1, 0), 0);       // F: indices of mixed parity
    EXPECT_EQ(sgabsent(*monoclinic, 1, 0, 0), 0);
    EXPECT_NE(sgabsent(*cubic, 1, 0, 0), 0);
    EXPECT_EQ(sgabsent(*monoclinic, 1, 1, 0), 0);
    EXPECT_NE(sgabsent(*cubic, 1, 1, 0), 0);
    EXPECT_NE(sgabsent(*monoclinic, 1, 0, 1), 0);  // c glide
    EXPECT_EQ(sgabsent(*cubic, 2, 0, 0), 0);
    EXPECT_TRUE(user.messages.empty());
}

// Setting a group stores its lattice into the set; building a group for a
// calculation (absences, reflection list) reads the set and writes nothing into
// it, whatever its name says.
TEST_F(Services, OnlySettingAGroupWritesTheLattice) {
    d.axestype = 7;
    ASSERT_EQ(setspacegroup(xtal[iset], "F m -3 m", 0, 0, 1), 0);
    EXPECT_STREQ(d.lattice, "F");
    EXPECT_EQ(d.latcode, 5);
    EXPECT_NE(d.pgfound, 0);
    EXPECT_EQ(setspacegroup(xtal[iset], "Q 9", 0, 0, 1), 1);  // a failed lookup changes nothing
    EXPECT_EQ(d.latcode, 5);
    copytext(d.hmsymbol, "F m -3 m");
    copytext(d.lattice, "P");
    d.latcode = 1;
    d.pgfound = 0;
    ASSERT_TRUE(sgbuild(xtal[iset], iset));
    lambda[0] = 1.5406;
    thetamax = 40;
    ASSERT_TRUE(hkllist(xtal[iset], iset, powsettings, 3, 3, 3));
    EXPECT_STREQ(d.lattice, "P");
    EXPECT_EQ(d.latcode, 1);
    EXPECT_EQ(d.pgfound, 0);
}

// A set with custom symmetry is the group of its lines, not of its name: lines
// of P 1 21/c 1 under the name of P 1 21/n 1 give the c glide's absences; lines
// of a setting outside the table (named P 1, as the symbol derivation leaves
// them) list one member of every orbit, orbits such as 1 -2 l included that
// have no member with h, k >= 0, so the multiplicities add up to every index
// of the sphere.
TEST_F(Services, CustomLinesAreTheGroupOfTheCalculations) {
    d.axestype = 2;
    d.cell[4] = 100 * degtorad;
    d.symkind = 4;
    d.symsource = 0;
    copytext(d.hmsymbol, "P 1 21/n 1");
    d.nsymline = 0;
    for (const char* op : {"X,Y,Z", "-X,1/2+Y,1/2-Z", "-X,-Y,-Z", "X,1/2-Y,1/2+Z"}) addsymline(xtal[iset], op);
    d.acentric = 1;
    d.latcode = 1;
    const BuiltGroup group = sgbuild(xtal[iset], iset);
    ASSERT_TRUE(group);
    EXPECT_EQ(sgabsent(*group, 1, 0, 0), 0);
    EXPECT_NE(sgabsent(*group, 0, 0, 1), 0);
    EXPECT_EQ(sgabsent(*group, 1, 0, 2), 0);
    EXPECT_NE(sgabsent(*group, 1, 0, 1), 0);

    makestructure(5, 5, 7, 90, 90, 100, nullptr, {});
    d.symkind = 4;
    d.nsymline = 0;
    addsymline(xtal[iset], "X,Y,Z");
    addsymline(xtal[iset], "Y,X,-Z");  // a twofold axis along a + b: no setting of the table, no absence
    d.acentric = 1;
    d.latcode = 1;
    copytext(d.hmsymbol, "P_1");
    reccell(xtal[iset]);
    lambda[0] = 1.5406;
    thetamax = 30;
    maxrefl = kMaxRefl;
    std::optional<ReflectionList> list = hkllist(xtal[iset], iset, powsettings, 6, 6, 6);
    ASSERT_TRUE(list);
    int listed = 0, merged = 0;
    for (const Reflection& r : list->refl) {
        listed += r.mult;
        merged += r.mult == 4;
    }
    EXPECT_GT(merged, 20);
    int sphere = 0;
    for (int h = -6; h <= 6; ++h)
        for (int k = -6; k <= 6; ++k)
            for (int l = -6; l <= 6; ++l)
                if ((h || k || l) && 1.5406 / (2 * dspacing(xtal[iset].cell, h, k, l)) <= std::sin(30 * degtorad)) ++sphere;
    EXPECT_GT(sphere, 50);
    EXPECT_EQ(listed, sphere);

    // Lines that make no finite group (a shear of infinite order): every
    // reflection on its own, as in P 1, without a message.
    d.nsymline = 0;
    addsymline(xtal[iset], "X,Y,Z");
    addsymline(xtal[iset], "X+Y,X,Z");
    list = hkllist(xtal[iset], iset, powsettings, 6, 6, 6);
    ASSERT_TRUE(list);
    EXPECT_GT(list->count(), 0);
    for (const Reflection& r : list->refl) EXPECT_EQ(r.mult, 2);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Services, NonPeriodicStructuresSkipOnlyTheCellNotes) {
    d.axestype = 1;  // triclinic axes: no match for a monoclinic group
    d.cell[3] = 95 * degtorad;
    d.cell[4] = 100 * degtorad;
    d.uniqueaxis = 2;
    d.nonperiodic[0] = d.nonperiodic[1] = d.nonperiodic[2] = 1;
    ASSERT_EQ(setspacegroup(xtal[iset], "P 1 21/c 1", 0, 0, 1), 0);
    EXPECT_FALSE(user.said("Warning: space group does not match axis type"));
    EXPECT_FALSE(user.said_part("more than one non-90-degree"));
    EXPECT_TRUE(user.said("Monoclinic - Symmetry and unit cell do not agree (unique axis)", "Message"));
    user.clear();
    d.nonperiodic[0] = 0;  // one periodic axis: both notes come back
    ASSERT_EQ(setspacegroup(xtal[iset], "P 1 21/c 1", 0, 0, 1), 0);
    EXPECT_TRUE(user.said("Warning: space group does not match axis type", "Message"));
    EXPECT_TRUE(user.said("Note - more than one non-90-degree interaxial angle in monoclinic system",
                          "Message"));
    d.nonperiodic[1] = d.nonperiodic[2] = 0;
}
