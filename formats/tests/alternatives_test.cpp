// The choices among alternatives on their own: which disorder groups are
// read (distances worked by hand on a cubic cell of 10 A), which location of
// an atom, which model. The readers' tests show them on files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <limits>
#include <map>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/alternatives.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

struct AltMember {
    long group;
    std::array<double, 3> xyz;
    double occ;
    int element;
};

// Sites of carbon alternatives on a cubic cell of 10 A, worked by hand: each
// site's two alternatives lie 0.4 A apart along x, neighbouring sites 1.1 A
// apart (the second alternative of one to the first of the next), each
// alternative at occupancy 0.5. altsite(s, k) is alternative k of site s.
std::array<double, 3> altsite(int s, int k) { return {0.10 + 0.15 * s + 0.04 * k, 0.5, 0.5}; }

// The pairs "group X of group Y" a disorder note names.
std::map<long, long> altnotepairs(const std::string& note) {
    std::map<long, long> pairs;
    const std::regex pair("group (\\d+)(?: of assembly \\S+)? (?:not imported - an alternative )?of group (\\d+)");
    for (auto it = std::sregex_iterator(note.begin(), note.end(), pair); it != std::sregex_iterator(); ++it)
        pairs[std::stol((*it)[1])] = std::stol((*it)[2]);
    return pairs;
}

}  // namespace

// Of each set of alternatives one group is read: a group at the places of a
// group read, or of its elements beside it (within 4 A, across the cell's
// edge too) completing its occupancy to one, of several such the nearest.
TEST(Alternatives, DisorderGroups) {
    const double cubic[6] = {10, 10, 10, 90, 90, 90};
    const double none[6] = {0, 0, 0, 90, 90, 90};
    const struct {
        const char* name;
        const double* cell;
        std::vector<AltMember> atoms;
        std::vector<long> kept;
    } cases[] = {
        {"at the same place (0.005 A apart), whatever the elements", cubic,
         {{1, {0.1, 0.1, 0.1}, 0.5, 6}, {2, {0.1005, 0.1, 0.1}, 0.5, 7}}, {1}},
        {"0.4 A apart across the cell's edge, occupancies adding up to one", cubic,
         {{1, {0.02, 0.5, 0.5}, 0.6, 6}, {2, {0.98, 0.5, 0.5}, 0.4, 6}}, {1}},
        {"beside it but not completing it", cubic, {{1, {0.02, 0.5, 0.5}, 0.6, 6}, {2, {0.98, 0.5, 0.5}, 0.6, 6}},
         {1, 2}},
        {"of other elements", cubic, {{1, {0.02, 0.5, 0.5}, 0.6, 6}, {2, {0.98, 0.5, 0.5}, 0.4, 7}}, {1, 2}},
        {"5 A apart", cubic, {{1, {0.1, 0.5, 0.5}, 0.6, 6}, {2, {0.6, 0.5, 0.5}, 0.4, 6}}, {1, 2}},
        {"without a cell nothing lies beside", none, {{1, {0.02, 0.5, 0.5}, 0.6, 6}, {2, {0.98, 0.5, 0.5}, 0.4, 6}},
         {1, 2}},
        {"of two sets the nearest (3.5 A and 0.5 A away)", cubic,
         {{1, {0.1, 0.5, 0.5}, 0.6, 6}, {2, {0.5, 0.5, 0.5}, 0.6, 6}, {3, {0.45, 0.5, 0.5}, 0.4, 6}}, {1, 2}},
        {"the median occupancy of the group's atoms", cubic,
         {{1, {0.1, 0.5, 0.5}, 0.7, 6}, {2, {0.12, 0.5, 0.5}, 0.3, 6}, {2, {0.14, 0.5, 0.5}, 0.3, 6},
          {2, {0.16, 0.5, 0.5}, 0.9, 6}},
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisorderGroups groups;
        for (const AltMember& a : c.atoms) groups.add({"", a.group}, a.xyz, a.occ, a.element);
        groups.choose(c.cell);
        std::vector<long> kept;
        for (long g = 1; g <= 3; ++g)
            if (groups.keep({"", g})) kept.push_back(g);
        // Groups the list did not hold are read.
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&c](long g) {
                                      return std::none_of(c.atoms.begin(), c.atoms.end(),
                                                          [g](const AltMember& a) { return a.group == g; });
                                  }),
                   kept.end());
        EXPECT_EQ(kept, c.kept);
    }
    // The note names each group left out with the group read and why; an
    // assembly is a list of its own.
    DisorderGroups groups;
    groups.add({"A", 1}, {0.1, 0.1, 0.1}, 0.5, 6);
    groups.add({"A", 2}, {0.1, 0.1, 0.1}, 0.5, 6);
    groups.add({"B", 2}, {0.1, 0.1, 0.1}, 0.5, 6);
    groups.choose(cubic);
    EXPECT_TRUE(groups.keep({"B", 2}));
    EXPECT_EQ(groups.note(), "");
    EXPECT_FALSE(groups.keep({"A", 2}));
    EXPECT_FALSE(groups.keep({"A", 2}));
    EXPECT_EQ(groups.note(), "2 atoms of disorder group 2 of assembly A not imported - an alternative of group 1, "
                             "which is read (at the same places)");
}

// Neighbouring sets of alternatives of one element in one assembly, with the
// groups numbered in every way a file may number them (1/3 and 2/4 crossed,
// 1/2 and 3/4, every permutation of four and of six numbers) and the rows in
// any order: of each site exactly one alternative is read, and the note
// pairs each group left out with the group read on its own site.
TEST(Alternatives, DisorderSetsNumberedAcross) {
    const double cubic[6] = {10, 10, 10, 90, 90, 90};
    for (int sites : {2, 3}) {
        std::vector<long> numbers(std::size_t(2 * sites));
        std::iota(numbers.begin(), numbers.end(), 1L);
        int tried = 0;
        do {
            // numbers[2s] and numbers[2s + 1] are the groups of site s.
            std::vector<AltMember> atoms;
            for (int s = 0; s < sites; ++s)
                for (int k = 0; k < 2; ++k) atoms.push_back({numbers[std::size_t(2 * s + k)], altsite(s, k), 0.5, 6});
            // The rows in another order each time: reversed, rotated.
            if (tried % 2) std::reverse(atoms.begin(), atoms.end());
            std::rotate(atoms.begin(), atoms.begin() + tried % int(atoms.size()), atoms.end());
            SCOPED_TRACE(testing::Message() << sites << " sites, permutation " << tried);
            ++tried;
            DisorderGroups groups;
            for (const AltMember& a : atoms) groups.add({"", a.group}, a.xyz, a.occ, a.element);
            groups.choose(cubic);
            std::map<long, int> siteof;
            for (int s = 0; s < sites; ++s)
                for (int k = 0; k < 2; ++k) siteof[numbers[std::size_t(2 * s + k)]] = s;
            std::vector<int> read(std::size_t(sites), 0);
            for (const auto& [g, s] : siteof)
                if (groups.keep({"", g})) ++read[std::size_t(s)];
            for (int s = 0; s < sites; ++s) EXPECT_EQ(read[std::size_t(s)], 1) << "site " << s;
            const std::map<long, long> pairs = altnotepairs(groups.note());
            EXPECT_EQ(pairs.size(), std::size_t(sites)) << groups.note();
            for (const auto& [left, of] : pairs) {
                EXPECT_EQ(siteof[left], siteof[of]) << groups.note();
                EXPECT_TRUE(groups.keep({"", of})) << groups.note();
            }
        } while (std::next_permutation(numbers.begin(), numbers.end()));
    }
    // The crossed numbering of a file (sites 1/3 and 2/4), a row repeated:
    // groups 1 and 2 read, and the note names 3 of 1 and 4 of 2.
    DisorderGroups groups;
    groups.add({"", 1}, altsite(0, 0), 0.5, 6);
    groups.add({"", 2}, altsite(1, 0), 0.5, 6);
    groups.add({"", 3}, altsite(0, 1), 0.5, 6);
    groups.add({"", 3}, altsite(0, 1), 0.5, 6);
    groups.add({"", 4}, altsite(1, 1), 0.5, 6);
    groups.choose(cubic);
    for (long g : {1L, 2L}) EXPECT_TRUE(groups.keep({"", g})) << g;
    for (long g : {3L, 3L, 4L}) EXPECT_FALSE(groups.keep({"", g})) << g;
    EXPECT_EQ(groups.note(), "3 atoms of disorder groups not imported - each an alternative of a group that is read: "
                             "group 3 of group 1 (the same elements beside it, occupancies adding up to one); group 4 "
                             "of group 2 (the same elements beside it, occupancies adding up to one)");
}

// Hostile numbers in the groups and the cell: atoms without finite places
// lie beside nothing, occupancies that are no number count as 1, a cell of
// no volume or of huge edges measures without fault; the pair at one place
// still keeps one group, and the lone whole group of carbon stays.
TEST(Alternatives, DisorderHostileNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double flat[6] = {10, 10, 10, 0, 0, 0};
    const double huge[6] = {1e300, 1e300, 1e300, 90, 90, 90};
    const double cubic[6] = {10, 10, 10, 90, 90, 90};
    for (const double* cell : {flat, huge, cubic}) {
        DisorderGroups groups;
        groups.add({"", 1}, {0.1, 0.1, 0.1}, 0.5, 6);
        groups.add({"", 2}, {0.1, 0.1, 0.1}, 0.5, 6);
        groups.add({"", 3}, {nan, 0.1, 0.1}, 0.5, 6);
        groups.add({"", 3}, {inf, -inf, 0.1}, nan, 6);
        groups.add({"", 4}, {1e18, -1e18, 0.3}, inf, 6);
        groups.add({"", 5}, {0.6, 0.6, 0.6}, nan, 8);
        groups.choose(cell);
        EXPECT_TRUE(groups.keep({"", 1}));
        EXPECT_FALSE(groups.keep({"", 2}));
        EXPECT_TRUE(groups.keep({"", 5}));
        EXPECT_FALSE(groups.note().empty());
        (void)groups.keep({"", 3}), (void)groups.keep({"", 4});
    }
}

// Of an atom the first location taken, of a residue position the first
// residue; atoms without a residue number keep every location.
TEST(Alternatives, Locations) {
    AltLocations alts;
    EXPECT_EQ(alts.note(), "");
    EXPECT_FALSE(alts.other("A 1", "ALA", "CA"));
    alts.met("A");
    alts.taken("A");
    EXPECT_TRUE(alts.other("A 1", "ALA", "CA")) << "the atom's second location";
    EXPECT_TRUE(alts.other("A 1", "GLY", "N")) << "a second residue at the position";
    EXPECT_FALSE(alts.other("A 2", "GLY", "CA"));
    alts.met("B");
    alts.taken("B");
    EXPECT_EQ(alts.note(), "Atoms in alternate locations found - accepted the first location given of each atom: 'A' "
                           "for 1 atom, 'B' for 1 atom; 2 atoms not imported");
    alts.unnumbered();
    EXPECT_EQ(alts.note().substr(alts.note().find(';')),
              "; 2 atoms not imported; of atoms without a residue number every location kept (1 atom)");
    // B given first for an atom whose A follows: B is read and the note
    // says so, not 'A'; a letter met on a line never read names nothing.
    AltLocations bfirst;
    bfirst.met("A");  // a line left out before its atom was read
    EXPECT_FALSE(bfirst.other("A 3", "LYS", "CD"));
    bfirst.met("B");
    bfirst.taken("B");
    bfirst.met("A");
    EXPECT_TRUE(bfirst.other("A 3", "LYS", "CD"));
    EXPECT_EQ(bfirst.note(), "Atoms in alternate locations found - accepted only those designated 'B'; 1 atom not "
                             "imported");
    AltLocations unnumbered;
    unnumbered.unnumbered();
    unnumbered.unnumbered();
    EXPECT_EQ(unnumbered.note(),
              "Atoms in alternate locations found without residue numbers - every location kept (2 atoms)");
}

// The first model by records (atoms before the first MODEL record are its
// own; atoms after an ENDMDL a later model's) and by numbers on the rows.
TEST(Alternatives, Models) {
    Models records;
    EXPECT_TRUE(records.atom());
    records.open("1");
    EXPECT_TRUE(records.atom());
    records.close();
    EXPECT_FALSE(records.atom()) << "after ENDMDL";
    records.open("3");
    EXPECT_FALSE(records.atom());
    records.close();
    records.open("4");  // no atoms: not counted
    EXPECT_EQ(records.count(), 3);
    EXPECT_EQ(records.note(), "The file holds 3 models - only the atoms of model 1 were read");

    Models unnamed;
    unnamed.open("");
    EXPECT_TRUE(unnamed.atom());
    unnamed.open("");
    EXPECT_FALSE(unnamed.atom());
    EXPECT_EQ(unnamed.note(), "The file holds 2 models - only the atoms of the first model were read");

    Models numbered;
    for (const char* n : {"2", "2", "5", "2", "7"}) EXPECT_EQ(numbered.numbered(n), std::string(n) == "2") << n;
    EXPECT_EQ(numbered.note(), "The file holds 3 models - only the atoms of model 2 were read");
    Models one;
    EXPECT_TRUE(one.numbered("1"));
    EXPECT_EQ(one.note(), "");
}

// Atom records repeated exactly: a copy where the occupancies overfill the
// site (the first stays), parts of one site where they add up to one at
// most; a PDB file's repeated N and CA records leave one atom each (counted
// by hand: N, CA, C of ALA 1 and N of GLY 2).
TEST(Alternatives, RepeatedAtomRecords) {
    RepeatedAtoms repeats;
    const struct {
        const char* atom;
        const char* xyz;
        double occ;
    } rows[] = {
        {" N   ALA A   1", "10.000  10.000  10.000", 1.0},  // 0
        {" N   ALA A   1", "10.000  10.000  10.000", 1.0},  // 1: a copy
        {" O   HOH A   5", " 1.000   1.000   1.000", 0.5},  // 2
        {" O   HOH A   5", " 1.000   1.000   1.000", 0.5},  // 3: half and half, one site
        {" CA  ALA A   1", "10.000  10.000  10.000", 1.0},  // 4: another name
        {" N   ALA A   1", "10.000  10.000  10.001", 1.0},  // 5: another place
        {" N   ALA A   1", "10.000  10.000  10.000", 1.0},  // 6: a copy
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) repeats.add(rows[i].atom, rows[i].xyz, rows[i].occ, i);
    EXPECT_EQ(repeats.copies(), (std::vector<std::size_t>{1, 6}));
    EXPECT_EQ(repeats.note(), "2 atom records repeat earlier ones (the same name, residue and coordinates, occupancies "
                              "adding up to more than one) and were left out");
    EXPECT_EQ(RepeatedAtoms().note(), "");

    freshstate();
    ScriptedUi user;
    // The N of ALA 1 repeated exactly, serial number and all; its CA again
    // later under another serial number.
    const std::string pdb =
        "CRYST1   20.000   20.000   20.000  90.00  90.00  90.00 P 1           1          \n"
        "ATOM      1  N   ALA A   1      10.000  10.000  10.000  1.00 11.00           N\n"
        "ATOM      1  N   ALA A   1      10.000  10.000  10.000  1.00 11.00           N\n"
        "ATOM      2  CA  ALA A   1      11.450  10.000  10.000  1.00 12.00           C\n"
        "ATOM      3  C   ALA A   1      12.000  11.400  10.000  1.00 13.00           C\n"
        "ATOM      4  CA  ALA A   1      11.450  10.000  10.000  1.00 12.00           C\n"
        "ATOM      5  N   GLY A   2      13.300  11.600  10.000  1.00 14.00           N\n"
        "END\n";
    ASSERT_TRUE(importpath(FmtPdb, writefile("repeated.pdb", pdb)));
    ASSERT_EQ(natoms(0), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inat[0][i].nocc, 1) << inat[0][i].label;
    EXPECT_DOUBLE_EQ(inat[0][0].occ[0].sof, 1.0);
    EXPECT_TRUE(user.said("2 atom records repeat earlier ones (the same name, residue and coordinates, occupancies "
                          "adding up to more than one) and were left out",
                          "Message"));
    int said = 0;
    for (const auto& m : user.messages) said += m.text.find("repeat") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// A CIF file of two neighbouring carbon sites, each in two halves 0.4 A
// apart (the sites 1.1 A apart; worked by hand on a cubic cell of 10 A),
// with a whole carbon beside them: numbered crossed (1/3 and 2/4, as a
// refinement program numbers two parts of one assembly), in order, or
// crossed with the rows reversed, the import keeps one half of each site and
// the whole atom.
TEST(Alternatives, CifCrossedPartsKeepOneHalfOfEachSite) {
    const std::string head = "data_crossed\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
                             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                             "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                             "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                             "_atom_site_disorder_assembly\n_atom_site_disorder_group\n";
    const struct {
        const char* name;
        std::vector<std::string> rows;
    } variants[] = {
        {"crossed", {"C1A C 0.10 0.5 0.5 0.5 . 1", "C2A C 0.25 0.5 0.5 0.5 . 2", "C1B C 0.14 0.5 0.5 0.5 . 3",
                     "C2B C 0.29 0.5 0.5 0.5 . 4", "C9 C 0.70 0.5 0.5 1 . ."}},
        {"in order", {"C1A C 0.10 0.5 0.5 0.5 . 1", "C1B C 0.14 0.5 0.5 0.5 . 2", "C2A C 0.25 0.5 0.5 0.5 . 3",
                      "C2B C 0.29 0.5 0.5 0.5 . 4", "C9 C 0.70 0.5 0.5 1 . ."}},
        {"crossed, rows reversed, a row repeated",
         {"C9 C 0.70 0.5 0.5 1 . .", "C2B C 0.29 0.5 0.5 0.5 . 4", "C1B C 0.14 0.5 0.5 0.5 . 3",
          "C2A C 0.25 0.5 0.5 0.5 . 2", "C1A C 0.10 0.5 0.5 0.5 . 1", "C1A C 0.10 0.5 0.5 0.5 . 1"}},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        std::string text = head;
        for (const std::string& r : v.rows) text += r + "\n";
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtCif, writefile("crossed.cif", text)));
        std::map<std::string, int> kept;
        for (int i = 0; i < natoms(0); ++i) ++kept[inat[0][i].label];
        EXPECT_EQ(kept["C1A"] + kept["C1B"], 1);
        EXPECT_EQ(kept["C2A"] + kept["C2B"], 1);
        EXPECT_EQ(kept["C9"], 1);
        bool named = false;
        for (const auto& m : user.messages) named = named || m.text.find("of disorder group") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

// An atom listed at another symmetry image of itself is the same atom: the
// groups of the crossed file (P 1 21/c 1; 1 and 3 on one carbon site, 2 and 4
// on one oxygen site) keep their choice, groups 1 and 2 read, whichever image
// each atom is listed at (the four images of the group's operations, moved a
// cell on), the operations given by the symbol or by an operator loop.
TEST(Alternatives, AtomsAtAnotherImageKeepTheChoice) {
    const char* const rows[] = {"C2A C 0.20 0.15 0.12 0.6 . 1", "O1A O 0.40 0.30 0.35 0.4 . 2",
                                "C2B C 0.22 0.18 0.10 0.4 . 3", "O1B O 0.42 0.28 0.38 0.6 . 4"};
    // The group's operations, x' = R x + t.
    const int rot[4][3] = {{1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, 1}};
    const double tr[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0, 0, 0}, {0, 0.5, 0.5}};
    const std::string head = "data_crossed\n_cell_length_a 8\n_cell_length_b 9\n_cell_length_c 10\n"
                             "_cell_angle_beta 100\n";
    const std::string symbol = "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n";
    const std::string oploop = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,1/2+y,1/2-z\n-x,-y,-z\nx,1/2-y,1/2+z\n";
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                              "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                              "_atom_site_disorder_assembly\n_atom_site_disorder_group\nC1 C 0.10 0.10 0.10 1 . .\n";
    for (int moved = 0; moved < 4; ++moved)
        for (int op = 1; op < 4; ++op)
            for (int given = 0; given < 2; ++given) {
                SCOPED_TRACE(std::string(rows[moved]) + ", image " + std::to_string(op) +
                             (given ? ", operator loop" : ", symbol"));
                std::string list;
                for (int r = 0; r < 4; ++r) {
                    std::string row = rows[r];
                    if (r == moved) {
                        double xyz[3];
                        std::sscanf(row.c_str() + 6, "%lf %lf %lf", &xyz[0], &xyz[1], &xyz[2]);
                        char place[80];
                        std::snprintf(place, sizeof place, "%.4f %.4f %.4f", rot[op][0] * xyz[0] + tr[op][0] + 1,
                                      rot[op][1] * xyz[1] + tr[op][1], rot[op][2] * xyz[2] + tr[op][2] - 1);
                        row = row.substr(0, 6) + place + row.substr(20);
                    }
                    list += row + "\n";
                }
                freshstate();
                ScriptedUi user;
                user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
                ASSERT_TRUE(importpath(FmtCif, writefile("images.cif", head + (given ? oploop : symbol) + atoms + list)));
                std::vector<std::string> read;
                for (int i = 0; i < natoms(0); ++i) read.push_back(inat[0][i].label);
                EXPECT_EQ(read, (std::vector<std::string>{"C1", "C2A", "O1A"}));
            }
}
