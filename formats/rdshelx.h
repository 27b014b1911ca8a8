// The reader of SHELX instruction and result files (.ins, .res).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// The reader (FmtShelx): options, file, parse (with include files),
// finishing. With open 1, impfp is the file.
bool rdshelx(Document& d, FileFormat code, int open);
