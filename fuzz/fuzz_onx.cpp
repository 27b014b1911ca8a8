// The reader rdonx on any bytes (fuzz_reader.h says what must hold).
#include "formats/onx.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzreader(rdonx, data, size, "tessaro-fuzz-onx", false);
    return 0;
}
