// The last step of every structure-file reader: what the reader collected
// becomes a checked data set 0.
#pragma once

#include "core/xtal.h"

// useops makes operator lines read from the file win over the symbol even when
// the import option asks for the symbol (SHELX, ORTEP, RIETAN, IZA, PDB).
void finishimport(bool useops, ImportHeader header);
