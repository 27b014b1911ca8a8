// Text helpers of the uninstaller: case-insensitive search, trimming and the
// reading of numbers at the start of a text. Texts are ANSI byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unin {

std::string upper(std::string_view s);
// Blanks (spaces) removed at both ends, as the definition file's keys are trimmed.
std::string trim(std::string_view s);
// 0-based position of what in s, without regard to case; npos when absent.
std::size_t ifind(std::string_view s, std::string_view what, std::size_t from = 0);
bool icontains(std::string_view s, std::string_view what);
bool iequals(std::string_view a, std::string_view b);
// The number at the start of a text (leading blanks skipped), 0 when there is none:
// an optional sign, digits, a decimal point and an exponent.
double leadingNumber(std::string_view s);
// A number rounded to a whole number, halves to the even one, kept within 32 bits.
std::int32_t roundWhole(double v);
// The text up to its first NUL.
std::string TrimAtNull(std::string_view s);
// The path with exactly one added "\" when it does not end in one.
std::string AddBackslash(std::string_view path);
// The text before the last "\" (empty when none) and after it.
std::string folderOf(std::string_view path);
std::string leafOf(std::string_view path);
// Removes every occurrence of each of the characters.
std::string StripChars(std::string_view s, std::string_view chars);
// A path quoted for a command line.
std::string quotedPath(std::string_view path);

// The lines of a text with their ends (CR, LF, CR LF and LF CR each end one
// line): text is [begin, end), the line with its end [begin, next).
struct LineSpan {
    std::size_t begin, end, next;
};
std::vector<LineSpan> LinesWithEnds(std::string_view text);

}  // namespace unin
