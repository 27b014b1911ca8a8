// The readers and writers of the refinement-program files (GSAS, DBWS, LHPM,
// RIETAN, FULLPROF) and of ORTEP files: real files, small fixtures that show
// one behaviour each, the mended faults, and round trips writer -> reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/tempfactor.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"  // TestAtom, makestructure
#include "core/xtal.h"
#include "docfixture.h"
#include "formats/import.h"
#include "formats/options.h"
#include "formats/rietveld.h"
#include "formats/writers.h"
#include "importfixture.h"

namespace {

std::string datafile(const std::string& name) {
    return std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/" + name;
}

// Imports path through the import entry point with the file already given
// (the readers get open 1).
bool importpath(int code, const std::string& path) {
    std::string imported;
    return runimport(code, path, imported);
}
bool importtext(int code, const std::string& name, const std::string& text) {
    return importpath(code, writefile(name, text));
}

const AtomSite& atom(int i) { return inat[0][i]; }

int cellpositions() {
    int saved = trlisting;
    trlisting = 0;
    alloccell();
    fillcell(0, &natin, &natcell);
    trlisting = saved;
    return natcell;
}

double deg(int k) { return xtal[0].cell[k] / degtorad; }

std::string messages(const ScriptedUi& user) {
    std::string all;
    for (const auto& m : user.messages) all += "[" + m.text + " | " + m.caption + "] ";
    return all;
}

// A record of 80 columns: text padded with blanks.
std::string rec(const std::string& text) { return text + std::string(text.size() < 80 ? 80 - text.size() : 0, ' ') + "\n"; }

// Runs writer on data set 0 into a file of the test folder: its path.
std::string writeout(bool (*writer)(), const std::string& name) {
    ScriptedUi user;
    std::string path = writefile(name, "");
    user.expect_file(path);
    iset = 0;
    EXPECT_TRUE(writer()) << messages(user);
    EXPECT_EQ(user.pending(), 0u);
    return path;
}

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(slurp(path));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool hasline(const std::vector<std::string>& all, const std::string& l) {
    for (const std::string& x : all)
        if (x == l) return true;
    return false;
}

// ---------------------------------------------------------------- GSAS

TEST(Gsas, GarnetFile) {
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(12, datafile("GARNET.EXP"))) << messages(user);
    EXPECT_TRUE(user.dialogs.empty()) << "one phase: no chooser";
    EXPECT_TRUE(user.said("Duplicate atoms (multiple occupancies?) are being consolidated", "Message"));
    EXPECT_STREQ(title, "  garnet");
    EXPECT_NEAR(xtal[0].cell[0], 12.18772, 1e-9);
    EXPECT_NEAR(deg(3), 90, 1e-6);
    EXPECT_EQ(xtal[0].sgnumber, 230);
    ASSERT_EQ(natin, 4);
    EXPECT_STREQ(atom(0).label, "Y1");
    EXPECT_EQ(atom(0).tftype, 10);
    EXPECT_DOUBLE_EQ(atom(0).tfiso, 0.007186);
    EXPECT_DOUBLE_EQ(atom(0).xyz[0], 0.125);
    EXPECT_DOUBLE_EQ(atom(0).xyz[2], 0.25);
    ASSERT_EQ(atom(1).nocc, 2);
    EXPECT_STREQ(atom(1).occ[0].label, "FE2");
    EXPECT_DOUBLE_EQ(atom(1).occ[0].sof, 0.728206);
    EXPECT_STREQ(atom(1).occ[1].label, "AL3");
    EXPECT_DOUBLE_EQ(atom(1).occ[1].sof, 0);
    ASSERT_EQ(atom(2).nocc, 2);
    EXPECT_STREQ(atom(2).occ[0].label, "AL4");
    EXPECT_DOUBLE_EQ(atom(2).occ[0].sof, 1.516663);
    EXPECT_STREQ(atom(2).occ[1].label, "FE5");
    EXPECT_STREQ(atom(3).label, "O6");
    EXPECT_DOUBLE_EQ(atom(3).xyz[0], -0.029366);
    EXPECT_DOUBLE_EQ(atom(3).xyz[1], 0.053912);
    EXPECT_DOUBLE_EQ(atom(3).xyz[2], 0.150731);
    EXPECT_DOUBLE_EQ(atom(3).tfiso, 0.00833);
    // gemmi: 24 + 16 + 24 + 96 positions in the cell.
    EXPECT_EQ(cellpositions(), 160);
}

TEST(Gsas, TwoPhasesThroughTheChooser) {
    freshstate();
    {
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 2);
        ASSERT_TRUE(importpath(12, datafile("A_SI3N4X_twophase.EXP"))) << messages(user);
        EXPECT_EQ(nimpsets, 2);
        EXPECT_STREQ(impsetname(1), "a-Si3N4");
        EXPECT_STREQ(impsetname(2), "b-Si3N4 contaminant");
        EXPECT_EQ(xtal[0].sgnumber, 176);
        EXPECT_NEAR(xtal[0].cell[0], 7.60173, 1e-9);
        EXPECT_NEAR(xtal[0].cell[2], 2.906304, 1e-9);
        EXPECT_NEAR(deg(5), 120, 1e-6);
        ASSERT_EQ(natin, 3);
        const TestAtom want[] = {{"SI1", 0.77, 0.175, 0.25}, {"N2", 0.03, 0.33, 0.25}, {"N3", 0.666667, 0.333333, 0.25}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(atom(i).label, want[i].label);
            EXPECT_DOUBLE_EQ(atom(i).xyz[0], want[i].x);
            EXPECT_DOUBLE_EQ(atom(i).xyz[1], want[i].y);
            EXPECT_DOUBLE_EQ(atom(i).xyz[2], want[i].z);
            EXPECT_DOUBLE_EQ(atom(i).tfiso, 0.005);
        }
        EXPECT_EQ(cellpositions(), 14);
    }
    {
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 1);
        ASSERT_TRUE(importpath(12, datafile("A_SI3N4X_twophase.EXP")));
        EXPECT_EQ(xtal[0].sgnumber, 159);
        EXPECT_EQ(cellpositions(), 28);
        int n3 = -1;
        for (int i = 0; i < natin; ++i)
            if (std::string(atom(i).label) == "N3") n3 = i;
        ASSERT_GE(n3, 0);
        EXPECT_DOUBLE_EQ(atom(n3).tfiso, -0.000961);
    }
    {
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 0);
        const int fds = openfds();
        EXPECT_FALSE(importpath(12, datafile("A_SI3N4X_twophase.EXP")));
        EXPECT_EQ(openfds(), fds);
    }
}

// A phase of GARNET's form with the atom records given.
std::string gsasphase(const std::string& cell, const std::vector<std::string>& records) {
    std::string s = rec("CRS1    PNAM  test") + rec("CRS1   NATOM    2") + cell;
    for (const std::string& r : records) s += rec(r);
    return s + rec("CRS1  SG SYM  P m -3 m");
}
const std::string kCubic4 = rec("CRS1  ABC     4.000000  4.000000  4.000000    Y    0") +
                            rec("CRS1  ANGLES   90.0000   90.0000   90.0000");

TEST(Gsas, AtomRecordsReadByColumns) {
    // Labels that begin with letters a blank scan would take for part of the
    // fraction ("1.000000ER1", "0.500000E1"), a type longer than 7 characters,
    // and "A" in column 75 of a B record with three numbers.
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importtext(12, "labels.exp",
                           gsasphase(kCubic4, {
                               "CRS1  AT  1A  ER        0.125000  0.000000  0.250000  1.000000ER1       24 000",
                               "CRS1  AT  1B  0.010000  0.020000  0.030000                               A  U",
                               "CRS1  AT  2A  ABCDEFGH  0.500000  0.500000  0.500000  0.500000E1         1 000",
                           })))
        << messages(user);
    ASSERT_EQ(natin, 2);
    EXPECT_STREQ(atom(0).label, "ER1");
    EXPECT_DOUBLE_EQ(atom(0).occ[0].sof, 1.0);
    EXPECT_STREQ(atom(0).occ[0].element, "ER");
    EXPECT_EQ(atom(0).tftype, -1) << "an aniso record needs six numbers";
    EXPECT_STREQ(atom(1).label, "E1");
    EXPECT_DOUBLE_EQ(atom(1).occ[0].sof, 0.5);
    EXPECT_DOUBLE_EQ(atom(1).xyz[0], 0.5);
    EXPECT_STREQ(atom(1).occ[0].element, "ABCDEFG") << "the type is cut to 7 characters";
}

TEST(Gsas, Moments) {
    struct Case {
        const char* name;
        std::string text;
        double vec[3], len;
    } cases[] = {
        {"along x, cubic 4", gsasphase(kCubic4, {"CRS1  AT  1A  FE        0.000000  0.000000  0.000000  1.000000FE1        1 000",
                                                 "CRS1  AT  1M    2.000     0.000     0.000"}),
         {0.5, 0, 0}, 2},
        {"along y, hexagonal",
         gsasphase(rec("CRS1  ABC     5.000000  5.000000 10.000000    Y    0") +
                       rec("CRS1  ANGLES   90.0000   90.0000  120.0000"),
                   {"CRS1  AT  1A  FE        0.000000  0.000000  0.000000  1.000000FE1        1 000",
                    "CRS1  AT  1M    0.000     2.000     0.000"}),
         {0.230940, 0.461880, 0}, 2},
        {"before the angles: kept as written",
         rec("CRS1    PNAM  test") + rec("CRS1  AT  1A  FE        0.000000  0.000000  0.000000  1.000000FE1        1 000") +
             rec("CRS1  AT  1M    3.000     0.000     4.000") + kCubic4,
         {3, 0, 4}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importtext(12, "moment.exp", c.text));
        ASSERT_EQ(natin, 1);
        EXPECT_EQ(atom(0).hasvec, 1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(atom(0).vec[k], c.vec[k], 5e-7) << k;
        EXPECT_NEAR(atom(0).veclen, c.len, 1e-9);
    }
}

TEST(Gsas, WriterReadsBack) {
    freshstate();
    {
        ScriptedUi user;
        ASSERT_TRUE(importpath(12, datafile("GARNET.EXP")));
    }
    std::string path = writeout(wrgsas, "garnet.exp");
    auto all = lines(path);
    EXPECT_TRUE(hasline(all, "CRS1  CELVOL  1810.370"));
    EXPECT_TRUE(hasline(all, "CRS1   NATOM    6")) << "every occupant is one atom record";
    // The mult column holds the site multiplicities of the set.
    EXPECT_TRUE(hasline(all, "CRS1  AT  1A  Y         0.125000  0.000000  0.250000  1.000000Y1        24 000"));
    EXPECT_TRUE(hasline(all, "CRS1  AT  6A  O        -0.029366  0.053912  0.150731  1.000000O6        96 000"));
    ScriptedUi user;
    ASSERT_TRUE(importpath(12, path)) << messages(user);
    EXPECT_EQ(xtal[0].sgnumber, 230);
    ASSERT_EQ(natin, 4);
    EXPECT_DOUBLE_EQ(atom(0).tfiso, 0.007186);
    EXPECT_EQ(atom(0).tftype, 10);
    EXPECT_DOUBLE_EQ(atom(1).occ[0].sof, 0.728206);
    EXPECT_DOUBLE_EQ(atom(2).occ[0].sof, 1.516663);
    EXPECT_STREQ(atom(2).occ[1].label, "FE5");
    EXPECT_DOUBLE_EQ(atom(3).xyz[2], 0.150731);
    EXPECT_EQ(cellpositions(), 160);
}

TEST(Gsas, MomentKeepsItsLength) {
    // Written as components times the length over the Cartesian length: a
    // moment of 2 comes back as 2 (and along the same direction), in a cubic
    // and in a hexagonal cell; a cell whose angles close no volume and a zero
    // vector are written as given, without dividing by zero.
    struct Case {
        double cell[6];
        double vec[3];
        double len;
        bool readback;
    } cases[] = {
        {{4, 4, 4, 90, 90, 90}, {0.5, 0, 0}, 2, true},
        {{5, 5, 10, 90, 90, 120}, {0.230940, 0.461880, 0}, 2, true},
        {{5, 5, 10, 90, 90, 120}, {0, 0, 0}, 0, false},
        {{5, 5, 10, 90, 90, 180}, {0.1, 0.2, 0.3}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell[5]);
        makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], "P 1", {{"FE1", 0, 0, 0}});
        AtomSite& a = inat[0][0];
        a.hasvec = 1;
        std::memcpy(a.vec, c.vec, sizeof a.vec);
        a.veclen = c.len;
        std::string path = writeout(wrgsas, "moment.exp");
        std::string m;
        for (const std::string& l : lines(path))
            if (l.rfind("CRS1  AT  1M", 0) == 0) m = l;
        ASSERT_FALSE(m.empty());
        double v[3];
        ASSERT_EQ(std::sscanf(m.c_str() + 12, "%lf %lf %lf", &v[0], &v[1], &v[2]), 3);
        for (double x : v) EXPECT_TRUE(std::isfinite(x));
        if (!c.readback) {
            if (c.len == 0) EXPECT_EQ(m.substr(12, 30), "   0.00000   0.00000   0.00000");
            else EXPECT_EQ(m.substr(12, 30), "   0.10000   0.20000   0.30000");
            continue;
        }
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2, 1e-4);
        ScriptedUi user;
        ASSERT_TRUE(importpath(12, path)) << messages(user);
        EXPECT_NEAR(atom(0).veclen, 2, 1e-4);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(atom(0).vec[k], c.vec[k], 1e-5);
    }
}

}  // namespace
