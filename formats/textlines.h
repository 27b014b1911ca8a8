// Import texts held in memory as lines, and the small text helpers of the
// readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// text with each NUL byte read as a blank, as it would end a C text early.
std::string blanknuls(std::string_view text);

class TextLines {
public:
    // The lines of text. LF, CR, CR LF and LF CR each end one line; a NUL byte
    // reads as a blank, as it would end a C text early.
    explicit TextLines(std::string_view text);
    std::size_t size() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }

private:
    std::string text_;
    std::vector<std::string_view> lines_;
};

// The view without the blanks and tabs at its ends.
std::string_view trimview(std::string_view s);
// s begins with prefix, case ignored.
bool startsnocase(std::string_view s, const char* prefix);
// The words of s between blanks and tabs.
std::vector<std::string> blankwords(std::string_view s);
// The first n characters of s as a text (all of s when shorter).
inline std::string headof(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }
// Columns from..to (1-based, inclusive) of line; columns past its end read as
// blanks, so a short line never reads past its text.
std::string columns(std::string_view line, std::size_t from, std::size_t to);
// The text without the blanks and tabs at its ends.
inline std::string trimmed(std::string_view s) { return std::string(trimview(s)); }
// The decimal number that text holds whole between blanks and tabs; false
// when it holds none or anything else ("1/4", "0.25x"), v unchanged.
bool wholenumber(std::string_view text, double& v);
// The same number, 0 when there is none.
double leadingnumber(std::string_view text);
// v rounded half away from zero and held within lo..hi (a number read from a
// file may lie beyond an int).
int roundwithin(double v, int lo, int hi);
