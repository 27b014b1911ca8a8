// Text files as characters and back, byte for byte.
#include "core/textcodec.h"

namespace {

// The length of the UTF-8 sequence at bytes[i] and its value; 0 when the bytes
// there are no whole, shortest sequence of a scalar value.
std::size_t utf8at(std::string_view bytes, std::size_t i, char32_t& value) {
    const auto b = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        value = c;
        return 1;
    }
    std::size_t n;
    char32_t v, least;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, v = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, v = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, v = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - i < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = b(i + k);
        if ((t & 0xC0) != 0x80) return 0;
        v = (v << 6) | (t & 0x3F);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    value = v;
    return n;
}

void appendutf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::size_t firstnonutf8(std::string_view bytes) {
    char32_t v;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8at(bytes, i, v);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

bool isutf8(std::string_view bytes) { return firstnonutf8(bytes) == std::string_view::npos; }

TextCoding textcoding(std::string_view bytes) { return isutf8(bytes) ? TextCoding::Utf8 : TextCoding::Latin1; }

std::u32string decodetext(std::string_view bytes, TextCoding coding) {
    std::u32string text;
    text.reserve(bytes.size());
    if (coding == TextCoding::Latin1) {
        for (char c : bytes) text += char32_t(static_cast<unsigned char>(c));
        return text;
    }
    char32_t v;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8at(bytes, i, v);
        // Not UTF-8 after all: that byte stands for itself.
        if (n == 0) {
            text += char32_t(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        text += v;
        i += n;
    }
    return text;
}

std::string encodetext(std::u32string_view text, TextCoding coding) {
    std::string out;
    out.reserve(text.size());
    if (coding == TextCoding::Latin1) {
        bool fits = true;
        bool wide = false;  // a byte above 0x7F, which UTF-8 could read otherwise
        for (char32_t c : text) {
            if (c > 0xFF) {
                fits = false;
                break;
            }
            wide = wide || c > 0x7F;
            out += char(c);
        }
        // Bytes that are UTF-8 read back as UTF-8: other characters.
        if (fits && !(wide && isutf8(out))) return out;
        out.clear();
    }
    for (char32_t c : text) {
        // What is no scalar value cannot be written in UTF-8.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        appendutf8(out, c);
    }
    return out;
}

std::size_t firstnul(std::u32string_view text) { return text.find(char32_t(0)); }
