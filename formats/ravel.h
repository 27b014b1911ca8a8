// The reader of Ravel ATOMS input files (the crystal description: title,
// space group, cell and atoms).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// The reader (FmtRavel): options, file, parse, finishing. With open 1,
// impfp is the file.
bool rdravel(Document& d, FileFormat code, int open);
