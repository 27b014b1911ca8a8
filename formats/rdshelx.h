// The reader of SHELX instruction and result files (.ins, .res).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// The reader (FmtShelx): parses the text of file (with the files it includes,
// found beside file.path), then the finishing.
bool rdshelx(Document& d, FileFormat code, const ImportText& file);
