// The reader of the drawing program's .ONX structure files (FmtOnx).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtOnx), formats/readrecord.h.
void readonx(const ReadInput& in, ReadRecord& out);
