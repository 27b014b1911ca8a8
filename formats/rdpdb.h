// The reader of Protein Data Bank coordinate files.
#pragma once

#include "core/xtal.h"  // ImportHeader

// The reader (FormatCode 15): options, file, parse, finishing. With open 1,
// impfp is the file.
bool rdpdb(int open);
// The parser on impfp: fills h (cleared first), pdbscale and data set 0's
// atoms (no finishing). False when the atoms cannot grow.
bool rdpdbp(ImportHeader& h);
// Sets pdbscale to the identity with no translation.
void pdbidentity();
