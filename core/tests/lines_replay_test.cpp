// Corpus replay of the line reader and the field scanner: random bytes (line
// ends, NUL, blanks, numbers, long words) through small buffers and typical
// formats. Nothing is written past a destination, every text stays terminated
// inside its buffer, and every call returns.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/lines.h"
#include "core/textcursor.h"
#include "core/testing/mutate.h"  // stream

namespace {

// Pieces of the random texts: numbers of every shape, line ends, NUL, long words.
const char* const kTokens[] = {"12", "-3.5e7", "1e999", "-1e-999", "nan", "inf", "0x1F", "+", "-",
                               ".", "0.25", "2147483648", "-99999999999999999999", "Fm-3m",
                               "Space", "Group", ",", "%", "%n", "\t", " ", "  ", "\r", "\n",
                               "\r\n", "\n\r", "" /* a NUL byte */, "\xff\xfe"};

std::string randomtext(std::mt19937& rng, std::size_t maxtokens) {
    std::string s;
    std::size_t n = rng() % (maxtokens + 1);
    for (std::size_t i = 0; i < n; ++i) {
        switch (rng() % 6) {
        case 0: s += char(rng()); break;
        case 1: s += std::string(1 + rng() % 200, "ax9-"[rng() % 4]); break;
        default: {
            std::size_t k = rng() % std::size(kTokens);
            if (kTokens[k][0] == '\0') s += '\0';
            else s += kTokens[k];
        }
        }
        if (rng() % 2) s += ' ';
    }
    return s;
}

TEST(LinesReplay, RdlineOnRandomBytesStaysInsideSmallBuffers) {
    std::mt19937 rng(7);
    for (int c = 0; c < 400; ++c) {
        std::string bytes = randomtext(rng, 30);
        int len = 2 + int(rng() % 14);
        std::FILE* f = stream(bytes);
        std::vector<char> buf(std::size_t(len) + 8, 'Z');
        std::size_t calls = 0;
        while (rdline(buf.data(), len, f)) {
            ++calls;
            // Every call takes at least one byte, so the calls are bounded.
            ASSERT_LE(calls, bytes.size()) << "case " << c << ": no progress";
            ASSERT_EQ(buf[std::size_t(len) - 1], '\0') << "case " << c;
            for (std::size_t g = std::size_t(len); g < buf.size(); ++g)
                ASSERT_EQ(buf[g], 'Z') << "case " << c << ": wrote past the buffer";
        }
        // At the end the reader keeps saying so.
        EXPECT_EQ(rdline(buf.data(), len, f), nullptr);
        std::fclose(f);
    }
}

// A text destination followed by guard bytes that must stay untouched.
template <std::size_t N>
struct Guarded {
    char text[N];
    char guard[8];
    Guarded() {
        std::memset(text, 'Q', N);
        std::memset(guard, 'Z', sizeof guard);
    }
    bool intact() const {
        for (char g : guard)
            if (g != 'Z') return false;
        return true;
    }
    bool terminated() const { return std::memchr(text, 0, N) != nullptr; }
    ScanText dest() { return {text, N}; }
};

TEST(LinesReplay, ScanlineOnRandomTextKeepsToItsDestinations) {
    // The formats the readers use, and the shapes a format may take.
    const char* const formats[] = {" %s %s %d %s %s", " %s %s %lf %lf %lf", " %lf %lf %lf %lf %lf %lf",
                                   " %d %lf %lf %lf", "%s %f %f %f %f", "%5s %3c %[^,] %n %ld",
                                   "%c %s,%d", "%2s%2s %d %n%d"};
    std::mt19937 rng(11);
    for (int c = 0; c < 600; ++c) {
        std::string text = randomtext(rng, 14);
        const char* fmt = formats[rng() % std::size(formats)];
        Guarded<5> a;
        Guarded<40> b;
        Guarded<2> e;
        int i = -7;
        long l = -7;
        double x = 0, y = 0, z = 0;
        int got = 0;
        SCOPED_TRACE(std::string("format ") + fmt + " case " + std::to_string(c));
        // Text destinations of small and ordinary size; numbers where the format
        // asks for them and, to reach the refusal, where it does not.
        switch (rng() % 4) {
        case 0: got = scanline(text.c_str(), fmt, a.dest(), b.dest(), &i, e.dest(), b.dest()); break;
        case 1: got = scanline(text.c_str(), fmt, a.dest(), b.dest(), &x, &y, &z, &x); break;
        case 2: got = scanline(text.c_str(), fmt, &i, &x, &y, &z); break;
        default: got = scanline(text.c_str(), fmt, a.dest(), e.dest(), b.dest(), &i, &l); break;
        }
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 7);
        EXPECT_TRUE(a.intact() && b.intact() && e.intact());
        // A destination the scanner wrote holds a terminated text; one it did
        // not touch still holds its fill.
        if (a.text[0] != 'Q') {
            EXPECT_TRUE(a.terminated());
        }
        if (b.text[0] != 'Q') {
            EXPECT_TRUE(b.terminated());
        }
        if (e.text[0] != 'Q') {
            EXPECT_TRUE(e.terminated());
        }
    }
}

TEST(LinesReplay, ScanfileOnRandomStreamsKeepsToItsDestinations) {
    std::mt19937 rng(13);
    for (int c = 0; c < 300; ++c) {
        std::string bytes = randomtext(rng, 20);
        std::FILE* f = stream(bytes);
        Guarded<6> a;
        int i = 0;
        double x = 0;
        int got = scanfile(f, "%d %lf %s %d", &i, &x, a.dest(), &i);
        EXPECT_GE(got, -1);
        EXPECT_LE(got, 4);
        EXPECT_TRUE(a.intact()) << "case " << c;
        if (got >= 3) {
            EXPECT_TRUE(a.terminated());
        }
        std::fclose(f);
    }
}

// The same random texts read through a TextCursor give what the stream gives:
// the same lines, and the same fields with the same positions after them,
// also after a conversion that failed (numbers, words and line ends as they
// fall).
// The word (up to white space) that begins field n of text from from on.
std::string replayword(const std::string& text, long from, int n) {
    std::size_t i = std::size_t(from);
    for (int k = 0;; ++k) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (k == n || j == i) return text.substr(i, j - i);
        i = j;
    }
}

TEST(LinesReplay, TextCursorReadsRandomTextsAsTheStreamDoes) {
    std::mt19937 rng(17);
    for (int c = 0; c < 300; ++c) {
        std::string bytes = randomtext(rng, 30);
        const int len = 2 + int(rng() % 30);
        {
            std::FILE* f = stream(bytes);
            TextCursor in(bytes);
            std::vector<char> a(static_cast<std::size_t>(len)), b(static_cast<std::size_t>(len));
            for (;;) {
                const bool sa = rdline(a.data(), len, f) != nullptr;
                const bool sb = in.line(b.data(), len) != nullptr;
                ASSERT_EQ(sa, sb) << "case " << c;
                if (!sa) break;
                ASSERT_EQ(a, b) << "case " << c;
            }
            std::fclose(f);
        }
        {
            std::FILE* f = stream(bytes);
            TextCursor in(bytes);
            for (int k = 0; k < 40; ++k) {
                long i1 = 0, i2 = 0;
                double x1 = 0, x2 = 0;
                char w1[8] = "", w2[8] = "";
                const long from = in.tell();
                const int g1 = scanfile(f, "%ld %lf %s", &i1, &x1, w1);
                const int g2 = in.scan("%ld %lf %s", &i2, &x2, w2);
                // Where the stream reads the leading digits of a field that is
                // no number, the cursor stops there (and the two part ways).
                if (g2 < g1) {
                    const std::string word = replayword(bytes, from, g2 < 1 ? 0 : g2);
                    char* end = nullptr;
                    errno = 0;
                    if (g2 < 1) std::strtol(word.c_str(), &end, 10);
                    else std::strtod(word.c_str(), &end);
                    // No number, or a whole number beyond a long.
                    EXPECT_TRUE(*end != 0 || word.find_first_of("xXnNiI") != std::string::npos || errno == ERANGE)
                        << "case " << c << ", scan " << k << ": " << testing::PrintToString(word);
                    break;
                }
                ASSERT_EQ(g1, g2) << "case " << c << ", scan " << k << ": " << testing::PrintToString(bytes);
                if (g1 < 1) break;
                EXPECT_EQ(i1, i2);
                EXPECT_TRUE(x1 == x2 || (x1 != x1 && x2 != x2)) << x1 << " " << x2;
                EXPECT_STREQ(w1, w2);
                ASSERT_EQ(std::ftell(f), in.tell()) << "case " << c << ", scan " << k;
            }
            std::fclose(f);
        }
    }
}

}  // namespace
