// The reader of Crystallographic Information Files, small-molecule CIF and
// macromolecular mmCIF alike: one data block's cell, symbols, operators and
// atom sites with their displacement parameters.
#pragma once

#include <string_view>

#include "core/xtal.h"  // ImportHeader

// The reader (FormatCode 3): options, file, block choice, parse, finishing.
// With open 1, impfp is the file.
bool rdcif(int open);

// The parser on impfp: lists the blocks, lets the user choose one, reads it
// into header (cleared first) and data set 0 (no finishing). False when the
// file has no block or the choice is cancelled.
bool rdcifp(ImportHeader& header);

// True for a single or a double quote.
bool cifquote(char c);
// The number at the start of text, cut at its first "(" (the standard
// uncertainty); "?", "." and text that is no number read 0.
double cifreal(std::string_view text);
int cifint(std::string_view text);
