// The program's own structure data file (.vxo): one line-oriented text file
// holding the whole document (title, original cell, transformation settings,
// symmetry of both data sets, input atoms, pattern settings).
#pragma once

#include <cstddef>

// Document values that live in the data file.
inline int tfkind = 0;     // 0 none; 1, 3, 4, 6 isotropic values present; 2, 3, 5, 6 anisotropic
inline int tfuform = 0;    // 1: the temperature factors are in the U form
inline int inpfields = 0;  // free-form field layout; 10 the extended layout

// The temperature-factor kind the writers and selectors go by: tfkind when the
// document has one, else derived from the temperature-factor types of the atoms
// of data set `set` (1 isotropic, 2 anisotropic, 3 both, 0 when none has one).
// Every writer asks this, never tfkind itself: an imported document has tfkind 0.
int tfkindof(int set);
// The temperature-factor form the writers go by: tfuform when the document
// has a kind, else 1 when the first atom of data set `set` that carries a
// factor has a U type (an imported document has neither).
int tfuformof(int set);

// Copies text into field (n bytes) as one blank-free word: leading and trailing
// white space dropped, inner white space written as "_", and "*" for an empty
// text, so that blank-separated lines keep their columns.
void orstar(char* field, std::size_t n, const char* text);
template <std::size_t N>
void orstar(char (&field)[N], const char* text) { orstar(field, N, text); }

// Writes the document to filepath through a temporary file beside it that
// replaces the old file only when every write succeeded. False after a message
// ("File open for write failed" or "File write failed"); the old file is then
// untouched.
bool wrdata();
// Reads the data file at path into the document. The file is read into a copy of
// the document and committed only when it is valid, so a refused file changes
// nothing. False after a message.
bool rddata(const char* path);
// File > Open: asks for a data file and reads it; on success the file becomes
// the document's file (filepath, curfile, the data and save folders) and the
// document is unmodified. 1 when a file was read, 0 on Cancel or failure.
int getdata();
