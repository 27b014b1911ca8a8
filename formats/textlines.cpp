// Import files held in memory as lines.
#include "formats/textlines.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/lines.h"  // decimaltext

std::string blanknuls(std::string_view text) {
    std::string out(text);
    for (char* p = out.data(), *end = p + out.size(); (p = static_cast<char*>(std::memchr(p, 0, end - p)));)
        *p++ = ' ';
    return out;
}

TextLines::TextLines(std::string_view text) : text_(blanknuls(text)) {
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

bool startsnocase(std::string_view s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

std::vector<std::string> blankwords(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string columns(std::string_view line, std::size_t from, std::size_t to) {
    if (from < 1 || to < from) return std::string();
    std::string s(to - from + 1, ' ');
    for (std::size_t c = from; c <= to && c <= line.size(); ++c) s[c - from] = line[c - 1];
    return s;
}

bool wholenumber(std::string_view text, double& v) {
    // "1/4", "0.25x", "1e" or a hexadecimal form is no number, never its
    // leading digits; nor are "nan" and "inf".
    return decimaltext(trimview(text), v);
}

double leadingnumber(std::string_view text) {
    double v = 0;
    return wholenumber(text, v) ? v : 0;
}

int roundwithin(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return int(v < 0 ? v - 0.5 : v + 0.5);
}
