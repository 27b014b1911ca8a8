#include "uninstaller/checks.h"

#include <string>
#include <vector>

#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/language.h"   // WindowText
#include "uninstaller/loggedonuser.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"   // ActForLoggedOnUser
#include "uninstaller/sequence.h"   // LogSilentNotice
#include "uninstaller/start.h"      // ShowNotice2, LeaveProgram
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// A refusal: the notice with its title, then exit code 2. The log says why in
// either mode (a silent run's notice is its log line).
[[noreturn]] void refuse(UninstallRun& run, const char* title, const char* text) {
    run.UninstQuestion.TheCaptionLine = text;
    ShowNotice2(run, title);
    if (!run.UninstQuestion.AutoUninstallMode) LogSilentNotice(run, title, text);
    LeaveProgram(run, 2);
}

constexpr const char* AdminRequiredTitle = "Error: Administrator Required";
constexpr const char* AdminRequiredText =
    "Error: To uninstall this program, you must have Administrator rights (you must run this as an "
    "Administrator).";
constexpr const char* AdminNotAllowedTitle = "Error: Administrator Not Allowed";
constexpr const char* AdminNotAllowedText =
    "Error: You cannot run this uninstall as an Administrator user. To uninstall this program, please re-run "
    "the uninstall under your account in the normal fashion (without running as administrator).";

}  // namespace

void GetProcessUserName(UninstallRun& run) { run.ProcessUserName = TrimAtNull(platform().processUserName()); }

bool IsAdministratorsMember(UninstallRun& run) {
    GetProcessUserName(run);
    return platform().isAdministratorsMember() == 1;
}

int IsUserAnAdminTest() {
    int r = platform().isUserAnAdmin();
    return r == 0 || r == 1 ? r : 2;
}

bool GetConsoleUserName(UninstallRun& run) {
    run.ConsoleUserName.clear();
    std::string name;
    if (!platform().consoleUserName(name)) return false;
    name = TrimAtNull(name);
    std::vector<std::string> parts = split(name, '\\');
    if (parts.size() == 3 && iequals(parts[0], parts[1])) name = parts[1] + "\\" + parts[2];
    run.ConsoleUserName = name;
    return true;
}

int UserPrivilegeLevel(UninstallRun& run) {
    if (run.ConsoleUserName.empty()) return 2;
    std::vector<std::string> parts = split(run.ConsoleUserName, '\\');
    std::string server = parts[0];
    std::string user = parts.size() > 1 ? parts[1] : std::string();
    std::uint32_t privilege = 0;
    if (platform().netUserPrivilege(server, user, privilege) != 0) return 2;
    return privilege == 2 ? 1 : 0;
}

void PreUninstallChecks(UninstallRun& run) {
    const bool silent = run.UninstQuestion.AutoUninstallMode;
    // 64-bit Windows.
    if ((run.Mode64Bit == 1 || run.Mode64Bit == 2) && !run.RunningUnderWow64)
        refuse(run, "Error: 64-bit OS required",
               "Error: This program was installed under a 64-bit OS, but this uninstaller could not detect "
               "running under a 64-bit OS, specifically under WOW64. This program cannot be uninstalled.");
    if (run.OsPlatform != 2) return;

    const bool member = IsAdministratorsMember(run);
    run.UserIsAdmin = member;
    if (!member && run.AdminRequired) refuse(run, AdminRequiredTitle, AdminRequiredText);
    if (run.OsMajor > 4) {
        int test = IsUserAnAdminTest();
        if (test == 2 && FolderIsWritable(run.ProgramFilesFolder)) test = 1;
        if (test != 1 && run.AdminRequiredThread) refuse(run, AdminRequiredTitle, AdminRequiredText);
    }

    int consoleAdmin = 2;
    if (run.OsMajor >= 5) {
        if (GetConsoleUserName(run)) {
            if (!run.ConsoleUserName.empty()) consoleAdmin = UserPrivilegeLevel(run);
            else consoleAdmin = member && run.OsMajor == 5 && run.OsMinor == 0 ? 0 : 2;
        }
    }
    run.ActForLoggedOnUser = false;
    const bool otherAccount = upper(run.ConsoleUserName) != upper(run.ProcessUserName);
    const bool noAdminAsked = !run.AdminRequired && !run.AdminRequiredThread;

    if (run.OsMajor > 5) {
        int mode = 0;
        if (member && consoleAdmin == 0 && otherAccount && run.UsedInstallMode == 1) mode = 1;
        if (member && consoleAdmin == 0 && otherAccount && noAdminAsked) mode = 2;
        auto& q = run.UninstQuestion;
        if (mode > 0) {
            if (ListAllProcesses(run, q.List4, q.List5, run.OsPlatform, run.OsMajor, run.OsMinor)) {
                int r = FindLoggedOnUserToken(run, q.List4, q.List5);
                if (r == 1) run.ActForLoggedOnUser = run.UserProfileWritable && !trim(run.UserTempFolder).empty();
            }
            q.List4.clear();
            q.List5.clear();
        }
        if (mode == 2 && !run.ActForLoggedOnUser && !silent) refuse(run, AdminNotAllowedTitle, AdminNotAllowedText);
        const bool warn = mode == 0 || (mode == 1 && !run.ActForLoggedOnUser);
        if (warn && run.AclNeedsUser && !silent) {
            std::string console = upper(trim(run.ConsoleUserName));
            std::string installer = upper(trim(run.LoggedOnUserAccount));
            if (console != installer && !console.empty() && !installer.empty()) {
                const std::string text =
                    "WARNING: This program was originally installed by the following user: " + run.LoggedOnUserAccount +
                    ", but you are user: " + run.ConsoleUserName +
                    ". If these accounts are the same (just a name change) you can disregard this warning and "
                    "proceed with uninstall. Otherwise, due to the way it was installed, it is strongly "
                    "recommended that you instead uninstall it from the same user account as the one that "
                    "installed by running uninstall as an administrator from within that account. If you do "
                    "not do this, some items may not be uninstalled correctly. Do you want to continue with "
                    "the uninstall anyway?";
                int answer = platform().messageBox(WindowText(text), "Warning!",
                                                   MB_YESNO_ | MB_ICONQUESTION_ | MB_DEFBUTTON2_);
                if (answer != IDYES_) {
                    LogSilentNotice(run, "Warning!", "The uninstall was not confirmed after the warning about the "
                                                "installing user; nothing was removed.");
                    LeaveProgram(run, 2);
                }
            }
        }
    } else if (run.OsMajor == 5) {
        if (member && consoleAdmin == 0 && otherAccount && noAdminAsked && !silent)
            refuse(run, AdminNotAllowedTitle, AdminNotAllowedText);
    }
}

}  // namespace unin
