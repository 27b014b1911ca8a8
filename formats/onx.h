// The reader of the drawing program's .ONX structure files (FmtOnx).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when the structure went to finishimport.
bool rdonx(Document& d, FileFormat code, int open);
