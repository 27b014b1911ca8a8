#include "uninstaller/loggedonuser.h"

#include "uninstaller/comreg.h"      // AwaitProcess
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"    // ProgramPathOf, ProgramFolderOf
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

void closeUserToken(UninstallRun& run) {
    platform().releaseUserToken();
    run.UserTokenHeld = false;
}

bool isExplorer(const std::string& path) { return icontains(path, "EXPLORER.EXE"); }

}  // namespace

bool ListAllProcesses(UninstallRun& run, std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                      int osMajor, int osMinor) {
    paths.clear();
    ids.clear();
    run.MatchedProcessIds.clear();
    run.MatchedProcessPaths.clear();
    run.MatchedProcessCount = 0;
    run.VistaOrLater = osMajor >= 6;
    SetTokenPrivilege(true, "SeDebugPrivilege");
    if (osMajor == 5 && osMinor == 0) ListProcessesPsapi(paths, ids);
    else ListProcessesToolhelp(paths, ids, false);
    SetTokenPrivilege(false, "SeDebugPrivilege");
    (void)osPlatform;
    return !paths.empty();
}

int FindLoggedOnUserToken(UninstallRun& run, const std::vector<std::string>& paths,
                          const std::vector<std::string>& ids) {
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
    for (int pass = 0; pass < 2 && !taken && !run.RevertFailed; ++pass)
        for (const Candidate& c : table) {
            if (isExplorer(c.path) != (pass == 0)) continue;
            taken = TakeUserToken(run, c.pid);
            if (taken || run.RevertFailed) break;
        }
    if (run.RevertFailed) return 2;
    return taken ? 1 : 0;
}

bool TakeUserToken(UninstallRun& run, std::uint32_t pid) {
    Platform& pf = platform();
    run.UserProfileWritable = false;
    if (run.UserTokenHeld) closeUserToken(run);
    if (!pf.takeUserToken(pid)) return false;
    run.UserTokenHeld = true;
    if (!StartImpersonation(run)) {
        closeUserToken(run);
        return false;
    }
    std::string theirs = pf.specialFolderPath(CSIDL_PROFILE_);
    if (!StopImpersonation(run)) {
        run.RevertFailed = true;
        closeUserToken(run);
        return false;
    }
    std::string own = pf.specialFolderPath(CSIDL_PROFILE_);
    if (!trim(theirs).empty() && !trim(own).empty() && theirs != own) {
        run.UserProfileWritable = FolderIsWritable(theirs);
        FindUserTempFolder(run);
        return true;
    }
    // The console user is the uninstaller's own user.
    closeUserToken(run);
    return false;
}

bool StartImpersonation(UninstallRun& run) {
    if (!run.UserTokenHeld || !platform().startImpersonation()) return false;
    run.ActingAsUser = true;
    return true;
}

bool StopImpersonation(UninstallRun& run) {
    if (!platform().stopImpersonation()) return false;
    run.ActingAsUser = false;
    return true;
}

void ReleaseUserToken(UninstallRun& run) {
    if (run.UserTokenHeld) closeUserToken(run);
}

bool RunAsLoggedOnUser(UninstallRun& run, const std::string& commandLine, std::string folder, bool hidden, bool wait) {
    Platform& pf = platform();
    if (!run.UserTokenHeld) return false;
    if (trim(folder).empty()) folder = ProgramFolderOf(commandLine, ProgramPathOf(commandLine));
    ProcessHandle h = pf.startProcessAsUser(commandLine, folder, hidden);
    if (!h) return false;
    if (wait) {
        std::uint32_t before = run.LastExitCode;
        AwaitProcess(run, h, 1000);
        run.UserProgramExitCode = run.LastExitCode;
        run.LastExitCode = before;
    }
    pf.closeProcess(h);
    return true;
}

std::string ExpandUserVariable(UninstallRun& run, const std::string& name) {
    if (!run.UserTokenHeld) return NoUserValue;
    std::string text;
    const std::string asked = "%" + name + "%";
    if (!platform().expandUserVariable(asked, text)) return NoUserValue;
    text = TrimAtNull(text);
    return text == asked ? std::string(NoUserValue) : text;
}

void FindUserTempFolder(UninstallRun& run) {
    std::string t = ExpandUserVariable(run, "TMP");
    if (t == NoUserValue) t = ExpandUserVariable(run, "TEMP");
    if (t != NoUserValue) run.UserTempFolder = t;
    if (!run.UserTempFolder.empty() && run.UserTempFolder.back() == '\\') run.UserTempFolder.pop_back();
}

void BeginActAsUser(UninstallRun& run) { StartImpersonation(run); }
void EndActAsUser(UninstallRun& run) { StopImpersonation(run); }


}  // namespace unin
