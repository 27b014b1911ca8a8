// The record of one run of the uninstaller: everything its steps read and
// change while the process runs, one value. The entry point hands the run of
// the process (TheRun) to Main, which hands it on to every step; a test starts
// from UninstallRun{}. The members are grouped by the module that sets them.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "uninstaller/definition.h"   // KeyEntry, ValueEntry, SetValueEntry, RunProgramEntry, AclLine, RightsEntry, SectionBound
#include "uninstaller/paths.h"        // PathSet
#include "uninstaller/platform.h"     // MutexHandle
#include "uninstaller/registry.h"     // RegData
#include "uninstaller/taskitems.h"    // TaskRecord, TaskItem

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

struct UninstallRun {
    UninstQuestionMembers UninstQuestion;

    // ---- start-up (start.h) ----
    std::string UninstallCommandLine;   // what the switch parser reads
    bool FirstStage = false;
    MutexHandle UninstallMutex = 0;
    std::uint32_t LastExitCode = 0;     // exit code of the last program waited for
    bool ProcessLogSwitch = false;      // "/LOG": the conflicting-process step keeps a log
    // Before the first window: the common controls started and the font
    // smoothing read (PrepareWindows), once a run.
    bool WindowsPrepared = false;
    // The self-deletion rule has queued the program's own copy in this run: it
    // is queued once, however the run ends.
    bool SelfDeletionQueued = false;

    // ---- version record (DetectOsVersion, osinfo.h) ----
    std::int32_t OsMajor = 0;
    std::int32_t OsMinor = 0;
    std::int32_t OsPlatform = 0;
    bool RunningUnderWow64 = false;
    std::int16_t OsServicePackMajor = 0;
    bool ClearTypeOn = false;

    // ---- folders, all without a trailing "\" (folders.h: GetSystemFolders,
    // GetProgramFilesFolder, FindVirtualStoreFolder) ----
    std::string WindowsFolder;
    std::string SystemFolder;
    std::string TempFolderPath;
    std::string SysWow64Folder;
    std::string ProgramFilesFolder;
    std::string InstallFolderLeaf;
    std::string VirtualStoreBase;

    // 0 no restart needed, 1 a restart is needed, 2 system files are replaced at the restart.
    int RestartNeeded = 0;
    // The operations this run queued for the restart (restart.h), by their
    // names in the system's capitals: each is queued once.
    std::set<std::pair<std::string, std::string>> RestartOperations;

    // ---- language (language.h) ----
    // Interface language block (ChooseLanguage): 100, 200, ... 1200; 0 until chosen.
    std::int16_t LanguageBlock = 0;
    // The Asian face could not be set on the confirmation title: the run went back to English.
    bool AsianFontFailed = false;

    // ---- users (checks.h, loggedonuser.h) ----
    // Acting as the logged-on user, and the names of the process's and the console's user.
    bool ActingAsUser = false;
    std::string ProcessUserName;
    std::string ConsoleUserName;
    // The uninstaller's token holds the Administrators group.
    bool UserIsAdmin = false;
    // A token of another user is held (the platform keeps the handle).
    bool UserTokenHeld = false;
    bool UserProfileWritable = false;
    // The user's temporary folder without a trailing "\"; empty when unknown.
    std::string UserTempFolder;
    // A return to the uninstaller's own token failed; never cleared.
    bool RevertFailed = false;
    std::uint32_t UserProgramExitCode = 0;

    // ---- the definition file (definition.h) ----
    // Tables (vectors hold the entries; the counts are their sizes, kept beside
    // them where a step rewrites a table).
    std::vector<std::string> DefinitionLines;
    int DefinitionLineCount = 0;
    std::vector<std::string> UninstallFileList;
    int UninstallFileCount = 0;
    SectionBound SectionBounds[SectionCount];
    std::vector<KeyEntry> DeleteKeyList;
    std::vector<ValueEntry> DeleteValueList;
    std::vector<KeyEntry> CreateKeyList;
    std::vector<SetValueEntry> SetValueList;
    std::vector<RunProgramEntry> RunProgramList;
    std::vector<std::string> ProgramFolderList;
    std::vector<TaskItem> TaskItemList;
    std::vector<AclLine> AclLineList;
    std::vector<RightsEntry> RightsList;
    // <PROGRAMINFO>
    std::string ProductName;
    std::string ProductVersion;
    std::string ProductKind = "Application";
    bool OldRemovedSameFolder = false;
    bool RemoveProgramFolder = true;
    bool AdminRequired = false;
    bool AdminRequiredThread = false;
    std::int32_t UsedInstallMode = 0;
    std::int32_t Mode64Bit = 0;
    std::string LoggedOnUserAccount;
    std::string InstalledUnderUser;
    // <MISCELLANEOUS>
    std::int32_t InterfaceLanguage = 0;
    std::int32_t AutoKeepExtraFiles = 0;
    std::string UninstallDiagnostics;
    std::int32_t OverwriteFolderNumber = 0;
    std::int32_t SystemBackupFolderNumber = 0;
    std::string AutorunUninstallEntry;
    std::int32_t ShellRefreshMode = 0;
    bool NoVirtualStoreProcess = false;
    std::string UninstallUrl;
    bool AclNeedsUser = false;

    // ---- registry (registry.h) ----
    // Access masks of the view chosen last: 0x3F / 0x20019 in the 32-bit view,
    // 0x13F / 0x20119 in the 64-bit view (0x100 names the 64-bit view); 0 before
    // the first choice.
    std::int32_t RegWriteAccess = 0;
    std::int32_t RegReadAccess = 0;
    // HKEY_CURRENT_USER means the logged-on user's hive (set by the start-up checks).
    bool ActForLoggedOnUser = false;
    // Acting as the logged-on user around a single operation on that user's
    // hive, in place of the platform's impersonation (registry.h); empty: the
    // platform's.
    ActAsUserHooks ActAsUser;
    // Set when a registry step touched HKEY_CLASSES_ROOT: the sequence refreshes the shell.
    bool ClassesChanged = false;
    // The value and status of the last ReadRegValue: 0 success, -1 an unsupported
    // value type, otherwise the system's error code.
    RegData RegValueRead;
    long RegReadStatus = 0;

    // ---- WOW64 (comreg.h) ----
    // WOW64 file-system redirection of the interface thread is off.
    bool RedirectionOff = false;

    // ---- processes (processes.h, programs.h) ----
    // The matched-process table (emptied by the listers, filled by MatchProcesses).
    std::vector<std::uint32_t> MatchedProcessIds;
    std::vector<std::string> MatchedProcessPaths;
    int MatchedProcessCount = 0;
    // OsMajor is 6 or more (set by the listers).
    bool VistaOrLater = false;
    // True while processes are being ended and waited for; the confirmation
    // window refuses to close meanwhile.
    bool EndingProcesses = false;
    // Starts a program as the logged-on user (command line, folder, hidden,
    // wait) in place of the platform (programs.h); empty: the platform.
    std::function<bool(const std::string&, const std::string&, bool, bool)> RunAsLoggedOnUserHook;

    // ---- the scheduled-task item being read (taskitems.h) ----
    TaskRecord CurrentTaskRecord;
    std::string ItemTaskName;
    std::string ItemTaskFolder = "\\";
    std::string ItemExeParams;
    std::int16_t ItemSessionId = -99;
    std::int16_t ItemExtraFlags = 0;
    std::string ItemUserAccount;
    bool ItemNoStop = false;

    // ---- the file step (files.h) ----
    // The line after "--SETUPCREATEDFOLDERSFLAG--" (0-based index into
    // UninstallFileList); -1 until that line is met.
    int FirstSetupFolderLine = -1;
    // A file of the VirtualStore copy of the installation folder was handled.
    bool VirtualStoreUsed = false;
    // The listed files the file step left where they are, neither removed nor
    // waiting for the restart: refused (reached through a link, in a folder that
    // is no longer where the product's lies, in a protected folder) or not
    // deleted for another reason than use.
    std::vector<std::string> RefusedListedFiles;
    std::unordered_set<std::string> RefusedListedFileSet;   // the same paths, for the lookups
    // The files whose deletion the system accepted since the file step began. A
    // file that another program holds open with leave to delete it is deleted
    // then but stays in its folder until that program closes it: it is removed
    // all the same, neither a listed file left nor a leftover.
    PathSet DeletedFiles;

    // ---- the folder search and the delayed folders (search.h) ----
    // Full paths found by FindFiles (folders without a trailing "\").
    std::vector<std::string> FoundFileList;
    int FoundFileCount = 0;
    // Folders the file step could not remove because something in them was in use.
    std::vector<std::string> DelayedFolderList;
    int DelayedFolderCount = 0;

    // ---- the sequence (sequence.h, leftovers.h, patches.h, forms.h) ----
    // The listed files the file step left (see RunUninstallSequence).
    std::vector<std::string> ListedFilesLeft;
    // Parent folders of the leftovers removed without asking.
    std::vector<std::string> LeftoverParents;
    // "*" when this patch can no longer be removed, empty when the blocking
    // patch is unknown (or there is none).
    std::string BlockingPatch;
    // True while the uninstall sequence runs (set by the sequence).
    bool SequenceRunning = false;
};

// The run of this process. Main and the steps take the run they are handed;
// the windows and the entry point reach this one.
inline UninstallRun TheRun;

// The uninstaller's own version.
inline constexpr int OwnMajorVersion = 7;
inline constexpr int OwnMinorVersion = 7;

// Puts a run back to its start (tests, and a fresh start).
inline void ResetUninstallerState(UninstallRun& run) { run = UninstallRun{}; }

}  // namespace unin
