// The DBWS and LHPM control-file reader on any bytes: the first byte chooses
// the layout, the rest is the file. The retry in the older layout is taken
// as the file's first byte says (fuzz_import.h).
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzimport(data[0] & 1 ? FmtLhpm : FmtDbws, "tessaro-fuzz-dbws.dat", data + 1, size - 1);
    return 0;
}
