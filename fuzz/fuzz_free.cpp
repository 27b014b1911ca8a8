// The free-form input reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtFree, "tessaro-fuzz.inp", data, size);
    return 0;
}
