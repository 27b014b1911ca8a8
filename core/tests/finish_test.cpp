#include <gtest/gtest.h>

#include <cstring>

#include "core/build.h"
#include "core/defs.h"
#include "core/finish.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext

namespace {
class Finishing : public ::testing::Test {
protected:
    void SetUp() override {
        setdefaults();
        resetset(0);
        symsrc = 0;
        ifmt = 0;
        AtomSite s{};
        copytext(s.label, "Na1");
        s.nocc = 1;
        s.occ[0].sof = 1;
        addinat(s, "Na1", "");
    }
    static ImportHeader cubic(double a) {
        ImportHeader h{};
        h.cellfound = true;
        double c[6] = {a, a, a, 90, 90, 90};
        std::memcpy(h.cell, c, sizeof c);
        return h;
    }
    ScriptedUi user;
};
}  // namespace

TEST_F(Finishing, SymbolBranchSetsUpTheSpaceGroup) {
    ImportHeader h = cubic(5.64);
    copytext(h.hmsymbol, "F m -3 m");
    finishimport(false, h);
    EXPECT_EQ(xtal[0].sgnumber, 225);
    EXPECT_EQ(xtal[0].symkind, 1);
    EXPECT_EQ(xtal[0].axestype, 7);
    EXPECT_EQ(xtal[0].acentric, 0);
    EXPECT_GT(xtal[0].nsymline, 0);
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
}

TEST_F(Finishing, OperatorLinesWinForFormatsThatUseThem) {
    resetset(2);  // SHELX-style: identity line first
    AtomSite s{};
    copytext(s.label, "C1");
    s.nocc = 1;
    addinat(s, "C1", "");
    addsymline("-X,1/2+Y,1/2-Z");
    symsrc = 1;
    ifmt = 9;  // a format whose occupancies are not rescaled
    ImportHeader h = cubic(5);
    h.hasops = true;
    copytext(h.hmsymbol, "P 21/c");
    finishimport(true, h);
    EXPECT_EQ(xtal[0].symkind, 4);
    EXPECT_STREQ(xtal[0].hmsymbol, "P 21/c");  // kept as read
    EXPECT_EQ(xtal[0].nmat, 2);
    EXPECT_EQ(xtal[0].matvalid, 1);
}

TEST_F(Finishing, NoCellMeansUnitCartesianAxes) {
    ImportHeader h{};
    copytext(h.hmsymbol, "P 1");
    finishimport(false, h);
    EXPECT_TRUE(user.said("Unit-cell not found - Cartesian axes will be used", "Message"));
    EXPECT_EQ(xtal[0].axestype, 8);
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 1.0);
}

TEST_F(Finishing, NumberOutsideTheTableFailsTheAssignment) {
    ImportHeader h = cubic(4);
    h.sgnumber = 231;
    finishimport(false, h);
    EXPECT_EQ(xtal[0].symsource, 2);
    EXPECT_TRUE(user.said("Space-group assignment failed", "Message"));
    EXPECT_NE(xtal[0].symkind, 1);
}

TEST_F(Finishing, WithoutSymmetryP1GetsItsIdentityOperator) {
    finishimport(false, cubic(4));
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
    finishimport(false, h);
    EXPECT_EQ(xtal[0].rhombaxes, 1);
    EXPECT_STREQ(xtal[0].lattice, "P");
    EXPECT_EQ(xtal[0].latcode, 1);
}

TEST_F(Finishing, PdbWithIdentityScaleAsksNothing) {
    ifmt = 15;
    std::memset(pdbscale, 0, sizeof pdbscale);
    pdbscale[3] = pdbscale[7] = pdbscale[11] = 1;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    finishimport(true, h);
    EXPECT_STREQ(xtal[0].hmsymbol, "P1");
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(Finishing, PdbScaleSetsUpTheCartesianConversion) {
    ifmt = 15;
    std::memset(pdbscale, 0, sizeof pdbscale);
    pdbscale[0] = 0.5;
    pdbscale[3] = 0.1;
    pdbscale[7] = 0.05;
    pdbscale[11] = 0.04;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::Yes);
    finishimport(true, h);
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
    ifmt = 15;
    std::memset(pdbscale, 0, sizeof pdbscale);
    std::memset(xmat, 0, sizeof xmat);
    pdbscale[3] = 2;  // first row
    pdbscale[6] = 2;  // second row equals the first
    pdbscale[11] = 3;
    ImportHeader h = cubic(10);
    copytext(h.hmsymbol, "P 21 21 21");
    user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::Yes);
    finishimport(true, h);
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
    finishimport(false, h);
    EXPECT_TRUE(user.said(
        "This structure is drawn by MOLYX as a polymer or molecule - may not be suitable as a crystal",
        "Message"));
    // The axis stays non-periodic: no lattice translation along it.
    EXPECT_EQ(xtal[0].nonperiodic[2], 1);
}
