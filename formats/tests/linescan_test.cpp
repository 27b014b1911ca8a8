// Lines read block by block: the lines TextLines gives for the same bytes,
// cut to their first columns, also where a line ending, a pair of line-ending
// characters or a long line falls across the boundary of two blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/linescan.h"
#include "formats/textlines.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;  // the scanner's block
constexpr std::size_t kWidth = 89;

std::vector<std::string> expected(const std::string& bytes) {
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    TextLines lines(f);
    std::fclose(f);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) out.emplace_back(lines[i].substr(0, kWidth));
    return out;
}

std::vector<std::string> scanned(LineScanner& s) {
    std::vector<std::string> out;
    std::string_view line;
    while (s.next(line)) out.emplace_back(line);
    return out;
}

TEST(LineScanner, GivesTheLinesOfTextLines) {
    const std::string longline(3 * kBlock / 2, 'L');
    const std::string upto(kBlock - 1, 'a');  // a line ending as the first block's last byte
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one line without ending", "ATOM"},
        {"endings", "a\r\nb\n\rc\rd\n\ne\r\r"},
        {"NUL bytes", std::string("x\0y\nz\0", 7)},
        {"line longer than the width", std::string(200, 'w') + "\nshort\n"},
        {"line longer than the block", "head\n" + longline + "\ntail"},
        {"line longer than the block, last", "head\n" + longline},
        {"CR LF across blocks", upto + "\r\nb\n"},
        {"LF CR across blocks", upto + "\n\rb\n"},
        {"LF LF across blocks", upto + "\n\nb\n"},
        {"line across blocks", std::string(kBlock - 40, '\n') + std::string(80, 'x') + "\nend"},
        {"CR line ends only", [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "REMARK " + std::to_string(i) + "\r";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "r");
        ASSERT_NE(f, nullptr);
        LineScanner s(f, kWidth);
        const std::vector<std::string> want = expected(c.bytes);
        EXPECT_EQ(scanned(s), want);
        // Read again from where it started.
        ASSERT_TRUE(s.rewind());
        EXPECT_EQ(scanned(s), want);
        std::fclose(f);
    }
}

TEST(LineScanner, StartsWhereTheStreamStands) {
    std::string bytes = "first\nsecond\r\nthird";
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "r");
    ASSERT_NE(f, nullptr);
    char buf[16];
    ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    LineScanner s(f, kWidth);
    EXPECT_EQ(scanned(s), (std::vector<std::string>{"second", "third"}));
    ASSERT_TRUE(s.rewind());
    EXPECT_EQ(scanned(s), (std::vector<std::string>{"second", "third"}));
    std::fclose(f);
}

}  // namespace
