// The IZA reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtIza, "tessaro-fuzz.iza", data, size);
    return 0;
}
