// The free-form input reader (FormatCode 0) and its parser.
#pragma once

#include "core/xtal.h"  // ImportHeader

// The reader: options, file, parse, finishing. With open 1, impfp is the file.
bool rdfree(int open);
// The parser on impfp: fills header (cleared first) and appends atoms and
// operator lines to data set 0. Reading ends at the end of the file or after a
// message; the result is true whenever it has run.
bool rdfreep(ImportHeader& header);
