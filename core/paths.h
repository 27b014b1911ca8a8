// Where the program's files live.
//
// progdir is the folder of the executable: read-only data (HALL.DAT, SCATFAC.DAT,
// DEFAULT.PNG, the help book and the helper programs) is found there. Files that
// the program writes "into its own folder" (listings, the SCRPTR settings
// archive) go to writedir(): progdir when it is writable, otherwise a per-user
// folder (fallbackdir()).
#pragma once

#include "core/statename.h"

#include <cstdio>
#include <string>

TESSARO_STATENAME inline char progdir[256];

// Sets progdir from the real path of the running executable (falls back to the
// current folder when it cannot be found).
void setprogdir();

// The folder for files the program writes beside itself; empty when there is
// none that may be used. A test may force it with setwritedir.
std::string writedir();
void setwritedir(const std::string& dir);

// The per-user folder taken when the program folder is not writable:
// $XDG_DATA_HOME/tessaro, else $HOME/.local/share/tessaro, else (no usable
// home) tessaro-<uid> in the temporary folder ($TMPDIR, default /tmp). It is
// made 0700 when missing and used only when it is a real folder (not a link)
// owned by the user that group and others cannot write; otherwise the result is
// empty, after the message "Folder X is not a private folder of this user -
// files are not written there" (once until the folder is taken again).
std::string fallbackdir();

// Full path of a file "in the program folder" that the program reads: progdir/
// name when progdir is the write folder; otherwise writedir()/name, except that
// a file that exists only in progdir (shipped read-only data) is found there.
std::string progfile(const std::string& name);

// Full path of a file that the program writes into its own folder (and reads
// back, as the listings): writedir()/name, never a file of progdir that is not
// the write folder. Empty when there is no write folder.
std::string ownfile(const std::string& name);

// Opens path like fopen with mode "r", "w" or "a" (a "b" is ignored), without
// following a link at the last component: a link there makes it fail (ELOOP). A
// created file gets mode 0600.
std::FILE* fopennofollow(const std::string& path, const char* mode);

// out <- the program folder, "/" and name. out must hold 256 characters.
void progpath(char* out, const char* name);
