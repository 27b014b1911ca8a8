#include "uninstaller/state.h"

#include "uninstaller/checks.h"
#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/forms.h"
#include "uninstaller/leftovers.h"
#include "uninstaller/loggedonuser.h"
#include "uninstaller/patches.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"
#include "uninstaller/registry.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/start.h"
#include "uninstaller/taskitems.h"

namespace unin {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() { return *current; }

// Windows-1252 letters: a-z, the accented letters 0xE0-0xFE (but the division
// sign 0xF7) and the four letters whose capitals lie below 0xC0.
std::string AnsiUpper(const std::string& name) {
    std::string u = name;
    for (char& ch : u) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E) c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF) c = 0x9F;
        ch = static_cast<char>(c);
    }
    return u;
}

Platform* setplatform(Platform* next) {
    Platform* prev = current;
    current = next;
    return prev;
}

void ResetUninstallerState() {
    UninstQuestion = UninstQuestionMembers{};
    UninstallCommandLine.clear();
    FirstStage = false;
    SelfDeletionQueued = false;
    WindowsPrepared = false;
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
    ForgetRestartQueue();
    ResetSearchState();
    ResetProcessState();
    EndingProcesses = false;
    RunAsLoggedOnUserHook = nullptr;
    ResetLoggedOnUserState();
    UserIsAdmin = false;
    BlockingPatch.clear();
    LeftoverParents.clear();
    SequenceRunning = false;
}

}  // namespace unin
