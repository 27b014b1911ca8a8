// The last step of every structure-file reader: what the reader collected
// becomes a checked data set 0.
#pragma once

#include "core/xtal.h"

struct ImportOptions;      // core/import_options.h
struct TransformSettings;  // core/transform_settings.h

// What the finishing does by the kind of file read (a column of the formats
// table, formats/formattable.h). A file with none of them is finished plainly.
struct FinishTraits {
    // The atoms are Cartesian coordinates and the file may give a SCALE matrix
    // (PDB): no cell is needed, a group symbol that names no group is no
    // refusal, data set 0 is P 1, and the user may set up the conversion from
    // the SCALE matrix.
    bool cartesianatoms = false;
    // The occupancies are relative to the general position (SHELX, DBWS, LHPM,
    // RIETAN, FULLPROF): they become site occupancies, and equivalent atoms
    // merge with that in mind.
    bool occpergeneral = false;
    // The header may give the Cartesian matrix of an mmCIF file (CIF): the user
    // may set up the conversion from it.
    bool mmcifmatrix = false;
    // The format puts the origin of a group of two origin choices at its
    // centre of symmetry (origin choice 2) whatever the atoms (GSAS, Ravel
    // ATOMS): a bare symbol names that choice.
    bool origin2 = false;
};

// Makes what a reader collected in data set 0 of doc, with the header, a
// checked data set: symbols, cell, axes, space group, merged and consolidated
// atoms. The options give the symmetry source; useops makes operator lines
// read from the file win over the symbol even when the options ask for the
// symbol (SHELX, ORTEP, RIETAN, IZA, PDB). A file of Cartesian atoms whose
// user accepts it sets up the conversion matrix and translations of xf.
// False, after one message naming it, when the file's space-group symbol
// names no group and the file has no operator lines to use instead, and
// (without a message) when the user leaves one of its questions unanswered:
// the import is then to be refused.
bool finishimport(Document& doc, const ImportOptions& options, TransformSettings& xf, bool useops,
                  ImportHeader header, const FinishTraits& kind = {});
