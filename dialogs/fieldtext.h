// Text typed into a dialog going into a fixed-size field of the structure
// records: cut to the field, never inside a UTF-8 character.
#pragma once

#include <cstddef>
#include <string>

// Copies text into a field of n bytes (n - 1 characters and the terminator),
// dropping a UTF-8 character that does not fit whole.
void copyfield(char* dst, std::size_t n, const std::string& text);
template <std::size_t N>
void copyfield(char (&dst)[N], const std::string& text) { copyfield(dst, N, text); }

// The longest start of text that fits in maxbytes bytes without cutting a
// UTF-8 character.
std::string fitbytes(const std::string& text, std::size_t maxbytes);
