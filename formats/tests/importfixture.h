// What the import tests share: a fresh program state, files in a private
// temporary folder, and a look at the open file descriptors.
#pragma once

#include <string>

// Built-in settings, format tables and an empty structure.
void freshstate();
// Writes text into name inside the test's temporary folder; the full path.
std::string writefile(const std::string& name, const std::string& text);
// A path in the temporary folder where no file is.
std::string missingfile();
// Number of open file descriptors of this process.
int openfds();

// Path of a file of formats/tests/data.
std::string fixture(const std::string& name);
// Runs reader with open 1 on the file at path from a fresh state: impfp is the
// file opened for reading, or, for a reader that opens the file itself
// (opensitself), only imppath is set.
bool readwith(bool (*reader)(int), const std::string& path, bool opensitself = false);
// Number of positions in the unit cell that the atoms of data set 0 fill.
int cellpositions();

// The free-form file of low quartz.
extern const char kQuartz[];
