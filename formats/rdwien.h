// The readers of two fixed-layout files written by other programs: WIEN2K
// struct files (rdwien.cpp) and the zeolite framework data of the
// International Zeolite Association (rdiza.cpp).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document
#include "formats/importkit.h"  // ImportText

// FmtWien2k: parses the text of file, then the finishing.
bool rdwien(Document& d, FileFormat code, const ImportText& file);
// FmtIza, the same way.
bool rdiza(Document& d, FileFormat code, const ImportText& file);
