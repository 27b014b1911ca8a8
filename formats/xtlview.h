// The reader of XTLVIEW structure files (FmtXtlview).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// Parses the text of file. True when a data set went to finishimport.
bool rdxtl(Document& d, FileFormat code, const ImportText& file);
