// The reader of Ravel ATOMS input files (the crystal description: title,
// space group, cell and atoms).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// The reader (FmtRavel): parse, finishing.
bool rdravel(Document& d, FileFormat code, const ImportText& file);
