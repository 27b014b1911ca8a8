// The line reader and the field scanner: every read advances, no line is longer
// than its buffer, and scanned text stays inside its destination.
#include <cstring>

#include "core/lines.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    int len = 1 + data[0] % 90;
    const char* const formats[] = {"%d %f %s", "%s%s%d", "%f %f %f %f %f %f", "%3d%5s%n%d", "%ld %s %f"};
    const char* format = formats[data[1] % 5];
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    std::size_t n = size - 2;
    if (n == 0) return 0;

    std::FILE* f = fmemopen(const_cast<char*>(bytes), n, "rb");
    FUZZ_CHECK(f);
    std::string buf(std::size_t(len) + 8, 'Z');
    std::size_t lines = 0;
    while (rdline(buf.data(), len, f)) {
        FUZZ_CHECK(++lines <= n);  // each line holds at least one byte of the input
        for (std::size_t i = std::size_t(len); i < buf.size(); ++i) FUZZ_CHECK(buf[i] == 'Z');
        FUZZ_CHECK(std::memchr(buf.data(), 0, std::size_t(len)));
        int i1 = 0;
        long l1 = 0;
        double d1 = 0, d2 = 0;
        char s1[6] = "", s2[3] = "";
        int got = scanline(buf.c_str(), format, &i1, &d1, s1, s2, &d2, &l1);
        FUZZ_CHECK(got >= 0 && got <= 6);
        FUZZ_CHECK(std::memchr(s1, 0, sizeof s1) && std::memchr(s2, 0, sizeof s2));
    }
    std::rewind(f);
    int i1 = 0;
    double d1 = 0;
    char s1[4] = "";
    for (int k = 0; k < 4; ++k) {
        int got = scanfile(f, "%d %f %s", &i1, &d1, s1);
        FUZZ_CHECK(got >= -1 && got <= 3);
        if (got <= 0) break;
    }
    std::fclose(f);
    return 0;
}
