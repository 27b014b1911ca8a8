// The symmetry-search log reader: whatever the log, the atom list of data set 1
// stays inside its capacity, a refused log changes nothing, and every text field
// stays terminated.
#include <cstdlib>
#include <cstring>

#include "core/findsymrun.h"
#include "core/helpers.h"
#include "core/xtal.h"
#include "fuzz.h"

namespace {
// The new-cell positions a log refers to: n positions of two atoms, and room for
// cap unique atoms.
void positions(int n, int cap) {
    std::free(inat[2]);
    inat[2] = static_cast<AtomSite*>(std::calloc(2, sizeof(AtomSite)));
    copytext(inat[2][0].label, "Na1");
    inat[2][0].type = 11;
    copytext(inat[2][1].label, "Cl1");
    inat[2][1].type = 17;
    std::free(newcellat);
    newcellat = static_cast<CellAtom*>(std::calloc(std::size_t(n), sizeof(CellAtom)));
    natnewcell = maxnewcellat = n;
    for (int k = 0; k < n; ++k) {
        newcellat[k].source = 1 + k % 2;
        newcellat[k].xyz[0] = k / 10.0;
        newcellat[k].xyz[1] = 0.5;
    }
    std::free(inat[1]);
    inat[1] = static_cast<AtomSite*>(std::calloc(std::size_t(cap), sizeof(AtomSite)));
    maxatnew = cap;
    natnew = 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    if (size < 1) return 0;
    positions(1 + data[0] % 6, 1 + (data[0] >> 4) % 4);
    copytext(xtal[1].hmsymbol, "P 1");
    std::FILE* f = size > 1 ? fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb") : std::tmpfile();
    FUZZ_CHECK(f);
    bool ok = readfindsymlog(f);
    std::fclose(f);
    FUZZ_CHECK(natnew >= 0 && natnew <= maxatnew);
    if (!ok) {
        FUZZ_CHECK(natnew == 0);
        FUZZ_CHECK(std::strcmp(xtal[1].hmsymbol, "P 1") == 0);
    }
    FUZZ_CHECK(std::memchr(xtal[1].hmsymbol, 0, sizeof xtal[1].hmsymbol));
    FUZZ_CHECK(std::memchr(xtal[1].sgnumtext, 0, sizeof xtal[1].sgnumtext));
    for (int k = 0; k < natnew; ++k) FUZZ_CHECK(std::memchr(inat[1][k].label, 0, sizeof inat[1][k].label));
    return 0;
}
