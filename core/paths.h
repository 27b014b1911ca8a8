// Where the program's files live.
//
// The program folder is the folder of the executable: read-only data (HALL.DAT,
// SCATFAC.DAT, DEFAULT.PNG, the help book and the helper programs) is found there.
// Files that the program writes "into its own folder" (listings, the SCRPTR
// settings archive) go to writedir(): the program folder when it is writable,
// otherwise a per-user folder (fallbackdir()). The routines take the folders as a
// ProgramFolders record; the running program's record is set once at start-up
// (setprogdir) and handed down by the application and the tests.
#pragma once

#include "core/statename.h"

#include <cstdio>
#include <string>

// The folders a routine that reads or writes the program's own files needs.
struct ProgramFolders {
    std::string program;  // the folder of the executable
    std::string write;    // forced write folder (tests); empty: decided by writedir
};

// The running program's folder; with the forced write folder the program-wide
// record that programfolders() returns.
TESSARO_STATENAME inline char progdir[256];

// Sets progdir from the real path of the running executable (falls back to the
// current folder when it cannot be found).
void setprogdir();

// The running program's folders (progdir and the write folder forced by
// setwritedir): the record the application and the tests hand down.
TESSARO_STATENAME ProgramFolders programfolders();

// The folder for files the program writes beside itself: folders.write when set,
// else the program folder when it is writable, else fallbackdir(); empty when
// there is none that may be used. A test may force it with setwritedir.
std::string writedir(const ProgramFolders& folders);
void setwritedir(const std::string& dir);

// The per-user folder taken when the program folder is not writable:
// $XDG_DATA_HOME/tessaro, else $HOME/.local/share/tessaro, else (no usable
// home) tessaro-<uid> in the temporary folder ($TMPDIR, default /tmp). It is
// made 0700 when missing and used only when it is a real folder (not a link)
// owned by the user that group and others cannot write; otherwise the result is
// empty, after the message "Folder X is not a private folder of this user -
// files are not written there" (once until the folder is taken again).
std::string fallbackdir();

// Full path of a file "in the program folder" that the program reads: program/
// name when the program folder is the write folder; otherwise writedir/name,
// except that a file that exists only in the program folder (shipped read-only
// data) is found there.
std::string progfile(const ProgramFolders& folders, const std::string& name);

// Full path of a file that the program writes into its own folder (and reads
// back, as the listings): writedir/name, never a file of the program folder that
// is not the write folder. Empty when there is no write folder.
std::string ownfile(const ProgramFolders& folders, const std::string& name);

// Opens path like fopen with mode "r", "w" or "a" (a "b" is ignored), without
// following a link at the last component: a link there makes it fail (ELOOP). A
// created file gets mode 0600.
std::FILE* fopennofollow(const std::string& path, const char* mode);

// out <- progfile(folders, name). out must hold 256 characters.
void progpath(const ProgramFolders& folders, char* out, const char* name);
