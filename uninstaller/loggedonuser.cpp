#include "uninstaller/loggedonuser.h"

#include "uninstaller/comreg.h"      // AwaitProcess
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"    // ProgramPathOf, ProgramFolderOf
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

void closeUserToken() {
    platform().releaseUserToken();
    UserTokenHeld = false;
}

bool isExplorer(const std::string& path) { return icontains(path, "EXPLORER.EXE"); }

}  // namespace

bool ListAllProcesses(std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                      int osMajor, int osMinor) {
    paths.clear();
    ids.clear();
    MatchedProcessIds.clear();
    MatchedProcessPaths.clear();
    MatchedProcessCount = 0;
    VistaOrLater = osMajor >= 6;
    SetTokenPrivilege(true, "SeDebugPrivilege");
    if (osMajor == 5 && osMinor == 0) ListProcessesPsapi(paths, ids);
    else ListProcessesToolhelp(paths, ids, false);
    SetTokenPrivilege(false, "SeDebugPrivilege");
    (void)osPlatform;
    return !paths.empty();
}

int FindLoggedOnUserToken(const std::vector<std::string>& paths, const std::vector<std::string>& ids) {
    Platform& pf = platform();
    struct Candidate {
        std::string path;
        std::uint32_t pid;
    };
    std::vector<Candidate> table;
    const std::uint32_t console = pf.consoleSession();
    for (std::size_t i = 0; i < paths.size() && i < ids.size(); ++i) {
        auto pid = static_cast<std::uint32_t>(leadingNumber(ids[i]));
        std::uint32_t session = 0;
        if (!pf.processSession(pid, session) || session != console) continue;
        if (static_cast<int>(table.size()) < MaxSessionProcesses) {
            table.push_back({paths[i], pid});
        } else if (isExplorer(paths[i])) {
            // A full table still takes Explorer, in place of the first other program.
            for (Candidate& c : table)
                if (!isExplorer(c.path)) {
                    c = {paths[i], pid};
                    break;
                }
        }
    }
    if (table.empty()) return 0;
    bool taken = false;
    for (int pass = 0; pass < 2 && !taken && !RevertFailed; ++pass)
        for (const Candidate& c : table) {
            if (isExplorer(c.path) != (pass == 0)) continue;
            taken = TakeUserToken(c.pid);
            if (taken || RevertFailed) break;
        }
    if (RevertFailed) return 2;
    return taken ? 1 : 0;
}

bool TakeUserToken(std::uint32_t pid) {
    Platform& pf = platform();
    UserProfileWritable = false;
    if (UserTokenHeld) closeUserToken();
    if (!pf.takeUserToken(pid)) return false;
    UserTokenHeld = true;
    if (!StartImpersonation()) {
        closeUserToken();
        return false;
    }
    std::string theirs = pf.specialFolderPath(CSIDL_PROFILE_);
    if (!StopImpersonation()) {
        RevertFailed = true;
        closeUserToken();
        return false;
    }
    std::string own = pf.specialFolderPath(CSIDL_PROFILE_);
    if (!trim(theirs).empty() && !trim(own).empty() && theirs != own) {
        UserProfileWritable = FolderIsWritable(theirs);
        FindUserTempFolder();
        return true;
    }
    // The console user is the uninstaller's own user.
    closeUserToken();
    return false;
}

bool StartImpersonation() {
    if (!UserTokenHeld || !platform().startImpersonation()) return false;
    ActingAsUser = true;
    return true;
}

bool StopImpersonation() {
    if (!platform().stopImpersonation()) return false;
    ActingAsUser = false;
    return true;
}

void ReleaseUserToken() {
    if (UserTokenHeld) closeUserToken();
}

bool RunAsLoggedOnUser(const std::string& commandLine, std::string folder, bool hidden, bool wait) {
    Platform& pf = platform();
    if (!UserTokenHeld) return false;
    if (trim(folder).empty()) folder = ProgramFolderOf(commandLine, ProgramPathOf(commandLine));
    ProcessHandle h = pf.startProcessAsUser(commandLine, folder, hidden);
    if (!h) return false;
    if (wait) {
        std::uint32_t before = LastExitCode;
        AwaitProcess(h, 1000);
        UserProgramExitCode = LastExitCode;
        LastExitCode = before;
    }
    pf.closeProcess(h);
    return true;
}

std::string ExpandUserVariable(const std::string& name) {
    if (!UserTokenHeld) return NoUserValue;
    std::string text;
    const std::string asked = "%" + name + "%";
    if (!platform().expandUserVariable(asked, text)) return NoUserValue;
    text = TrimAtNull(text);
    return text == asked ? std::string(NoUserValue) : text;
}

void FindUserTempFolder() {
    std::string t = ExpandUserVariable("TMP");
    if (t == NoUserValue) t = ExpandUserVariable("TEMP");
    if (t != NoUserValue) UserTempFolder = t;
    if (!UserTempFolder.empty() && UserTempFolder.back() == '\\') UserTempFolder.pop_back();
}

void BeginActAsUser() { StartImpersonation(); }
void EndActAsUser() { StopImpersonation(); }

void ResetLoggedOnUserState() {
    UserTokenHeld = false;
    UserProfileWritable = false;
    UserTempFolder.clear();
    RevertFailed = false;
    UserProgramExitCode = 0;
}

}  // namespace unin
