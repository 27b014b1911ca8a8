// The reader of CCDC FDAT files (FmtFdat).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// Parses the text of file, read as a Fortran unit (the entry chooser when it
// holds several). True when an entry went to finishimport.
bool rdfdat(Document& d, FileFormat code, const ImportText& file);
