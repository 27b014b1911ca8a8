// Lines scanned as views: the lines TextLines gives for the same bytes, cut to
// their first columns, also for long lines, pairs of line-ending characters
// and NUL bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/linescan.h"
#include "formats/textlines.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;  // 64 KiB: lines and endings around such a boundary
constexpr std::size_t kWidth = 89;

std::vector<std::string> expected(const std::string& bytes) {
    TextLines lines(bytes);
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
        LineScanner s(c.bytes, kWidth);
        const std::vector<std::string> want = expected(c.bytes);
        EXPECT_EQ(scanned(s), want);
        // Read again from the start.
        s.rewind();
        EXPECT_EQ(scanned(s), want);
    }
}

}  // namespace
