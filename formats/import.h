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
// The dispatcher: clears the data-set names of the import before and runs the
// reader of code with the flag open; false at once, without a message, for a
// code without a reader.
bool rdformat(FileFormat code, int open = 0);
// True for the codes whose readers open imppath themselves (FDAT, DBWS, LHPM,
// ORTEP).
bool opensitself(FileFormat code);

// The import entry point of the Import commands and the command line. The open
// document is set aside, the reader runs on an empty one; when it fails the
// document comes back as it was, when it succeeds the old one is released and
// imported receives the imported file's path. With preset (a path from the
// command line) the reader gets the file already open: no options dialog, no
// file chooser. A read of the file (or of a file it includes) that fails part
// way is no end of it: the import is refused with "File read error: " and
// that file's name (caption "Error"), and what the reader would say after the
// failure is kept back (its questions get their default answers), so that
// the read error is the one thing said. A preset longer than the import path
// holds is refused with the limit that the file chooser states.
bool runimport(FileFormat code, const std::string& preset, std::string& imported);
