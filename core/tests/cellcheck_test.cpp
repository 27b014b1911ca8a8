// Whether six cell constants make a cell, and the calculations of the core
// (bonds, both transformations) refusing a cell that is none before they
// search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/bonds.h"
#include "core/cellcheck.h"
#include "core/defs.h"
#include "core/matrix.h"  // metric
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/transform.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "transform_test_util.h"

namespace {

// The determinant of a cell's metric over (abc)²: the square of the volume of
// its cell with unit edges, from the metric routine rather than the cosines.
double cellcheckvolume2(double al, double be, double ga) {
    const double cell[6] = {1, 1, 1, al * degtorad, be * degtorad, ga * degtorad};
    double g[3][3];
    metric(cell, g);
    return g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
           g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
}

}  // namespace

TEST(CellCheck, ConstantsThatMakeNoCell) {
    struct Case {
        double cell[6];
        const char* fault;  // the start of the message; "" for a cell
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{5, 5, 5, 90, 90, 90}, ""},
        {{0.1, 100000, 3, 179, 90, 90.5}, ""},
        {{4.9, 4.9, 5.4, 90, 90, 120}, ""},          // hexagonal
        {{5, 5, 5, 60, 60, 60}, ""},                  // rhombohedral, half the cube
        {{0, 5, 5, 90, 90, 90}, "Cell edge a = 0 is refused: an edge is a length from 0.1 to 100000 A"},
        {{5, -5, 5, 90, 90, 90}, "Cell edge b = -5 is refused"},
        {{5, 5, 1e-7, 90, 90, 90}, "Cell edge c = 1e-07 is refused"},
        {{5, 5, 0.0999, 90, 90, 90}, "Cell edge c = 0.0999 is refused"},
        {{100001, 5, 5, 90, 90, 90}, "Cell edge a = 100001 is refused"},
        {{nan, 5, 5, 90, 90, 90}, "Cell edge a = nan is refused"},
        {{5, 5, 5, 0, 90, 90}, "Cell angle alpha = 0 is refused: an angle lies strictly between 0 and 180 degrees"},
        {{5, 5, 5, 90, 180, 90}, "Cell angle beta = 180 is refused"},
        {{5, 5, 5, 90, 90, 99999999}, "Cell angle gamma = 99999999 is refused"},
        {{5, 5, 5, 90, 90, -60}, "Cell angle gamma = -60 is refused"},
        {{5, 5, 5, 90, nan, 90}, "Cell angle beta = nan is refused"},
        // Angles each in range that enclose nothing: flat (120 120 120, and
        // one angle the sum of the others), or one longer than the other two.
        {{5, 5, 5, 120, 120, 120}, "Cell angles alpha = 120, beta = 120, gamma = 120 are refused: together they enclose no volume"},
        {{5, 5, 5, 30, 40, 70}, "Cell angles alpha = 30, beta = 40, gamma = 70 are refused"},
        {{5, 5, 5, 20, 40, 10}, "Cell angles alpha = 20, beta = 40, gamma = 10 are refused"},
        {{5, 5, 5, 150, 150, 150}, "Cell angles alpha = 150"},
        // The first fault is named: an edge before the angles.
        {{-1, 5, 5, 0, 90, 90}, "Cell edge a = -1 is refused"},
    };
    for (const Case& c : cases) {
        std::string got = cellfault(c.cell);
        if (!*c.fault) {
            EXPECT_EQ(got, "") << c.cell[0] << " " << c.cell[3];
            continue;
        }
        EXPECT_EQ(got.rfind(c.fault, 0), 0u) << got;
    }
}

// A refusal says each value as typed (or, for a value of the document, with
// the digits that keep it apart from the limit it passed) and the rule the
// values break, never one they keep.
TEST(CellCheck, RefusalsSayTheValueAndTheRuleItBreaks) {
    const std::string edge = " is refused: an edge is a length from 0.1 to 100000 A";
    const std::string angle = " is refused: an angle lies strictly between 0 and 180 degrees";
    struct One {
        int k;
        double v;
        std::string shown;
        std::string said;
    } ones[] = {
        {0, 100000.1, "100000.1", "Cell edge a = 100000.1" + edge},
        {0, 100000.1, "", "Cell edge a = 100000.1" + edge},
        {0, 100000.00000001, "", "Cell edge a = 100000.00000001" + edge},
        {2, 0.09999999999, "", "Cell edge c = 0.09999999999" + edge},
        {2, 1e-7, "0.0000001", "Cell edge c = 0.0000001" + edge},
        {4, 180.0000000001, "", "Cell angle beta = 180.0000000001" + angle},
        {3, -1e-12, "", "Cell angle alpha = -1e-12" + angle},
    };
    for (const One& o : ones) EXPECT_EQ(constantfault(o.k, o.v, o.shown), o.said);
    EXPECT_EQ(constantfault(0, 100000), "");
    EXPECT_EQ(constantfault(3, 179.9999), "");

    const std::string none = " are refused: together they enclose no volume, as ";
    struct Three {
        double deg[3];
        std::string said;  // from the refusal's second part
    } threes[] = {
        {{120, 120, 120}, none + "their sum 360 is not less than 360 degrees"},
        {{30, 40, 70}, none + "gamma = 70 is not less than alpha + beta = 70 (each angle must be less than the sum "
                              "of the other two)"},
        {{20, 40, 10}, none + "beta = 40 is not less than alpha + gamma = 30 (each angle must be less than the sum "
                              "of the other two)"},
        // 0.1 + 0.2 is a little more than 0.3: the rule is kept, the cell flat.
        {{0.1, 0.2, 0.3}, " are refused: they make a cell too flat for a crystal: with edges of 1 A its volume "
                          "would be 0 A^3"},
    };
    for (const Three& t : threes) {
        const std::string got = anglesfault(t.deg);
        EXPECT_NE(got.find(t.said), std::string::npos) << got;
    }
    // Angles that keep both rules but leave next to no volume: the volume the
    // metric gives (with edges of 1 A) is what is said.
    const double flat[][3] = {{0.0001, 90, 90}, {179.9999, 90, 90}, {90, 0.05, 90}};
    for (const auto& deg : flat) {
        const double shown = std::sqrt(cellcheckvolume2(deg[0], deg[1], deg[2]));
        char volume[32];
        std::snprintf(volume, sizeof volume, "%.3g", shown);
        const std::string got = anglesfault(deg);
        EXPECT_NE(got.find("are refused: they make a cell too flat for a crystal: with edges of 1 A its volume "
                           "would be " + std::string(volume) + " A^3, and a cell needs more than 0.001 A^3"),
                  std::string::npos)
            << got;
        EXPECT_EQ(got.find("sum of the other two"), std::string::npos) << got;
    }
    // The angles as typed.
    const double deg[3] = {179.9999, 90, 90};
    const std::string typed[3] = {"179.99990", "90", "90.0"};
    EXPECT_EQ(anglesfault(deg, typed).rfind("Cell angles alpha = 179.99990, beta = 90, gamma = 90.0 are refused", 0),
              0u);
}

TEST(CellCheck, AnglesAgreeWithTheMetricsVolume) {
    // Every triple of angles on a 5-degree grid: the angles are refused
    // exactly where the metric leaves (next to) no volume.
    int taken = 0, refused = 0;
    for (int al = 5; al < 180; al += 5)
        for (int be = 5; be < 180; be += 5)
            for (int ga = 5; ga < 180; ga += 5) {
                const double deg[3] = {double(al), double(be), double(ga)};
                const double v2 = cellcheckvolume2(al, be, ga);
                const bool none = !anglesfault(deg).empty();
                if (std::fabs(v2 - 1e-6) < 1e-9) continue;  // at the threshold itself
                EXPECT_EQ(none, v2 <= 1e-6) << al << " " << be << " " << ga << " " << v2;
                (none ? refused : taken) += 1;
            }
    // A fair share of both, as geometry says: the angles of a cell satisfy
    // each < the sum of the others and the three < 360.
    EXPECT_GT(taken, 10000);
    EXPECT_GT(refused, 10000);
}

TEST(CellCheck, CalculationsRefuseACellThatIsNoneFirst) {
    // The bonds listing and both transformations on a cell that is none: one
    // message that says which constant, no listing, nothing in data set 1.
    struct Bad {
        int k;
        double v;  // angstroms or degrees
        const char* names;
    };
    const Bad bad[] = {{0, -5, "Cell edge a = -5"}, {3, 180, "Cell angle alpha = 180"}, {5, 1e8, "gamma = 100000000"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.names);
        for (int run = 0; run < 3; ++run) {
            makestructure(5, 5, 5, 90, 90, 90, "P m -3 m", {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
            xtal[0].cell[b.k] = b.k < 3 ? b.v : b.v * degtorad;
            inat[1].resize(0);
            std::filesystem::remove(listingpath());
            std::filesystem::remove(ownfile(programfolders(), "Bonds1.vxd"));
            ScriptedUi user;
            setidentity();
            keepsymmetry();
            if (run == 0) {
                EXPECT_EQ(bondlist(programfolders(), doc, 0, -1, bondsettings), 0);
            } else if (run == 1) {
                listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
            } else {
                listedrun(listingpath().c_str(), [&] { return transcell(doc, xfsettings); });
            }
            ASSERT_EQ(user.messages.size(), 1u) << run;
            EXPECT_NE(user.messages[0].text.find(b.names), std::string::npos) << user.messages[0].text;
            EXPECT_EQ(user.messages[0].caption, "Message");
            EXPECT_EQ(natoms(1), 0) << run;
            EXPECT_FALSE(std::filesystem::exists(listingpath())) << run;
            EXPECT_FALSE(std::filesystem::exists(ownfile(programfolders(), "Bonds1.vxd"))) << run;
        }
    }
    // A zero the transformation takes as 1 A or a right angle is no fault
    // of the cell there.
    makestructure(5, 5, 8, 90, 90, 90, nullptr, {{"C1", 0.1, 0.2, 0.3}});
    xtal[0].cell[5] = 0;
    xtal[0].cell[0] = 0;
    ScriptedUi user;
    setidentity();
    listedrun(listingpath().c_str(), [&] { return transatoms(doc, xfsettings); });
    EXPECT_EQ(natoms(1), 1);
    for (const auto& m : user.messages) EXPECT_EQ(m.text.find("refused"), std::string::npos) << m.text;
}
