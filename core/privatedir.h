// Folders that only their owner can change: the check shared by the program's
// fallback write folder and the help viewer's socket folder. Header-only, POSIX
// only, so that the helper programs can use it without the core library.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// dir is a real folder (not a link to one), owned by the effective user, with
// none of the permission bits in `closed` set (by default: no write for group
// and others).
inline bool ownfolder(const std::string& dir, mode_t closed = 022) {
    struct stat st {};
    if (dir.empty() || lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & closed) == 0;
}

// Makes dir with mode 0700 when it is missing; true when it then passes
// ownfolder. A folder that someone else made first is never taken over.
inline bool makeownfolder(const std::string& dir, mode_t closed = 022) {
    if (dir.empty() || (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) return false;
    return ownfolder(dir, closed);
}
