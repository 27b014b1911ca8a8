// The reader of Protein Data Bank coordinate files.
#pragma once

#include <string_view>

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

struct ImportText;

// The reader (FmtPdb): parse, finishing.
bool rdpdb(Document& d, FileFormat code, const ImportText& file);
// The parser on the text of a file: fills h (cleared first), the SCALE record
// and data set 0's atoms of d (no finishing). False when the atoms cannot grow.
bool rdpdbp(Document& d, std::string_view text, ImportHeader& h);
// Sets the SCALE record of d to the identity with no translation.
void pdbidentity(Document& d);
