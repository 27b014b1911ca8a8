// The WIEN2K reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtWien2k, "tessaro-fuzz.struct", data, size);
    return 0;
}
