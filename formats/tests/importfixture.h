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

// The free-form file of low quartz.
extern const char kQuartz[];
