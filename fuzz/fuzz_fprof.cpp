// The FULLPROF control-file reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtFullprof, "tessaro-fuzz-fprof.pcr", data, size);
    return 0;
}
