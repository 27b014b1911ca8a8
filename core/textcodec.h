// The characters of a text file as a window shows them, and its bytes back:
// UTF-8 where the bytes are UTF-8, else one character a byte (Latin-1), so
// that a text shown and saved unchanged keeps every byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TextCoding { Utf8, Latin1 };

// Whether bytes are UTF-8 by the standard's rule: no byte sequence that is
// cut, overlong or stands for a surrogate or a value above U+10FFFF.
bool isutf8(std::string_view bytes);
// The position of the first byte where bytes stop being UTF-8, or npos.
std::size_t firstnonutf8(std::string_view bytes);
// UTF-8 when bytes are UTF-8, else Latin-1.
TextCoding textcoding(std::string_view bytes);
// The characters of bytes in coding.
std::u32string decodetext(std::string_view bytes, TextCoding coding);
// The bytes of text in coding, where they read back as text (decodetext of
// them, in the coding textcoding finds, gives text): a text in Latin-1 that
// holds a character above U+00FF, or whose bytes would read as UTF-8
// characters, is written in UTF-8 instead. UTF-8 always reads back.
std::string encodetext(std::u32string_view text, TextCoding coding);
// The position of the first U+0000 in text (which a window's text control
// cannot hold), or npos.
std::size_t firstnul(std::u32string_view text);
