// The Ravel ATOMS reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtRavel, "tessaro-fuzz-atoms.inp", data, size);
    return 0;
}
