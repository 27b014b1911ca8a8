// The import dispatcher above every structure-file reader: the reader of each
// format code, and the import entry point of the Import commands and the
// command line, which keeps the open document when an import fails. The
// readers' shared toolkit is formats/importkit.h (included for the
// dispatcher's callers).
#pragma once

#include <string>

#include "formats/formattable.h"  // ImportReader, kNumImportCodes
#include "formats/importkit.h"

// The reader of code (formats/formattable.h), or null when the code has none.
ImportReader importreader(FileFormat code);
// The dispatcher on the open document: makes code the format in use; unless a
// path is given, asks for the import options and the file; reads the file whole
// (a file that does not open is said and refused; a read that fails or a line
// beyond the length cap is noted, see runimport); and hands the text to
// readimport. False at once, without a message, for a code without a reader;
// false when the user cancels.
bool rdformat(FileFormat code, const std::string& path = {});
// Hands file to the reader of code, which builds the structure in d: makes
// code the format in use and clears the data-set names of the import before;
// the hourglass is off again when the reader returns. False at once, without a
// message, for a code without a reader.
bool readimport(Document& d, FileFormat code, const ImportText& file);
// Makes code the format in use (ifmt: the import options dialog shows it) and
// returns it.
FileFormat setfmt(FileFormat code);
// True for the codes whose readers read their text as a Fortran unit (FDAT,
// DBWS, LHPM, ORTEP); a file of theirs that does not open is said as their
// unit says it.
bool fortranunit(FileFormat code);

// The import entry point of the Import commands and the command line. The open
// document is set aside, the reader runs on an empty one; when it fails the
// document comes back as it was, when it succeeds the old one is released and
// imported receives the imported file's path. With preset (a path from the
// command line) there is no options dialog and no file chooser. A read of the file (or of a file it includes) that fails part
// way is no end of it: the import is refused with "File read error: " and
// that file's name (caption "Error"), and what the reader would say after the
// failure is kept back (its questions get their default answers), so that
// the read error is the one thing said. A preset longer than the import path
// holds is refused with the limit that the file chooser states.
bool runimport(FileFormat code, const std::string& preset, std::string& imported);
