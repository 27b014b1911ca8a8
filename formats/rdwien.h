// The readers of two fixed-layout files written by other programs: WIEN2K
// struct files (rdwien.cpp) and the zeolite framework data of the
// International Zeolite Association (rdiza.cpp).
#pragma once

#include "core/defs.h"  // FileFormat
#include "core/xtal.h"  // Document

// FmtWien2k: options, file, parse, finishing. With open 1, impfp is the file.
bool rdwien(Document& d, FileFormat code, int open);
// FmtIza, the same way.
bool rdiza(Document& d, FileFormat code, int open);
