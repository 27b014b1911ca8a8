// A text held in memory, read as the readers read a file: line by line (the
// line ends of rdline), character by character, or field by field, with a
// position that can be told and set again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/lines.h"  // ScanDest, scandest

class TextCursor {
public:
    // The cursor reads text, which must outlive it; it starts at the beginning.
    explicit TextCursor(std::string_view text) : text_(text) {}

    // One line into buf (len bytes, cleared first), exactly as rdline reads a
    // stream: LF, CR, CR LF and LF CR each end one line; the text is stored
    // followed by LF and NUL (the LF is left out when a line of exactly len - 1
    // characters leaves no room for it); a longer line keeps its first len - 1
    // characters and the rest of it is what the next call returns. Null at the
    // end of the text before the first character.
    char* line(char* buf, int len);

    // The next character as an unsigned char, or EOF at the end.
    int get();
    // Steps back over the character the last get took; nothing when it took
    // none (it met the end) or when there was no get since.
    void unget();

    // The position, counted in characters from the beginning.
    long tell() const { return long(pos_); }
    // Moves to pos (kept within the text).
    void seek(long pos);
    void rewind() { pos_ = 0; }
    bool atend() const { return pos_ >= text_.size(); }

    std::string_view text() const { return text_; }
    // What is not read yet.
    std::string_view rest() const { return text_.substr(pos_); }

    // Converts fields as scanfile does on a stream (items split at "%",
    // trailing blanks of an item skip white space, line ends included) and
    // moves past what they took. The number of items read, or -1 when the first
    // item fails.
    template <class... A>
    int scan(const char* format, A&&... a) {
        ScanDest d[sizeof...(A) + 1] = {scandest(a)...};
        return scan_v(format, d, int(sizeof...(A)));
    }
    int scan_v(const char* format, const ScanDest* dest, int ndest);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool took_ = false;  // the last get took a character that unget may give back
};
