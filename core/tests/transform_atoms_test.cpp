// Transformation of input atoms, the temperature-factor conversion and the
// reciprocal cell.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/bonds.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/sgservices.h"
#include "core/tempfactor.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "core/transform.h"
#include "fixtures.h"
#include "transform_test_util.h"
#include "core/matrix.h"  // metric, gausselim
#include "core/transform_settings.h"  // vecsym

namespace {

#include "data/transform_expected.inc"

void expectcell(const double* cell, const double* expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cell[i], expected[i], 1e-6) << "edge " << i;
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(cell[i] / degtorad, expected[i], 1e-4) << "angle " << i;
}

TEST(TransformAtoms, IdentityReducesIntoTheCellAndKeepsTheCell) {
    ScriptedUi user;
    makestructure(5, 6, 7, 90, 100, 90, nullptr,
                  {{"O1", 1.2, -0.3, 0.5}, {"Na1", 0.99999, -0.00001, 0.25}, {"Cl1", -2.0, 3.0, 0.0}});
    setidentity();
    docstate.curfile = "quartz.vxo";
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    docstate.curfile.clear();
    ASSERT_EQ(natoms(1), 3);
    EXPECT_EQ(iset, 1);
    const double expected[3][3] = {{0.2, 0.7, 0.5}, {-0.00001, -0.00001, 0.25}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inat[1][i].xyz[c], expected[i][c], 1e-9) << i << c;
    EXPECT_STREQ(inat[1][1].label, "Na1");
    EXPECT_EQ(inat[1][1].type, 11);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(xtal[1].cell[i], xtal[0].cell[i], 1e-9);
    std::string text = readfile(listingpath());
    EXPECT_EQ(text.rfind("TESSARO V2.0.3  (02/01/2016)  Date:     ", 0), 0u) << text;
    EXPECT_NE(text.find("\nFile: quartz.vxo\n\nTransforming input atoms only\n"), std::string::npos);
    EXPECT_NE(text.find("vol. ratio =   1.00\n"), std::string::npos);
    EXPECT_NE(text.find("       2     Na1    11   -0.000010 -0.000010  0.250000\n"), std::string::npos)
        << text;
    // No symmetry was chosen for the new cell: said once, and in the listing.
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "No symmetry was given for the new cell - its atoms are the input atoms only");
    EXPECT_NE(text.find(" New Symmetry - none given\n"), std::string::npos);
}

TEST(TransformAtoms, ZeroGammaIsTakenAsRightAngle) {
    ScriptedUi user;
    makestructure(5, 5, 8, 90, 90, 90, nullptr, {{"C1", 0.1, 0.2, 0.3}});
    xtal[0].cell[5] = 0;
    setidentity();
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    EXPECT_NEAR(xtal[1].cell[5] / degtorad, 90.0, 1e-9);
    std::string text = readfile(listingpath());
    EXPECT_NE(text.find(" alpha = 90.000000, beta = 90.000000, gamma = 90.000000\n volume = 200.000000\n"),
              std::string::npos)
        << text;
}

TEST(TransformAtoms, NaclFaceCentredToPrimitive) {
    ScriptedUi user;
    makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m",
                  {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}, {"O1", 0.1, 0.2, 0.3}});
    const double m[3][3] = {{0, .5, .5}, {.5, 0, .5}, {.5, .5, 0}};
    setxmat(m);
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    expectcell(xtal[1].cell, kNaclPrimCell);
    ASSERT_EQ(natoms(1), 3);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inat[1][i].xyz[c], kNaclPrimXyz[3 * i + c], 1e-9);
    EXPECT_NE(readfile(listingpath()).find("vol. ratio =   0.25"), std::string::npos);
    // Data set 1's reciprocal cell is its own: a*^2 from the inverse of its metric.
    double g[3][3], ginv[3][3];
    metric(xtal[1].cell, g);
    const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gausselim(g, &ginv[0][0], ident, 3);
    EXPECT_NEAR(ginv[0][0], xtal[1].recip[6], 1e-12);
}

// With the old group kept, one atom per input atom and the group written on
// the new axes: the primitive rock-salt cell expands to its two atoms (not the
// eight of the F-centred group acting on the new fractions), and MgI2's
// P -3 m 1 on a tripled a keeps the operators that fit, with one message: the
// three old cells of the new one hold 3 Mg and 6 I.
TEST(TransformAtoms, KeptGroupIsWrittenOnTheNewAxes) {
    struct Case {
        double cell[6];
        const char* symbol;
        double m[3][3];
        int positions;
        bool fits;
    } cases[] = {
        {{5.6402, 5.6402, 5.6402, 90, 90, 90}, "F m -3 m", {{0, .5, .5}, {.5, 0, .5}, {.5, .5, 0}}, 2, true},
        {{4.14, 4.14, 6.88, 90, 90, 120}, "P -3 m 1", {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        ScriptedUi user;
        if (c.fits)
            makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], c.symbol,
                          {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
        else
            makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], c.symbol,
                          {{"Mg1", 0, 0, 0}, {"I1", 1.0 / 3, 2.0 / 3, 0.2492}});
        keepsymmetry();
        setxmat(c.m);
        listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
        ASSERT_EQ(natoms(1), 2);
        if (c.fits)
            EXPECT_TRUE(user.messages.empty());
        else
            EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.said_part("The old space group does not fit the new cell"), !c.fits);
        iset = 1;
        EXPECT_EQ(expandcell(doc, 1, vecsym != 0).count(), c.positions);
        EXPECT_TRUE(user.questions.empty());
    }
}

// When the old group cannot be kept whole, the message names the limit met:
// an origin shift that is not in twelfths (the operators that keep x keep
// their translations), or more operator lines than a set holds (rock salt on a
// cell of 2a x 2b x 2c needs 1,536). The new cell still holds every atom the
// old cells held there (eight cells of eight on the large one).
TEST(TransformAtoms, KeptGroupMessagesNameTheLimitMet) {
    const struct Case {
        const char* name;
        double m[3][3];
        double shift;
        const char* message;
        int positions;
    } cases[] = {
        {"origin shift of 0.1", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.1,
         "The old space group needs translations finer than 1/12 on the new axes - the new cell keeps the subgroup "
         "that fits: Subgroup of F m -3 m",
         8},
        {"2a x 2b x 2c", {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, 0,
         "The old space group needs more than 192 operator lines on the new axes - the new cell gets space group "
         "P1",
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi user;
        makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
        keepsymmetry();
        setxmat(c.m);
        pretrans[0] = c.shift;
        listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, c.message);
        iset = 1;
        EXPECT_EQ(expandcell(doc, 1, vecsym != 0).count(), c.positions);
        EXPECT_TRUE(user.questions.empty());
    }
}

// Right after an import data set 1 has no symmetry ("none specified" in the
// dialog). Input atoms only says so, and so does a calculation on the new
// cell, in place of the library's "symbol not found".
TEST(TransformAtoms, NoSymmetryGivenIsSaidAndSaidAgainByTheCalculations) {
    ScriptedUi user;
    makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
    xtal[1] = CrystalDataSet{};
    setidentity();
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    ASSERT_EQ(natoms(1), 2);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "No symmetry was given for the new cell - its atoms are the input atoms only");
    iset = 1;
    EXPECT_FALSE(hkllist(xtal[iset], iset, powsettings, 2, 2, 2));
    EXPECT_FALSE(sgbuild(xtal[iset], iset));
    ASSERT_EQ(user.messages.size(), 3u);
    EXPECT_EQ(user.messages[1].text, "No symmetry was given for the new cell - choose a space group for it");
    EXPECT_EQ(user.messages[2].text, user.messages[1].text);
}

// A monoclinic cell-choice change: a' = c, b' = b, c' = -a - c. U tensors with
// cross terms counted twice (type 8) and once (type 9) come back in their own
// type on the new axes; an isotropic B is kept as it is.
TEST(TransformAtoms, MonoclinicCellChoiceReexpressesTensors) {
    ScriptedUi user;
    makestructure(5.1, 6.2, 7.3, 90, 105, 90, nullptr,
                  {{"O1", .1, .2, .3}, {"C1", .3, .1, .8}, {"N1", .45, .05, .95}});
    const double u8[6] = {0.010, 0.012, 0.015, 0.002, 0.004, -0.001};
    const double u9[6] = {0.020, 0.011, 0.013, 0.006, -0.002, 0.003};
    inat[0][0].tftype = 8;
    inat[0][1].tftype = 9;
    for (int k = 0; k < 6; ++k) {
        inat[0][0].tfaniso[k] = u8[k];
        inat[0][1].tfaniso[k] = u9[k];
    }
    inat[0][2].tftype = 6;
    inat[0][2].tfiso = 1.5;
    inat[0][2].tfaniso[0] = 7;  // left alone for an isotropic factor
    inat[0][2].hasvec = 1;      // a vector along old a: a = -a' - c', no translation
    inat[0][2].vec[0] = 1;
    inat[0][2].veclen = 5.1;
    const double m[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}};
    setxmat(m);
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    expectcell(xtal[1].cell, kMonoNewCell);
    ASSERT_EQ(natoms(1), 3);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inat[1][i].xyz[c], kMonoNewXyz[3 * i + c], 1e-9);
    EXPECT_EQ(inat[1][0].tftype, 8);
    EXPECT_EQ(inat[1][1].tftype, 9);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(inat[1][0].tfaniso[k], kMonoNewU8[k], 1e-9) << k;
        EXPECT_NEAR(inat[1][1].tfaniso[k], kMonoNewU9[k], 1e-9) << k;
    }
    EXPECT_EQ(inat[1][2].tftype, 6);
    EXPECT_EQ(inat[1][2].tfiso, 1.5);
    EXPECT_EQ(inat[1][2].tfaniso[0], 7);
    EXPECT_EQ(inat[1][2].vec[0], -1);
    EXPECT_EQ(inat[1][2].vec[1], 0);
    EXPECT_EQ(inat[1][2].vec[2], -1);
    EXPECT_EQ(inat[1][2].veclen, 5.1);
}

// One carbon atom in a cubic cell, data set 1's a edge set to 3 and iset to 0,
// then the run with matrix m and the listing file listname.
// The two runs, by their mode: input atoms only (false), full unit cells (true).
const bool kTransformRunModes[] = {false, true};
void runsmall(bool cells, const double m[3][3], const std::string& listname) {
    makestructure(5, 5, 5, 90, 90, 90, nullptr, {{"C1", 0.1, 0.2, 0.3}});
    setxmat(m);
    xtal[1].cell[0] = 3;
    iset = 0;
    if (cells)
        listedrun(listname.c_str(), [&] { return transcell(doc, xfsettings); });
    else
        listedrun(listname.c_str(), [&] { return transatoms(doc, xfsettings); });
}

TEST(TransformAtoms, SingularMatrixIsRefusedBeforeAnyWork) {
    for (bool run : kTransformRunModes) {
        ScriptedUi user;
        const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
        std::remove(listingpath().c_str());
        runsmall(run, m, listingpath());
        EXPECT_TRUE(user.said("The conversion matrix is singular - no transformation is possible", "Message"));
        EXPECT_EQ(natoms(1), 0);
        EXPECT_EQ(xtal[1].cell[0], 3);
        EXPECT_EQ(readfile(listingpath()), "");
    }
}

// A listing that cannot be created stops either run before it begins: data set
// 1's cell as it was, no new atoms, the current set unchanged, no open listing
// and no working arrays left.
TEST(TransformAtoms, ListingThatCannotBeOpenedStopsTheRun) {
    for (bool run : kTransformRunModes) {
        ScriptedUi user;
        const double twice[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        runsmall(run, twice, writedir(programfolders()) + "/no/such/folder/transform.vxd");
        EXPECT_TRUE(user.said(
            "Output file open failed - be sure directory is not write-protected: No such file or directory",
            "Message"));
        EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(natoms(1), 0);
        EXPECT_EQ(xtal[1].cell[0], 3);
        EXPECT_EQ(iset, 0);
    }
}

// A listing that cannot be written whole says so and leaves the old listing.
TEST(TransformAtoms, HostileFileSystemsKeepTheOldListing) {
    const std::string folder = writedir(programfolders()) + "/hostile-listing";
    std::filesystem::create_directories(folder);
    for (bool run : kTransformRunModes) {
        SCOPED_TRACE(run ? "full unit cells" : "input atoms only");
        HostileSave s;
        s.target = folder + "/transform.vxd";
        s.save = [&](ScriptedUi&) {
            const double twice[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            runsmall(run, twice, s.target);
        };
        s.openfailed = "Output file open failed - be sure directory is not write-protected";
        s.reasons = true;
        s.writefailed = "Output file write failed - the listing was not saved";
        s.writereason = true;
        s.limit = 200;
        expecthostilesafe(s);
    }
    std::filesystem::remove_all(folder);
}

TEST(TransformAtoms, IntoCellUsesWholeCellsAndNeverLoops) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in, out;
    } cases[] = {{0.99999, -0.00001}, {-0.00001, -0.00001}, {-0.0000101, 0.9999899}, {2.5, 0.5},
                 {-3.25, 0.75},       {1e300, 0},           {-1e17, 0},               {0.5, 0.5}};
    for (const Case& c : cases) EXPECT_NEAR(intocell(c.in), c.out, 1e-12) << c.in;
    EXPECT_FALSE(std::isfinite(intocell(inf)));
    EXPECT_FALSE(std::isfinite(intocell(std::nan(""))));

    ScriptedUi user;
    makestructure(5, 5, 5, 90, 90, 90, nullptr, {{"C1", inf, 1e308, 0.3}});
    setidentity();
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    EXPECT_EQ(natoms(1), 1);
}

// tfconv on atom 0 of data set 0 with a cubic cell of edge 10.
class TempFactor : public ::testing::Test {
protected:
    void SetUp() override {
        makestructure(10, 10, 10, 90, 90, 90, nullptr, {{"C1", 0, 0, 0}});
        iset = 0;
        reccell(xtal[iset]);
    }
    void setaniso(int type, std::initializer_list<double> v) {
        inat[0][0].tftype = type;
        int k = 0;
        for (double x : v) inat[0][0].tfaniso[k++] = x;
    }
};

TEST_F(TempFactor, ReciprocalCellOfAMonoclinicCell) {
    xtal[0].cell[4] = 120 * degtorad;
    reccell(xtal[iset]);
    const double* r = xtal[0].recip;
    double s = std::sin(120 * degtorad);
    EXPECT_NEAR(r[0], 1 / (10 * s), 1e-12);
    EXPECT_NEAR(r[1], 0.1, 1e-12);
    EXPECT_NEAR(r[4], -std::cos(120 * degtorad), 1e-9);  // cos beta* = -cos beta
    EXPECT_NEAR(r[3], 0, 1e-7);  // the program's own pi
    EXPECT_NEAR(r[10], r[0] * r[2], 1e-15);
}

TEST_F(TempFactor, Conversions) {
    TfValues v;
    setaniso(8, {0.01, 0.02, 0.03, 0.001, 0.002, 0.003});
    v = tfconv(xtal[iset], inat[iset][0], 8);
    EXPECT_EQ(v.type, 8);
    EXPECT_EQ(v.ani[4], 0.002);
    EXPECT_EQ(v.iso, 0);
    v = tfconv(xtal[iset], inat[iset][0], 0);
    EXPECT_EQ(v.type, 0);
    EXPECT_NEAR(v.ani[0], 0.01 * kEightPiSq * 0.01 / 4, 1e-15);
    EXPECT_NEAR(v.ani[2], 0.03 * kEightPiSq * 0.01 / 4, 1e-15);
    v = tfconv(xtal[iset], inat[iset][0], 6);
    EXPECT_EQ(v.type, 6);  // right angles: the diagonal alone (to the program's own pi)
    EXPECT_NEAR(v.iso, kEightPiSq * 0.02, 1e-7);
    EXPECT_EQ(v.ani[0], 0);

    inat[0][0].tftype = 6;
    inat[0][0].tfiso = 1.0;
    v = tfconv(xtal[iset], inat[iset][0], 10);
    EXPECT_EQ(v.type, 10);
    EXPECT_NEAR(v.iso, 1 / 78.956835, 1e-15);
    v = tfconv(xtal[iset], inat[iset][0], 7);
    EXPECT_EQ(v.type, 7);
    EXPECT_NEAR(v.iso, std::sqrt(1 / 78.956835), 1e-15);
    v = tfconv(xtal[iset], inat[iset][0], 4);
    EXPECT_EQ(v.type, 4);
    EXPECT_NEAR(v.ani[1], 1.0, 1e-15);
    EXPECT_NEAR(v.ani[3], 0.0, 1e-7);

    inat[0][0].tftype = -1;
    v = tfconv(xtal[iset], inat[iset][0], 8);
    EXPECT_EQ(v.type, -1);
    EXPECT_EQ(v.ani[1], 0);
}

TEST_F(TempFactor, KeepCurrentFormSendsOtherAnisoTypesToThePreference) {
    TfValues v;
    TfOptions opts;
    setaniso(4, {1, 2, 3, 0, 0, 0});
    opts.tfmode = 0;
    opts.tfanipref = 0;
    v = tfconv(xtal[iset], inat[iset][0], -1, opts);
    EXPECT_EQ(v.type, 8);
    EXPECT_NEAR(v.ani[1], 2 / kEightPiSq, 1e-15);
    v = tfconv(xtal[iset], inat[iset][0], -3, opts);
    EXPECT_EQ(v.type, 8);  // any negative target lets the options choose
    opts.tfanipref = 1;
    v = tfconv(xtal[iset], inat[iset][0], -1, opts);
    EXPECT_EQ(v.type, 0);
    setaniso(8, {1, 2, 3, 0, 0, 0});
    v = tfconv(xtal[iset], inat[iset][0], -1, opts);
    EXPECT_EQ(v.type, 8);
    opts.tfmode = 2;
    opts.tfisopref = 1;
    v = tfconv(xtal[iset], inat[iset][0], -1, opts);
    EXPECT_EQ(v.type, 6);
}

// The equivalent isotropic value of an anisotropic atom in an oblique cell: the
// water/FeCl3 structure in R-3c on hexagonal axes
// (shared testdata shelx/water_FeCl3_R-3c.res). Expected values from cctbx:
// adptbx.u_star_as_u_iso(uc, adptbx.u_cif_as_u_star(uc, U)) x 8 pi^2.
TEST(TempFactorOblique, BeqIsATraceOfTheCartesianTensor) {
    TfValues v;
    makestructure(16.193, 16.193, 11.2421, 90, 90, 120, nullptr, {{"Fe1", 0, 0, 0.5}, {"O1", 0.074199, 0.116656, 0.399075}});
    iset = 0;
    reccell(xtal[iset]);
    struct Case {
        int atom;
        double u[6];  // 11 22 33 12 13 23
        double beq;
    } cases[] = {
        {0, {0.01569, 0.01569, 0.02514, 0.00785, 0, 0}, 1.487371},
        {1, {0.01652, 0.01952, 0.03410, 0.00501, -0.00042, 0.00449}, 1.986379},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atom);
        AtomSite& a = inat[0][c.atom];
        a.tftype = 8;
        for (int j = 0; j < 6; ++j) a.tfaniso[j] = c.u[j];
        v = tfconv(xtal[iset], inat[iset][c.atom], 6);
        EXPECT_EQ(v.type, 6);
        EXPECT_NEAR(v.iso, c.beq, 2e-5);
        v = tfconv(xtal[iset], inat[iset][c.atom], 10);
        EXPECT_EQ(v.type, 10);
        EXPECT_NEAR(v.iso * kEightPiSq, c.beq, 2e-5);
        // The same tensor as betas gives the same value.
        v = tfconv(xtal[iset], inat[iset][c.atom], 0);
        EXPECT_EQ(v.type, 0);
        a.tftype = 0;
        for (int j = 0; j < 6; ++j) a.tfaniso[j] = v.ani[j];
        v = tfconv(xtal[iset], inat[iset][c.atom], 6);
        EXPECT_EQ(v.type, 6);
        EXPECT_NEAR(v.iso, c.beq, 2e-5);
    }
}

}  // namespace
