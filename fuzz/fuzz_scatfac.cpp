// The scattering-factor reader: any text gives a table of the rows it needs
// up to its room, or a refusal that says why; never a table with fewer rows.
#include <cstdio>
#include <string>

#include "diffraction/scatfac.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int room : {kPowderScatRows, kPrecessionScatRows}) {
        std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
        if (!f) return 0;
        std::string said;
        const std::optional<ScatteringTable> table = readscat(f, "SCATFAC.DAT", room, said);
        std::fclose(f);
        FUZZ_CHECK(table || !said.empty());
        if (table) FUZZ_CHECK(table->size() >= kScatRowsNeeded && table->size() <= room);
    }
    return 0;
}
