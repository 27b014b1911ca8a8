// Text helpers on fixed character buffers: copying with termination, removing
// white space, changing a file name's extension, the time and date.
#pragma once

#include <cstddef>
#include <cstring>

// Copies src into a fixed buffer of size n, always terminated (null copies
// as empty text). Inline: readers call it for every label they keep.
inline void copytext(char* dst, std::size_t n, const char* src) {
    if (n == 0) return;
    // Looks no further than the buffer holds: a longer text is cut there.
    const std::size_t len = src ? strnlen(src, n - 1) : 0;
    std::memcpy(dst, src ? src : "", len);
    dst[len] = 0;
}
template <std::size_t N>
void copytext(char (&dst)[N], const char* src) { copytext(dst, N, src); }

// Removes white space in place (see squeeze rules: leading, trailing, all; len 0 = 64).
void squeeze(char* text, bool leading, bool trailing, bool all, int len);
// out <- name (trimmed) with its extension replaced by ext, or ext appended.
// out must hold 256 characters.
void chgext(char* out, const char* name, const char* ext);
// Current time ("hh:mm:ss") and date ("mm/dd/yy"); each buffer holds 9 bytes.
void datetime(char* time, char* date);
