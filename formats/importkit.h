// What every structure-file reader shares: the format in use, the import file
// and its chooser, the start and the last step of a reader, the data-set
// chooser, the comment-skipping line reader and the read-error box. It stands
// below the readers; the dispatcher above them is formats/import.h.
#pragma once

#include "core/statename.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/defs.h"  // FileFormat

struct Document;
struct DocumentState;
struct ImportHeader;

// The open import file (null when none is open).
TESSARO_STATENAME inline std::FILE* impfp = nullptr;
// Full path of the import file chosen or named on the command line.
TESSARO_STATENAME inline char imppath[256];

// Makes code the format in use (ifmt) and returns it.
FileFormat setfmt(FileFormat code);

// Asks for the import file of the format in use: title "Import <name> File",
// type "<name> files", the format's extension without its dot, starting in
// the open-dialog folder of state (which the chooser updates). Null on Cancel.
// The chosen path goes into imppath; with open 0 nothing is opened and a
// non-null marker (not a stream) is returned, with open 1 the file is opened for
// reading and returned, or "File open failed" is shown and null returned.
std::FILE* impopen(DocumentState& state, int open);
// The marker impopen(0) returns.
std::FILE* impmarker();

// Stores the extension typed for format code as a dot and at most three
// characters ("cif" gives ".cif", "abcd" and ".abcd" give ".abc"); an empty
// text keeps the extension the format had.
void setimpext(int code, const char* typed);

// Closes impfp (when open) and clears the hourglass: every exit of a reader
// goes through it.
void impclose();
// Does impclose when it goes out of scope.
struct ImportExit {
    ImportExit() = default;
    ImportExit(const ImportExit&) = delete;
    ImportExit& operator=(const ImportExit&) = delete;
    ~ImportExit() { impclose(); }
};

// The start of a reader of impfp into d: unless open, the import options dialog
// and the file chooser (in d's folders), which opens the file. True when impfp
// is the file to read.
bool impbegin(Document& d, int open);
// The start of a reader that opens imppath itself as a Fortran unit: unless
// open, the options dialog and the chooser (without opening); then the unit,
// or "File open failed" (caption "Error"). True when the unit is open.
bool funitbegin(Document& d, int open, int unit);

// The header a reader starts from when the file may name no space group: P -1
// (Hall "-P 1", number 2, point group "i" / "B1", lattice P, centric, unique
// axis b), no cell, everything else empty.
ImportHeader centricp1();

// True when the header's cell can hold atoms: given, lengths above 0.01
// angstroms, angles strictly between 0 and 180 degrees that span a volume.
bool usablecell(const ImportHeader& h);
// The last step of every reader, on the document d it built as format code.
// An import that yielded no atoms, or no usable cell (except in a file of
// Cartesian atoms, a PDB file, which needs none: the formats table,
// formats/formattable.h, says which), is refused with a message and false, so
// that the open document stays; otherwise the structure goes to finishimport,
// whose result it returns (false for a space-group symbol that names no group).
bool impfinish(Document& d, FileFormat code, bool useops, const ImportHeader& h);

// The data-set chooser over impsets 1..nimpsets: the chosen data set (1-based),
// 0 on Cancel or for any answer outside 1..nimpsets.
int pickset();
// Positions f at the data set to read, given where each data set of the file
// begins: the one chosen with pickset when there are two or more, the only one,
// or the file's start when there is none. False when the chooser is cancelled.
bool pickstart(std::FILE* f, const std::vector<long>& starts);

// The note of the PDB and mmCIF readers on atoms in alternate locations: the
// location letter met first, and whether atoms given only under other letters
// were kept too (of each atom the first location given is read), and how many
// atoms were left out.
std::string altlocnote(const std::string& first, bool others, int leftout);
// The name of data set i (1-based) of the last multi-data-set file; "" outside.
const char* impsetname(int i);
// Reads lines of impfp (128 bytes each) into buf until one that does not begin
// with "!" and holds a character other than a blank before its end; false at
// the end of the file. buf holds 128 characters.
bool nextdata(char* buf);

// The read-error box of the keyword readers: "File read error: " and the first
// 20 characters of the offending line (without its line end), caption "Error".
void filereaderror(const char* line);
