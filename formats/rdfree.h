// The free-form input reader (FmtFree) and its parser.
#pragma once

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

// The reader: options, file, parse, finishing. With open 1, impfp is the file.
bool rdfree(Document& d, FileFormat code, int open);
// The parser on impfp: fills header (cleared first) and appends atoms and
// operator lines to data set 0 of d. Reading ends at the end of the file or after a
// message; the result is true whenever it has run.
bool rdfreep(Document& d, ImportHeader& header);
