#include "core/lines.h"

#include "core/textcursor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char* rdline(char* buf, int len, std::FILE* f) {
    if (len <= 0) return nullptr;
    if (len < 2) {  // no room for even one character: reading would never advance
        buf[0] = '\0';
        return nullptr;
    }
    std::memset(buf, 0, std::size_t(len));
    int count = 0;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) {
            if (count == 0) return nullptr;
            break;
        }
        if (c == '\n' || c == '\r') {
            int next = std::fgetc(f);
            int pair = c == '\n' ? '\r' : '\n';
            if (next != pair && next != EOF) std::ungetc(next, f);
            break;
        }
        if (count >= len - 1) {  // full: the rest of the line is the next call's
            std::ungetc(c, f);
            return buf;
        }
        buf[count++] = char(c);
    }
    if (count <= len - 2) buf[count] = '\n';
    return buf;
}

namespace {

struct Item {
    std::string format;  // ready for the C library, without the trailing %n
    bool counter = false;  // exactly "%n"
    bool chars = false;    // a %c conversion: the destination is cleared first (%c stores no NUL)
    bool bare = false;     // the conversion alone, no literal text after it
};

// Turns one item of a list into a C format for its destination; false when the
// conversion does not fit the destination's kind.
bool build(const std::string& raw, const ScanDest& d, Item& out) {
    std::string item = raw[0] == '%' ? raw : "%" + raw;
    if (item == "%n") {
        out.counter = true;
        return d.kind == ScanDest::Int;
    }
    std::size_t i = 1;
    if (i < item.size() && item[i] == '*') return false;
    std::size_t wstart = i;
    while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i]))) ++i;
    long width = i > wstart ? std::stol(item.substr(wstart, i - wstart)) : -1;
    std::string mods;
    while (i < item.size() && std::strchr("hlLqjzt", item[i])) mods += item[i++];
    if (i >= item.size()) return false;
    char conv = item[i];
    std::string rest = item.substr(i + 1);
    std::string head = "%";
    if (std::strchr("diuoxX", conv)) {
        if (d.kind == ScanDest::Int && !mods.empty()) return false;
        if (d.kind == ScanDest::Long && mods != "l") return false;
        if (d.kind != ScanDest::Int && d.kind != ScanDest::Long) return false;
        if (width > 0) head += std::to_string(width);
        head += mods;
        head += conv;
    } else if (std::strchr("feEgGaA", conv)) {
        if (d.kind != ScanDest::Double) return false;
        if (width > 0) head += std::to_string(width);
        head += 'l';
        head += conv;
    } else if (conv == 's' || conv == '[' || conv == 'c') {
        if (d.kind != ScanDest::Text || d.size < 2 || !mods.empty()) return false;
        long room = long(d.size) - 1;
        if (conv == 'c' && width < 0) width = 1;
        out.chars = conv == 'c';
        if (width < 0 || width > room) width = room;
        head += std::to_string(width);
        head += conv;
    } else {
        return false;
    }
    out.format = head + rest;
    out.bare = rest.empty();
    return true;
}

std::vector<std::string> split(const char* format, bool at_blanks) {
    std::vector<std::string> items;
    std::string cur;
    auto flush = [&] {
        if (!at_blanks) {
            std::size_t b = 0;
            while (b < cur.size() && (cur[b] == ' ' || cur[b] == '\t')) ++b;
            cur.erase(0, b);
        }
        if (!cur.empty()) items.push_back(cur);
        cur.clear();
    };
    for (const char* p = format; *p; ++p) {
        if (*p == '%') {
            flush();
        } else if (at_blanks && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
            flush();
        } else {
            cur += *p;
        }
    }
    flush();
    return items;
}

// Whether the used characters at p that a number conversion took are a
// decimal number that ends where a number may end: white space, the end, the
// sign of a number written against it (-0.5-0.25), a comment ('!', '#') or a
// standard uncertainty '('. "1/4", "0,25" and "0.25x" are no numbers, nor are
// "nan", "inf" and hexadecimal forms, which the C scanner would take.
bool decimalnumber(const char* p, int used) {
    if (used <= 0) return false;
    int i = 0;
    while (i < used && std::isspace(static_cast<unsigned char>(p[i]))) ++i;
    if (i == used) return false;
    for (; i < used; ++i)
        if (!std::strchr("0123456789.+-eE", p[i])) return false;
    const char next = p[used];
    return next == 0 || std::isspace(static_cast<unsigned char>(next)) || std::strchr("+-!#(", next) != nullptr;
}

}  // namespace

int scanline_v(const char* text, const char* format, const ScanDest* dest, int ndest) {
    std::vector<std::string> items = split(format, true);
    int count = 0;
    std::size_t pos = 0;
    std::size_t textlen = std::strlen(text);
    for (std::size_t k = 0; k < items.size() && int(k) < ndest; ++k) {
        const ScanDest& d = dest[k];
        Item it;
        if (!build(items[k], d, it)) break;
        if (it.counter) {
            *static_cast<int*>(d.p) = int(pos);
            continue;
        }
        if (pos > textlen) break;
        int used = -1;
        std::string fmt = it.format + "%n";
        if (it.chars) std::memset(d.p, 0, d.size);
        int got = std::sscanf(text + pos, fmt.c_str(), d.p, &used);
        if (got < 1) break;
        if (d.kind == ScanDest::Double && it.bare && !decimalnumber(text + pos, used)) break;
        if (used >= 0) pos += std::size_t(used);
        else pos = textlen;  // literal text after the conversion did not match
        ++count;
    }
    return count;
}

int scanfile_v(std::FILE* f, const char* format, const ScanDest* dest, int ndest) {
    std::vector<std::string> items = split(format, false);
    int count = 0;
    for (std::size_t k = 0; k < items.size() && int(k) < ndest; ++k) {
        const ScanDest& d = dest[k];
        Item it;
        bool ok = build(items[k], d, it);
        int got = 0;
        if (ok && it.counter) {
            *static_cast<int*>(d.p) = 0;
            got = 1;
        } else if (ok) {
            if (it.chars) std::memset(d.p, 0, d.size);
            got = std::fscanf(f, it.format.c_str(), d.p);
        }
        if (got < 1) return k == 0 ? -1 : count;
        ++count;
    }
    return count;
}

// The fields of a text in memory, read exactly as scanfile reads them from a
// stream: scanfile itself runs on a stream over the rest of the text, read in
// place ("r" never writes to the buffer), so that a conversion that fails
// leaves the position where the stream scanner leaves it (past the white space
// and the start of a number it took before the mismatch), NUL bytes included.
int TextCursor::scan_v(const char* format, const ScanDest* dest, int ndest) {
    const std::string_view rest = this->rest();
    std::FILE* f = fmemopen(const_cast<char*>(rest.data()), rest.size(), "r");
    if (!f) return -1;
    const int got = scanfile_v(f, format, dest, ndest);
    const long used = std::ftell(f);
    std::fclose(f);
    if (used > 0) seek(tell() + used);
    return got;
}
