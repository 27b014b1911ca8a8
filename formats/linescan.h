// The lines of an import text, for readers that look at only the first
// columns of each line of a large file: each line is a view into the text, cut
// to its first columns, so that no copy of the file is made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class LineScanner {
public:
    // Reads text (which must outlive the scanner) from its start; each line is
    // cut to its first `width` characters. LF, CR, CR LF and LF CR each end one
    // line, a NUL byte reads as a blank, and a last line without an ending
    // counts when it holds a character: the lines TextLines gives.
    LineScanner(std::string_view text, std::size_t width);
    // The next line, valid until the next call; false at the end of the text.
    bool next(std::string_view& line);
    // Back to the start.
    void rewind() { pos_ = 0; }

private:
    std::string_view text_;
    std::size_t width_;
    std::size_t pos_ = 0;
    // Whether the text holds a CR or a NUL byte at all: a text of LF line ends
    // without NUL bytes (nearly every file) is not searched for them line by line.
    bool cr_ = true, nul_ = true;
    std::string copy_;  // a line that held a NUL byte, with blanks in its place
};
