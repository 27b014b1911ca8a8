// The reader of Protein Data Bank coordinate files.
#pragma once

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

// The reader (FmtPdb): options, file, parse, finishing. With open 1,
// impfp is the file.
bool rdpdb(Document& d, FileFormat code, int open);
// The parser on impfp: fills h (cleared first), the SCALE record and data set
// 0's atoms of d (no finishing). False when the atoms cannot grow.
bool rdpdbp(Document& d, ImportHeader& h);
// Sets the SCALE record of d to the identity with no translation.
void pdbidentity(Document& d);
