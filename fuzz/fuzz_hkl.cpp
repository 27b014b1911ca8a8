// The HKL-file transform: every input line gives exactly one output line, which
// is either the line as read or its fields with integer indices of size at most
// 500 in the index columns and every other field unchanged.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/hkltransform.h"
#include "dialogs/stdmatrices.h"
#include "fuzz.h"

namespace {

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> f;
    for (std::size_t i = 0; i < s.size();) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) f.push_back(s.substr(b, i - b));
    }
    return f;
}

// The lines of text: CR, LF, CR LF and LF CR each end one.
std::vector<std::string_view> lines(std::string_view t) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t b = i;
        while (i < t.size() && t[i] != '\n' && t[i] != '\r') ++i;
        out.push_back(t.substr(b, i - b));
        if (i < t.size()) {
            char c = t[i++];
            if (i < t.size() && ((c == '\n' && t[i] == '\r') || (c == '\r' && t[i] == '\n'))) ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietuser();
    if (size < 3) return 0;
    static const double odd[3][3] = {{1e308, 1e308, 0}, {0, 0.7071, 0}, {0, 0, -3.3}};
    const double(*m)[3] = data[0] % 18 == 17 ? odd : stdmatrices[data[0] % 18].m;
    static const int colsets[][3] = {{1, 2, 3}, {3, 2, 1}, {4, 5, 6}, {1, 1, 2}, {0, 2, 3}, {18, 19, 20}};
    const int* cols = colsets[data[1] % 6];
    std::string_view in(reinterpret_cast<const char*>(data + 2), size - 2);

    std::FILE* fin = fmemopen(const_cast<char*>(in.data()), in.size(), "rb");
    FUZZ_CHECK(fin);
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* fout = open_memstream(&buf, &len);
    FUZZ_CHECK(fout);
    hklstream(fin, fout, m, cols);
    std::fclose(fin);
    std::fclose(fout);
    std::string out(buf, len);
    std::free(buf);

    std::vector<std::string_view> inl = lines(in);
    std::vector<std::string_view> outl;
    for (std::size_t b = 0, e; b < out.size(); b = e + 1) {
        e = out.find('\n', b);
        FUZZ_CHECK(e != std::string::npos);
        outl.push_back(std::string_view(out).substr(b, e - b));
    }
    FUZZ_CHECK(inl.size() == outl.size());
    for (std::size_t k = 0; k < inl.size(); ++k) {
        std::string_view a = inl[k], b = outl[k];
        std::size_t last = a.find_last_not_of(" \t\v\f");
        std::string_view trimmed = last == std::string_view::npos ? a.substr(0, 0) : a.substr(0, last + 1);
        if (b == trimmed) continue;
        FUZZ_CHECK(a.size() <= 127);
        std::vector<std::string_view> fa = split(a), fb = split(b);
        FUZZ_CHECK(fa.size() == fb.size());
        for (std::size_t i = 0; i < fa.size(); ++i) {
            bool idx = int(i) + 1 == cols[0] || int(i) + 1 == cols[1] || int(i) + 1 == cols[2];
            if (!idx) {
                FUZZ_CHECK(fa[i] == fb[i]);
                continue;
            }
            std::string t(fb[i]);
            char* end = nullptr;
            long v = std::strtol(t.c_str(), &end, 10);
            FUZZ_CHECK(*end == '\0' && v >= -500 && v <= 500);
        }
    }
    return 0;
}
