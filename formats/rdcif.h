// The reader of Crystallographic Information Files, small-molecule CIF and
// macromolecular mmCIF alike: one data block's cell, symbols, operators and
// atom sites with their displacement parameters.
#pragma once

#include <string_view>

struct ReadInput;
struct ReadRecord;

// The reader (FmtCif), formats/readrecord.h: lists the blocks, asks which
// one to read when there are two or more (the data-set chooser), and reads
// it. Refused when the text has no block or the choice is cancelled.
void readcif(const ReadInput& in, ReadRecord& out);

// The number at the start of text, cut at its first "(" (the standard
// uncertainty); "?", "." and text that is no number read 0.
double cifreal(std::string_view text);
int cifint(std::string_view text);
