// Fields of a text cursor against the stream scanner on the same bytes: the
// same values and counts, and the same position after them, also where a
// conversion fails part way into a number (the readers read on from there).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/lines.h"
#include "core/textcursor.h"

namespace {

// One scan of the stream and of the cursor by format into values the case
// prints; what each gave and where each stands afterwards. The cursor takes a
// number only whole: where the stream reads the leading digits of a field
// that is no number ("4.5e1" for an integer, "1e+q"), the cursor converts
// nothing, and the two stand at the same place again.
struct CursorScanStep {
    int got;
    std::string values;
    long pos;
    bool operator==(const CursorScanStep&) const = default;
};

// Whether the words of text that reach into [from, to) (a word cut by to read
// whole) hold one that the C library takes whole for no number of the kind:
// no integer (strtol) for integer, no finite decimal (strtod, no hexadecimal,
// "nan" or "inf") otherwise.
bool cursorscannonumber(const std::string& text, long from, long to, bool integer) {
    std::size_t i = std::size_t(from);
    while (i < text.size() && (i < std::size_t(to) || !std::isspace(static_cast<unsigned char>(text[i - 1])))) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j == i) break;
        const std::string word = text.substr(i, j - i);
        char* end = nullptr;
        bool whole;
        if (integer) {
            std::strtol(word.c_str(), &end, 10);
            whole = *end == 0;
        } else {
            const double v = std::strtod(word.c_str(), &end);
            whole = *end == 0 && std::isfinite(v) && word.find_first_not_of("0123456789+-.eE") == std::string::npos;
        }
        if (!whole) return true;
        i = j;
        if (i >= std::size_t(to)) break;
    }
    return false;
}

template <class Scan>
void cursorscancompare(const std::string& text, const char* format, Scan scan) {
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    TextCursor in(text);
    // Enough steps to reach the end of the short texts below.
    for (int step = 0; step < 8; ++step) {
        CursorScanStep file{}, cursor{};
        file.got = scan([&](auto&&... a) { return scanfile(f, format, a...); }, file.values);
        file.pos = std::ftell(f);
        const long from = in.tell();
        cursor.got = scan([&](auto&&... a) { return in.scan(format, a...); }, cursor.values);
        cursor.pos = in.tell();
        // Where the stream takes the leading digits of a field that is no
        // number, the cursor converts nothing there; both stand at one place.
        if (cursor.got < file.got && cursor.pos == file.pos) {
            EXPECT_TRUE(cursorscannonumber(text, from, file.pos, std::string(format).find('f') == std::string::npos))
                << "text \"" << text << "\" format " << format << " step " << step;
            continue;
        }
        ASSERT_EQ(file, cursor) << "text \"" << text << "\" format " << format << " step " << step << ": got "
                                << file.got << "/" << cursor.got << " values " << file.values << "/"
                                << cursor.values << " at " << file.pos << "/" << cursor.pos;
    }
    // The line after the fields is the same line.
    char a[32], b[32];
    const bool afile = rdline(a, sizeof a, f) != nullptr;
    const bool acursor = in.line(b, sizeof b) != nullptr;
    EXPECT_EQ(afile, acursor);
    if (afile && acursor) { EXPECT_STREQ(a, b); }
    std::fclose(f);
}

void cursorscanall(const std::string& text) {
    cursorscancompare(text, "%ld", [](auto scan, std::string& out) {
        long x = 0;
        const int got = scan(&x);
        out = std::to_string(x);
        return got;
    });
    cursorscancompare(text, "%lf", [](auto scan, std::string& out) {
        double x = 0;
        const int got = scan(&x);
        out = std::to_string(x);
        return got;
    });
    cursorscancompare(text, "%s", [](auto scan, std::string& out) {
        char w[5] = "";
        const int got = scan(w);
        out = w;
        return got;
    });
    cursorscancompare(text, "%6ld %6ld %lf", [](auto scan, std::string& out) {
        long i = 0, j = 0;
        double x = 0;
        const int got = scan(&i, &j, &x);
        out = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(x);
        return got;
    });
    cursorscancompare(text, "%d %d", [](auto scan, std::string& out) {
        int i = 0, j = 0;
        const int got = scan(&i, &j);
        out = std::to_string(i) + "," + std::to_string(j);
        return got;
    });
}

TEST(TextCursorScan, ReadsAsTheStreamScannerDoes) {
    // Fields that convert; fields that fail after white space, a line end, a
    // sign, an exponent letter or the start of "nan"; an item longer than its
    // field; a NUL byte; nothing at all.
    const char* const texts[] = {
        "12 -3 4.5e1\n7",   "  \n  x",       "5\n-x\nline",  "1e+q 2",         "nax 3",     "+ 4",
        "1234567 89 0.5",   "abcdefgh 1",    "3.\n4",        "0x1p3 2",        "  ",        "",
        "-",                "1 2\n\nENDSYM", "12\t-7 8",     "9 9 9 9 9 9 9 9 9 9",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        cursorscanall(t);
    }
    cursorscanall(std::string("ab\0 12 c", 8));
}

TEST(TextCursorScan, RandomTexts) {
    std::mt19937 rng(20261216);
    const char alphabet[] = " \n\t\r-+.e0123456789xaNnIif";
    for (int c = 0; c < 1500; ++c) {
        std::string text;
        const int len = int(rng() % 14);
        for (int k = 0; k < len; ++k) text += alphabet[rng() % (sizeof alphabet - 1)];
        SCOPED_TRACE("case " + std::to_string(c));
        cursorscanall(text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
