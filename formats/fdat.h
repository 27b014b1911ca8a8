// The reader of CCDC FDAT files (FmtFdat).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtFdat), formats/readrecord.h: reads the text as a Fortran
// unit, asks which entry to read when it holds two or more (the data-set
// chooser) and reads that one. Refused when the choice is cancelled or an
// entry's record cannot be read.
void readfdat(const ReadInput& in, ReadRecord& out);
