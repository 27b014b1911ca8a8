// The reader of SHELX instruction and result files (.ins, .res).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtShelx), formats/readrecord.h: the text with the files it
// includes (read through in.include); a "cannot be interpreted" line asks
// whether its word goes on the ignore list (the words answered Yes are
// out.ignore).
void readshelx(const ReadInput& in, ReadRecord& out);
