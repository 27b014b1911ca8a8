// Where the program's files live.
//
// progdir is the folder of the executable: read-only data (HALL.DAT, SCATFAC.DAT,
// DEFAULT.PNG, the help book and the helper programs) is found there. Files that
// the program writes "into its own folder" (listings, FINDSYM's files, the SCRPTR
// settings archive) go to writedir(): progdir when it is writable, otherwise a
// per-user folder ($XDG_DATA_HOME/tessaro, default ~/.local/share/tessaro).
#pragma once

#include <string>

inline char progdir[256];

// Sets progdir from the real path of the running executable (falls back to the
// current folder when it cannot be found).
void setprogdir();

// The folder for files the program writes beside itself; created when missing.
// A test may force it with setwritedir.
std::string writedir();
void setwritedir(const std::string& dir);

// Full path of a file "in the program folder": progdir/name when progdir is
// writable; otherwise writedir()/name, except that a file that exists only in
// progdir (shipped read-only data) is found there.
std::string progfile(const std::string& name);
