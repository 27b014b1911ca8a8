// The RIETAN structure-file reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtRietan, "tessaro-fuzz-rietan.xyz", data, size);
    return 0;
}
