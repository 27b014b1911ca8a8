// The last step of every structure-file reader: what the reader collected
// becomes a checked data set 0.
#pragma once

#include "core/xtal.h"

// Import options (edited by the import options dialog, kept in the settings
// archive): symmetry source (0 operator lines, 1 the symbol) and atom-type
// source (1 the file's type symbol, 0 the label).
inline int symsrc = 0;
inline int typsrc = 0;

// SHELX keywords that the SHELX reader passes over without asking
// (shxignored, core/build.h).
constexpr int kMaxShxCmds = 100;
inline char shxcmds[kMaxShxCmds][5];
inline int nshxcmds = 0;

// useops makes operator lines read from the file win over the symbol even when
// the import option asks for the symbol (SHELX, ORTEP, RIETAN, IZA, PDB).
// False, after one message naming it, when the file's space-group symbol
// names no group and the file has no operator lines to use instead: the
// import is then to be refused.
bool finishimport(bool useops, ImportHeader header);
