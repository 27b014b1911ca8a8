// The powder calculation and listing against cctbx's direct summation
// (powder_oracle.h, data/oblique_p21c.txt), and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/defs.h"
#include "core/testing/command.h"
#include "core/matrix.h"      // dspacing
#include "core/tempfactor.h"  // reccell
#include "core/paths.h"
#include "core/tests/transform_test_util.h"  // setxmat, listingpath
#include "core/transform.h"
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "diffraction/powder.h"
#include "diffraction/scatfac.h"
#include "diffraction/settings.h"
#include "powder_fixture.h"
#include "powder_oracle.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

using namespace oracle;

// Runs cctbx's judge of structure factors (oracle/p1_factors.py) on the cases
// text, in a fresh folder of its own; what it said, empty when it agreed.
std::string judgefactors(const std::string& cases) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "p1factorsXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "no folder for the judge";
    const std::filesystem::path dir(buf.data());
    const std::filesystem::path data = dir / "factors.txt";
    {
        std::ofstream f(data);
        f << cases;
    }
    const std::string script = std::string(TESSARO_SOURCE_DIR) + "/diffraction/tests/oracle/p1_factors.py";
    int status = 0;
    std::string said = runcommand("/usr/bin/python3 '" + script + "' '" + data.string() + "'", status);
    if (status == -1) said = "the judge did not start";
    else if (status != 0 && said.empty()) said = "the judge failed";
    std::filesystem::remove_all(dir);
    return said;
}

// Our list against the oracle's: every listed reflection is one of the oracle's
// (by its equivalents), each oracle reflection is listed once, with the same
// spacing, modulus, multiplicity, angles and relative intensities; the phase is
// the one of the listed indices (0 or pi when centric, atan(B/A) otherwise).
void expectoracle(const std::vector<OracleRefl>& want, bool acentric, bool twolam) {
    const PowderLists& lists = PowderCalc::lists;
    ASSERT_EQ(lists[0].count(), int(want.size()));
    std::set<std::size_t> used;
    for (int i = 0; i < lists[0].count(); ++i) {
        const Reflection& r = lists[0].refl[i];
        SCOPED_TRACE(::testing::Message() << r.h << " " << r.k << " " << r.l);
        if (i > 0) {
            EXPECT_LE(r.d, lists[0].refl[i - 1].d);
        }
        std::size_t match = want.size();
        const OracleEquiv* eq = nullptr;
        for (std::size_t w = 0; w < want.size() && !eq; ++w) {
            if (used.count(w)) continue;
            for (const OracleEquiv& e : want[w].equivs)
                if (e.h == r.h && e.k == r.k && e.l == r.l) {
                    match = w;
                    eq = &e;
                }
        }
        ASSERT_NE(eq, nullptr) << "not an oracle reflection";
        used.insert(match);
        const OracleRefl& o = want[match];
        EXPECT_NEAR(r.d, o.d, 1e-4);
        EXPECT_NEAR(r.fabs, o.fabs, 0.01);
        EXPECT_EQ(r.mult, o.mult);
        EXPECT_NEAR(r.tth[0], o.tth, 1e-3);
        EXPECT_EQ(relint(r.inten[0]), o.rel);
        if (twolam) {
            EXPECT_NEAR(r.tth[1], o.tth2, 1e-3);
            EXPECT_EQ(relint(r.inten[1]), o.rel2);
        }
        if (o.fabs > 1e-3) {
            double phi = acentric ? std::atan(eq->b / eq->a) : (eq->a > 0 ? 0 : 3.14159);
            EXPECT_NEAR(r.phi, phi, 1e-3);
        }
        EXPECT_FALSE(std::isnan(r.phi));
    }
}

TEST_F(PowderCalc, NaClWithCopperKAlphaMatchesTheOracle) {
    nacl();
    calc(choice(0, 4), 100);
    EXPECT_NEAR(lambda[0], 1.5417833, 1e-7);
    expectoracle(kNaclCu, false, false);
    // Listed phases: pi for the odd indices (Cl against Na), 0 for the even.
    for (int i = 0; i < lists[0].count(); ++i)
        EXPECT_NEAR(lists[0].refl[i].phi, lists[0].refl[i].h % 2 ? 3.14159 : 0, 1e-6);
    EXPECT_EQ(lists[0].nlam, 1);
    EXPECT_DOUBLE_EQ(lists[0].lambda[0], lambda[0]);
}

TEST_F(PowderCalc, SiliconInBothOriginChoicesMatchesTheOracle) {
    makestructure(5.4309, 5.4309, 5.4309, 90, 90, 90, "F d -3 m:2", {{"Si", 0.125, 0.125, 0.125}});
    ASSERT_EQ(xtal[0].acentric, 0);
    calc(choice(0, 4), 100);
    expectoracle(kSiOrigin2, false, false);

    makestructure(5.4309, 5.4309, 5.4309, 90, 90, 90, "F d -3 m:1", {{"Si", 0, 0, 0}});
    ASSERT_NE(xtal[0].acentric, 0);
    calc(choice(0, 4), 100);
    expectoracle(kSiOrigin1, true, false);
}

TEST_F(PowderCalc, CopperKAlpha1And2GiveTwoAnglesAndHalfIntensities) {
    nacl();
    calc(choice(1, 4), 90);
    EXPECT_EQ(nlam, 2);
    EXPECT_EQ(lists[0].nlam, 2);
    EXPECT_DOUBLE_EQ(lists[0].lambda[0], 1.54051);
    EXPECT_DOUBLE_EQ(lists[0].lambda[1], 1.54433);
    expectoracle(kNaclKa12, false, true);
}

TEST_F(PowderCalc, NeutronsSumOccupancyTimesScatteringLength) {
    nacl();
    PowderChoice c = choice(4, 4);
    c.neulam = 1.5;
    calc(c, 90);
    expectoracle(kNaclNeutron, false, false);

    // A mixed site: 0.5 Mn + 0.5 Fe (the last occupant alone would give 13.50
    // and 55.02 for 111 and 200).
    makestructure(4.40, 4.40, 4.40, 90, 90, 90, "F m -3 m", {{"Mn", 0, 0, 0}, {"O", 0.5, 0.5, 0.5}});
    AtomSite& s = inat[0][0];
    s.nocc = 2;
    s.occ[0].sof = 0.5;
    s.occ[1] = s.occ[0];
    s.occ[1].scatno = s.occ[1].type = 26;
    calc(c, 90);
    expectoracle(kMnFeONeutron, false, false);
}

// Neutron intensities carry the Lorentz factor alone (no polarisation term),
// as pymatgen's neutron calculator has them: NaCl without displacements, peak
// by peak (equal angles summed), relative to the strongest.
TEST_F(PowderCalc, NeutronIntensitiesAsPymatgensCalculator) {
    nacl();
    PowderChoice c = choice(4, 4);
    c.neulam = 1.5;
    c.defb = 0;
    calc(c, 90);
    std::vector<std::pair<double, double>> peaks;
    for (int i = 0; i < lists[0].count(); ++i) {
        const Reflection& r = lists[0].refl[i];
        if (!peaks.empty() && std::fabs(peaks.back().first - r.tth[0]) < 1e-4) peaks.back().second += r.inten[0];
        else peaks.push_back({r.tth[0], r.inten[0]});
    }
    double top = 0;
    for (const auto& p : peaks) top = std::max(top, p.second);
    ASSERT_EQ(peaks.size(), kNaclNeutronPymatgen.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_NEAR(peaks[i].first, kNaclNeutronPymatgen[i].first, 1e-3);
        EXPECT_NEAR(100 * peaks[i].second / top, kNaclNeutronPymatgen[i].second, 0.3) << peaks[i].first;
    }
}

// Every reflection that cctbx finds in an oblique monoclinic cell is listed
// once, with its spacing and multiplicity (limits from d100.. would lose 7).
TEST_F(PowderCalc, ObliqueCellListsEveryReflection) {
    makestructure(30, 5, 25, 90, 125, 90, "P 1 21/c 1", {{"C", 0.1, 0.2, 0.3}});
    calc(choice(0, 4), 60);
    std::ifstream in(std::string(TESSARO_SOURCE_DIR) + "/diffraction/tests/data/oblique_p21c.txt");
    int h, k, l, m;
    double d;
    int rows = 0, multsum = 0;
    while (in >> h >> k >> l >> d >> m) {
        ++rows;
        multsum += m;
        int found = 0;
        for (int i = 0; i < lists[0].count(); ++i) {
            const Reflection& r = lists[0].refl[i];
            bool same = (r.h == h && r.k == k && r.l == l) || (r.h == -h && r.k == -k && r.l == -l) ||
                        (r.h == -h && r.k == k && r.l == -l) || (r.h == h && r.k == -k && r.l == l);
            if (!same) continue;
            ++found;
            EXPECT_NEAR(r.d, d, 1e-5) << h << " " << k << " " << l;
            EXPECT_EQ(r.mult, m) << h << " " << k << " " << l;
        }
        EXPECT_EQ(found, 1) << h << " " << k << " " << l;
    }
    EXPECT_EQ(rows, 882);
    EXPECT_EQ(multsum, 3122);
    EXPECT_EQ(lists[0].count(), 882);
}

// The sites of kAnisoP21c (make_powder_expected.py): U11 U22 U33 U12 U13 U23
// on general positions of P 21/c.
struct AnisoSite {
    TestAtom at;
    double u[6];
};
const AnisoSite kP21cSites[] = {
    {{"Fe1", 0.1123, 0.2031, 0.3187}, {0.021, 0.034, 0.027, 0.006, 0.008, -0.005}},
    {{"O1", 0.3512, 0.0874, 0.4411}, {0.045, 0.022, 0.031, -0.009, 0.012, 0.004}},
    {{"N1", 0.7834, 0.3321, 0.1276}, {0.018, 0.041, 0.026, 0.007, -0.004, 0.011}},
    {{"C1", 0.6021, 0.6678, 0.9054}, {0.052, 0.019, 0.038, 0.003, 0.021, -0.008}},
};

// Gives every site of data set 0 its U's in the form of ORTEP type t, so that
// each type describes the same tensor.
void setaniso(int t) {
    const double pi2 = 9.869604401089358;
    const double* r = xtal[0].recip;  // a*, b*, c* of the last calculation
    const double prod[6] = {r[0] * r[0], r[1] * r[1], r[2] * r[2], r[0] * r[1], r[0] * r[2], r[1] * r[2]};
    for (int i = 0; i < natoms(0); ++i) {
        AtomSite& s = inat[0][i];
        s.tftype = t;
        for (int j = 0; j < 6; ++j) {
            double u = kP21cSites[i].u[j];
            double v = u;                                      // 8, 9: U
            if (t == 4 || t == 5) v = 8 * pi2 * u;             // B
            if (t <= 3) v = 2 * pi2 * u * prod[j];             // beta
            if (t == 2 || t == 3) v /= std::log(2.0);          // base 2
            if (j >= 3 && (t == 1 || t == 3 || t == 5 || t == 9)) v *= 2;  // cross terms once
            s.tfaniso[j] = v;
        }
    }
}

// Every symmetry copy of an anisotropic site carries its own rotated tensor:
// each equivalent of each reflection gets cctbx's F (|F| to 1e-4 relative,
// phase to 1e-4 rad where |F| > 1), whichever form the tensor is given in.
TEST_F(PowderCalc, AnisotropicCopiesMatchTheOracle) {
    makestructure(7.21, 6.13, 9.34, 90, 104.5, 90, "P 1 21/c 1",
                  {kP21cSites[0].at, kP21cSites[1].at, kP21cSites[2].at, kP21cSites[3].at});
    ASSERT_EQ(natoms(0), 4);
    setaniso(8);
    calc(choice(0, 4), 75);
    expectoracle(kAnisoP21c, false, false);

    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPowderScatRows);
    ASSERT_TRUE(table);
    for (int t : {8, 9, 4, 5, 0, 1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "type " << t);
        setaniso(t);
        const ExpandedCell cell = buildcell(doc, iset, vecsym != 0);
        int strong = 0;
        for (const OracleRefl& o : kAnisoP21c)
            for (const OracleEquiv& e : o.equivs) {
                SCOPED_TRACE(::testing::Message() << e.h << " " << e.k << " " << e.l);
                double A, B;
                double f = std::sqrt(strfac(doc, iset, cell, powsettings, *table, e.h, e.k, e.l, o.d, &A, &B));
                double want = std::hypot(e.a, e.b);
                EXPECT_NEAR(f, want, 1e-4 * want);
                if (want > 1) {
                    ++strong;
                    double dphi = std::remainder(std::atan2(B, A) - std::atan2(e.b, e.a), 2 * M_PI);
                    EXPECT_NEAR(dphi, 0, 1e-4);
                }
            }
        EXPECT_GT(strong, 500);
    }
}

// NaCl carried into its primitive rhombohedral cell (all atoms of the new cell,
// symmetry R -3 m on rhombohedral axes): both data sets are one structure, so
// every spacing gets the same |F| and summed intensity, scaled by the cell
// content (a quarter of the atoms: |F| / 4, intensity / 16), with the default
// B applying to the atoms of both.
TEST_F(PowderCalc, BothSetsOfNaClAfterFToPAgree) {
    makestructure(3.98823, 3.98823, 3.98823, 60, 60, 60, "R -3 m :R", {{"H1", 0, 0, 0}});
    CrystalDataSet rh = xtal[0];
    rh.matvalid = 0;
    nacl();
    calc(choice(0, 4), 100);
    std::vector<Reflection> old = lists[0].refl;

    ScriptedUi user;
    xtal[1] = rh;
    const double m[3][3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    setxmat(m);
    listedrun(listingpath().c_str(), [&] { return transcell(doc, xfsettings); });
    ASSERT_EQ(natoms(1), 2);
    for (int i = 0; i < natoms(1); ++i) EXPECT_EQ(inat[1][i].tftype, -1);

    PowderChoice c = choice(0, 4);
    c.set = 1;
    ASSERT_TRUE(setpowderchoice(doc, powsettings, c));
    maxrefl = kMaxRefl;
    thetamax = 50;
    ASSERT_TRUE(calcset());
    EXPECT_TRUE(user.messages.empty());
    // Summed intensities and |F| by spacing.
    auto bydspacing = [](const std::vector<Reflection>& list) {
        std::vector<std::array<double, 3>> out;  // d, summed intensity, |F|
        for (const Reflection& r : list) {
            if (!out.empty() && std::fabs(out.back()[0] - r.d) < 1e-6) {
                out.back()[1] += r.inten[0];
                continue;
            }
            out.push_back({r.d, r.inten[0], r.fabs});
        }
        return out;
    };
    auto before = bydspacing(old);
    auto after = bydspacing(lists[1].refl);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i][0]);
        EXPECT_NEAR(after[i][0], before[i][0], 1e-5);
        EXPECT_NEAR(16 * after[i][1], before[i][1], 1e-5 * before[i][1]);
        EXPECT_NEAR(4 * after[i][2], before[i][2], 1e-5 * before[i][2]);
    }
    iset = 0;
}

TEST_F(PowderCalc, ListingOfNaCl) {
    nacl();
    title = "Rock salt";
    ScriptedUi user;
    setpowderchoice(doc, powsettings, choice(0, 4));
    tthmax = 100;
    powout = 0;
    user.expect_dialog("POWDER", 1);
    ASSERT_EQ(powder(programfolders(), doc, lists, vecsym != 0), 1);
    std::string text = readall(progfile(programfolders(), "Powder1.vxd"));
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 6u + 11u);
    EXPECT_EQ(all[0], "Old atoms: Rock salt");
    EXPECT_EQ(all[1], "Lambda:  1.54178  Magnif:   1.0  FWHM:  0.200");
    EXPECT_EQ(all[2], "Space grp: F m -3 m  Direct cell:    5.6402    5.6402    5.6402   90.00   90.00   90.00");
    EXPECT_EQ(all[3], "");
    EXPECT_EQ(all[4], " No.    h   k   l      d        |F|    Phi    Mult.  2th.(Ka)  Int.(Ka)");
    EXPECT_EQ(all[5], "");
    EXPECT_EQ(all[6], "   1    1   1   1    3.2564     17.2   3.142    8       27.39        8");
    EXPECT_EQ(all[7], "   2    0   0   2    2.8201     80.2   0.000    6       31.73      100");
    EXPECT_EQ(user.busycalls, 2);
    EXPECT_FALSE(user.busynow);

    // Two wavelengths: the second pair of columns, labelled by the kind.
    setpowderchoice(doc, powsettings, choice(1, 4));
    user.expect_dialog("POWDER", 1);
    ASSERT_EQ(powder(programfolders(), doc, lists, vecsym != 0), 1);
    text = readall(progfile(programfolders(), "Powder1.vxd"));
    EXPECT_NE(text.find("Lambda(1):  1.54051  Lambda(2):  1.54433  Magnif:   1.0  FWHM:  0.200\n"),
              std::string::npos);
    EXPECT_NE(text.find("2th.(Ka1)  Int.(Ka1)  2th.(Ka2)  Int.(Ka2)\n\n"), std::string::npos);
    EXPECT_NE(text.find("       31.70      100       31.78       50\n"), std::string::npos);

    // A graph: nothing listed, 0 for the caller to draw.
    powout = 1;
    user.expect_dialog("POWDER", 1);
    EXPECT_EQ(powder(programfolders(), doc, lists, vecsym != 0), 0);
    user.expect_dialog("POWDER", 0);
    EXPECT_EQ(powder(programfolders(), doc, lists, vecsym != 0), -1);
    EXPECT_EQ(user.pending(), 0u);
}

// Each expansion is a value of its own: the structure factor over a second
// expansion of as many positions is that expansion's, never the sum laid out
// for the first. Na at the origin and Cl at x = 1/2 give F(100) = fNa - fCl;
// Cl moved to x = 0 gives fNa + fCl.
TEST(PowderStrfac, EachExpansionIsSummedAsItStands) {
    ScriptedUi user;
    makestructure(5, 5, 5, 90, 90, 90, "P 1", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPowderScatRows);
    ASSERT_TRUE(table);
    double A = 0, B = 0;
    const ExpandedCell first = buildcell(doc, 0, false);
    const double apart = strfac(doc, 0, first, powsettings, *table, 1, 0, 0, 5.0, &A, &B);
    inat[0][1].xyz[0] = 0;
    const ExpandedCell second = buildcell(doc, 0, false);
    ASSERT_EQ(second.count(), first.count());
    const double together = strfac(doc, 0, second, powsettings, *table, 1, 0, 0, 5.0, &A, &B);
    // |F| grows by twice the lighter atom's factor (Na, 11 electrons at rest).
    EXPECT_GT(std::sqrt(together) - std::sqrt(apart), 10.0);
    EXPECT_DOUBLE_EQ(strfac(doc, 0, first, powsettings, *table, 1, 0, 0, 5.0, &A, &B), apart);
}

// A structure factor is summed over the cell it is given: a copy of a cell
// whose positions were then moved is summed as the copy stands, never as the
// cell it was copied from (which was summed first), whether each value is a
// sum of its own or one sum serves the list. cctbx's direct summation of both
// lists of positions (oracle/p1_factors.py) judges every value.
TEST(PowderStrfac, ACopiedCellWithMovedPositionsIsSummedAsItStands) {
    ScriptedUi user;
    makestructure(7.21, 6.13, 9.34, 90, 104.5, 90, "P 1 21/c 1",
                  {{"Fe1", 0.1123, 0.2031, 0.3187}, {"O1", 0.3512, 0.0874, 0.4411}});
    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPowderScatRows);
    ASSERT_TRUE(table);
    const ExpandedCell cell = buildcell(doc, 0, false);
    ASSERT_EQ(cell.count(), 8);
    ExpandedCell moved = cell;
    for (CellAtom& p : moved.sites)
        if (p.source == 2) p.xyz[0] = std::fmod(p.xyz[0] + 0.05, 1.0);
    const int hkl[][3] = {{1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 0, -2}, {1, 2, 3}, {0, 0, 2}};
    FactorSum once = factorsum(doc, 0, cell, *table, xtal[0].recip);
    FactorSum oncemoved = factorsum(doc, 0, moved, *table, xtal[0].recip);

    auto positions = [](const ExpandedCell& c) {
        std::string s;
        char line[120];
        for (const CellAtom& p : c.sites) {
            std::snprintf(line, sizeof line, "atom %s %.10f %.10f %.10f\n", p.source == 1 ? "Fe" : "O", p.xyz[0],
                          p.xyz[1], p.xyz[2]);
            s += line;
        }
        return s;
    };
    char line[160];
    std::snprintf(line, sizeof line, "cell 7.21 6.13 9.34 90 104.5 90\nb %.6f\n", defb);
    std::string given = std::string("case as expanded\n") + line + positions(cell);
    std::string copy = std::string("case copy moved\n") + line + positions(moved);
    int changed = 0;
    for (const auto& h : hkl) {
        SCOPED_TRACE(std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]));
        const double d = dspacing(xtal[0].cell, h[0], h[1], h[2]);
        double A, B;
        const double before = strfac(doc, 0, cell, powsettings, *table, h[0], h[1], h[2], d, &A, &B);
        const double after = strfac(doc, 0, moved, powsettings, *table, h[0], h[1], h[2], d, &A, &B);
        EXPECT_DOUBLE_EQ(strfac(once, powsettings, h[0], h[1], h[2], d, &A, &B), before);
        EXPECT_DOUBLE_EQ(strfac(oncemoved, powsettings, h[0], h[1], h[2], d, &A, &B), after);
        changed += std::fabs(after - before) > 1;
        std::snprintf(line, sizeof line, "f %d %d %d %.6f\n", h[0], h[1], h[2], before);
        given += line;
        std::snprintf(line, sizeof line, "f %d %d %d %.6f\n", h[0], h[1], h[2], after);
        copy += line;
    }
    EXPECT_GE(changed, 4) << "the move changes the pattern";
    EXPECT_TRUE(user.messages.empty());

    const std::string said = judgefactors(given + "end\n" + copy + "end\n");
    EXPECT_EQ(said, "") << said;
}

// Two calculations at once, each in its thread with its own sums (one with
// an anisotropic site, whose factors are kept per operator): every value is
// the one the same sum gives alone. Nothing of a calculation is shared.
TEST(PowderStrfac, TwoThreadsAtOnce) {
    ScriptedUi user;
    makestructure(7.21, 6.13, 9.34, 90, 104.5, 90, "P 1 21/c 1",
                  {{"Fe1", 0.1123, 0.2031, 0.3187}, {"O1", 0.3512, 0.0874, 0.4411}, {"Na1", 0.71, 0.33, 0.05}});
    inat[0][0].tftype = TfBTwice;
    const double b[6] = {0.9, 1.4, 0.7, 0.2, -0.1, 0.05};
    std::copy(b, b + 6, inat[0][0].tfaniso);
    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPowderScatRows);
    ASSERT_TRUE(table);
    double recip[12];
    reccell(xtal[0].cell, recip);
    const ExpandedCell cell = buildcell(doc, 0, false);
    ExpandedCell moved = cell;
    for (CellAtom& p : moved.sites) p.xyz[1] = std::fmod(p.xyz[1] + 0.125, 1.0);
    std::vector<std::array<int, 3>> hkl;
    for (int h = -4; h <= 4; ++h)
        for (int k = 0; k <= 4; ++k)
            for (int l = -4; l <= 4; ++l) hkl.push_back({h, k, l});
    auto run = [&](const ExpandedCell& c, std::vector<double>& out) {
        FactorSum f = factorsum(doc, 0, c, *table, recip);
        out.clear();
        for (const auto& h : hkl) {
            double A, B;
            const double d = h[0] || h[1] || h[2] ? dspacing(xtal[0].cell, h[0], h[1], h[2]) : 1e20;
            out.push_back(strfac(f, powsettings, h[0], h[1], h[2], d, &A, &B));
            out.push_back(A);
            out.push_back(B);
        }
    };
    std::vector<double> alone[2];
    run(cell, alone[0]);
    run(moved, alone[1]);
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> got[2];
        std::thread first([&] { run(cell, got[0]); });
        std::thread second([&] { run(moved, got[1]); });
        first.join();
        second.join();
        ASSERT_EQ(got[0], alone[0]) << "round " << round;
        ASSERT_EQ(got[1], alone[1]) << "round " << round;
    }
    EXPECT_TRUE(user.messages.empty());
}

}  // namespace
