// The reader of XTLVIEW structure files (FmtXtlview).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when a data set went to finishimport.
bool rdxtl(Document& d, FileFormat code, int open);
