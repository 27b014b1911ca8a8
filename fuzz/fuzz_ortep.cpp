// The ORTEP instruction-file reader on any bytes.
#include "importfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimport(9, data, size, "tessaro-fuzz-ortep.ort");
}
