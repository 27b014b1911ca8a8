// Corpus replay of the symmetry-search log reader and of the symmetry-text
// parsers: seeded mutations and truncations of valid logs, operator texts and
// space-group symbols. Whatever the input, the readers return a success or a
// failure value and keep every count inside its list.
#include <gtest/gtest.h>

#include "core/testing/mutate.h"
#include "core/textutil.h"  // copytext

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/findsymrun.h"
#include "core/sginfo.h"
#include "core/testing/findsym_positions.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "shell/defaults.h"

namespace {

const char kLogSeed[] =
    " FINDSYM log\n"
    "Space Group 225 Oh^5 Fm-3m\n"
    "Origin at 0.25 0.5 0.0\n"
    "Values of a,b,c,alpha,beta,gamma:\n"
    "  5.64 5.65 5.66 90.0 90.0 120.0\n"
    "Wyckoff position 4a, site symmetry m-3m\n"
    "    1  0.27 1.0 0.25\n"
    "Wyckoff position 4b, site symmetry m-3m\n"
    "    2  1.25 1.0 -0.25\n"
    "Wyckoff position 8c\n"
    "    3  -7e300 1e308 nan\n";

TEST(ReadersReplay, FindsymLogKeepsTheAtomListInsideItsCapacity) {
    ScriptedUi user;
    setdefaults();
    const std::string seed = kLogSeed;
    const std::string wyckoff = "Wyckoff position 8c\n    2  0.1 0.2 0.3\n";
    std::mt19937 rng(225);
    int found = 0, full = 0;
    for (int c = 0; c < 400; ++c) {
        std::string log = mutate(seed, rng, "\n\r -+.9e0SpaceGroupWyckoffposition");
        // Now and then more atoms than the list holds.
        if (c % 5 == 0) for (int k = 0; k < 6; ++k) log += wyckoff;
        const FindsymPositions pos = findsympositions(1 + c % 4);
        copytext(xtal[1].hmsymbol, "P 1");
        user.clear();
        std::FILE* f = stream(log);
        bool ok = readfindsymlog(f, doc, pos.work, pos.cell);
        std::fclose(f);
        SCOPED_TRACE("case " + std::to_string(c));
        ASSERT_GE(natoms(1), 0);
        ASSERT_LE(natoms(1), int(pos.cell.size()));
        found += ok;
        full += natoms(1) == int(pos.cell.size());
        if (!ok) {
            EXPECT_EQ(natoms(1), 0);
            EXPECT_STREQ(xtal[1].hmsymbol, "P 1");
        }
        ASSERT_TRUE(std::memchr(xtal[1].hmsymbol, 0, sizeof xtal[1].hmsymbol));
        ASSERT_TRUE(std::memchr(xtal[1].sgnumtext, 0, sizeof xtal[1].sgnumtext));
        for (int k = 0; k < natoms(1); ++k) ASSERT_TRUE(std::memchr(inat[1][k].label, 0, sizeof inat[1][k].label));
    }
    // The corpus reached groups that were read and lists that were filled.
    EXPECT_GT(found, 0);
    EXPECT_GT(full, 0);
    // Every prefix of the valid log.
    for (std::size_t n = 0; n <= seed.size(); n += 3) {
        const FindsymPositions pos = findsympositions(2);
        user.clear();
        std::FILE* f = stream(seed.substr(0, n));
        readfindsymlog(f, doc, pos.work, pos.cell);
        std::fclose(f);
        ASSERT_LE(natoms(1), int(pos.cell.size()));
    }
}

TEST(ReadersReplay, OperatorTextGivesAnOperationOrAFailure) {
    const char* const seeds[] = {"x,y,z", "-x+1/2,y+1/2,-z", "1/2+X,1/2+Y,Z", "-y, x-y, z+2/3",
                                 "x-1/4; -y+0.75; z:2", "  -Z , -X , +Y "};
    std::mt19937 rng(192);
    for (int c = 0; c < 600; ++c) {
        std::string text = mutate(seeds[rng() % std::size(seeds)], rng, "xyzXYZ,;:/+-.0123456789 _");
        int tbase = c % 3 == 0 ? 12 : c % 3 == 1 ? 24 : 1 + int(rng() % 7);
        SeitzMx smx;
        int r = ParseSymXYZ(text.c_str(), &smx, tbase);
        ASSERT_TRUE(r == 0 || r == -1) << text;
        if (r != 0) continue;
        for (int v : smx.Rot) ASSERT_TRUE(v >= -1 && v <= 1) << text;
        for (int t : smx.Tr) ASSERT_TRUE(t >= 0 && t < tbase) << text;
    }
}

// A Hall symbol of a lattice and one to six random generators.
std::string randomhall(std::mt19937& rng) {
    const char* const lattices[] = {"P", "-P", "F", "-I", "R", "C", "-S", "T", "Q"};
    const char* const gens[] = {" 2", " 3", " 4", " 6", " -1", " -3", " -4", " 1", " 2x", " 2y", " 2\"",
                                " 2'", " 3*", " 6z", " 4n", " 2ab", " 41", " 65", " 3x", " 2=", " 4d",
                                " -2xc", " 1 (0 0 1)", " (1 2 3)", " 2u", " 4vw"};
    std::string s = lattices[rng() % std::size(lattices)];
    for (int n = 1 + int(rng() % 6); n > 0; --n) s += gens[rng() % std::size(gens)];
    return s;
}

TEST(ReadersReplay, SpaceGroupSymbolsGiveAGroupOrAnError) {
    std::mt19937 rng(530);
    int built = 0;
    for (int c = 0; c < 450; ++c) {
        const TabSgNameRow& row = TabSgName[rng() % 530];
        int kind = c % 3;
        std::string seed = kind == 1 ? row.HallSymbol
                           : kind == 2 ? std::to_string(row.SgNumber)
                                       : std::string(row.SgLabels) + (*row.Extension ? ":" : "") + row.Extension;
        std::string symbol = mutate(seed, rng, "PABCIRSTF-123456xyz'\"*^_/:abcnduvw() HmM");
        // Half the Hall symbols is a random chain of generators, which may
        // name no finite group at all.
        if (kind == 1 && c % 2 == 0) symbol = randomhall(rng);
        SgInfo sg;
        int r = MakeSgInfo(&sg, symbol.c_str(), kind, int(rng() % 2), int(rng() % 2));
        SCOPED_TRACE("kind " + std::to_string(kind) + " symbol \"" + symbol + "\"");
        EXPECT_TRUE(r == 0 || r == -1);
        if (r == 0) {
            ++built;
        } else {
            EXPECT_TRUE(sg.Error.failed());
        }
        EXPECT_GE(sg.ListCount, 0);
        EXPECT_LE(sg.ListCount, SgMaxList);
        EXPECT_LE(sg.ListCount, sg.ListCapacity);
        EXPECT_TRUE(std::memchr(sg.HallSymbol, 0, sizeof sg.HallSymbol));
        for (int k = 0; k < sg.ListCount; ++k)
            for (int t : sg.ListSeitzMx[k].Tr) ASSERT_TRUE(t >= 0 && t < 12);
        FreeSgInfo(&sg);
    }
    EXPECT_GT(built, 0);  // some mutations still name a group
}

}  // namespace
