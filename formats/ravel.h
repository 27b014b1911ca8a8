// The reader of Ravel ATOMS input files (the crystal description: title,
// space group, cell and atoms).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtRavel), formats/readrecord.h. Refused after its note when
// an atom line cannot be read or a cell value is no number.
void readravel(const ReadInput& in, ReadRecord& out);
