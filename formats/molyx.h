// The reader of MOLYX structure data files (FormatCode 16), in both their
// positional and their keyword form.
#pragma once

#include <cstdio>

#include "core/xtal.h"  // ImportHeader

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when the structure went to finishimport.
bool rdmolyx(int open);
// The keyword form from its second line to the end of f: fills h and appends
// atoms and operator lines to data set 0; false after its read-error box.
bool rdmolyx2(std::FILE* f, ImportHeader* h);
