#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/bonds.h"
#include "core/build.h"
#include "core/sgservices.h"
#include "core/paths.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "fixtures.h"
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // metric, gausselim

namespace {
struct Row {
    int atom;
    double d;
};

// Neighbour rows of the one central block of a listing.
std::vector<Row> neighbours(const std::string& text) {
    std::vector<Row> rows;
    std::regex row(R"(^ +\d+ +(\d+) +\d+ +\S+ +([0-9.]+) +[-0-9.]+ +[-0-9.]+ +[-0-9.]+$)");
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        std::smatch m;
        if (std::regex_match(line, m, row)) rows.push_back({std::stoi(m[1]), std::stod(m[2])});
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

// Bond options: central-ligand limit, angle listing with its two limits.
void bondoptions(double max, int angles, double angmax, double ligandmax) {
    bondsettings.bondmax = max;
    bondsettings.bondangles = angles;
    bondsettings.anglemax = angmax;
    bondsettings.ligmax = ligandmax;
}

int countnear(const std::vector<Row>& rows, double d, double tol = 2e-4) {
    int n = 0;
    for (const Row& r : rows) n += std::fabs(r.d - d) < tol;
    return n;
}
}  // namespace

TEST(Bonds, NaClOctahedron) {
    ScriptedUi user;
    makestructure(5.64, 5.64, 5.64, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
    bondoptions(3.0, 1, 3.0, 4.0);
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
    std::string text = readfile(progfile(programfolders(), "Bonds1.vxd"));
    EXPECT_EQ(text.rfind("Old symmetry-unique atoms\n", 0), 0u);
    auto rows = neighbours(text);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(countnear(rows, 2.82), 6);
    for (const Row& r : rows) EXPECT_EQ(r.atom, 2);
    // Octahedron: 12 cis pairs at 90 degrees (3.988 A apart), 3 trans pairs at 180 (5.64 A,
    // beyond ligmax).
    EXPECT_NE(text.find("Outer atoms - bonds and angles"), std::string::npos);
    int cis = 0, trans = 0;
    for (std::size_t p = text.find("   90.00000"); p != std::string::npos; p = text.find("   90.00000", p + 1)) ++cis;
    for (std::size_t p = text.find("  180.00000"); p != std::string::npos; p = text.find("  180.00000", p + 1)) ++trans;
    EXPECT_EQ(cis, 12);
    EXPECT_EQ(trans, 0);
    EXPECT_TRUE(user.messages.empty());
}

// Rutile TiO2: Ti at 0,0,0 with O at (u,u,0): two apical O at sqrt(2) u a and four
// equatorial O at sqrt(2 ((1/2 - u) a)^2 + (c/2)^2).
TEST(Bonds, RutileTitaniumOctahedronAgreesWithHandComputedDistances) {
    const double a = 4.594, c = 2.959, u = 0.3053;
    makestructure(a, a, c, 90, 90, 90, "P 42/m n m", {{"Ti1", 0, 0, 0}, {"O1", u, u, 0}});
    // The listing goes by the settings it is given; the program's record
    // plays no part.
    BondsSettings given;
    given.bondmax = 2.2;
    bondsettings.bondmax = 0;
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, given), 1);
    auto rows = neighbours(readfile(progfile(programfolders(), "Bonds1.vxd")));
    double apical = std::sqrt(2.0) * u * a;
    double equatorial = std::sqrt(2 * std::pow((0.5 - u) * a, 2) + std::pow(c / 2, 2));
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(countnear(rows, apical), 2);
    EXPECT_EQ(countnear(rows, equatorial), 4);
}

TEST(Bonds, SelfIsExcludedButItsImagesOneEdgeAwayAreListed) {
    makestructure(2.5, 2.5, 2.5, 90, 90, 90, "P 1", {{"Cu1", 0.3, 0.3, 0.3}});
    bondsettings.bondmax = 2.6;
    ASSERT_EQ(bondlist(programfolders(), doc, iset, -1, bondsettings), 1);
    auto rows = neighbours(readfile(progfile(programfolders(), "Bonds1.vxd")));
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(countnear(rows, 2.5), 6);
    bondsettings.bondmax = 2.4;
    ASSERT_EQ(bondlist(programfolders(), doc, iset, -1, bondsettings), 1);
    EXPECT_TRUE(neighbours(readfile(progfile(programfolders(), "Bonds1.vxd"))).empty());
}

TEST(Bonds, PositionsCloserThanTheRootOfPostolAreNotNeighbours) {
    // sqrt(postol) = 0.02236 A: 0.021 A away is the atom itself, 0.023 A a neighbour.
    makestructure(10, 10, 10, 90, 90, 90, "P 1",
                  {{"Cu1", 0.1, 0.5, 0.5}, {"Cu2", 0.1021, 0.5, 0.5}, {"Cu3", 0.0977, 0.5, 0.5}});
    bondoptions(1.0, 0, 0, 0);
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
    auto rows = neighbours(readfile(progfile(programfolders(), "Bonds1.vxd")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].atom, 3);
    EXPECT_NEAR(rows[0].d, 0.023, 1e-9);
}

TEST(Bonds, CentrosymmetricImagesAtOnePlaceAreListedOnce) {
    // In P-1 an atom at the origin maps onto itself under the inversion: still six.
    makestructure(2.5, 2.5, 2.5, 90, 90, 90, "P -1", {{"Cu1", 0, 0, 0}});
    bondsettings.bondmax = 2.6;
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
    EXPECT_EQ(neighbours(readfile(progfile(programfolders(), "Bonds1.vxd"))).size(), 6u);
}

TEST(Bonds, SevenCharacterLabelsStayWithinTheirRecord) {
    makestructure(2.5, 2.5, 2.5, 90, 90, 90, "P 1", {{"Cu1", 0, 0, 0}});
    std::memcpy(inat[0][0].label, "Cu12345", 7);  // all seven bytes, no terminator
    copytext(inat[0][0].typesym, "4a");
    bondoptions(2.6, 1, 2.6, 4.0);
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
    std::string text = readfile(progfile(programfolders(), "Bonds1.vxd"));
    EXPECT_NE(text.find(" Central:    1 Cu12345 - Type:"), std::string::npos) << text;
    EXPECT_EQ(text.find("4a"), std::string::npos) << text;
    EXPECT_EQ(neighbours(text).size(), 6u);
}

TEST(Bonds, CentralAtomOutsideTheSetIsRefused) {
    ScriptedUi user;
    makestructure(4, 4, 4, 90, 90, 90, "P 1", {{"Cu1", 0, 0, 0}});
    EXPECT_EQ(bondlist(programfolders(), doc, iset, 2, bondsettings), 0);
    EXPECT_EQ(bondlist(programfolders(), doc, iset, 0, bondsettings), 0);
    EXPECT_TRUE(user.said("Atom 2 is not an atom of this data set", "Message"));
    iset = 1;  // no transformation yet: data set 1 has no atoms
    EXPECT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 0);
    iset = 0;
}

TEST(Bonds, UnwritableListingIsReported) {
    ScriptedUi user;
    makestructure(4, 4, 4, 90, 90, 90, "P 1", {{"Cu1", 0, 0, 0}});
    user.clear();  // P 1 on cubic axes: the axis-type note
    std::string forced = writedir(programfolders());
    setwritedir("/nonexistent-folder/for/listings");
    EXPECT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 0);
    setwritedir(forced);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text,
              "File open for write failed: /nonexistent-folder/for/listings/Bonds1.vxd: No such file or directory");
}

// The listing is replaced whole or not at all.
TEST(Bonds, HostileFileSystemsKeepTheOldListing) {
    ScriptedUi user;
    makestructure(5.64, 5.64, 5.64, 90, 90, 90, "F m -3 m", {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}});
    bondoptions(3.0, 1, 3.0, 4.0);
    // The listing goes into the program folder: a fresh one here.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaro-bonds-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    std::string saved = progdir;
    copytext(progdir, tmpl.c_str());
    HostileSave s;
    s.target = progfile(programfolders(), "Bonds1.vxd");
    s.save = [](ScriptedUi&) { bondlist(programfolders(), doc, iset, -1, bondsettings); };
    s.openfailed = "File open for write failed: " + s.target;
    s.writefailed = "File write failed: " + s.target;
    s.writereason = true;
    s.reasons = true;
    s.limit = 200;
    expecthostilesafe(s);
    copytext(progdir, saved.c_str());
    std::filesystem::remove_all(tmpl);
    iset = 0;
}

TEST(Metric, GausselimInvertsTheMetric) {
    makestructure(5, 6, 7, 80, 95, 105, nullptr, {});
    double metricg[3][3], metricinv[3][3];
    metric(xtal[0].cell, metricg);
    const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gausselim(metricg, &metricinv[0][0], ident, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += metricg[i][k] * metricinv[k][j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12);
        }
}

namespace {
// Every central block's neighbour distances, sorted, from a whole listing.
std::vector<std::vector<double>> blockdistances(const std::string& text) {
    std::vector<std::vector<double>> blocks;
    std::size_t pos = 0;
    while ((pos = text.find(" Central:", pos)) != std::string::npos) {
        std::size_t end = text.find(" Central:", pos + 1);
        auto rows = neighbours(text.substr(pos, end == std::string::npos ? end : end - pos));
        std::vector<double> d;
        for (const Row& r : rows) d.push_back(r.d);
        std::sort(d.begin(), d.end());
        blocks.push_back(d);
        pos += 1;
    }
    return blocks;
}

void expectsamedistances(const std::vector<std::vector<double>>& a,
                         const std::vector<std::vector<double>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "central atom " << i + 1;
        for (std::size_t j = 0; j < a[i].size(); ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-5);
    }
}
}  // namespace

// Atoms written in another cell find the neighbours of their images in the cell:
// Cu2's inverted image at x = -1.25 lies three cells from Cu1 at 0.9 (2.72 A away).
TEST(Bonds, NeighboursDoNotDependOnTheCellTheAtomsAreWrittenIn) {
    const std::vector<double> expected = {0.48, 0.64, 1.12, 2.08, 2.56, 2.72};  // by hand
    for (double x2 : {1.25, 0.25}) {
        makestructure(3.2, 4, 5, 90, 90, 90, "P -1", {{"Cu1", 0.9, 0, 0}, {"Cu2", x2, 0, 0}});
        bondoptions(3.0, 0, 0, 0);
        ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
        auto blocks = blockdistances(readfile(progfile(programfolders(), "Bonds1.vxd")));
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks[0].size(), expected.size()) << "Cu2 at x = " << x2;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(blocks[0][i], expected[i], 1e-9);
    }
}

// Jadarite (shared testdata cif/jadarite.cif, first block): 146 neighbours within
// 3.0 A over its 15 atoms (cctbx and gemmi agree), whatever cell the atoms sit in.
TEST(Bonds, JadaritesNeighboursStayWhenItsAtomsAreShifted) {
    const TestAtom atoms[] = {
        {"Li1", 0.462, 0.1995, 0.1383}, {"Na1", 0.9733, 0.9906, 0.7544}, {"B1", 0.2096, 0.1602, 0.6623},
        {"B2", 0.692, 0.3493, 0.416},   {"B3", 0.529, 0.5022, 0.786},    {"Si1", 0.0378, 0.7539, 0.2048},
        {"O1", 0.8157, 0.7241, 0.9895}, {"O2", 0.2673, 0.7818, 0.2102},  {"O3", 0.9733, 0.8483, 0.2873},
        {"O4", 0.115, 0.6584, 0.3491},  {"O5", 0.7457, 0.5506, 0.8761},  {"O6", 0.6846, 0.456, 0.352},
        {"O7", 0.5489, 0.6725, 0.6198}, {"O8", 0.5299, 0.4051, 0.8362},  {"H1", 0.699, 0.3993, 0.936}};
    auto listing = [&](double dx, double dy, double dz) {
        makestructure(6.762, 13.8016, 7.6878, 90, 124.089, 90, nullptr, {});
        allocinat(doc, 15);
        for (const TestAtom& a : atoms) {
            AtomSite s{};
            copytext(s.label, a.label);
            s.xyz[0] = a.x + dx;
            s.xyz[1] = a.y + dy;
            s.xyz[2] = a.z + dz;
            s.nocc = 1;
            s.occ[0].sof = 1;
            s.tftype = -1;
            addinat(doc, s, a.label, "", ImportOptions{});
        }
        copytext(xtal[0].hmsymbol, "P 1 21/c 1");
        assignsg(xtal[iset], 0);
        bondoptions(3.0, 0, 0, 0);
        EXPECT_EQ(bondlist(programfolders(), doc, iset, -1, bondsettings), 1);
        return blockdistances(readfile(progfile(programfolders(), "Bonds1.vxd")));
    };
    auto plain = listing(0, 0, 0);
    std::size_t total = 0;
    for (const auto& b : plain) total += b.size();
    EXPECT_EQ(plain.size(), 15u);
    EXPECT_EQ(total, 146u);
    expectsamedistances(plain, listing(1, 0, 0));
    expectsamedistances(plain, listing(-1, 1, 0));
}

// A full coordination sphere keeps the 36 nearest, listed from the nearest out:
// fcc Cu has 12 at a/sqrt2, 6 at a, 24 at a sqrt(3/2) within 5.2 A.
TEST(Bonds, FullSphereKeepsTheNearest) {
    ScriptedUi user;
    makestructure(3.615, 3.615, 3.615, 90, 90, 90, "F m -3 m", {{"Cu1", 0, 0, 0}});
    user.clear();
    bondoptions(5.2, 0, 0, 0);
    ASSERT_EQ(bondlist(programfolders(), doc, iset, 1, bondsettings), 1);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "Too many atoms in coordination sphere");
    auto rows = neighbours(readfile(progfile(programfolders(), "Bonds1.vxd")));
    ASSERT_EQ(rows.size(), 36u);
    const double a = 3.615;
    for (int i = 0; i < 36; ++i) {
        double want = i < 12 ? a / std::sqrt(2.0) : i < 18 ? a : a * std::sqrt(1.5);
        EXPECT_NEAR(rows[i].d, want, 1e-5) << "row " << i + 1;
    }
}
