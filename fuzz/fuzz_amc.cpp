// The reader rdamc on any bytes (fuzz_reader.h says what must hold).
#include "formats/amcsd.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzreader(rdamc, data, size, "tessaro-fuzz-amc", false);
    return 0;
}
