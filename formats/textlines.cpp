// Import files held in memory as lines.
#include "formats/textlines.h"

TextLines::TextLines(std::FILE* f) {
    char block[65536];
    std::size_t n;
    while (f && (n = std::fread(block, 1, sizeof block, f)) > 0) text_.append(block, n);
    for (char& c : text_)
        if (c == '\0') c = ' ';
    std::size_t start = 0, i = 0;
    const std::size_t size = text_.size();
    while (i < size) {
        char c = text_[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines_.emplace_back(text_.data() + start, i - start);
        ++i;
        // CR LF and LF CR end one line.
        if (i < size && (text_[i] == '\n' || text_[i] == '\r') && text_[i] != c) ++i;
        start = i;
    }
    if (start < size) lines_.emplace_back(text_.data() + start, size - start);
}

std::string_view trimview(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}
