// The rest of an import file held in memory as lines, for the readers that
// look at a file twice (the CIF block list) or read very large files (PDB).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The rest of f from its position to its end as one text; a NUL byte reads as
// a blank, as it would end a C text early.
std::string readrest(std::FILE* f);

class TextLines {
public:
    // Reads f from its position to its end. LF, CR, CR LF and LF CR each end
    // one line; a NUL byte reads as a blank, as it would end a C text early.
    // A read that fails ends it early: whole() tells (and a stream of opentext
    // notes the file, see readerror).
    explicit TextLines(std::FILE* f);
    std::size_t size() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    // False when a read failed before the end of the file.
    bool whole() const { return whole_; }

private:
    std::string text_;
    std::vector<std::string_view> lines_;
    bool whole_ = true;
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
