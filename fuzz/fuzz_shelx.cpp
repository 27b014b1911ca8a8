// The SHELX reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtShelx, "tessaro-fuzz.ins", data, size);
    return 0;
}
