// The GSAS experiment-file reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtGsas, "tessaro-fuzz-gsas.exp", data, size);
    return 0;
}
