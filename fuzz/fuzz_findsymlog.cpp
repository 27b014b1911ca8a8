// The symmetry-search log reader: whatever the log, data set 1 gets at most one
// atom for each new-cell position, a refused log changes nothing, and every text field
// stays terminated.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/findsymrun.h"
#include "core/testing/findsym_positions.h"
#include "core/xtal.h"
#include "fuzz.h"
#include "core/textutil.h"  // copytext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    if (size < 1) return 0;
    const FindsymPositions pos = findsympositions(1 + data[0] % 6);
    copytext(xtal[1].hmsymbol, "P 1");
    std::FILE* f = size > 1 ? fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb") : std::tmpfile();
    FUZZ_CHECK(f);
    bool ok = readfindsymlog(f, doc, pos.work, pos.cell);
    std::fclose(f);
    FUZZ_CHECK(natoms(1) >= 0 && natoms(1) <= int(pos.cell.size()));
    if (!ok) {
        FUZZ_CHECK(natoms(1) == 0);
        FUZZ_CHECK(std::strcmp(xtal[1].hmsymbol, "P 1") == 0);
    }
    FUZZ_CHECK(std::memchr(xtal[1].hmsymbol, 0, sizeof xtal[1].hmsymbol));
    FUZZ_CHECK(std::memchr(xtal[1].sgnumtext, 0, sizeof xtal[1].sgnumtext));
    for (int k = 0; k < natoms(1); ++k) FUZZ_CHECK(std::memchr(inat[1][k].label, 0, sizeof inat[1][k].label));
    return 0;
}
