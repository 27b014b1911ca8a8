// The origin choice of a bare symbol of a group with two: the Wyckoff
// multiplicities it goes by against cctbx's tables, which symbols name their
// choice, and the order of the rules on small atom lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/originchoice.h"
#include "core/sginfo.h"  // TabSgName, LookupTabSgName
#include "core/testing/command.h"
#include "core/xtal.h"

namespace {

AtomSite originatom(double x, double y, double z, int mult = 0, const char* letter = "") {
    AtomSite a{};
    a.xyz[0] = x, a.xyz[1] = y, a.xyz[2] = z;
    a.nocc = 1;
    a.occ[0].sof = 1;
    a.mult = mult;
    std::strncpy(a.typesym, letter, sizeof a.typesym - 1);
    return a;
}

}  // namespace

// Every group of two origin choices in the symbol table: the multiplicity of
// each Wyckoff letter is cctbx's (sgtbx's Wyckoff table, origin choice 1 and
// 2 alike), and a letter beyond the group's gives none.
TEST(OriginChoice, WyckoffMultiplicitiesAreCctbxs) {
    std::vector<int> numbers;
    for (const TabSgNameRow* r = TabSgName; r->HallSymbol[0]; ++r)
        if (r->Extension && r->Extension[0] == '1' && (numbers.empty() || numbers.back() != r->SgNumber))
            numbers.push_back(r->SgNumber);
    ASSERT_EQ(numbers.size(), 24u);
    std::string list;
    for (int n : numbers) list += std::to_string(n) + " ";
    int status = 0;
    const std::string cctbx = runcommand(
        "/usr/bin/python3 -c 'import sys\nfrom cctbx import sgtbx\nfor n in sys.argv[1:]:\n"
        " for c in (\"1\", \"2\"):\n"
        "  t = sgtbx.space_group_info(n + \":\" + c).wyckoff_table()\n"
        "  print(n, \" \".join(\"%s%d\" % (t.position(k).letter(), t.position(k).multiplicity()) "
        "for k in range(t.size())))' " + list,
        status);
    ASSERT_EQ(status, 0) << cctbx;
    std::istringstream in(cctbx);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        std::istringstream words(line);
        int number = 0;
        words >> number;
        char last = 'a';
        for (std::string w; words >> w;) {
            SCOPED_TRACE(std::to_string(number) + " " + w);
            EXPECT_EQ(wyckoffmult(number, w[0]), std::stoi(w.substr(1)));
            last = std::max(last, w[0]);
        }
        EXPECT_EQ(wyckoffmult(number, char(last + 1)), 0) << number;
    }
    EXPECT_EQ(lines, 48);
    EXPECT_EQ(wyckoffmult(225, 'a'), 0);  // a group of one origin
}

// A symbol names its origin by a setting code or by the S and Z of the old
// tables; the bare symbol and the number do not.
TEST(OriginChoice, SymbolsThatNameTheirChoice) {
    const struct {
        const char* symbol;
        bool names;
    } cases[] = {
        {"F d -3 m", false}, {"F d -3 m:1", true}, {"F d -3 m :2", true}, {"Fd-3mS", true}, {"F d -3 m Z", true},
        {"227", false},      {"227:2", true},      {"P n n n", false},    {"", false},          {"S", false},
    };
    for (const auto& c : cases) EXPECT_EQ(namesorigin(c.symbol), c.names) << c.symbol;
    EXPECT_FALSE(namesorigin(nullptr));
}

// The rules in their order: the file's multiplicities (when only one choice
// has them all), its Wyckoff letters, fewer positions, the row given; a
// multiplicity that fits neither choice decides nothing. A group of one
// origin choice gives its own row and choice 0.
TEST(OriginChoice, RulesInTheirOrder) {
    const TabSgNameRow* bare = LookupTabSgName("F d -3 m", 0);
    ASSERT_NE(bare, nullptr);
    ASSERT_STREQ(bare->Extension, "2");
    const struct {
        const char* name;
        std::vector<AtomSite> atoms;
        int choice;
        const char* why;
    } cases[] = {
        {"multiplicity 8 at 0 0 0", {originatom(0, 0, 0, 8)}, 1,
         "the site multiplicities the file gives are those of origin choice 1"},
        {"multiplicity 16 at 0 0 0", {originatom(0, 0, 0, 16)}, 2,
         "the site multiplicities the file gives are those of origin choice 2"},
        {"multiplicity 12 fits neither", {originatom(0, 0, 0, 12)}, 1,
         "the atoms take fewer positions in the cell with it (8 against 16)"},
        {"letter c at 0 0 0", {originatom(0, 0, 0, 0, "c")}, 2,
         "the Wyckoff letters the file gives are those of origin choice 2"},
        {"letter 8a at 1/8", {originatom(0.125, 0.125, 0.125, 0, "8a")}, 2,
         "the Wyckoff letters the file gives are those of origin choice 2"},
        {"letter 16a, no symbol of this group", {originatom(0, 0, 0, 0, "16a")}, 1,
         "the atoms take fewer positions in the cell with it (8 against 16)"},
        {"a tag, no letter", {originatom(0.125, 0.125, 0.125, 0, "Si")}, 2,
         "the atoms take fewer positions in the cell with it (8 against 16)"},
        {"a general position", {originatom(0.01, 0.02, 0.03)}, 2,
         "the atoms take as many positions with either, and it is the table's default"},
        {"no atoms", {}, 2, "the atoms take as many positions with either, and it is the table's default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OriginChoice oc = originchoice(bare, c.atoms.data(), int(c.atoms.size()));
        EXPECT_EQ(oc.choice, c.choice);
        ASSERT_NE(oc.row, nullptr);
        EXPECT_EQ(oc.row->Extension[0], char('0' + c.choice));
        EXPECT_EQ(oc.row->SgNumber, 227);
        EXPECT_EQ(oc.why, c.why);
    }
    const TabSgNameRow* one = LookupTabSgName("F m -3 m", 0);
    ASSERT_NE(one, nullptr);
    const AtomSite at = originatom(0, 0, 0, 4);
    const OriginChoice oc = originchoice(one, &at, 1);
    EXPECT_EQ(oc.choice, 0);
    EXPECT_EQ(oc.row, one);
}

// Spinel's positions tie (8 + 16 + 32 in either choice). Given its cell, the
// choice in which no two atoms stand closer than they can is taken: origin-1
// coordinates (Mg 0, Al 5/8, O 0.387) put Al 0.168 A from an O in choice 2
// (0.012 x 8.08 x sqrt 3, by hand; gemmi's nearest image 0.1679), origin-2
// coordinates (Mg 1/8, Al 1/2, O 0.2624) put O 0.283 A from its own image in
// choice 1 (gemmi 0.2834). Atoms that stand apart in both leave it to the
// table's default, said as such; without a cell, as before.
TEST(OriginChoice, ContactsDecideWherePositionsTie) {
    const TabSgNameRow* bare = LookupTabSgName("F d -3 m", 0);
    ASSERT_NE(bare, nullptr);
    const double deg = M_PI / 180;
    const double cubic[6] = {8.08, 8.08, 8.08, 90 * deg, 90 * deg, 90 * deg};
    auto typed = [](AtomSite a, const char* label, int type) {
        std::strncpy(a.label, label, sizeof a.label - 1);
        a.type = type;
        return a;
    };
    const std::vector<AtomSite> origin1 = {typed(originatom(0, 0, 0), "Mg1", 12),
                                           typed(originatom(0.625, 0.625, 0.625), "Al1", 13),
                                           typed(originatom(0.387, 0.387, 0.387), "O1", 8)};
    const std::vector<AtomSite> origin2 = {typed(originatom(0.125, 0.125, 0.125), "Mg1", 12),
                                           typed(originatom(0.5, 0.5, 0.5), "Al1", 13),
                                           typed(originatom(0.2624, 0.2624, 0.2624), "O1", 8)};
    const std::vector<AtomSite> lone = {typed(originatom(0.01, 0.02, 0.03), "O1", 8)};
    const struct {
        const char* name;
        const std::vector<AtomSite>& atoms;
        const double* cell;
        int choice;
        const char* why;
    } cases[] = {
        {"origin-1 spinel", origin1, cubic, 1,
         "the atoms take as many positions with either, and with origin choice 2 Al1 would stand 0.17 A from O1, "
         "closer than any two atoms can"},
        {"origin-2 spinel", origin2, cubic, 2,
         "the atoms take as many positions with either, and with origin choice 1 O1 would stand 0.28 A from an "
         "image of itself, closer than any two atoms can"},
        {"a lone atom", lone, cubic, 2,
         "the file cannot tell which: the atoms take as many positions with either and stand apart in both, and it "
         "is the table's default"},
        {"origin-1 spinel without its cell", origin1, nullptr, 2,
         "the atoms take as many positions with either, and it is the table's default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OriginChoice oc = originchoice(bare, c.atoms.data(), int(c.atoms.size()), c.cell);
        EXPECT_EQ(oc.choice, c.choice);
        EXPECT_EQ(oc.why, c.why);
    }
}
