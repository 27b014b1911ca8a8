// The import dispatcher above every structure-file reader: the reader of each
// format code, and the import entry point of the Import commands and the
// command line, which keeps the open document when an import fails. The
// readers' shared toolkit is formats/importkit.h (included for the
// dispatcher's callers).
#pragma once

#include <string>

#include "formats/formattable.h"  // formattraits, kNumImportCodes
#include "formats/importkit.h"
#include "formats/readrecord.h"   // RecordReader, ReadInput, ReadRecord

// Whether code has a reader (formats/formattable.h).
bool hasreader(FileFormat code);
// The dispatcher on the open document: makes code the format in use; unless a
// path is given, asks for the import options and the file; reads the file whole
// (a file that does not open, a read that fails part way and a line beyond
// the length cap are said and refuse it); and hands the text to readimport.
// False at once, without a message, for a code without a reader; false when
// the user cancels.
bool rdformat(FileFormat code, const std::string& path = {});
// Hands file to the reader of code, whose record becomes the structure in d:
// makes code the format in use and clears the data-set names of the import
// before. False at once, without a message, for a code without a reader. The
// reader runs under the program-wide import options (readrecord below), which
// the answers may change, and the transformation settings.
bool readimport(Document& d, FileFormat code, const ImportText& file);
// The import of file by a reader that returns what it read, on d: runs the
// reader with the user (askuser), writes the words the answers add to the
// SHELX ignore list into options, says why a file it includes could not be
// read, and hands the record to the import finishing. False when the reader
// refused the file, the user abandoned it or the finishing refused it.
bool readrecord(Document& d, FileFormat code, RecordReader reader, const ImportText& file, ImportOptions& options,
                TransformSettings& xf);
// Runs reader on in until it has its answers, with the hourglass on while it
// reads: each note of the record is shown and each question asked once, in
// the record's order (a question's answer goes into in.answers and the
// reader runs again). The last run's record.
ReadRecord askuser(RecordReader reader, ReadInput in);
// The files a text read from path includes, read whole beside it, each once
// for the import (the reader may run again): a relative name is found in
// path's folder, and only a plain file is read.
IncludeReader includesbeside(const std::string& path);
// A file's id as IncludedFile gives it (device and inode); "" when there is no file at path.
std::string fileid(const std::string& path);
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
// command line) there is no options dialog and no file chooser. A read of the
// file (or of a file it includes) that fails part way is no end of it: the
// import is refused with "File read error: " and that file's name (caption
// "Error"), the last thing said. A preset longer than the import path holds
// is refused with the limit that the file chooser states.
bool runimport(FileFormat code, const std::string& preset, std::string& imported);
