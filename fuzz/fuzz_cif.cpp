// The CIF reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtCif, "tessaro-fuzz.cif", data, size);
    return 0;
}
