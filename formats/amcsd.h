// The reader of the American Mineralogist structure database's text files
// (FmtAmc).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtAmc), formats/readrecord.h: lists the data sets, asks which
// one to read when there are two or more (the data-set chooser) and reads
// it. Refused when the choice is cancelled or the data set cannot be read.
void readamc(const ReadInput& in, ReadRecord& out);
