// Import texts read line by line.
#include "formats/linescan.h"

#include <algorithm>
#include <cstring>

LineScanner::LineScanner(std::string_view text, std::size_t width)
    : text_(text),
      width_(width),
      cr_(std::memchr(text.data(), '\r', text.size()) != nullptr),
      nul_(std::memchr(text.data(), 0, text.size()) != nullptr) {}

bool LineScanner::next(std::string_view& line) {
    const std::size_t size = text_.size();
    if (pos_ >= size) return false;
    const char* const b = text_.data();
    // The line's end: the first CR or LF. The CR is looked for only before the
    // next LF, so that a long file is not searched to its end for every line.
    const void* lf = std::memchr(b + pos_, '\n', size - pos_);
    std::size_t eol = lf ? std::size_t(static_cast<const char*>(lf) - b) : size;
    const void* cr = cr_ ? std::memchr(b + pos_, '\r', eol - pos_) : nullptr;
    if (cr) eol = std::size_t(static_cast<const char*>(cr) - b);
    line = text_.substr(pos_, std::min(eol - pos_, width_));
    pos_ = eol;
    if (pos_ < size) {
        // The second half of CR LF or LF CR ends the same line.
        const char ending = b[pos_++];
        if (pos_ < size && (b[pos_] == '\n' || b[pos_] == '\r') && b[pos_] != ending) ++pos_;
    }
    if (nul_ && std::memchr(line.data(), 0, line.size())) {
        copy_.assign(line);
        std::replace(copy_.begin(), copy_.end(), '\0', ' ');
        line = copy_;
    }
    return true;
}
