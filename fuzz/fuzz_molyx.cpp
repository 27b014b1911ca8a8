// The MOLYX reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtMolyx, "tessaro-fuzz-molyx.str", data, size);
    return 0;
}
