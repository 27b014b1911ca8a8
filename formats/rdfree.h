// The free-form input reader (FmtFree) and its parser.
#pragma once

#include <string_view>

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

struct ImportText;

// The reader: parse, finishing.
bool rdfree(Document& d, FileFormat code, const ImportText& file);
// The parser on the text of a file: fills header (cleared first) and appends
// atoms and operator lines to data set 0 of d. Reading ends at the end of the
// text or after a message; the result is true whenever it has run.
bool rdfreep(Document& d, std::string_view text, ImportHeader& header);
