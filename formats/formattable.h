// The structure-file formats' traits: for every FormatCode its reader and its
// writer, null where the program has none, and how the import finishing treats
// its files (names and default extensions are kFormatNames in core/defs.h).
// The import dispatcher, the import finishing and the Export commands go by
// this one table.
#pragma once

#include "core/defs.h"    // FileFormat, FormatCode
#include "core/finish.h"  // FinishTraits
#include "core/xtal.h"    // Document
#include "formats/readrecord.h"  // RecordReader

struct ImportText;

// A reader of the older form, which builds the structure in the document d
// (data set 0) itself, talks to the user and runs the import finishing: it
// parses the text of file as format code. The dispatcher has asked for the
// import options and the file and read it whole; the reader asks only what
// the file leaves open (which data set, say).
using ImportReader = bool (*)(Document& d, FileFormat code, const ImportText& file);
// A reader that returns what it read is a RecordReader (formats/readrecord.h).
struct FormatWriter;  // formats/writers.h: a format's checks, file chooser texts and writer

// A format has a reader of one form or of the other (or none).
struct FormatTraits {
    FormatCode code;
    ImportReader reader;
    const FormatWriter* writer;
    bool fortranunit;  // the reader reads its text as a Fortran unit (fixed-column records)
    // How the import finishing treats what the reader built: Cartesian atoms
    // with a SCALE matrix (PDB), occupancies relative to the general position
    // (SHELX, DBWS, LHPM, RIETAN, FULLPROF), a Cartesian matrix an mmCIF file
    // may give (CIF).
    FinishTraits finish;
    RecordReader read = nullptr;
};

// Number of FormatCodes the dispatcher knows (0..26).
constexpr int kNumImportCodes = 27;

// The traits of code; a row of nulls for a code outside the table.
const FormatTraits& formattraits(FormatCode code);
