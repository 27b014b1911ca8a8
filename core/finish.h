// The last step of every structure-file reader: what the reader collected
// becomes a checked data set 0.
#pragma once

#include "core/xtal.h"

struct ImportOptions;      // core/import_options.h
struct TransformSettings;  // core/transform_settings.h

// Makes what a reader collected in data set 0 of doc, with the header, a
// checked data set: symbols, cell, axes, space group, merged and consolidated
// atoms. The options give the symmetry source; useops makes operator lines
// read from the file win over the symbol even when the options ask for the
// symbol (SHELX, ORTEP, RIETAN, IZA, PDB). A file of Cartesian atoms whose
// user accepts it sets up the conversion matrix and translations of xf.
// False, after one message naming it, when the file's space-group symbol
// names no group and the file has no operator lines to use instead: the
// import is then to be refused.
bool finishimport(Document& doc, const ImportOptions& options, TransformSettings& xf, bool useops,
                  ImportHeader header);
