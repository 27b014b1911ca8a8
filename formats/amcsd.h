// The reader of the American Mineralogist structure database's text files
// (FmtAmc).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when a data set went to finishimport.
bool rdamc(Document& d, FileFormat code, int open);
