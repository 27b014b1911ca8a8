// The ICSD text files: any bytes, read through the classifier and whichever
// entry reader it picks under one of its four format codes (the last byte
// picks it, the first the chooser's answer), keep the import's promises and
// give no NaN coordinate.
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileFormat codes[] = {FmtIcsdRetrieve, FmtIcsdCanSnd, FmtIcsdOriginal, FmtIcsdFindit};
    fuzzimport(codes[size ? data[size - 1] % 4 : 0], "tessaro-fuzz-icsd.txt", data, size);
    for (int i = 0; i < natoms(0); ++i)
        for (double v : inat[0][i].xyz) FUZZ_CHECK(v == v);
    return 0;
}
