// The structure-file formats' traits: for every FormatCode its reader and its
// writer, null where the program has none, and how the import finishing treats
// its files (names and default extensions are kFormatNames in core/defs.h).
// The import dispatcher, the import finishing and the Export commands go by
// this one table.
#pragma once

#include "core/defs.h"    // FileFormat, FormatCode
#include "core/finish.h"  // FinishTraits
#include "formats/readrecord.h"  // RecordReader

// A format's reader returns what it read (formats/readrecord.h); the
// dispatcher has asked for the import options and the file and read it whole.
struct FormatWriter;  // formats/writers.h: a format's checks, file chooser texts and writer

struct FormatTraits {
    FormatCode code;
    const FormatWriter* writer;
    bool fortranunit;  // the reader reads its text as a Fortran unit (fixed-column records)
    // How the import finishing treats what the reader built: Cartesian atoms
    // with a SCALE matrix (PDB), occupancies relative to the general position
    // (SHELX, DBWS, LHPM, RIETAN, FULLPROF), a Cartesian matrix an mmCIF file
    // may give (CIF).
    FinishTraits finish;
    RecordReader read = nullptr;  // null: the program has no reader of the format
};

// Number of FormatCodes the dispatcher knows (0..26).
constexpr int kNumImportCodes = 27;

// The traits of code; a row of nulls for a code outside the table.
const FormatTraits& formattraits(FormatCode code);
