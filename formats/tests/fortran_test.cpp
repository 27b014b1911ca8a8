// The Fortran-FORMAT record reader: FORMAT parsing, Fortran's column rules for
// text, integer and real fields, the typed list conversions and the limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/testing/scripted_ui.h"
#include "formats/fortran.h"
#include "importfixture.h"

namespace {

TEST(Fortran, FormatsGiveTheirItems) {
    FortranUnit unit;
    const struct {
        const char* format;
        int items;
        int error;
    } cases[] = {
        {"(16(a2,i3))", 32, 0},
        {"(i1,f14.9,3f3.0,2(f15.9,3f3.0))", 13, 0},
        {"(2A4,8X,5F8.0)", 8, 0},
        {"(5(3i1,i2,3i1,i2,3i1,i2),5x)", 61, 0},
        {"(A4,)", 2, 0},        // an empty item after A is one more A1
        {"(I4,)", 1, 0},        // and is dropped after I
        {"(3X,I2)", 2, 0},
        {"( 2 ( I 3 ) )", 2, 0},  // blanks are ignored
        {"(i2/i3)", 1, 0},       // "/" is ignored: one I23 item
        {"(I)", 0, 5},           // an I item needs a width
        {"", 0, 5},
        {"I4", 0, 5},            // no parentheses: nothing is read
        {"(I4", 0, 5},           // never closed
        {"(128I1)", 128, 0},
        {"(129I1)", 0, 5},       // more than 128 items in a level
        {"(2(65I1))", 0, 5},     // the repeated group passes the limit
        {"((((I1))))", 0, 5},  // four levels
        {"(((I1)))", 1, 0},      // three
        {"(F67.2)", 1, 0},
        {"(F68.2)", 0, 5},       // numeric fields of at most 67 characters
        {"(A200)", 1, 0},        // text fields may be wider
        {"(9999999I1)", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ScriptedUi user;
        EXPECT_EQ(fuparse(unit, "", 0, c.format), c.items);
        EXPECT_EQ(fuerr(unit), c.error);
        EXPECT_TRUE(user.messages.empty());
    }
}

TEST(Fortran, UnknownCharacterIsReported) {
    FortranUnit unit;
    ScriptedUi user;
    fuparse(unit, "1234", 4, "(3Q4)");
    EXPECT_EQ(fuerr(unit), 4);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "Unknown format character in string: \n(3Q4)");
    EXPECT_EQ(user.messages[0].caption, "Message");
    // A unit whose owner takes its messages shows none itself: once per FORMAT.
    std::vector<std::string> said;
    FortranUnit owned;
    owned.say = [&said](const std::string& text) { said.push_back(text); };
    fuparse(owned, "1234", 4, "(3Q4,Q2)");
    fuparse(owned, "1234", 4, "(I4)");
    EXPECT_EQ(fuerr(owned), 0);
    fuparse(owned, "1234", 4, "(*4)");
    EXPECT_EQ(fuerr(owned), 4);
    EXPECT_EQ(said, (std::vector<std::string>{"Unknown format character in string: \n(3Q4,Q2)",
                                              "Unknown format character in string: \n(*4)"}));
    EXPECT_EQ(user.messages.size(), 1u);
    // The item is read by nothing.
    std::int32_t i = -1;
    double f = -1;
    EXPECT_EQ(fumore(unit, "%d %f", &i, &f), 2);
    EXPECT_EQ(fuerr(unit), 2);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0);
}

TEST(Fortran, NothingIsReadPastTheLastItem) {
    FortranUnit unit;
    fuparse(unit, "12", 2, "(I1)");
    std::int32_t i = 0, j = -1;
    char text[8] = "old";
    EXPECT_EQ(fumore(unit, "%d %s %d", &i, text, &j), 3);
    EXPECT_EQ(fuerr(unit), 5);
    EXPECT_EQ(i, 1);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(j, 0);
}

// Reads record as one field by format; the value and the error code.
struct Field {
    const char* record;
    const char* format;
    double value;
    int error;
};

TEST(Fortran, NumericFieldsFollowFortransColumns) {
    FortranUnit unit;
    const Field cases[] = {
        {"    1234", "(F8.2)", 12.34, 0},
        {"   -1234", "(F8.2)", -12.34, 0},
        {"  12.345", "(F8.2)", 12.345, 0},
        {"-12345", "(F6.2)", -123.45, 0},
        {"  1234", "(F8.2)", 12.34, 0},       // a short last field: no line end counted
        {"  1234\n", "(F8.2)", 12.34, 0},
        {"  1234\r\n", "(F8.2)", 12.34, 0},
        {"1.5E2", "(G8.0)", 150, 0},
        {"12", "(F8.2)", 0, 5},               // no more characters than decimals
        {"     nan", "(F8.2)", 0, 5},             // no number: an error, never 0
        {"     1/4", "(F8.2)", 0, 5},             // no number: an error, never 1
        {"   0.25x", "(F8.2)", 0, 5},
        {"       .", "(F8.2)", 0, 5},             // a point alone holds no digit
        {"  0x10  ", "(F8.0)", 0, 5},
        {"     1e-", "(F8.0)", 0, 5},
        {"    1E-2", "(F8.2)", 1e-4, 0},          // the decimals are those of the digits: 0.01E-2
        {"    1E-2", "(F8.0)", 0.01, 0},
        {"  1.0-02", "(F8.2)", 0.01, 0},          // an exponent written as a sign alone
        {"   25D+1", "(F8.1)", 25, 0},
        {" 1.5D+02", "(F8.2)", 150, 0},           // an exponent written with D
        {"  1  . 5", "(F8.2)", 1.5, 0},           // blanks inside are ignored
        {"  7 ", "(I4)", 70, 0},
        {"12  ", "(I4)", 1200, 0},
        {" 1 2", "(I4)", 102, 0},
        {"-1 2", "(I4)", -102, 0},
        {"  ab", "(I4)", 0, 5},               // no number: an error, never 0
        {" 1/4", "(I4)", 0, 5},               // never 1
        {" 1.5", "(I4)", 0, 5},
        {"0x10", "(I4)", 0, 5},
        {"1.5", "(E8.2)", 0, 2},              // E items are read by no conversion
        {"", "(I4)", 0, 0},                   // an empty record
        {"12", "(A2,I4)", 0, 2},              // the text item is skipped by nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " by " + c.format);
        fuparse(unit, c.record, int(std::strlen(c.record)), c.format);
        double v = -999;
        if (std::strchr(c.format, 'I')) {
            std::int32_t i = -999;
            EXPECT_EQ(fumore(unit, "%d", &i), 1);
            v = i;
        } else {
            EXPECT_EQ(fumore(unit, "%f", &v), 1);
        }
        EXPECT_DOUBLE_EQ(v, c.value);
        EXPECT_EQ(fuerr(unit), c.error);
    }
}

TEST(Fortran, RecordsThroughTheUnit) {
    FortranUnit unit;
    std::string path = writefile("cards.dat",
                                 "Si    1  2  3  4  5    0.5000\n"
                                 "short\n"
                                 "x1234567\r\n");
    ASSERT_EQ(fuopen(unit, path.c_str(), "RO"), 1);
    EXPECT_EQ(fuerr(unit), 0);
    char name[5] = "????";
    std::int32_t n[5] = {};
    std::int32_t count = 5;
    double occ = 0;
    EXPECT_EQ(furead(unit, "(A4,5I3,F10.4)", "%s %Ad %f", name, count, fuarray(n), &occ), 3);
    EXPECT_STREQ(name, "Si  ");
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(n[4], 5);
    EXPECT_DOUBLE_EQ(occ, 0.5);
    EXPECT_EQ(fuerr(unit), 0);

    // A record shorter than the format: missing numbers read 0, a missing text
    // keeps its buffer.
    char rest[8] = "keep";
    std::int32_t i = -1;
    double f = -1;
    char head[3] = {};
    EXPECT_EQ(furead(unit, "(A2,4X,A4,I3,F5.1)", "%s %s %d %f", head, rest, &i, &f), 4);
    EXPECT_STREQ(head, "sh");
    EXPECT_STREQ(rest, "keep");
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(fuerr(unit), 0);

    // The line end is no part of the record: an A field at its end is empty.
    char a[4] = "old", b[4] = "old";
    EXPECT_EQ(furead(unit, "(A8,A1)", "%s %s", a, b), 2);
    EXPECT_STREQ(a, "x12");
    EXPECT_STREQ(b, "");

    EXPECT_EQ(furead(unit, "(I2)", "%d", &i), 0);
    EXPECT_EQ(fuerr(unit), 1);
    furewind(unit);
    EXPECT_EQ(furead(unit, "(A2)", ""), 1) << "an empty list gives the item count";
    EXPECT_NE(futext(unit), nullptr);
    fuclose(unit);
    EXPECT_EQ(futext(unit), nullptr);
    EXPECT_EQ(fuopen(unit, missingfile().c_str(), "RO"), -1);
    EXPECT_EQ(fuerr(unit), -1);
}

TEST(Fortran, UnitsShareNothing) {
    // Two units read side by side, as two readers (or two runs of one) do:
    // each keeps its own text, record, item list, column and error code.
    FortranUnit a, b;
    fuopentext(a, "  12  34\n  56\n");
    fuopentext(b, "abcd\n");
    std::int32_t i = 0, j = 0;
    EXPECT_EQ(furead(a, "(2I4)", "%d", &i), 1);
    char text[8] = {};
    EXPECT_EQ(furead(b, "(A2,A2,I9)", "%s", text), 1);
    EXPECT_EQ(fumore(a, "%d", &j), 1);
    EXPECT_EQ(fuerr(a), 0);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(j, 34) << "a's next field, whatever b read since";
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(fumore(b, "%s", text), 1);
    EXPECT_STREQ(text, "cd");
    fuclose(b);
    EXPECT_EQ(futext(b), nullptr);
    ASSERT_NE(futext(a), nullptr);
    EXPECT_EQ(furead(a, "(I4)", "%d", &i), 1);
    EXPECT_EQ(i, 56);
    EXPECT_EQ(furead(a, "(I4)", "%d", &i), 0);
    EXPECT_EQ(fuerr(a), 1);
}

TEST(Fortran, ListsNeverWritePastTheirDestinations) {
    FortranUnit unit;
    fuparse(unit, "abcdefgh  12  34  56", 20, "(A8,3I4)");
    char small[4] = "zzz";
    EXPECT_EQ(fulist(unit, "%s", small), 1);
    EXPECT_STREQ(small, "abc") << "the text is cut to its buffer";

    fuparse(unit, "  12  34  56", 12, "(3I4)");
    std::int32_t two[2] = {7, 7};
    EXPECT_EQ(fulist(unit, "%Ad", 3, fuarray(two)), 0) << "three items do not fit two places";
    EXPECT_EQ(fuerr(unit), 5);
    EXPECT_EQ(two[0], 7);

    fuparse(unit, "  12  34  56", 12, "(3I4)");
    double wrong = 0;
    EXPECT_EQ(fulist(unit, "%d", &wrong), 0) << "a real destination for an integer";
    EXPECT_EQ(fuerr(unit), 5);
    EXPECT_EQ(fulist(unit, "%d %d"), 0) << "no destination at all";

    fuparse(unit, "  12  34  56 65", 15, "(3I4,I3)");
    std::int16_t h = 0;
    std::int64_t l = 0;
    std::int32_t d = 0;
    char c = 0;
    EXPECT_EQ(fulist(unit, "%hd %Ld %ld %q %c", &h, &l, &d, fuchars(&c, 1)), 5);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(l, 34);
    EXPECT_EQ(d, 56);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(fuerr(unit), 0);

    // Numbers beyond the destination's range are clamped.
    fuparse(unit, "99999999999", 11, "(I11)");
    h = 0;
    EXPECT_EQ(fulist(unit, "%hd", &h), 1);
    EXPECT_EQ(h, 32767);
}

}  // namespace
