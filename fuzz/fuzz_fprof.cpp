// The FULLPROF control-file reader on any bytes.
#include "importfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimport(14, data, size, "tessaro-fuzz-fprof.pcr");
}
