// Seeded mutations of HKL files through the transform: whatever the bytes,
// every input line gives one output line, either the line as read or its fields
// with integer indices of size at most 500 in the index columns and every other
// field as it was.
#include <gtest/gtest.h>

#include "core/testing/mutate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/hkltransform.h"
#include "dialogs/stdmatrices.h"

namespace {

std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> f;
    for (std::size_t i = 0; i < s.size();) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) f.push_back(s.substr(b, i - b));
    }
    return f;
}

// CR, LF, CR LF and LF CR each end one line.
std::vector<std::string_view> lines(std::string_view t) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < t.size();) {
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

std::string run(const std::string& in, const double m[3][3], const int cols[3]) {
    std::FILE* fi = std::tmpfile();
    std::FILE* fo = std::tmpfile();
    std::fwrite(in.data(), 1, in.size(), fi);
    std::rewind(fi);
    hklstream(fi, fo, m, cols);
    std::string out(std::size_t(std::ftell(fo)), '\0');
    std::rewind(fo);
    std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), fo);
    EXPECT_EQ(got, out.size());
    std::fclose(fi);
    std::fclose(fo);
    return out;
}

}  // namespace

TEST(HklReplay, EveryLineKeptOrTransformed) {
    std::ifstream f(TESSARO_SOURCE_DIR "/dialogs/tests/data/corundum_hex.hkl", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string seeds[] = {ss.str(), "h k l F sigma\r\n1 1 0 250.0 3.2\r3 1 1\n\r-3 1 -1",
                                 "  12-102 33.1 2.0 1\n 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n"};
    const int colsets[][3] = {{1, 2, 3}, {3, 1, 2}, {4, 5, 6}, {2, 2, 1}, {18, 19, 20}};
    std::mt19937 rng(18);
    for (int c = 0; c < 1500; ++c) {
        std::string in = mutate(seeds[c % 3], rng, "0123456789-+.eE \t\r\nnaifx");
        const double(*m)[3] = stdmatrices[rng() % nstdmatrices].m;
        const int* cols = colsets[rng() % 5];
        std::string out = run(in, m, cols);
        std::vector<std::string_view> a = lines(in), b;
        for (std::size_t i = 0, e; i < out.size(); i = e + 1) {
            e = out.find('\n', i);
            ASSERT_NE(e, std::string::npos);
            b.push_back(std::string_view(out).substr(i, e - i));
        }
        ASSERT_EQ(a.size(), b.size()) << in;
        for (std::size_t k = 0; k < a.size(); ++k) {
            std::size_t last = a[k].find_last_not_of(" \t\v\f");
            if (b[k] == a[k].substr(0, last == std::string_view::npos ? 0 : last + 1)) continue;
            ASSERT_LE(a[k].size(), 127u) << a[k];
            std::vector<std::string_view> fa = fields(a[k]), fb = fields(b[k]);
            ASSERT_EQ(fa.size(), fb.size()) << a[k];
            for (std::size_t i = 0; i < fa.size(); ++i) {
                int n = int(i) + 1;
                if (n != cols[0] && n != cols[1] && n != cols[2]) {
                    ASSERT_EQ(fa[i], fb[i]) << a[k];
                    continue;
                }
                std::string t(fb[i]);
                char* end = nullptr;
                long v = std::strtol(t.c_str(), &end, 10);
                ASSERT_TRUE(*end == '\0' && v >= -500 && v <= 500) << a[k] << " -> " << b[k];
            }
        }
    }
}
