#include "uninstaller/state.h"

#include "uninstaller/definition.h"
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
    ActingAsUser = false;
    ProcessUserName.clear();
    ConsoleUserName.clear();
    ResetDefinition();
    ResetTaskItem();
}

}  // namespace unin
