// Import files read line by line, block by block.
#include "formats/linescan.h"

#include <algorithm>
#include <cstring>

LineScanner::LineScanner(std::FILE* f, std::size_t width)
    : f_(f), width_(std::min(width, kBlock / 4)), start_(f ? std::ftell(f) : -1), buf_(new char[kBlock]) {}

bool LineScanner::next(std::string_view& line) {
    char* const b = buf_.get();
    for (;;) {
        if (pos_ < end_ && ending_) {
            // The second half of CR LF or LF CR ends the same line.
            const char c = b[pos_];
            if ((c == '\n' || c == '\r') && c != ending_) ++pos_;
            ending_ = 0;
            continue;
        }
        if (pos_ < end_) {
            const char* const p = b + pos_;
            const std::size_t n = end_ - pos_;
            // The next LF is looked for once per block part, not once per
            // line, so that a file whose lines end in CR alone is not
            // searched to the block's end for every line.
            if (lf_ < pos_ || lf_ > end_) {
                const void* at = std::memchr(p, '\n', n);
                lf_ = at ? std::size_t(static_cast<const char*>(at) - b) : end_;
            }
            const void* cr = std::memchr(p, '\r', lf_ - pos_);
            const std::size_t eol = cr ? std::size_t(static_cast<const char*>(cr) - b) : lf_;
            if (eol < end_) {
                ending_ = b[eol];
                pos_ = eol + 1;
                if (skipping_) {
                    skipping_ = false;
                    line = head_;
                } else {
                    line = std::string_view(p, std::min(eol - std::size_t(p - b), width_));
                }
                return true;
            }
            // No ending in the block: the line goes on in the next one.
            if (skipping_) {
                pos_ = end_;
            } else if (n >= width_) {
                head_.assign(p, width_);
                skipping_ = true;
                pos_ = end_;
            } else {
                std::memmove(b, p, n);
                pos_ = 0;
                end_ = n;
            }
        }
        if (pos_ == end_) pos_ = end_ = 0;
        lf_ = kBlock + 1;  // unknown
        const std::size_t got = f_ ? std::fread(b + end_, 1, kBlock - end_, f_) : 0;
        if (got == 0) {
            if (skipping_) {
                skipping_ = false;
                line = head_;
                return true;
            }
            if (end_ > pos_) {
                line = std::string_view(b + pos_, std::min(end_ - pos_, width_));
                pos_ = end_;
                return true;
            }
            return false;
        }
        for (char *q = b + end_, *stop = q + got; (q = static_cast<char*>(std::memchr(q, 0, std::size_t(stop - q))));)
            *q++ = ' ';
        end_ += got;
    }
}

bool LineScanner::rewind() {
    if (!f_ || start_ < 0) return false;
    std::clearerr(f_);
    if (std::fseek(f_, start_, SEEK_SET) != 0) return false;
    pos_ = end_ = 0;
    lf_ = kBlock + 1;
    ending_ = 0;
    skipping_ = false;
    return true;
}
