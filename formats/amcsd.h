// The reader of the American Mineralogist structure database's text files
// (FmtAmc).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// Parses the text of file (the data set chooser when it holds several). True
// when a data set went to finishimport.
bool rdamc(Document& d, FileFormat code, const ImportText& file);
