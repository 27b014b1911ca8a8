// The file step of the uninstall sequence: the <UNINSTALLFILES> lines deleted,
// shared components counted down, COM servers unregistered, the VirtualStore
// copies removed, and whatever is in use handed to the restart machinery.
#pragma once

#include <string>

namespace unin {

// The line after "--SETUPCREATEDFOLDERSFLAG--" (0-based index into
// UninstallFileList); -1 until that line is met.
inline int FirstSetupFolderLine = -1;
// A file of the VirtualStore copy of the installation folder was handled.
inline bool VirtualStoreUsed = false;

inline constexpr const char* SharedDllsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline constexpr const char* SetupFoldersFlag = "--SETUPCREATEDFOLDERSFLAG--";

// Error numbers the removal steps act on.
inline constexpr int ErrPermissionDenied = 70;
inline constexpr int ErrPathFileAccess = 75;
inline constexpr int ErrFileNotFound = 53;
inline constexpr int ErrPathNotFound = 76;
// The error number of a failed file operation from the system's error code.
int FileErrorNumber(long systemError);

void RemoveListedFiles();
// Lowers the shared-library count of a path in the given view (left selected):
// 2 when the count reached 0 (the value is then deleted), 0 when still counted.
int AdjustSharedDllCount(const std::string& path, bool view64);
// Copies a file over an existing one; 0 on success, otherwise the error number
// of the failing copy (70 permission denied, 75 path or file access error, ...).
int CopyFileOver(const std::string& source, const std::string& target);

// A folder that no wildcard or recursive deletion may touch: a drive root, the
// Program Files and Common Files folders, the Windows and system folders, the
// profiles folder or a user profile, or one of the shell's folders.
bool IsProtectedFolder(const std::string& folder);
// A leftover file that is deleted without asking, judged by its own name.
bool IsHarmlessLeftover(const std::string& path);

void ResetFileStepState();

}  // namespace unin
