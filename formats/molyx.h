// The reader of MOLYX structure data files (FmtMolyx), in both their
// positional and their keyword form.
#pragma once

struct ImportOptions;
struct ReadInput;
struct ReadRecord;
class TextCursor;

// The reader (FmtMolyx), formats/readrecord.h. Refused after its note when
// the first line names no MOLYX file of version 3.0 or later, or when the
// file cannot be read to its end.
void readmolyx(const ReadInput& in, ReadRecord& out);
// The keyword form from the position of in (its second line) to the end:
// fills out's header and appends atoms (under the import options) and
// operator lines to its structure; false after its read-error note.
bool rdmolyx2(TextCursor& in, ReadRecord& out, const ImportOptions& options);
