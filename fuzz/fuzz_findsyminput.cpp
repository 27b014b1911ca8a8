// The input reader of the symmetry finder: an input is read or refused with a
// message, and what is read is a cell the search can work on.
#include <algorithm>
#include <cmath>

#include "tools/findsym/findsym.h"
#include "fuzz.h"

using namespace findsym;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FindsymInput in;
    std::string err;
    bool ok = parseinput(text, in, err);
    FUZZ_CHECK(ok || !err.empty());
    if (!ok) return 0;
    FUZZ_CHECK(!in.positions.empty() && in.types.size() == in.positions.size());
    for (double v : in.cell) FUZZ_CHECK(std::isfinite(v) && v > 0);
    for (const auto& p : in.positions)
        for (double v : p) FUZZ_CHECK(std::isfinite(v));
    // Every input the reader takes goes on into the search itself, which must
    // not crash either: long, flat and needle-like cells included. Only the
    // size is bounded, so that one run stays well within the time limit.
    double longest = std::max({in.cell[0], in.cell[1], in.cell[2]});
    if (in.positions.size() <= 64 && longest <= 5000) {
        FindsymResult out;
        findsymmetry(in, out, err);
    }
    return 0;
}
