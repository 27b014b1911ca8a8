// The whole group of a data set: orders, centrings and centres found from
// lines, lattice codes and centric flags in every mix, and lines that make no
// group; the names a file gives that group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/cellexp.h"  // genpositions
#include "core/xtal.h"
#include "formats/symgroup.h"
#include "core/textutil.h"  // copytext

TEST(SymGroup, OrdersCentringsAndCentres) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        int latcode, acentric;
        bool ok;
        std::size_t order;
        int found;  // lattice code of the pure translations
        bool centric;
        std::size_t reps;
        bool factored;  // the reps leave the inversion's images out
    };
    const Case cases[] = {
        {"no lines: the identity", {}, 1, 1, true, 1, 1, false, 1, false},
        {"F centric from the flags", {"X,Y,Z;"}, 5, 0, true, 8, 5, true, 1, true},
        {"R 3bar on hexagonal axes", {"X,Y,Z", "-Y,X-Y,Z", "Y-X,-X,Z"}, 7, 0, true, 18, 7, true, 3, true},
        {"I centring written out beside latcode P", {"X,Y,Z", "1/2+X,1/2+Y,1/2+Z"}, 1, 1, true, 2, 6, false, 1, false},
        {"centre off the origin", {"X,Y,Z", "1/2-X,1/2-Y,1/2-Z"}, 1, 1, true, 2, 1, false, 2, false},
        // The centring of the reverse setting is no lattice letter: x+1/3,..
        // and its image under the inversion (-x+2/3,..) differ by a
        // translation that no centring gives, so the inversion stays in the
        // list (a reader may add it before or after an operator).
        {"R 3bar in the reverse setting, centring written out",
         {"X,Y,Z", "-Y,X-Y,Z", "Y-X,-X,Z", "X+1/3,Y+2/3,Z+1/3", "-Y+1/3,X-Y+2/3,Z+1/3", "Y-X+1/3,-X+2/3,Z+1/3",
          "X+2/3,Y+1/3,Z+2/3", "-Y+2/3,X-Y+1/3,Z+2/3", "Y-X+2/3,-X+1/3,Z+2/3"},
         1, 0, true, 18, 1, true, 18, false},
        {"a line that does not parse", {"X,Y,Z", "Q,1,Z"}, 1, 1, false, 0, 1, false, 0, false},
        {"a matrix of no finite group", {"X,Y,Z", "2X,Y,Z"}, 1, 1, false, 0, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrystalDataSet d;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        d.nsymline = int(c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) copytext(d.symline[i], c.lines[i]);
        d.latcode = c.latcode;
        d.acentric = c.acentric;
        const SymGroup g = symgroup(d);
        EXPECT_EQ(g.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(generalpositions(d), genpositions(d)) << "the count of the lines stands in";
            continue;
        }
        EXPECT_EQ(g.ops.size(), c.order);
        EXPECT_EQ(g.latcode, c.found);
        EXPECT_EQ(g.centric, c.centric);
        EXPECT_EQ(g.reps.size(), c.reps);
        EXPECT_EQ(g.inversionfactored, c.factored);
        EXPECT_EQ(generalpositions(d), int(c.order));
    }
}

// What a file calls the group of a set: the symbols of the table setting whose
// operations are exactly the group's, on the set's cell by the import's rule
// (the set's own symbol where it names that setting); a group of no table
// setting has no symbol and a name that names no other group, or none.
TEST(SymGroup, NamesOfTheGroupOnItsCell) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        int latcode, acentric;
        const char* hmsymbol;  // the set's own name
        const double* cell;    // angstroms, degrees
        const char* hm;        // what a file writes ("" for none)
        const char* hall;
        int number;
        const char* label;
    };
    const double mono[6] = {5, 6, 7, 90, 100, 90}, hex[6] = {5, 5, 14, 90, 90, 120}, rho[6] = {5, 5, 5, 50, 50, 50};
    const Case cases[] = {
        {"P 21/n lines named P 21/c", {"X,Y,Z", "1/2-X,1/2+Y,1/2-Z"}, 1, 0, "P 21/c", mono, "P 1 21/n 1", "-P 2yn", 14,
         "P 1 21/n 1"},
        {"P 21/c lines named P 21/c", {"X,Y,Z", "-X,1/2+Y,1/2-Z"}, 1, 0, "P 21/c", mono, "P 21/c", "-P 2ybc", 14,
         "P 21/c"},
        {"R -3 m on hexagonal axes", {"X,Y,Z", "-Y,X-Y,Z", "Y-X,-X,Z", "Y,X,-Z", "X-Y,-Y,-Z", "-X,Y-X,-Z"}, 7, 0,
         "R -3 m", hex, "R -3 m", "-R 3 2\"", 166, "R -3 m"},
        {"R -3 m on rhombohedral axes", {"X,Y,Z", "Z,X,Y", "Y,Z,X", "-Y,-X,-Z", "-X,-Z,-Y", "-Z,-Y,-X"}, 1, 0,
         "R -3 m", rho, "R -3 m", "-P 3* 2", 166, "R -3 m"},
        {"a twofold axis at x = 1/4 named P 1 2 1", {"X,Y,Z", "1/2-X,Y,-Z"}, 1, 1, "P 1 2 1", mono, "", "", 0, ""},
        {"the reverse setting named R -3 m",
         {"X,Y,Z", "-Y,X-Y,Z", "Y-X,-X,Z", "Y,X,-Z", "X-Y,-Y,-Z", "-X,Y-X,-Z", "X+1/3,Y+2/3,Z+1/3",
          "X+2/3,Y+1/3,Z+2/3"},
         1, 0, "R -3 m", hex, "", "", 0, "R -3 m:H (-a,-b,c)"},
        {"P 21/c on a doubled a, named after it", {"X,Y,Z", "1/2+X,Y,Z", "-X,1/2+Y,1/2-Z"}, 1, 0,
         "P 1 21/c 1 (new axes)", mono, "", "", 0, "P 1 21/c 1 (new axes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrystalDataSet d;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        d.nsymline = int(c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) copytext(d.symline[i], c.lines[i]);
        d.latcode = c.latcode;
        d.acentric = c.acentric;
        copytext(d.hmsymbol, c.hmsymbol);
        for (int k = 0; k < 6; ++k) d.cell[k] = k < 3 ? c.cell[k] : c.cell[k] * M_PI / 180;
        const GroupNames n = groupnames(d);
        ASSERT_TRUE(n.group.ok);
        EXPECT_EQ(n.row != nullptr, c.number != 0);
        EXPECT_EQ(n.hm, c.hm);
        EXPECT_EQ(n.hall, c.hall);
        EXPECT_EQ(n.number, c.number);
        EXPECT_EQ(n.label, c.label);
    }
}
