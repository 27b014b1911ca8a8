#include "uninstaller/state.h"

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"
#include "uninstaller/registry.h"
#include "uninstaller/search.h"
#include "uninstaller/taskitems.h"

namespace unin {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() { return *current; }

Platform* setplatform(Platform* next) {
    Platform* prev = current;
    current = next;
    return prev;
}

void ResetUninstallerState() {
    UninstQuestion = UninstQuestionMembers{};
    UninstallCommandLine.clear();
    FirstStage = false;
    UninstallMutex = 0;
    LastExitCode = 0;
    ProcessLogSwitch = false;
    OsMajor = OsMinor = OsPlatform = 0;
    RunningUnderWow64 = false;
    OsServicePackMajor = 0;
    ClearTypeOn = false;
    WindowsFolder.clear();
    SystemFolder.clear();
    TempFolderPath.clear();
    SysWow64Folder.clear();
    ProgramFilesFolder.clear();
    InstallFolderLeaf.clear();
    VirtualStoreBase.clear();
    RestartNeeded = 0;
    LanguageBlock = 0;
    AsianFontFailed = false;
    ActingAsUser = false;
    ProcessUserName.clear();
    ConsoleUserName.clear();
    ResetDefinition();
    ResetTaskItem();
    ResetRegistryState();
    ResetFileStepState();
    ResetSearchState();
    ResetProcessState();
    EndingProcesses = false;
    RunAsLoggedOnUserHook = nullptr;
}

}  // namespace unin
