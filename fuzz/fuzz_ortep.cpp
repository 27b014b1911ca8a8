// The ORTEP instruction-file reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtOrtep, "tessaro-fuzz-ortep.ort", data, size);
    return 0;
}
