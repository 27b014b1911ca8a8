// Full-cell transformations that keep the old space group, followed by powder
// calculations on data set 1, judged by cctbx's change of basis
// (oracle/kept_group.py, run with the system's python3 and python3-cctbx; a
// judge that cannot run fails the test). The program writes what it computed
// (new cell, every position of the new cell, the reflection list after the
// second of two calculations in a row) into a fresh folder; the judge compares
// it with the old structure carried to the new axes by cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/cellexp.h"
#include "core/defs.h"
#include "core/testing/command.h"
#include "core/sgservices.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/transform.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "diffraction/powder.h"
#include "diffraction/settings.h"
#include "shell/defaults.h"
#include "core/matrix.h"  // inv3
#include "core/paths.h"  // programfolders

namespace fs = std::filesystem;

namespace {

struct Atom {
    const char* label;
    const char* element;
    double x, y, z;
};

struct Case {
    const char* name;
    double cell[6];
    const char* symbol;      // the program's symbol
    const char* cctbxsymbol; // the same group for cctbx
    std::vector<Atom> atoms;
    double m[3][3];
    bool fits;               // the old group can be written on the new axes
};

fs::path keptdir() {
    std::string tmpl = (fs::temp_directory_path() / "keptgroupXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    const char* made = mkdtemp(buf.data());
    return made ? fs::path(made) : fs::path();
}

void setmatrix(const double (&m)[3][3]) {
    std::memcpy(xmat, m, sizeof xmat);
    std::memcpy(xmatinv, m, sizeof xmatinv);
    inv3(xmatinv);
    for (int c = 0; c < 3; ++c) mattrans[c] = pretrans[c] = posttrans[c] = 0;
}

std::string listtext(const ReflectionList& list) {
    std::string s;
    char line[160];
    for (const Reflection& r : list.refl) {
        std::snprintf(line, sizeof line, "refl %d %d %d %d %.6f %.6f\n", r.h, r.k, r.l, r.mult, r.d, r.fabs);
        s += line;
    }
    return s;
}

const double kFToP[3][3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
const double kCToP[3][3] = {{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1}};
const double kHexToRh[3][3] = {{2.0 / 3, 1.0 / 3, 1.0 / 3}, {-1.0 / 3, 1.0 / 3, 1.0 / 3}, {-1.0 / 3, -2.0 / 3, 1.0 / 3}};
const double kNToC[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
const double kTripleA[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"NaCl F to P", {5.6402, 5.6402, 5.6402, 90, 90, 90}, "F m -3 m", "F m -3 m",
         {{"Na1", "Na", 0, 0, 0}, {"Cl1", "Cl", 0.5, 0.5, 0.5}}, {}, true},
        {"C2/c C to P", {9.7, 8.9, 5.25, 90, 105.5, 90}, "C 1 2/c 1", "C 1 2/c 1",
         {{"Si1", "Si", 0.2951, 0.0912, 0.2301}, {"O1", "O", 0, 0.2014, 0.25}, {"O2", "O", 0.1121, 0.4122, 0.1378}},
         {}, true},
        {"R-3m hexagonal to rhombohedral", {4.38, 4.38, 30.49, 90, 90, 120}, "R -3 m", "R -3 m :H",
         {{"Bi1", "Bi", 0, 0, 0.4001}, {"Te1", "Te", 0, 0, 0}, {"Te2", "Te", 0, 0, 0.2095}}, {}, true},
        {"Fddd F to P", {8.1, 10.3, 12.6, 90, 90, 90}, "F d d d :2", "F d d d :2",
         {{"S1", "S", 0.1011, 0.2123, 0.3034}, {"S2", "S", 0.125, 0.125, 0.4633}}, {}, true},
        {"P21/n to P21/c", {7.21, 6.13, 9.34, 90, 104.5, 90}, "P 1 21/n 1", "P 1 21/n 1",
         {{"Fe1", "Fe", 0.1123, 0.2031, 0.3187}, {"O1", "O", 0.3512, 0.0874, 0.4411}}, {}, true},
        {"MgI2 P-3m1 on a tripled a", {4.14, 4.14, 6.88, 90, 90, 120}, "P -3 m 1", "P -3 m 1",
         {{"Mg1", "Mg", 0, 0, 0}, {"I1", "I", 1.0 / 3, 2.0 / 3, 0.2492}}, {}, false},
    };
    static bool filled = false;
    if (!filled) {
        const double(*m[])[3] = {kFToP, kCToP, kHexToRh, kFToP, kNToC, kTripleA};
        for (std::size_t i = 0; i < all.size(); ++i)
            std::memcpy(const_cast<Case&>(all[i]).m, m[i], sizeof all[i].m);
        filled = true;
    }
    return all;
}

class KeptGroup : public ::testing::Test {
protected:
    void SetUp() override { structuredefaults = setdefaults; }
};

// Transforms one case with the old group kept and runs two powder
// calculations (with an absence test in between, as the precession drawing
// makes); returns what the judge reads.
std::string runcase(const Case& c, const fs::path& dir) {
    ScriptedUi user;
    std::string out = std::string("case ") + c.name + "\n";
    char line[200];
    std::snprintf(line, sizeof line, "old %g %g %g %g %g %g|%s\n", c.cell[0], c.cell[1], c.cell[2], c.cell[3],
                  c.cell[4], c.cell[5], c.cctbxsymbol);
    out += line;
    if (c.atoms.size() == 2)
        makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], c.symbol,
                      {{c.atoms[0].label, c.atoms[0].x, c.atoms[0].y, c.atoms[0].z},
                       {c.atoms[1].label, c.atoms[1].x, c.atoms[1].y, c.atoms[1].z}});
    else
        makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], c.symbol,
                      {{c.atoms[0].label, c.atoms[0].x, c.atoms[0].y, c.atoms[0].z},
                       {c.atoms[1].label, c.atoms[1].x, c.atoms[1].y, c.atoms[1].z},
                       {c.atoms[2].label, c.atoms[2].x, c.atoms[2].y, c.atoms[2].z}});
    for (const Atom& a : c.atoms) {
        std::snprintf(line, sizeof line, "atom %s %s %.6f %.6f %.6f\n", a.label, a.element, a.x, a.y, a.z);
        out += line;
    }
    std::snprintf(line, sizeof line, "matrix %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", c.m[0][0],
                  c.m[0][1], c.m[0][2], c.m[1][0], c.m[1][1], c.m[1][2], c.m[2][0], c.m[2][1], c.m[2][2]);
    out += line;
    out += c.fits ? "judge orbits\n" : "judge pattern\n";

    xtal[1] = xtal[0];
    xtal[1].matvalid = 0;
    newsymopt = 0;
    setmatrix(c.m);
    listedrun((dir / "transform.vxd").string().c_str(), [&] { return transcell(doc, xfsettings); });
    EXPECT_TRUE(user.questions.empty()) << user.questions.size() << " questions";
    if (c.fits) {
        EXPECT_TRUE(user.messages.empty()) << (user.messages.empty() ? "" : user.messages[0].text);
    } else {
        EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said_part("The old space group does not fit the new cell"));
    }
    const CrystalDataSet& d = xtal[1];
    const int latcode = d.latcode;
    const std::string lattice = d.lattice, hm = d.hmsymbol;

    PowderChoice pc = powderchoice(doc, powsettings);
    pc.set = 1;
    pc.radkind = 0;
    pc.anode = 4;
    std::string lists[2];
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(setpowderchoice(doc, powsettings, pc));
        maxrefl = kMaxRefl;
        thetamax = 35;
        const std::optional<ReflectionList> list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
        EXPECT_TRUE(list);
        lists[run] = list ? listtext(*list) : std::string();
        EXPECT_EQ(d.latcode, latcode);
        EXPECT_EQ(std::string(d.lattice), lattice);
        EXPECT_EQ(std::string(d.hmsymbol), hm);
        if (run == 0) {
            EXPECT_TRUE(sgbuild(xtal[iset], iset));
        }
    }
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_EQ(user.messages.size(), c.fits ? 0u : 1u);

    std::snprintf(line, sizeof line, "radiation %.8f %.6f %.6f\n", lambda[0], 2 * thetamax, defb);
    out += line;
    std::snprintf(line, sizeof line, "new %.6f %.6f %.6f %.6f %.6f %.6f\n", d.cell[0], d.cell[1], d.cell[2],
                  d.cell[3] / degtorad, d.cell[4] / degtorad, d.cell[5] / degtorad);
    out += line;
    iset = 1;
    for (const CellAtom& p : countcell(doc, 1, vecsym != 0).sites) {
        std::snprintf(line, sizeof line, "pos %.8s %.6f %.6f %.6f\n", inat[1][p.source - 1].label, p.xyz[0],
                      p.xyz[1], p.xyz[2]);
        out += line;
    }
    out += lists[1];
    out += "end\n";
    return out;
}

// NaCl F to P, C2/c C to P, R-3m hexagonal to rhombohedral, Fddd F to P and
// P21/n to P21/c keep their group, written on the new axes: the new cell holds
// the atoms of cctbx's change of basis, and each powder list holds one member
// of every orbit of cctbx's group with its multiplicity, spacing and |F|. The
// misfit group (MgI2's threefold on a tripled a) falls back to the operators
// that fit, with one message: its cell and its pattern (the sum of
// multiplicity x |F|^2 at each spacing) are cctbx's.
TEST_F(KeptGroup, MatchesCctbxChangeOfBasis) {
    fs::path dir = keptdir();
    ASSERT_FALSE(dir.empty());
    std::string all;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        all += runcase(c, dir);
    }
    fs::path data = dir / "kept_group.txt";
    {
        std::ofstream f(data);
        f << all;
    }
    std::string script = std::string(TESSARO_SOURCE_DIR) + "/diffraction/tests/oracle/kept_group.py";
    int rc = 0;
    const std::string said = runcommand("/usr/bin/python3 '" + script + "' '" + data.string() + "'", rc);
    EXPECT_EQ(rc, 0) << said;
    fs::remove_all(dir);
}

}  // namespace
