/*
 * Trims white space in place, builds a file name with a new extension from a trimmed copy of a
 * name, and writes the local time and date into nine-byte buffers.
 */
#include "core/textutil.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

void squeeze(char* text, bool leading, bool trailing, bool all, int len) {
    if (!text || !text[0]) return;
    // A len of 0 scans at most 64 characters. A removed space shifts the rest left, so i stays on
    // the same index: "  ab" with leading only becomes "ab".
    if (len == 0) len = 64;
    if (leading || all) {
        int i = 0;
        while (text[i] && i < len) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                std::memmove(text + i, text + i + 1, std::strlen(text + i));
                continue;
            }
            if (!all) break;
            ++i;
        }
    }
    if (trailing) {
        std::size_t n = std::strlen(text);
        while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = 0;
    }
}

void chgext(char* out, const char* name, const char* ext) {
    char buf[256];
    copytext(buf, name);
    squeeze(buf, true, true, false, 255);
    int n = int(std::strlen(buf));
    int dot = -1;
    // A path separator or colon ends the search, so a dot in a directory name is never taken.
    // Starting at i >= 1 keeps a leading dot: ".cfg" gets ext appended.
    for (int i = n - 1; i >= 1; --i) {
        if (buf[i] == '/' || buf[i] == '\\' || buf[i] == ':') break;
        if (buf[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot >= 0) buf[dot] = 0;
    std::snprintf(out, 256, "%s%s", buf, ext);
}

void datetime(char* time, char* date) {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    std::strftime(time, 9, "%H:%M:%S", &tmv);
    std::strftime(date, 9, "%m/%d/%y", &tmv);
}
