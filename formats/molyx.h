// The reader of MOLYX structure data files (FmtMolyx), in both their
// positional and their keyword form.
#pragma once

#include <cstdio>

#include "core/xtal.h"  // Document, ImportHeader
#include "core/defs.h"  // FileFormat

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when the structure went to finishimport.
bool rdmolyx(Document& d, FileFormat code, int open);
// The keyword form from its second line to the end of f: fills h and appends
// atoms and operator lines to data set 0 of d; false after its read-error box.
bool rdmolyx2(Document& d, std::FILE* f, ImportHeader* h);
