// Fields of a text cursor against the stream scanner on the same bytes: the
// same values and counts, and the same position after them, also where a
// conversion fails part way into a number (the readers read on from there).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/lines.h"
#include "core/textcursor.h"

namespace {

// One scan of the stream and of the cursor by format into values the case
// prints; what each gave and where each stands afterwards.
struct CursorScanStep {
    int got;
    std::string values;
    long pos;
    bool operator==(const CursorScanStep&) const = default;
};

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
        cursor.got = scan([&](auto&&... a) { return in.scan(format, a...); }, cursor.values);
        cursor.pos = in.tell();
        ASSERT_EQ(file, cursor) << "text \"" << text << "\" format " << format << " step " << step << ": got "
                                << file.got << "/" << cursor.got << " values " << file.values << "/"
                                << cursor.values << " at " << file.pos << "/" << cursor.pos;
    }
    // The line after the fields is the same line.
    char a[32], b[32];
    const bool afile = rdline(a, sizeof a, f) != nullptr;
    const bool acursor = in.line(b, sizeof b) != nullptr;
    EXPECT_EQ(afile, acursor);
    if (afile && acursor) EXPECT_STREQ(a, b);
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
