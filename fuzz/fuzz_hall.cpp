// Hall symbols: a symbol gives a group or an error, the lists stay within their
// capacity, and the Hall symbol reported for the group reads back as the same
// group, operation for operation.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/sginfo.h"
#include "fuzz.h"

namespace {
using Op = std::array<int, 12>;

// The whole group (reduced 0) of a Hall symbol, sorted; false when it fails.
bool wholegroup(const char* hall, std::vector<Op>& ops) {
    SgInfo sg;
    bool ok = MakeSgInfo(&sg, hall, 1, 0, 0) == 0;
    ops.clear();
    if (ok)
        for (int i = 0; i < sg.ListCount; ++i) {
            Op op;
            for (int k = 0; k < 9; ++k) op[k] = sg.ListSeitzMx[i].Rot[k];
            for (int c = 0; c < 3; ++c) op[9 + c] = sg.ListSeitzMx[i].Tr[c];
            ops.push_back(op);
        }
    FreeSgInfo(&sg);
    std::sort(ops.begin(), ops.end());
    ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
    return ok;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string hall = ctext(data, size, 64);
    SgInfo sg;
    int r = MakeSgInfo(&sg, hall.c_str(), 1, 0, 1);
    FUZZ_CHECK(r == 0 || r == -1);
    FUZZ_CHECK(r == 0 || sg.Error.failed());
    FUZZ_CHECK(sg.ListCount >= 0 && sg.ListCount <= SgMaxList && sg.ListCount <= sg.ListCapacity);
    FUZZ_CHECK(std::memchr(sg.HallSymbol, 0, sizeof sg.HallSymbol));
    for (int k = 0; k < sg.ListCount; ++k)
        for (int t : sg.ListSeitzMx[k].Tr) FUZZ_CHECK(t >= 0 && t < 12);
    std::string reported = r == 0 ? sg.HallSymbol : "";
    FreeSgInfo(&sg);
    if (reported.empty()) return 0;
    std::vector<Op> given, back;
    FUZZ_CHECK(wholegroup(hall.c_str(), given));
    FUZZ_CHECK(wholegroup(reported.c_str(), back));
    FUZZ_CHECK(given == back);
    return 0;
}
