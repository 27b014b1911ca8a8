// Folder helpers: the system's special folders, the Windows, system, temporary and
// 32-bit system folders, the Program Files folder matching the product, the
// VirtualStore copy of the installation folder, and tests for files and folders.
// Results go to the program-wide values of state.h; nothing here shows a message.
#pragma once

#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Shell special-folder numbers.
inline constexpr int CSIDL_WINDOWS_ = 0x24;
inline constexpr int CSIDL_SYSTEM_ = 0x25;
inline constexpr int CSIDL_PROGRAM_FILES_ = 0x26;
inline constexpr int CSIDL_LOCAL_APPDATA_ = 0x1C;
inline constexpr int CSIDL_PROGRAM_FILESX86_ = 0x2A;

std::string SpecialFolderPath(int csidl);
std::string TempFolder();
void GetSystemFolders(UninstallRun& run);
void GetProgramFilesFolder(UninstallRun& run);
void FindVirtualStoreFolder(UninstallRun& run);
bool FolderIsWritable(const std::string& folder);
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// The 32-bit system folder of a 64-bit Windows, empty elsewhere.
std::string GetSysWow64Folder();

}  // namespace unin
