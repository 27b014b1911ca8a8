// The American Mineralogist reader on any bytes.
#include "importfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimport(13, data, size, "tessaro-fuzz-amc.amc");
}
