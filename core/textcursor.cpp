#include "core/textcursor.h"

#include <cstdio>
#include <cstring>

char* TextCursor::line(char* buf, int len) {
    if (len <= 0) return nullptr;
    if (len < 2) {  // no room for even one character: reading would never advance
        buf[0] = '\0';
        return nullptr;
    }
    std::memset(buf, 0, std::size_t(len));
    if (atend()) return nullptr;
    int count = 0;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n' || c == '\r') {
            ++pos_;
            const char pair = c == '\n' ? '\r' : '\n';
            if (pos_ < text_.size() && text_[pos_] == pair) ++pos_;
            break;
        }
        if (count >= len - 1) return buf;  // full: the rest of the line is the next call's
        buf[count++] = c;
        ++pos_;
    }
    if (count <= len - 2) buf[count] = '\n';
    return buf;
}

int TextCursor::get() {
    took_ = !atend();
    if (!took_) return EOF;
    return static_cast<unsigned char>(text_[pos_++]);
}

void TextCursor::unget() {
    if (took_ && pos_ > 0) --pos_;
    took_ = false;
}

void TextCursor::seek(long pos) {
    took_ = false;
    pos_ = pos < 0 ? 0 : std::size_t(pos) > text_.size() ? text_.size() : std::size_t(pos);
}
