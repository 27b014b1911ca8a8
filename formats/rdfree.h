// The free-form input reader (FmtFree).
#pragma once

struct ReadInput;
struct ReadRecord;

// The reader (FmtFree), formats/readrecord.h: the keyword lines, then the
// atom records until the end of the text. A record it cannot read whole asks
// whether to go on (OK) or to end the reading there (Cancel); either way what
// was read is imported.
void readfree(const ReadInput& in, ReadRecord& out);
