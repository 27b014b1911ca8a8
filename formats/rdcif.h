// The reader of Crystallographic Information Files, small-molecule CIF and
// macromolecular mmCIF alike: one data block's cell, symbols, operators and
// atom sites with their displacement parameters.
#pragma once

#include <string_view>

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

struct ImportText;

// The reader (FmtCif): block choice, parse, finishing.
bool rdcif(Document& d, FileFormat code, const ImportText& file);

// The parser on the text of a file: lists the blocks, lets the user choose
// one, reads it into header (cleared first) and data set 0 of d (no
// finishing). False when the text has no block or the choice is cancelled.
bool rdcifp(Document& d, std::string_view text, ImportHeader& header);

// The number at the start of text, cut at its first "(" (the standard
// uncertainty); "?", "." and text that is no number read 0.
double cifreal(std::string_view text);
int cifint(std::string_view text);
