#include <gtest/gtest.h>

extern "C" {
#include <spglib.h>
}

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/cellexp.h"
#include "core/helpers.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "fixtures.h"

namespace {
// The positions of the last expansion of data set 0 (the counts go into the
// atoms' mult).
ExpandedCell lastcell;
int expand() {
    lastcell = countcell(doc, 0, vecsym != 0);
    return lastcell.count();
}

// Orbit size of a position under the operators of a space-group setting taken
// from spglib's database, found by the setting's short symbol: an expansion
// that shares nothing with the program's own.
int orbitsize(const char* intshort, int choice_index, const double p[3]) {
    int found = 0;
    for (int hall = 1; hall <= 530; ++hall) {
        SpglibSpacegroupType t = spg_get_spacegroup_type(hall);
        if (std::string(t.international_short) != intshort) continue;
        if (found++ != choice_index) continue;
        int rot[192][3][3];
        double tr[192][3];
        int n = spg_get_symmetry_from_database(rot, tr, hall);
        std::vector<std::array<double, 3>> orbit;
        for (int k = 0; k < n; ++k) {
            std::array<double, 3> q;
            for (int i = 0; i < 3; ++i) {
                q[i] = tr[k][i];
                for (int j = 0; j < 3; ++j) q[i] += rot[k][i][j] * p[j];
                q[i] -= std::floor(q[i]);
            }
            bool known = false;
            for (const auto& o : orbit) {
                bool same = true;
                for (int i = 0; i < 3; ++i) {
                    double d = std::fabs(o[i] - q[i]);
                    if (std::min(d, 1 - d) > 1e-4) same = false;
                }
                known = known || same;
            }
            if (!known) orbit.push_back(q);
        }
        return int(orbit.size());
    }
    return -1;
}
}  // namespace

TEST(CellExpansion, AtomAtTheOriginGivesOnePosition) {
    makestructure(4, 4, 4, 90, 90, 90, "P 1", {{"A1", 0, 0, 0}});
    EXPECT_EQ(expand(), 1);
    EXPECT_EQ(inat[0][0].mult, 1);
    makestructure(4, 4, 4, 90, 90, 90, "P -1", {{"A1", 0, 0, 0}});
    EXPECT_EQ(xtal[0].acentric, 0);
    EXPECT_EQ(expand(), 1);
    EXPECT_EQ(inat[0][0].mult, 1);
}

TEST(CellExpansion, CoordinatesJustBelowOneComeInAtTheLowerEdge) {
    makestructure(4, 4, 4, 90, 90, 90, "P 1", {{"A1", 0.999995, 0.5, 0.25}});
    ASSERT_EQ(expand(), 1);
    EXPECT_NEAR(lastcell.sites[0].xyz[0], -0.000005, 1e-12);
    EXPECT_DOUBLE_EQ(lastcell.sites[0].xyz[1], 0.5);
}

TEST(CellExpansion, FCentringGivesFourPositionsPerImage) {
    makestructure(5, 5, 5, 90, 90, 90, "F 2 2 2", {{"A1", 0.1, 0.2, 0.3}});
    EXPECT_EQ(expand(), 16);
    EXPECT_EQ(inat[0][0].mult, 16);
}

TEST(CellExpansion, UnknownLatticeGivesNothingAndWarns) {
    ScriptedUi user;
    makestructure(5, 5, 5, 90, 90, 90, "P 1", {{"A1", 0.1, 0.2, 0.3}});
    xtal[0].latcode = 0;
    EXPECT_EQ(expand(), 0);
    EXPECT_TRUE(user.said("WARNING - no atoms found in unit cell", "Message"));
}

TEST(CellExpansion, InconsistentCellIsReportedAndStillSized) {
    ScriptedUi user;
    makestructure(5, 5, 5, 10, 10, 170, "P 1", {{"A1", 0.1, 0.2, 0.3}});
    EXPECT_FALSE(cellvolumeok(doc, 0));
    EXPECT_TRUE(user.said_part("Unit-cell volume cannot be calculated"));
    user.clear();
    const ExpandedCell cell = expandcell(doc, 0, false);
    EXPECT_TRUE(user.said_part("Unit-cell volume cannot be calculated"));
    EXPECT_EQ(cell.count(), 1);
    EXPECT_GE(cell.sites.capacity(), 50u);
}

TEST(CellExpansion, MultiplicitiesAgreeWithWyckoffPositions) {
    struct Case {
        const char* name;
        double cell[6];
        const char* hm;
        const char* spg;  // spglib's short symbol
        int choice;
        std::vector<TestAtom> atoms;
    } cases[] = {
        {"NaCl", {5.64, 5.64, 5.64, 90, 90, 90}, "F m -3 m", "Fm-3m", 0,
         {{"Na1", 0, 0, 0}, {"Cl1", 0.5, 0.5, 0.5}}},
        {"rutile", {4.594, 4.594, 2.959, 90, 90, 90}, "P 42/m n m", "P4_2/mnm", 0,
         {{"Ti1", 0, 0, 0}, {"O1", 0.3053, 0.3053, 0}}},
        {"quartz", {4.913, 4.913, 5.405, 90, 90, 120}, "P 32 2 1", "P3_221", 0,
         {{"Si1", 0.4697, 0, 0}, {"O1", 0.4135, 0.2669, 0.1191}}},
        {"general P21/c", {5, 6, 7, 90, 100, 90}, "P 1 21/c 1", "P2_1/c", 0,
         {{"C1", 0.1, 0.2, 0.3}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        makestructure(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5], c.hm, {});
        for (const TestAtom& t : c.atoms) {
            AtomSite s{};
            s.xyz[0] = t.x;
            s.xyz[1] = t.y;
            s.xyz[2] = t.z;
            s.nocc = 1;
            inat[0].push_back(s);
        }
        int total = expand();
        int sum = 0;
        for (std::size_t i = 0; i < c.atoms.size(); ++i) {
            const double p[3] = {c.atoms[i].x, c.atoms[i].y, c.atoms[i].z};
            int want = orbitsize(c.spg, c.choice, p);
            ASSERT_GT(want, 0) << "no spglib setting " << c.spg;
            EXPECT_EQ(inat[0][i].mult, want) << c.atoms[i].label;
            sum += want;
        }
        EXPECT_EQ(total, sum);
    }
}

// An image in no cell (a coordinate that is not a number) is noted for the
// transformation listing, atom and operator, as often as it is met.
TEST(CellExpansion, ImagesInNoCellAreNoted) {
    makestructure(4, 4, 4, 90, 90, 90, "P -1", {{"A1", 0.1, 0.2, 0.3}, {"B2", 3.5, 0, 0}, {"C3", std::nan(""), 0, 0}});
    const ExpandedCell cell = countcell(doc, 0, false);
    const ExpansionNotes& notes = cell.notes;
    const CellSites& sites = cell.sites;
    // B2 at x = 3.5 counts as 0.5 (its inverted image is the same position);
    // C3, without a number for x, is in no cell: only notes.
    ASSERT_EQ(cell.count(), 3);
    EXPECT_EQ(notes.notincell, (std::vector<std::pair<int, int>>{{3, 1}, {3, 1}}));
    EXPECT_EQ(notes.full, -1);
    const double want[3][3] = {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.7}, {0.5, 0, 0}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(sites[k].xyz[c], want[k][c], 1e-12);
    EXPECT_EQ(sites[2].source, 2);
    EXPECT_EQ(sites[2].type, 5);
}

TEST(CellExpansion, VectorsFollowTheSymmetryOnlyWhenAsked) {
    ScriptedUi user;
    for (int sym : {1, 0}) {
        SCOPED_TRACE(sym);
        makestructure(4, 4, 4, 90, 90, 90, "P -1", {{"A1", 0, 0, 0}, {"B1", 0.5, 0.5, 0.5}});
        user.clear();  // P -1 on cubic axes: the axis-type note
        for (int i = 0; i < 2; ++i) {
            inat[0][i].hasvec = 1;
            inat[0][i].vec[0] = 1;
            inat[0][i].veclen = 4;
        }
        vecsym = sym;
        EXPECT_EQ(expand(), 2);
        // The inverted vector at the same place disagrees once per atom.
        EXPECT_EQ(user.said("Vector for input atom 1 not consistent with symmetry", "Message"), sym == 1);
        EXPECT_EQ(user.said("Vector for input atom 2 not consistent with symmetry", "Message"), sym == 1);
        EXPECT_EQ(user.messages.size(), sym == 1 ? 2u : 0u);
        EXPECT_DOUBLE_EQ(lastcell.sites[0].vec[0], 1);
        EXPECT_DOUBLE_EQ(lastcell.sites[0].veclen, 4);
    }
    vecsym = 0;
}

TEST(CellExpansion, VolumeUsesTheAtomsExtentOnANonPeriodicAxis) {
    makestructure(4, 5, 10, 90, 90, 90, nullptr, {{"A1", 0, 0, 0.2}, {"B1", 0, 0, -0.3}});
    EXPECT_NEAR(cellvolume(doc, iset), 200, 1e-9);
    xtal[0].nonperiodic[2] = 1;
    EXPECT_NEAR(cellvolume(doc, iset), 200 * 0.3, 1e-9);
    xtal[0].nonperiodic[2] = 0;
}

// A coordinate counts modulo one, however many cells away it is written.
TEST(CellExpansion, CoordinatesFarOutsideTheCellGiveEveryImage) {
    const double cases[][3] = {{0.1, -1.6, 0.3}, {0.1, 3.2, 0.3}, {8.12, 0.25, -5.05}, {-0.9, 0.4, 0.3}};
    for (const auto& x : cases) {
        ScriptedUi user;
        makestructure(5, 6, 7, 90, 100, 90, "P 1 21/c 1", {{"Nb1", x[0], x[1], x[2]}});
        EXPECT_EQ(expand(), 4) << x[0] << " " << x[1] << " " << x[2];
        EXPECT_EQ(lastcell.count() > 0 ? lastcell.sites[0].xyz[1] : -1, x[1] - std::floor(x[1]));
    }
}

// Four S atoms listed separately, one orbit of P n m a (4c): four positions,
// not sixteen; the import's merge keeps one atom of multiplicity 4. An Se atom
// on an equivalent position joins the site as a second occupant.
TEST(CellExpansion, SymmetryEquivalentAtomsListedSeparately) {
    const double s[4][3] = {{0.1, 0.25, 0.2}, {0.4, 0.75, 0.7}, {0.9, 0.75, 0.8}, {0.6, 0.25, 0.3}};
    ScriptedUi user;
    makestructure(7, 5, 9, 90, 90, 90, "P n m a",
                  {{"S1", s[0][0], s[0][1], s[0][2]}, {"S2", s[1][0], s[1][1], s[1][2]},
                   {"S3", s[2][0], s[2][1], s[2][2]}, {"S4", s[3][0], s[3][1], s[3][2]},
                   {"O1", 0.1, 0.1, 0.1}, {"Se1", s[2][0], s[2][1] + 1, s[2][2] - 3}});
    EXPECT_EQ(orbitsize("Pnma", 0, s[0]), 4);
    // The Se positions stay beside the S ones until the merge.
    EXPECT_EQ(expand(), 4 + 8 + 4);
    EXPECT_EQ(inat[0][1].mult, 0);
    EXPECT_EQ(mergeequivalent(doc, false), 4);
    ASSERT_EQ(natoms(0), 2);
    EXPECT_STREQ(inat[0][0].label, "S1");
    EXPECT_EQ(inat[0][0].mult, 4);
    ASSERT_EQ(inat[0][0].nocc, 2);
    EXPECT_STREQ(inat[0][0].occ[1].element, "Se");
    EXPECT_STREQ(inat[0][1].label, "O1");
    // The merged list: S1 with its Se occupant (4) and O1 (8).
    EXPECT_EQ(expand(), 4 + 8);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("4 atoms lie on symmetry-equivalent positions of earlier atoms: 3 repeat earlier atoms "
                          "(occupancies adding up to more than one) and were left out, 1 was merged into its site",
                          "Message"))
        << user.messages[0].text;
    // A list without equivalents is left alone, silently.
    EXPECT_EQ(mergeequivalent(doc, false), 0);
    EXPECT_EQ(user.messages.size(), 1u);
}

// The merge gives each atom it keeps the multiplicity of its orbit, as
// spglib's operators give it, in a centred group with inversion and special
// positions; an atom that repeats an earlier one at an image keeps none.
TEST(CellExpansion, MergeGivesEachAtomItsOrbitsMultiplicity) {
    ScriptedUi user;
    const double p[4][3] = {{0, 0, 0}, {0.25, 0.25, 0.25}, {0.2, 0, 0}, {0.1, 0.2, 0.3}};
    makestructure(5.4, 5.4, 5.4, 90, 90, 90, "F m -3 m",
                  {{"Na1", p[0][0], p[0][1], p[0][2]}, {"F1", p[1][0], p[1][1], p[1][2]},
                   {"Na2", 0.5, 0.5, 0}, {"O1", p[2][0], p[2][1], p[2][2]}, {"C1", p[3][0], p[3][1], p[3][2]},
                   {"O2", 0, 0.3, 0.5}});
    user.clear();
    EXPECT_EQ(mergeequivalent(doc, false), 2);
    ASSERT_EQ(natoms(0), 4);
    const char* kept[] = {"Na1", "F1", "O1", "C1"};
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(inat[0][i].label, kept[i]);
        const int want = orbitsize("Fm-3m", 0, p[i]);
        EXPECT_EQ(inat[0][i].mult, want) << kept[i];
        total += want;
    }
    // The whole expansion of the merged list agrees.
    EXPECT_EQ(expand(), total);
}

// Thirteen elements on one orbit of P n m a: the site holds ten occupants,
// and the three beyond are said once, with their number.
TEST(CellExpansion, OccupantsBeyondASitesRoomAreSaidOnce) {
    ScriptedUi user;
    makestructure(7, 5, 9, 90, 90, 90, "P n m a",
                  {{"S1", 0.1, 0.25, 0.2},  {"Se1", 0.4, 0.75, 0.7}, {"Te1", 0.9, 0.75, 0.8},
                   {"O1", 0.6, 0.25, 0.3},  {"N1", 0.4, 0.75, 0.7},  {"C1", 0.9, 0.75, 0.8},
                   {"B1", 0.6, 0.25, 0.3},  {"F1", 0.4, 0.75, 0.7},  {"Cl1", 0.9, 0.75, 0.8},
                   {"Br1", 0.6, 0.25, 0.3}, {"I1", 0.4, 0.75, 0.7},  {"P1", 0.9, 0.75, 0.8},
                   {"As1", 0.6, 0.25, 0.3}});
    user.clear();
    EXPECT_EQ(mergeequivalent(doc, false), 12);
    ASSERT_EQ(natoms(0), 1);
    EXPECT_EQ(inat[0][0].nocc, 10);
    int limits = 0;
    for (const auto& m : user.messages) limits += m.text.rfind("Limit reached", 0) == 0;
    EXPECT_EQ(limits, 1);
    EXPECT_TRUE(user.said("Limit reached for occupants of one site: 10\n3 occupants left out", "Warning"));
}

// In P 1 only whole cell translations relate atoms: an atom a cell away from
// an earlier one (or just below one on an axis, beside one at zero) is on its
// position. Whole atoms there repeat it; a partial one of the same element is
// a part of its site, one of another element a further occupant.
TEST(CellExpansion, CellTranslationsInP1AreEquivalentPositions) {
    ScriptedUi user;
    makestructure(5, 6, 7, 90, 90, 90, "P 1",
                  {{"Ca1", 0.1, 0.2, 0.3}, {"O1", 0.5, 0.5, 0.5}, {"Ca2", 1.1, 0.2, -0.7},
                   {"O2", 0.5, -0.5, 1.5}, {"Na1", 0.1, 1.2, 0.3}, {"Si1", 0.9999995, 0.5, 0.25},
                   {"Si2", 0.0, 0.5, 0.25}, {"K1", 0.1, 0.2, 0.5}});
    inat[0][1].occ[0].sof = 0.5;
    inat[0][3].occ[0].sof = 0.3;
    user.clear();
    EXPECT_EQ(mergeequivalent(doc, false), 4);
    ASSERT_EQ(natoms(0), 4);
    const char* kept[] = {"Ca1", "O1", "Si1", "K1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(inat[0][i].label, kept[i]);
        EXPECT_EQ(inat[0][i].mult, 1) << kept[i];
    }
    ASSERT_EQ(inat[0][0].nocc, 2);
    EXPECT_STREQ(inat[0][0].occ[1].element, "Na");
    EXPECT_NEAR(inat[0][1].occ[0].sof, 0.8, 1e-12);
    EXPECT_EQ(inat[0][2].nocc, 1);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("4 atoms lie on symmetry-equivalent positions of earlier atoms: 2 repeat earlier atoms "
                          "(occupancies adding up to more than one) and were left out, 2 were merged into their "
                          "sites",
                          "Message"))
        << user.messages[0].text;
    EXPECT_EQ(expand(), 4);
}

// Two halves of one site whose places coincide only within the merge's
// 0.001 of the cell (an inversion image 0.008 A away, as a molecule on a
// centre of symmetry gives them): the site stands at their mean, x = 0.1004
// worked by hand, whichever of the two the file lists first (the second
// order's site is the inversion image of the first's).
TEST(CellExpansion, ASiteOfTwoPartsStandsAtTheirMeanInEitherOrder) {
    const struct {
        const char* first;
        double x1;
        const char* second;
        double x2;
        double want;  // the site's x, or its image's under the inversion
    } orders[] = {{"C1", 0.1000, "C2", -0.1008, 0.1004}, {"C2", -0.1008, "C1", 0.1000, -0.1004}};
    for (const auto& o : orders) {
        ScriptedUi user;
        const double sign = o.x1 < 0 ? -1.0 : 1.0;
        makestructure(10, 10, 10, 90, 90, 90, "P -1",
                      {{o.first, o.x1, sign * 0.2, sign * 0.3}, {o.second, o.x2, -sign * 0.2, -sign * 0.3}});
        inat[0][0].occ[0].sof = 0.5;
        inat[0][1].occ[0].sof = 0.5;
        user.clear();
        EXPECT_EQ(mergeequivalent(doc, false), 1) << o.first;
        ASSERT_EQ(natoms(0), 1) << o.first;
        EXPECT_NEAR(inat[0][0].occ[0].sof, 1.0, 1e-12) << o.first;
        EXPECT_NEAR(inat[0][0].xyz[0], o.want, 1e-9) << o.first;
        EXPECT_NEAR(inat[0][0].xyz[1], sign * 0.2, 1e-9) << o.first;
        EXPECT_NEAR(inat[0][0].xyz[2], sign * 0.3, 1e-9) << o.first;
    }
}

// The two lattice-code lookups share one table: a letter knows S and T, a
// lattice text does not (an S or T lattice text is read as P, as before).
TEST(LatticeCode, LetterAndTextForms) {
    const struct {
        const char* text;
        int fromletter, fromtext;
    } cases[] = {{"P", 1, 1}, {"A", 2, 2}, {"B", 3, 3}, {"C", 4, 4}, {"F", 5, 5}, {"I", 6, 6},
                 {"R", 7, 7}, {"S", 8, 1}, {"T", 9, 1}, {"X", 1, 1}, {"p", 1, 1}, {"", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(latcodeofletter(c.text[0]), c.fromletter);
        EXPECT_EQ(latcodeof(c.text), c.fromtext);
    }
    EXPECT_EQ(latcodeof(nullptr), 1);
}

// The expansion as a value reads the document only: matrices that are not
// current are built for it alone, no atom's mult changes, and the positions
// are those of the expansion that writes its counts (countcell).
TEST(CellExpansion, ExpandcellLeavesTheDocumentAsItWas) {
    ScriptedUi user;
    makestructure(5, 6, 7, 90, 100, 90, "P 1 21/c 1", {{"Nb1", 0.1, 0.2, 0.3}, {"O1", 0, 0, 0}});
    xtal[0].matvalid = 0;
    xtal[0].nmat = 0;
    inat[0][0].mult = inat[0][1].mult = 77;
    const Document& reader = doc;
    const ExpandedCell seen = expandcell(reader, 0, false);
    EXPECT_EQ(seen.count(), 4 + 2);
    EXPECT_EQ(seen.mult, (std::vector<int>{4, 2}));
    EXPECT_EQ(seen.nops(), 2);
    EXPECT_EQ(xtal[0].matvalid, 0);
    EXPECT_EQ(xtal[0].nmat, 0);
    EXPECT_EQ(inat[0][0].mult, 77);
    EXPECT_EQ(inat[0][1].mult, 77);
    const ExpandedCell counted = countcell(doc, 0, false);
    EXPECT_EQ(xtal[0].matvalid, 1);
    EXPECT_EQ(xtal[0].nmat, 2);
    EXPECT_EQ(inat[0][0].mult, 4);
    EXPECT_EQ(inat[0][1].mult, 2);
    ASSERT_EQ(counted.count(), seen.count());
    for (int k = 0; k < seen.count(); ++k) {
        EXPECT_EQ(counted.sites[std::size_t(k)].source, seen.sites[std::size_t(k)].source);
        EXPECT_EQ(counted.sites[std::size_t(k)].symop, seen.sites[std::size_t(k)].symop);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(counted.sites[std::size_t(k)].xyz[c], seen.sites[std::size_t(k)].xyz[c]);
    }
    EXPECT_TRUE(user.messages.empty());
}
