// The reader of CCDC FDAT files (FmtFdat).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// With open 1, imppath names the import file; otherwise the options dialog and
// the file chooser run first. The file is read as a Fortran unit. True when
// an entry went to finishimport.
bool rdfdat(Document& d, FileFormat code, int open);
