// The reader of MOLYX structure data files (FmtMolyx), in both their
// positional and their keyword form.
#pragma once

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

struct ImportText;
class TextCursor;

// Parses the text of file. True when the structure went to finishimport.
bool rdmolyx(Document& d, FileFormat code, const ImportText& file);
// The keyword form from the position of in (its second line) to the end: fills
// h and appends atoms and operator lines to data set 0 of d; false after its
// read-error box.
bool rdmolyx2(Document& d, TextCursor& in, ImportHeader* h);
