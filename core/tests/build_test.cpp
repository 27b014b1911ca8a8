#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/import_options.h"
#include "core/testing/scripted_ui.h"
#include "fixtures.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext

namespace {
AtomSite atomat(const char* label, double x, double y, double z) {
    AtomSite s{};
    copytext(s.label, label);
    s.xyz[0] = x;
    s.xyz[1] = y;
    s.xyz[2] = z;
    s.nocc = 1;
    s.occ[0].sof = 1;
    copytext(s.occ[0].label, label);
    return s;
}

// The atoms, each of its occupancy, added at one place of a fresh set, then
// merged as the import merges them.
void atomsatoneplace(const std::vector<std::pair<const char*, double>>& atoms) {
    resetset(doc, 0);
    for (const auto& [label, sof] : atoms) {
        AtomSite s = atomat(label, 0.1, 0.2, 0.3);
        s.occ[0].sof = sof;
        addinat(doc, s, label, "", ImportOptions{});
    }
    mergedups(doc);
}

class Building : public ::testing::Test {
protected:
    void SetUp() override {
        setdefaults();
        resetset(doc, 0);
        typsrc = 0;
    }
    ScriptedUi user;
};
}  // namespace

TEST_F(Building, ResetStartsFromTheIdentityForOperatorFormats) {
    xtal[0].nsymline = 5;
    xtal[0].matvalid = 1;
    resetset(doc, 2);
    EXPECT_EQ(xtal[0].matvalid, 0);  // the old matrices are not those of the new line
    EXPECT_EQ(iset, 0);
    EXPECT_EQ(xtal[0].symkind, 4);
    ASSERT_EQ(xtal[0].nsymline, 1);
    EXPECT_STREQ(xtal[0].symline[0], "X,Y,Z; ");
    EXPECT_STREQ(xtal[0].lattice, "P");
    EXPECT_DOUBLE_EQ(xtal[0].cell[0], 1.0);
    EXPECT_DOUBLE_EQ(xtal[0].cell[5], 90 * degtorad);
}

// A translation is written as the twelfths of the cell it is to within 0.01,
// whole cells left out; a matrix that no operator line holds adds nothing.
TEST_F(Building, AddsymmatWritesAnOperatorOrNothing) {
    struct Case {
        double t;
        const char* line;  // null: refused
    } cases[] = {
        {0.5, "1/2+X,+Y,+Z; "}, {-0.5, "1/2+X,+Y,+Z; "}, {0.495, "1/2+X,+Y,+Z; "}, {0.48, nullptr},
        {0.3333, "1/3+X,+Y,+Z; "}, {5.0 / 6, "5/6+X,+Y,+Z; "}, {0.0, "+X,+Y,+Z; "}, {1.25, "1/4+X,+Y,+Z; "},
        {1.0 / 12, "1/12+X,+Y,+Z; "}, {0.125, nullptr}, {-1.0 / 3, "2/3+X,+Y,+Z; "},
        {std::nan(""), nullptr}, {HUGE_VAL, nullptr},
    };
    for (const auto& c : cases) {
        xtal[0].nsymline = 0;
        double m[3][4] = {{1, 0, 0, c.t}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        EXPECT_EQ(addsymmat(xtal[iset], m), c.line != nullptr) << c.t;
        if (c.line) EXPECT_STREQ(xtal[0].symline[0], c.line) << c.t;
        else EXPECT_EQ(xtal[0].nsymline, 0) << c.t;
    }
    xtal[0].nsymline = 0;
    double inv[3][4] = {{-1, 0, 0, 0}, {0, 0, 1, 0.25}, {0, -1, 0, 0.75}};
    ASSERT_TRUE(addsymmat(xtal[iset], inv));
    EXPECT_STREQ(xtal[0].symline[0], "-X,1/4+Z,3/4-Y; ");
    // Rotations: an entry other than -1, 0, 1, or no operation (a row of zeros, two rows alike).
    const double bad[][3][4] = {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                                {{1, 0.01, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                                {{1, 0, 0, 0}, {0, 0, 0, 0.5}, {0, 0, 1, 0}},
                                {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}}};
    xtal[0].nsymline = 0;
    for (const auto& m : bad) EXPECT_FALSE(addsymmat(xtal[iset], m));
    EXPECT_EQ(xtal[0].nsymline, 0);
    EXPECT_EQ(symmattext(bad[0]), "2 0 0 0 / 0 1 0 0 / 0 0 1 0");
}

// Lines beyond the limit are counted, not kept, and reported once with their
// number: a file of 100,000 operator lines gives one message, not 99,808.
TEST_F(Building, OperatorLinesStopAtTheLimit) {
    for (int i = 0; i < 192; ++i) addsymline(xtal[iset], "X,Y,Z");
    EXPECT_TRUE(user.messages.empty());
    for (int i = 0; i < 1000; ++i) addsymline(xtal[iset], "-X,-Y,-Z");
    EXPECT_EQ(xtal[0].nsymline, 192);
    EXPECT_EQ(symlinesdropped(), 1000);
    EXPECT_TRUE(user.messages.empty()) << "nothing said line by line";
    reportsymdropped();
    reportsymdropped();
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("More than 192 symmetry lines - 1000 lines ignored", "Message"));
    // A new structure starts counting again.
    addsymline(xtal[iset], "X,Y,Z");
    resetset(doc, 0);
    EXPECT_EQ(symlinesdropped(), 0);
}

// A type symbol that is an element symbol (with or without a charge) is the
// atom's element under either atom-type source; the source decides only where
// the type symbol names none.
TEST_F(Building, AtomTypesComeFromLabelOrTypeSymbol) {
    struct Case {
        const char* label;
        const char* typetext;
        int typsrc;
        int type;
        const char* element;
        int scatno;  // the scattering-factor table's record of the element
    } cases[] = {
        {"CA1", "", 0, 20, "Ca", 20},    {"C1", "", 0, 6, "C", 6},      {"D1", "", 0, 120, "D", 99},
        {"T2", "", 0, 119, "T", 98},     {"O1", "Fe", 1, 26, "Fe", 26}, {"O1", "Fe", 0, 26, "Fe", 26},
        {"CA", "C", 0, 6, "C", 6},       {"HG21", "H", 0, 1, "H", 1},  {"CA_2", "C", 1, 6, "C", 6},
        {"Fe1", "Fe3+", 0, 26, "Fe", 26}, {"O1", "O2-", 1, 8, "O", 8},  {"H2O1", "O2-(H2O)", 0, 8, "O", 8},
        // A type symbol that names no element: the source decides.
        {"C1", "Wat", 1, 8, "O", 8},     {"C1", "Wat", 0, 6, "C", 6},   {"C1", "Lp", 1, 6, "C", 6},
        // Water by its convention; Cf and beyond are themselves, without a record.
        {"Wat1", "", 0, 8, "O", 8},      {"WatOW", "", 1, 8, "O", 8},   {"Cf1", "", 0, 98, "Cf", 0},
        {"X1", "Es", 0, 99, "Es", 0},    {"Og", "", 1, 118, "Og", 0},
        {"Xx9", "", 0, 0, "", 0},  // no element: nothing borrowed from the atom before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.typetext + " / " + std::to_string(c.typsrc));
        ImportOptions opts;
        opts.typsrc = c.typsrc;
        // The options handed down decide, whatever the program-wide record says.
        typsrc = 1 - c.typsrc;
        ASSERT_TRUE(addinat(doc, atomat(c.label, 0, 0, 0), c.label, c.typetext, opts));
        const AtomSite& a = inat[0][natoms(0) - 1];
        EXPECT_EQ(a.type, c.type);
        EXPECT_STREQ(a.occ[0].element, c.element);
        EXPECT_EQ(a.occ[0].type, a.type);
        EXPECT_EQ(a.occ[0].orig, natoms(0));
        EXPECT_EQ(a.occ[0].scatno, c.scatno);  // the patterns find the element by it
    }
    typsrc = 0;
}

// A type number the file gives is the atom's element; an element symbol the
// reader put in the occupant decides over the label.
TEST_F(Building, TypeNumberAndOccupantElementNameTheElement) {
    AtomSite a = atomat("Co1", 0, 0, 0);
    a.type = 8;
    ASSERT_TRUE(addinat(doc, a, "Co1", "Co1", ImportOptions{}));
    EXPECT_EQ(inat[0][0].type, 8);
    EXPECT_STREQ(inat[0][0].occ[0].element, "O");
    AtomSite b = atomat("CA1", 0, 0, 0);
    copytext(b.occ[0].element, "C");
    ASSERT_TRUE(addinat(doc, b, "CA1", "CA1", ImportOptions{}));
    EXPECT_EQ(inat[0][1].type, 6);
    AtomSite c = atomat("Q1", 0, 0, 0);
    c.type = 300;  // a scattering number past the element codes stands as it is
    ASSERT_TRUE(addinat(doc, c, "Q1", "", ImportOptions{}));
    EXPECT_STREQ(inat[0][2].occ[0].element, "");
    EXPECT_EQ(inat[0][2].occ[0].scatno, 300);
}

TEST_F(Building, CoincidentAtomsBecomeOneSiteWithSeveralOccupants) {
    addinat(doc, atomat("Fe1", 0.1, 0.2, 0.3), "Fe1", "", ImportOptions{});
    addinat(doc, atomat("O1", 0.5, 0.5, 0.5), "O1", "", ImportOptions{});
    addinat(doc, atomat("Mn1", 0.1002, 0.2, 0.3), "Mn1", "", ImportOptions{});
    addinat(doc, atomat("Co1", 0.1, 0.1998, 0.3004), "Co1", "", ImportOptions{});
    mergedups(doc);
    ASSERT_EQ(natoms(0), 2);
    EXPECT_EQ(inat[0][0].nocc, 3);
    EXPECT_STREQ(inat[0][0].occ[1].element, "Mn");
    EXPECT_STREQ(inat[0][0].occ[2].element, "Co");
    EXPECT_STREQ(inat[0][1].label, "O1");
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("Duplicate atoms (multiple occupancies?) are being consolidated", "Message"));
}

// Atoms of one element at one place are parts of the site while their
// occupancies add up to one, each part allowed 0.01 for the rounding of the
// printed value; beyond that the later atoms repeat the site's atom and are
// left out. Other elements join the site whatever the sum.
TEST_F(Building, RepeatsAtOnePlaceAreLeftOut) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, double>> atoms;
        std::vector<double> kept;  // the occupancies of the site
        int repeats;
    } cases[] = {
        {"two halves", {{"Fe1", 0.5}, {"Fe2", 0.5}}, {0.5, 0.5}, 0},
        {"three thirds rounded up", {{"Cl1", 0.34}, {"Cl2", 0.34}, {"Cl3", 0.34}}, {0.34, 0.34, 0.34}, 0},
        {"four quarters at 0.26", {{"O1", 0.26}, {"O2", 0.26}, {"O3", 0.26}, {"O4", 0.26}}, {0.26, 0.26, 0.26, 0.26}, 0},
        {"two halves at 0.51", {{"Fe1", 0.51}, {"Fe2", 0.51}}, {0.51, 0.51}, 0},
        {"listed twice at 1", {{"H1", 1}, {"H2", 1}}, {1}, 1},
        {"listed twice at 0.8", {{"H1", 0.8}, {"H2", 0.8}}, {0.8}, 1},
        {"0.6 and 0.6", {{"C1", 0.6}, {"C2", 0.6}}, {0.6}, 1},
        {"another element at full occupancy", {{"Fe1", 1}, {"Mn1", 1}, {"Fe2", 1}}, {1, 1}, 1},
        {"more than one in all: the first alone stays", {{"F1", 0.5}, {"F2", 0.5}, {"F3", 0.5}}, {0.5}, 2},
        {"a later element's repeats: its first stays", {{"Fe1", 1}, {"O1", 1}, {"O2", 1}}, {1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi told;
        atomsatoneplace(c.atoms);
        ASSERT_EQ(natoms(0), 1);
        ASSERT_EQ(inat[0][0].nocc, int(c.kept.size()));
        for (std::size_t k = 0; k < c.kept.size(); ++k) EXPECT_DOUBLE_EQ(inat[0][0].occ[k].sof, c.kept[k]);
        EXPECT_EQ(told.said_part("at the same place (occupancies adding up to more than one)"), c.repeats > 0);
        if (c.repeats == 2) {
            EXPECT_TRUE(told.said("2 atoms repeat earlier atoms at the same place (occupancies adding up to more "
                                  "than one) and were left out",
                                  "Message"));
        }
        if (c.repeats == 1) {
            EXPECT_TRUE(told.said("1 atom repeats an earlier atom at the same place (occupancies adding up to more "
                                  "than one) and was left out",
                                  "Message"));
        }
    }
}

// A row given again at one place (the same label, element and occupancy) is
// that atom listed twice, whatever the occupancies add up to: it is left out
// and said, and the parts of the site are counted without it (Fe1 0.5 given
// twice beside Fe2 0.5 is a site of two halves, not three halves of which
// two repeat one atom). Another label at the same occupancy is a part.
TEST_F(Building, ARowGivenAgainRepeatsItsAtom) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, double>> atoms;
        std::vector<double> kept;
        const char* said;
    } cases[] = {
        {"a third given twice", {{"Cl1", 0.33}, {"Cl1", 0.33}}, {0.33},
         "1 atom repeats an earlier atom at the same place (the same label and occupancy) and was left out"},
        {"a half given twice beside another half", {{"Fe1", 0.5}, {"Fe1", 0.5}, {"Fe2", 0.5}}, {0.5, 0.5},
         "1 atom repeats an earlier atom at the same place (the same label and occupancy) and was left out"},
        {"a later part given twice", {{"Fe1", 0.25}, {"Fe2", 0.25}, {"Fe2", 0.25}}, {0.25, 0.25},
         "1 atom repeats an earlier atom at the same place (the same label and occupancy) and was left out"},
        {"a whole atom given twice, said by its sum", {{"Na1", 1}, {"Na1", 1}}, {1},
         "1 atom repeats an earlier atom at the same place (occupancies adding up to more than one) and was left "
         "out"},
        {"both reasons", {{"K1", 0.4}, {"K1", 0.4}, {"K2", 0.4}, {"K3", 0.4}}, {0.4},
         "3 atoms repeat earlier atoms at the same place (1 of the same label and occupancy, 2 with occupancies "
         "adding up to more than one) and were left out"},
        {"another label at the same occupancy", {{"O1", 0.25}, {"O2", 0.25}}, {0.25, 0.25}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi told;
        atomsatoneplace(c.atoms);
        ASSERT_EQ(natoms(0), 1);
        ASSERT_EQ(inat[0][0].nocc, int(c.kept.size()));
        for (std::size_t k = 0; k < c.kept.size(); ++k) EXPECT_DOUBLE_EQ(inat[0][0].occ[k].sof, c.kept[k]);
        if (c.said[0]) EXPECT_TRUE(told.said(c.said, "Message"));
        else EXPECT_FALSE(told.said_part("repeat"));
    }
}

TEST_F(Building, AnEleventhOccupantIsDroppedWithAWarning) {
    for (int i = 0; i < 12; ++i) {
        // Twelve parts of one site, each of its own label (a row given again
        // repeats its atom).
        const std::string label = "Fe" + std::to_string(i + 1);
        AtomSite part = atomat(label.c_str(), 0.25, 0.25, 0.25);
        part.occ[0].sof = 0.05;
        addinat(doc, part, label.c_str(), "", ImportOptions{});
    }
    mergedups(doc);
    ASSERT_EQ(natoms(0), 1);
    EXPECT_EQ(inat[0][0].nocc, 10);
    EXPECT_TRUE(user.said("Limit reached for occupants of one site: 10\n2 occupants left out", "Warning"));
    ASSERT_EQ(user.messages.size(), 2u) << "the consolidation, and the limit once";
}

// The consolidation finds, for every atom, the same first match as a scan of
// every earlier kept atom: checked on clusters of near and far neighbours and
// on atoms far from all others.
TEST_F(Building, ConsolidationMatchesThePairwiseScan) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> centre(-3, 3), jitter(-0.0009, 0.0009);
    std::vector<AtomSite> atoms;
    for (int i = 0; i < 400; ++i) {
        AtomSite s = atomat(("A" + std::to_string(i)).c_str(), 0, 0, 0);
        if (i > 0 && rng() % 3 == 0) {
            const AtomSite& near = atoms[rng() % atoms.size()];
            for (int c = 0; c < 3; ++c) s.xyz[c] = near.xyz[c] + jitter(rng);
        } else {
            for (int c = 0; c < 3; ++c) s.xyz[c] = std::round(centre(rng) * 50) / 50;
        }
        if (i == 7) s.xyz[1] = std::nan("");
        // Far-off atoms, one pair of them coincident: the grid spans the
        // middle of the atoms and puts these into its edge cells.
        if (i == 11) s.xyz[0] = 1e9;
        if (i == 12)
            for (int c = 0; c < 3; ++c) s.xyz[c] = atoms[11].xyz[c] + (c == 1 ? 0.0002 : 0);
        if (i == 13) s.xyz[2] = -1e12;
        atoms.push_back(s);
    }
    // The pairwise scan, as the consolidation was first written.
    std::vector<AtomSite> want = atoms;
    for (std::size_t i = 1; i < want.size();) {
        std::size_t match = want.size();
        for (std::size_t j = 0; j < i && match == want.size(); ++j) {
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::fabs(want[i].xyz[c] - want[j].xyz[c]) < postol;
            if (same) match = j;
        }
        if (match == want.size()) {
            ++i;
            continue;
        }
        if (want[match].nocc < kMaxOcc) want[match].occ[want[match].nocc++] = want[i].occ[0];
        want.erase(want.begin() + std::ptrdiff_t(i));
    }
    for (const AtomSite& s : atoms) addinat(doc, s, s.label, "", ImportOptions{});
    mergedups(doc);
    ASSERT_EQ(natoms(0), int(want.size()));
    for (int i = 0; i < natoms(0); ++i) {
        EXPECT_STREQ(inat[0][i].label, want[std::size_t(i)].label) << i;
        ASSERT_EQ(inat[0][i].nocc, want[std::size_t(i)].nocc) << i;
        for (int k = 0; k < inat[0][i].nocc; ++k) EXPECT_STREQ(inat[0][i].occ[k].label, want[std::size_t(i)].occ[k].label);
    }
    EXPECT_LT(natoms(0), 400);
}

TEST_F(Building, DataSetNamesUpToTheLimit) {
    DataSetNames names;
    EXPECT_TRUE(adddataset(names, "first", 1));
    EXPECT_TRUE(adddataset(names, "hundredth", 100));
    EXPECT_EQ(names.count, 100);
    EXPECT_STREQ(names.name(100), "hundredth");
    EXPECT_STREQ(names.name(1), "first");
    EXPECT_STREQ(names.name(2), "");
    EXPECT_TRUE(adddataset(names, std::string(40, 'N').c_str(), 2));
    EXPECT_EQ(names.count, 2) << "the count is the data set listed last";
    EXPECT_STREQ(names.name(2), std::string(31, 'N').c_str()) << "a name is cut to 31 bytes";
    EXPECT_STREQ(names.name(100), "hundredth");
    EXPECT_TRUE(user.messages.empty());
    EXPECT_FALSE(adddataset(names, "too many", 101));
    EXPECT_FALSE(adddataset(names, "none", 0));
    EXPECT_EQ(names.count, 2);
    EXPECT_TRUE(user.said("More than 100 data sets: remainder ignored", "Message"));
}

TEST_F(Building, AxesFromTheCell) {
    struct Case {
        double c[6];
        int axestype, rhomb, unique;
    } cases[] = {
        {{5, 5, 5, 60, 60, 60}, 4, 1, 0},   {{1, 1, 1, 90, 90, 90}, 8, 0, 0},
        {{4, 4, 4, 90, 90, 90}, 7, 0, 0},   {{4, 4, 6, 90, 90, 90}, 5, 0, 0},
        {{4, 5, 6, 90, 90, 90}, 3, 0, 0},   {{3, 3, 5, 90, 90, 120}, 6, 0, 0},
        {{4, 5, 6, 90, 100, 90}, 2, 0, 0},  {{4, 5, 6, 100, 90, 90}, 2, 0, 1},
        {{4, 5, 6, 90, 90, 100}, 2, 0, 2},  {{4, 5, 6, 80, 95, 105}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        resetset(doc, 0);
        for (int i = 0; i < 3; ++i) {
            xtal[0].cell[i] = c.c[i];
            xtal[0].cell[i + 3] = c.c[i + 3] * degtorad;
        }
        axesfromcell(xtal[iset]);
        EXPECT_EQ(xtal[0].axestype, c.axestype) << c.c[0] << " " << c.c[3];
        EXPECT_EQ(xtal[0].rhombaxes, c.rhomb);
        EXPECT_EQ(xtal[0].uniqueaxis, c.unique);
    }
}

TEST_F(Building, TemperatureFactorsByLabel) {
    addinat(doc, atomat("Si1", 0, 0, 0), "Si1", "", ImportOptions{});
    addinat(doc, atomat("O1", 0.5, 0, 0), "O1", "", ImportOptions{});
    const double v[6] = {0.7, 0, 0, 0, 0, 0};
    settfbylabel(doc, "O1", v, 0, 6, false);
    EXPECT_EQ(inat[0][1].tftype, 6);
    EXPECT_DOUBLE_EQ(inat[0][1].tfiso, 0.7);
    EXPECT_DOUBLE_EQ(inat[0][1].tfaniso[0], 0.7);
    settfbylabel(doc, "Na1", v, 0, 6, false);
    EXPECT_TRUE(user.said("Temperature factor atom label not identified", "Message"));
}

TEST_F(Building, TemperatureFactorsByLabelAndAtomNumber) {
    // ICSD style: the atom number sits in mult; two characters are tried first,
    // then one.
    const char* labels[] = {"O", "Os", "O", "Si"};
    const int numbers[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) {
        AtomSite s = atomat(labels[i], 0.1 * i, 0, 0);
        s.mult = numbers[i];
        addinat(doc, s, labels[i], "", ImportOptions{});
    }
    const double v[6] = {1, 2, 3, 4, 5, 6};
    settfbylabel(doc, "Os", v, 2, 4, true);
    EXPECT_EQ(inat[0][1].tftype, 4);
    settfbylabel(doc, "O", v, 2, 6, true);  // "O" against "Os": two characters differ
    EXPECT_EQ(inat[0][2].tftype, 6);
    EXPECT_DOUBLE_EQ(inat[0][2].tfiso, 1);
    settfbylabel(doc, "Sx", v, 2, 8, true);  // no two-character match: "S" of Si
    EXPECT_EQ(inat[0][3].tftype, 8);
    EXPECT_DOUBLE_EQ(inat[0][3].tfaniso[5], 6);
    EXPECT_TRUE(user.messages.empty());

    // A label that fills all seven bytes of the record, without a terminator.
    AtomSite full = atomat("", 0.9, 0, 0);
    std::memcpy(full.label, "Ca12345", 7);
    copytext(full.typesym, "4a");
    addinat(doc, full, "Ca12345", "", ImportOptions{});
    settfbylabel(doc, "Ca12345", v, 0, 10, false);
    EXPECT_EQ(inat[0][4].tftype, 10);
    settfbylabel(doc, "Ca123454", v, 0, 6, false);
    EXPECT_TRUE(user.said("Temperature factor atom label not identified", "Message"));
    EXPECT_EQ(inat[0][4].tftype, 10);
}

TEST_F(Building, ShelxIgnoreList) {
    EXPECT_TRUE(shxignored(importoptions, "REM this is a remark"));
    EXPECT_TRUE(shxignored(importoptions, "$H"));
    EXPECT_TRUE(shxignored(importoptions, "sfac C H"));
    EXPECT_FALSE(shxignored(importoptions, "CELL 0.71 5 5 5 90 90 90"));
    EXPECT_TRUE(shxignore(importoptions, "ABCD"));
    EXPECT_TRUE(shxignored(importoptions, "ABCD 1 2"));
    while (nshxcmds < 100) shxignore(importoptions, "WXYZ");
    // A full list takes no more and says nothing: the reader that met the
    // word says it in its record.
    EXPECT_FALSE(shxignore(importoptions, "QQQQ"));
    EXPECT_EQ(nshxcmds, 100);
    EXPECT_FALSE(shxignored(importoptions, "QQQQ"));
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(Building, CompleteCellFillsWhatTheAxesFix) {
    ImportHeader h{};
    h.axestype = 2;
    double c[6] = {4, 5, 6, 100, 90, 90};
    std::memcpy(h.cell, c, sizeof c);
    completecell(&h);
    EXPECT_DOUBLE_EQ(h.cell[4], 100);
    EXPECT_DOUBLE_EQ(h.cell[3], 90);
    EXPECT_EQ(h.uniqueaxis, 1);
    h = ImportHeader{};
    h.axestype = 4;
    h.rhombaxes = 2;
    h.cell[0] = 5;
    h.cell[3] = 70;
    completecell(&h);
    EXPECT_DOUBLE_EQ(h.cell[2], 5);
    EXPECT_DOUBLE_EQ(h.cell[5], 70);
}

TEST_F(Building, OccupanciesRelativeToTheGeneralPositionAreRescaled) {
    // P 1 21/c 1: two lines, centrosymmetric, so the general position has 4.
    makestructure(5, 6, 7, 90, 100, 90, "P 1 21/c 1", {{"Fe1", 0, 0, 0}, {"O1", 0.1, 0.2, 0.3}});
    inat[0][0].occ[0].sof = 0.5;  // on the inversion centre: 2 positions
    inat[0][0].nocc = 2;
    inat[0][0].occ[1].sof = 0.25;
    inat[0][1].occ[0].sof = 1;
    trlisting = 0;
    scaleocc(doc, false);
    EXPECT_EQ(trlisting, 1);
    trlisting = 0;
    EXPECT_EQ(inat[0][0].mult, 2);
    EXPECT_DOUBLE_EQ(inat[0][0].occ[0].sof, 1.0);
    EXPECT_DOUBLE_EQ(inat[0][0].occ[1].sof, 0.5);
    EXPECT_EQ(inat[0][1].mult, 4);
    EXPECT_DOUBLE_EQ(inat[0][1].occ[0].sof, 1.0);

    // C centring doubles the factor: the general position of C 1 2/c 1 has 8.
    makestructure(5, 6, 7, 90, 100, 90, "C 1 2/c 1", {{"O1", 0.1, 0.2, 0.3}});
    inat[0][0].occ[0].sof = 1;
    scaleocc(doc, false);
    trlisting = 0;
    EXPECT_EQ(inat[0][0].mult, 8);
    EXPECT_DOUBLE_EQ(inat[0][0].occ[0].sof, 1.0);

    // No operator lines: a factor of 0 would wipe the occupancies; they stay.
    makestructure(5, 6, 7, 90, 100, 90, nullptr, {{"O1", 0.1, 0.2, 0.3}});
    inat[0][0].occ[0].sof = 0.7;
    scaleocc(doc, false);
    trlisting = 0;
    EXPECT_DOUBLE_EQ(inat[0][0].occ[0].sof, 0.7);
}

TEST_F(Building, VectorLengthsThroughTheMetric) {
    xtal[0].cell[0] = 4;
    xtal[0].cell[1] = 5;
    xtal[0].cell[2] = 6;
    AtomSite a = atomat("Fe1", 0, 0, 0);
    a.vec[0] = 0.5;
    a.vec[1] = 0.2;
    addinat(doc, a, "Fe1", "", ImportOptions{});
    AtomSite b = atomat("Fe2", 0, 0, 0);
    b.vec[2] = 0.002;  // q = 0.000144: below 0.0002, kept as q
    addinat(doc, b, "Fe2", "", ImportOptions{});
    veclengths(doc);
    EXPECT_NEAR(inat[0][0].veclen, std::sqrt(4.0 + 1.0), 1e-6);  // 90 degrees by the program's pi
    EXPECT_NEAR(inat[0][1].veclen, 0.000144, 1e-15);
}
