// Program-wide state of the uninstaller that several modules share: the public
// members of the confirmation window set from the command line, the version
// record, the folders and the restart state. Each value is documented where it
// is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstaller/platform.h"

namespace unin {

// Public members of the confirmation window `UninstQuestion`. The window itself
// (its controls and events) is built on top of these.
struct UninstQuestionMembers {
    std::string TheCaptionLine;         // text shown by Notice2 (UTF-8: see WindowText)
    std::string ActualCurDir;           // installation folder
    std::string SFBFolder;              // system-file backup folder
    std::string UninstallSettingsFile;  // path of the uninstall definition file
    bool AutoUninstallMode = false;     // silent uninstall
    bool NOSYSRESTMODE = false;
    bool PROMPTREMAINING = false;
    bool NOREGISTRYPROCESS = false;
    bool AUTOFORCEREBOOTONE = false;
    bool AUTOFORCEREBOOTTWO = false;
    // Hidden lists shared by the removal steps: List2 the setup-created folders
    // left for the leftover step, List3 what was scheduled for the restart, List4
    // and List5 the running processes' paths and ids (decimal texts).
    std::vector<std::string> List2, List3, List4, List5;
};
inline UninstQuestionMembers UninstQuestion;

// Start-up (uninstaller start).
inline std::string UninstallCommandLine;   // what the switch parser reads
inline bool FirstStage = false;
inline MutexHandle UninstallMutex = 0;
inline std::uint32_t LastExitCode = 0;     // exit code of the last program waited for
inline bool ProcessLogSwitch = false;      // "/LOG": the conflicting-process step keeps a log

// Version record (DetectOsVersion).
inline std::int32_t OsMajor = 0;
inline std::int32_t OsMinor = 0;
inline std::int32_t OsPlatform = 0;
inline bool RunningUnderWow64 = false;
inline std::int16_t OsServicePackMajor = 0;
inline bool ClearTypeOn = false;

// Folders, all without a trailing "\" (GetSystemFolders, GetProgramFilesFolder,
// FindVirtualStoreFolder).
inline std::string WindowsFolder;
inline std::string SystemFolder;
inline std::string TempFolderPath;
inline std::string SysWow64Folder;
inline std::string ProgramFilesFolder;
inline std::string InstallFolderLeaf;
inline std::string VirtualStoreBase;

// 0 no restart needed, 1 a restart is needed, 2 system files are replaced at the restart.
inline int RestartNeeded = 0;

// Interface language block (ChooseLanguage): 100, 200, ... 1200; 0 until chosen.
inline std::int16_t LanguageBlock = 0;
// The Asian face could not be set on the confirmation title: the run went back to English.
inline bool AsianFontFailed = false;

// Acting as the logged-on user, and the names of the process's and the console's user.
inline bool ActingAsUser = false;
inline std::string ProcessUserName;
inline std::string ConsoleUserName;

// The uninstaller's own version.
inline constexpr int OwnMajorVersion = 7;
inline constexpr int OwnMinorVersion = 7;

// Puts every value above back to its start value (tests, and a fresh start).
void ResetUninstallerState();

}  // namespace unin
