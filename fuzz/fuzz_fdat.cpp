// The CCDC FDAT reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtFdat, "tessaro-fuzz-fdat.fdt", data, size);
    return 0;
}
