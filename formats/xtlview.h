// The reader of XTLVIEW structure files (FmtXtlview).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtXtlview), formats/readrecord.h: lists the data sets, asks
// which one to read when there are two or more (the data-set chooser), and
// reads it. Refused when the choice is cancelled or a value of the symmetry
// is no number.
void readxtl(const ReadInput& in, ReadRecord& out);
