// The Hall symbol reported for a group reads back as that same group, operation
// for operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/sginfo.h"

namespace {
using Op = std::array<int, 12>;

// The whole group of a Hall symbol (every operation, lattice translations included),
// sorted; empty when the symbol does not parse.
std::vector<Op> groupof(const char* hall) {
    SgInfo sg;
    std::vector<Op> ops;
    if (MakeSgInfo(&sg, hall, 1, 0, 0) == 0)
        for (int i = 0; i < sg.ListCount; ++i) {
            Op op;
            for (int k = 0; k < 9; ++k) op[k] = sg.ListSeitzMx[i].Rot[k];
            for (int c = 0; c < 3; ++c) op[9 + c] = ((sg.ListSeitzMx[i].Tr[c] % 12) + 12) % 12;
            ops.push_back(op);
        }
    FreeSgInfo(&sg);
    std::sort(ops.begin(), ops.end());
    ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
    return ops;
}

// The Hall symbol the analysis reports for the group of `hall`.
std::string reported(const char* hall) {
    SgInfo sg;
    std::string out = MakeSgInfo(&sg, hall, 1, 0, 1) == 0 ? sg.HallSymbol : "(failed: " + sg.Error.text + ")";
    FreeSgInfo(&sg);
    return out;
}
}  // namespace

TEST(HallRoundTrip, ReportedSymbolNamesTheSameGroup) {
    struct Case {
        const char* hall;
        const char* wrong;  // what was reported before: another group
    } cases[] = {
        {" P 32x", " P 3x2"},              // screw digit belongs right after the order
        {" P 61x2 (0 0 5)", nullptr},      // reported a symbol the parser refused
        {" P 2\" 2x\"", " P 3* 2"},        // threefold on -y,-z,x: "3*" names 1 1 1
    };
    for (const Case& c : cases) {
        std::vector<Op> group = groupof(c.hall);
        ASSERT_FALSE(group.empty()) << c.hall;
        std::string back = reported(c.hall);
        ASSERT_EQ(back.find("(failed"), std::string::npos) << c.hall << ": " << back;
        if (c.wrong) {
            EXPECT_NE(back, c.wrong) << c.hall;
        }
        if (back.empty()) continue;  // the notation cannot name it: no symbol, never a wrong one
        EXPECT_EQ(groupof(back.c_str()), group) << c.hall << " reported as " << back;
    }
    EXPECT_EQ(reported(" P 32x"), " P 32x");
}

TEST(HallRoundTrip, EveryTableSettingReadsBackAsItsGroup) {
    int rows = 0;
    for (const TabSgNameRow* row = TabSgName; row->HallSymbol[0]; ++row, ++rows) {
        std::string back = reported(row->HallSymbol);
        ASSERT_FALSE(back.empty()) << row->HallSymbol;
        EXPECT_EQ(groupof(back.c_str()), groupof(row->HallSymbol)) << row->HallSymbol << " -> " << back;
    }
    EXPECT_EQ(rows, 530);
}
