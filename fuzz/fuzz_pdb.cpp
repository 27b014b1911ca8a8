// The PDB reader on any bytes.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzimport(FmtPdb, "tessaro-fuzz.pdb", data, size);
    return 0;
}
