// The reader of the drawing program's .ONX structure files (FmtOnx).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

struct ImportText;

// Parses the text of file. True when the structure went to finishimport.
bool rdonx(Document& d, FileFormat code, const ImportText& file);
