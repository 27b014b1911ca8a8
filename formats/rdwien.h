// The readers of two fixed-layout files written by other programs: WIEN2K
// struct files (rdwien.cpp) and the zeolite framework data of the
// International Zeolite Association (rdiza.cpp).
#pragma once

// FormatCode 21: options, file, parse, finishing. With open 1, impfp is the file.
bool rdwien(int open);
// FormatCode 22, the same way.
bool rdiza(int open);
