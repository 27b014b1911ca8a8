// The XTLVIEW reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtXtlview, "tessaro-fuzz-xtl.xtl", data, size);
    return 0;
}
