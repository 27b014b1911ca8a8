// Import files held in memory as lines.
#include "formats/textlines.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::string readrest(std::FILE* f) {
    std::string text;
    if (f) {
        // Room for the rest of a plain file at once, so that a large file is
        // read straight into place rather than copied as the text grows; a
        // pipe or a file that grows meanwhile is read on in blocks.
        struct stat st {};
        const long at = std::ftell(f);
        std::size_t rest = 0;
        if (at >= 0 && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at)
            rest = std::size_t(st.st_size - at);
        std::size_t got = 0;
        for (;;) {
            if (got == text.size()) text.resize(got + std::max<std::size_t>(rest + 1, 65536));
            const std::size_t n = std::fread(text.data() + got, 1, text.size() - got, f);
            if (n == 0) break;
            got += n;
            rest = 0;
        }
        text.resize(got);
    }
    for (char* p = text.data(), *end = p + text.size(); (p = static_cast<char*>(std::memchr(p, 0, end - p)));)
        *p++ = ' ';
    return text;
}

TextLines::TextLines(std::FILE* f) : text_(readrest(f)), whole_(!f || !std::ferror(f)) {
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
    std::string t(trimview(text));
    // "1/4", "0.25x" or a hexadecimal form is no number, never its leading
    // digits; nor are "nan" and "inf".
    for (char c : t)
        if (!std::strchr("0123456789.+-eE", c)) return false;
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != 0 || !std::isfinite(x)) return false;
    v = x;
    return true;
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
