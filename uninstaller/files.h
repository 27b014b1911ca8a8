// The file step of the uninstall sequence: the <UNINSTALLFILES> lines deleted,
// shared components counted down, COM servers unregistered, the VirtualStore
// copies removed, and whatever is in use handed to the restart machinery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstaller/guard.h"   // IsProtectedFolder, UnprotectedFolders
#include "uninstaller/paths.h"   // PathSet

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr const char* SharedDllsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline constexpr const char* SetupFoldersFlag = "--SETUPCREATEDFOLDERSFLAG--";

// Error numbers the removal steps act on.
inline constexpr int ErrPermissionDenied = 70;
inline constexpr int ErrPathFileAccess = 75;
inline constexpr int ErrFileNotFound = 53;
inline constexpr int ErrPathNotFound = 76;
// The error number of a failed file operation from the system's error code:
// 70 for a file in use or denied, 75 for a folder that is not empty, 53 and 76
// for what is not there; any other failure gives the system's code negated.
int FileErrorNumber(long systemError);
// An error number that means the file is in use (and may go at the restart).
inline bool IsInUseError(int number) { return number == ErrPermissionDenied || number == ErrPathFileAccess; }

// A plain file line of the file step (before the setup-created folders, no
// wildcard), its markers cut off, and whether it names the 64-bit file.
struct ListedLine {
    std::string path;
    bool is64;
};
// The file step. Returns the plain file lines whose files it did not find
// gone (deleted, or not there at all), to be checked again.
std::vector<ListedLine> RemoveListedFiles(UninstallRun& run);
// Lowers the shared-library count of a path in the given view (left selected):
// 2 when the count reached 0 (the value is then deleted), 0 when still counted.
int AdjustSharedDllCount(UninstallRun& run, const std::string& path, bool view64);
// Copies a file over an existing one; 0 on success, otherwise the error number
// of the failing copy (70 permission denied, 75 path or file access error, ...).
int CopyFileOver(const std::string& source, const std::string& target);

// Deletes a file in use at the next restart. A file the system lets move (a
// running program, a loaded library) is first moved aside to a new name in its
// own folder and that name is queued: the restart then deletes the old file
// and nothing put at its name meanwhile (the product installed again). Only an
// operation the system took counts (RestartNeeded, List3); false otherwise.
bool QueueFileAtRestart(UninstallRun& run, const std::string& path);
// The same for a file of a folder the caller holds open (0: none).
bool QueueFileAtRestart(UninstallRun& run, std::uint64_t folder, const std::string& folderPath,
                        const std::string& name);

// Deletes the files of a folder whose long names match a pattern, the folder
// opened once without following a link and the files deleted relative to it;
// nothing when the folder is protected or, inside base, reached through a link.
// Files in use are deleted at the restart.
void DeleteMatchingFiles(UninstallRun& run, const std::string& folder, const std::string& pattern,
                         const std::string& base);
// Deletes a file (resolved) relative to its folder, never a link or a folder; when
// base is given, nothing when a link lies below base on the way. 0 or the
// system's error code.
long DeleteFileChecked(UninstallRun& run, const std::string& path, const std::string& base);
// A listed file is still there: neither deleted (DeletedFiles) nor gone, and
// no folder.
bool StillListedFile(UninstallRun& run, const std::string& path);
// A leftover file that is deleted without asking, judged by its own name.
bool IsHarmlessLeftover(const std::string& path);

}  // namespace unin
