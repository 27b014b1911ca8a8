// The American Mineralogist reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtAmc, "tessaro-fuzz-amc.amc", data, size);
    return 0;
}
