// The Ravel ATOMS input reader: real files, keyword lines and their tokens,
// the rhombohedral and hexagonal settings of R groups, and the atom list.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

double deg(double radians) { return radians / degtorad; }

void expectcell(const double (&want)[6]) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xtal[0].cell[i], want[i], 1e-9) << i;
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(deg(xtal[0].cell[i]), want[i], 1e-4) << i;
}

TEST(Ravel, RealFiles) {
    {
        // Hexagonal a and c of an R group: the hexagonal setting, not a
        // rhombohedral one; the trailer's "!!&&" lines are no atoms.
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(20, datafile("atoms/LaCoO3.inp")));
        expectcell({5.44864, 5.44864, 13.1035, 90, 90, 120});
        EXPECT_EQ(xtal[0].sgnumber, 167);
        EXPECT_EQ(std::string(xtal[0].hmsymbol).substr(std::strlen(xtal[0].hmsymbol) - 2), ":H") << xtal[0].hmsymbol;
        EXPECT_EQ(natin, 3);
        EXPECT_FALSE(user.said_part("Duplicate atoms"));
        EXPECT_EQ(cellcount(), 30);
        EXPECT_STREQ(title, " formula:  LaCoO3");
    }
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(20, datafile("atoms/hydrozincite.inp")));
        expectcell({13.62, 6.30, 5.42, 90, 95.8333, 90});
        EXPECT_EQ(xtal[0].sgnumber, 12);
        EXPECT_EQ(natin, 9);
        EXPECT_EQ(inat[0][8].type, 8);
        EXPECT_STREQ(inat[0][8].label, "OH2");
        EXPECT_EQ(cellcount(), 38);
    }
}

struct Case {
    const char* name;
    std::string text;
    std::function<void(ScriptedUi&)> check;
    bool ok = true;  // the import succeeds
};

TEST(Ravel, KeywordsRunTogetherAndComments) {
    {
        // "a=4.653" without blanks, a "," between keywords, "!" and "#"
        // comments on the space, cell and atom lines: C 2/c with Cu at 4c
        // and O at 4e.
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(20, datafile("own/CuO_tenorite.inp")));
        expectcell({4.653, 3.410, 5.108, 90, 99.4833, 90});
        EXPECT_EQ(xtal[0].sgnumber, 15);
        EXPECT_EQ(natin, 2);
        EXPECT_STREQ(inat[0][1].typesym, "");
        EXPECT_EQ(cellcount(), 8);
    }
    {
        // alpha on the line of a: rhombohedral As, 2 positions in the cell.
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(20, datafile("own/As_rhombohedral.inp")));
        expectcell({4.131, 4.131, 4.131, 54.16667, 54.16667, 54.16667});
        EXPECT_EQ(xtal[0].sgnumber, 166);
        EXPECT_EQ(xtal[0].rhombaxes, 1);
        EXPECT_EQ(cellcount(), 2);
    }
}

TEST(Ravel, Keywords) {
    const char atoms[] = "atom\nSi 0 0 0 Si1\n";
    const Case cases[] = {
        {"a title keeps its blanks, up to a !", std::string("title = YBCO ! comment\ntitle second\n") + atoms,
         [](ScriptedUi&) { EXPECT_STREQ(title, " = YBCO "); }},
        {"a symbol with equals signs", std::string("space = P 42/m n m\na = 4.1 c = 3.2\n") + atoms,
         [](ScriptedUi&) { EXPECT_EQ(xtal[0].sgnumber, 136); }},
        {"an R group on rhombohedral axes from alpha alone",
         std::string("space R -3 m\na = 5.0\nalpha = 46.5\n") + atoms,
         [](ScriptedUi&) {
             expectcell({5, 5, 5, 46.5, 46.5, 46.5});
             EXPECT_EQ(xtal[0].sgnumber, 166);
             EXPECT_EQ(xtal[0].rhombaxes, 1);
         }},
        {"a hexagonal group sets gamma", std::string("space P 63/m m c\na = 3.2 c = 5.2\n") + atoms,
         [](ScriptedUi&) { expectcell({3.2, 3.2, 5.2, 90, 90, 120}); }},
        {"b, c, beta and gamma lines set their own quantity",
         std::string("space P 1\na = 3\nb=4\nc     = 5\nalpha = 80 beta = 85\ngamma =  95\nbeta=86\n") + atoms,
         [](ScriptedUi&) { expectcell({3, 4, 5, 80, 86, 95}); }},
        {"keywords in either case; the last value stands", std::string("space P 1\nA = 5.0\na=6\n") + atoms,
         [](ScriptedUi&) { expectcell({6, 6, 6, 90, 90, 90}); }},
        {"a keyword without a number after it changes nothing",
         std::string("space P 1\na = 5.0\ncore = C  rmax = 6.0 b = x\n") + atoms,
         [](ScriptedUi&) { expectcell({5, 5, 5, 90, 90, 90}); }},
        {"a line of dashes ends the atoms", "space P 1\na = 5\natom\nSi 0 0 0 Si1\n# x\n\n-----\nO .5 .5 .5 O1\n",
         [](ScriptedUi&) { EXPECT_EQ(natin, 1); }},
        {"lines without an element and three numbers are no atoms",
         "space P 1\na = 5\natom\n!!&& Local\nSi 0 0 0 Si1\nO .5 x .5 O1\n12 .1 .1 .1 N1\nO .2 .2 .2 O2 extra\n",
         [](ScriptedUi&) {
             ASSERT_EQ(natin, 2);
             EXPECT_STREQ(inat[0][1].label, "O2");
             EXPECT_STREQ(inat[0][1].typesym, "extra");
         }},
        {"no atom line", "title t\nspace P 1\na = 5\n",
         [](ScriptedUi& u) {
             EXPECT_TRUE(u.said("End of file or read error", "Error"));
             EXPECT_TRUE(u.said("No atoms found in import file", "Error"));
         },
         false},
        {"a long symbol keeps room for its suffix", "space R" + std::string(60, ' ') + "\na = 5\n" + atoms,
         [](ScriptedUi&) { EXPECT_LE(std::strlen(xtal[0].hmsymbol), 39u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_EQ(importpath(20, writefile("t.inp", c.text)), c.ok);
        c.check(user);
    }
}

}  // namespace
