// A text read through a TextCursor gives what the stream readers give for the
// same bytes: rdline's lines (every line ending, long lines cut at the buffer,
// NUL bytes, no ending at the end), scanfile's fields and positions, and
// fgetc/ungetc's characters. The streams over the same bytes are the oracle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lines.h"
#include "core/textcursor.h"

namespace {

std::FILE* cursorstream(std::string& bytes) {
    // fmemopen of zero bytes fails on some C libraries: an empty text is a
    // stream of one byte read to its end first.
    if (bytes.empty()) {
        static char none[1];
        std::FILE* f = fmemopen(none, 1, "r");
        std::fgetc(f);
        return f;
    }
    return fmemopen(bytes.data(), bytes.size(), "r");
}

const std::vector<std::string> kCursorTexts = {
    "",
    "one line without ending",
    "a\r\nb\n\rc\rd\n\ne\r\r",
    std::string("x\0y\nz\0", 7),
    std::string(300, 'w') + "\nshort\n",
    std::string(127, 'e') + "\n" + std::string(126, 'f') + "\n" + std::string(128, 'g'),
    "\n\n\n",
    "last\r",
};

TEST(TextCursor, LinesAreTheStreamReadersLines) {
    for (const int len : {2, 16, 128}) {
        for (std::string bytes : kCursorTexts) {
            SCOPED_TRACE("len " + std::to_string(len) + ", text of " + std::to_string(bytes.size()) + " bytes");
            std::FILE* f = cursorstream(bytes);
            ASSERT_NE(f, nullptr);
            TextCursor in(bytes);
            std::vector<char> a(std::size_t(len) + 1), b(std::size_t(len) + 1);
            for (int n = 0; n < 1000; ++n) {
                const char* fromstream = rdline(a.data(), len, f);
                const char* fromtext = in.line(b.data(), len);
                ASSERT_EQ(fromstream == nullptr, fromtext == nullptr) << "line " << n;
                if (!fromstream) break;
                ASSERT_EQ(std::string(a.data(), std::size_t(len)), std::string(b.data(), std::size_t(len)))
                    << "line " << n;
                ASSERT_EQ(std::ftell(f), in.tell()) << "line " << n;
            }
            std::fclose(f);
        }
    }
}

TEST(TextCursor, FieldsAreTheStreamScannersFields) {
    const struct {
        const char* text;
        const char* format;
    } cases[] = {
        {"  12   -7 3.5e2\n next", "%ld %ld %lf"},
        {"     1     2   0.25\n     3     4  0.5", "%6ld %6ld %lf"},
        {"word  other", "%s"},
        {"abc", "%ld"},
        {"", "%ld"},
        {"   \n\t ", "%lf"},
        {"5,6", "%ld,%ld"},
        {"5;6", "%ld,%ld"},
        {"-x", "%ld"},
        {"1 2 3 4 5 6 7 8 9 10", "%ld %ld %ld"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.format);
        std::string bytes = c.text;
        std::FILE* f = cursorstream(bytes);
        ASSERT_NE(f, nullptr);
        TextCursor in(bytes);
        const long base = std::ftell(f);  // 1 for the stand-in of the empty text
        for (int round = 0; round < 3; ++round) {
            long s1 = -1, s2 = -1;
            double sd = -1, td = -1;
            long t1 = -1, t2 = -1;
            char sw[16] = "", tw[16] = "";
            const std::string fmt = c.format;
            int got, want;
            if (fmt == "%ld %ld %lf" || fmt == "%6ld %6ld %lf") {
                want = scanfile(f, c.format, &s1, &s2, &sd);
                got = in.scan(c.format, &t1, &t2, &td);
            } else if (fmt == "%s") {
                want = scanfile(f, c.format, sw);
                got = in.scan(c.format, tw);
            } else if (fmt == "%lf") {
                want = scanfile(f, c.format, &sd);
                got = in.scan(c.format, &td);
            } else if (fmt == "%ld,%ld" || fmt == "%ld %ld %ld") {
                want = scanfile(f, c.format, &s1, &s2);
                got = in.scan(c.format, &t1, &t2);
            } else {
                want = scanfile(f, c.format, &s1);
                got = in.scan(c.format, &t1);
            }
            ASSERT_EQ(got, want) << "round " << round;
            EXPECT_EQ(t1, s1);
            EXPECT_EQ(t2, s2);
            EXPECT_EQ(td, sd);
            EXPECT_STREQ(tw, sw);
            // Also a conversion that failed leaves both at one place.
            EXPECT_EQ(in.tell(), std::ftell(f) - base) << "round " << round;
            if (want < 1) break;
        }
        std::fclose(f);
    }
}

TEST(TextCursor, CharactersSeekAndRest) {
    const std::string text = "ab\ncd";
    TextCursor in(text);
    EXPECT_EQ(in.get(), 'a');
    in.unget();
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    in.seek(3);
    EXPECT_EQ(in.rest(), "cd");
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.get(), 'd');
    EXPECT_EQ(in.get(), EOF);
    in.unget();  // after the end: nothing to give back, as ungetc(EOF)
    EXPECT_EQ(in.get(), EOF);
    EXPECT_TRUE(in.atend());
    in.seek(-5);
    EXPECT_EQ(in.tell(), 0);
    in.seek(99);
    EXPECT_EQ(in.tell(), 5);
    in.rewind();
    EXPECT_EQ(in.tell(), 0);
    // A high byte comes back as an unsigned char, as fgetc gives it.
    const std::string high = "\xe9";
    TextCursor h(high);
    EXPECT_EQ(h.get(), 0xe9);
}

}  // namespace
