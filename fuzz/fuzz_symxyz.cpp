// Operator text: whatever ParseSymXYZ accepts has a unit rotation part and
// reduced translations, and the text RTMx2XYZ writes for it reads back as the
// same operation.
#include <cstring>

#include "core/sginfo.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = ctext(data, size, 200);
    for (int tbase : {12, 24}) {
        SeitzMx smx;
        int r = ParseSymXYZ(text.c_str(), &smx, tbase);
        FUZZ_CHECK(r == 0 || r == -1);
        if (r != 0) continue;
        for (int v : smx.Rot) FUZZ_CHECK(v >= -1 && v <= 1);
        for (int t : smx.Tr) FUZZ_CHECK(t >= 0 && t < tbase);
        if (tbase != 12) continue;
        char buf[128];
        const char* written = RTMx2XYZ(&smx, 1, 12, 0, 1, 0, ",", buf, int(sizeof buf));
        if (!written) continue;  // a rotation entry the text form cannot write
        SeitzMx back;
        FUZZ_CHECK(ParseSymXYZ(written, &back, 12) == 0);
        FUZZ_CHECK(std::memcmp(back.Rot, smx.Rot, sizeof back.Rot) == 0);
        FUZZ_CHECK(std::memcmp(back.Tr, smx.Tr, sizeof back.Tr) == 0);
    }
    return 0;
}
