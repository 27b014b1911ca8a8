// The reader of Crystallographic Information Files, small-molecule CIF and
// macromolecular mmCIF alike: one data block's cell, symbols, operators and
// atom sites with their displacement parameters.
#pragma once

#include <string>

// The reader (FormatCode 3): options, file, block choice, parse, finishing.
// With open 1, impfp is the file.
bool rdcif(int open);

// True for a single or a double quote.
bool cifquote(char c);
// The number at the start of text, cut at its first "(" (the standard
// uncertainty); "?", "." and text that is no number read 0.
double cifreal(const std::string& text);
int cifint(const std::string& text);
