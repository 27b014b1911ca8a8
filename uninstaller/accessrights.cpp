#include "uninstaller/accessrights.h"

#include <string>

#include "uninstaller/checks.h"        // UserIsAdmin
#include "uninstaller/comreg.h"        // RunAndWait
#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/loggedonuser.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"      // ActForLoggedOnUser
#include "uninstaller/rights.h"
#include "uninstaller/start.h"         // WriteAclHelper, AclHelperName
#include "uninstaller/run.h"
#include "uninstaller/taskitems.h"
#include "uninstaller/tasks.h"
#include "uninstaller/text.h"

namespace unin {

void ProcessTaskItems(UninstallRun& run) {
    if (run.TaskItemList.empty() || run.OsMajor < 6 || !TaskServiceAvailable()) return;
    static const struct {
        const char* kind;
        const char* word;
    } passes[] = {{"UNINSTALLCREATE", "CREATE"}, {"UNINSTALLRUN", "RUN"}, {"UNINSTALLDELETE", "DELETE"}};
    for (const auto& pass : passes) {
        for (const TaskItem& item : run.TaskItemList) {
            if (!iequals(item.kind, pass.kind)) continue;
            if ((item.appliesTo == 1 && !run.UserIsAdmin) || (item.appliesTo == 2 && run.UserIsAdmin)) continue;
            if (run.ActForLoggedOnUser && item.runAs != 1) BeginActAsUser(run);
            if (ParseTaskItem(run, item.block, pass.word, ":")) {
                if (pass.word[0] == 'C') {
                    CreateScheduledTask(run.CurrentTaskRecord);
                } else if (pass.word[0] == 'R') {
                    int session = run.ItemSessionId, flags = run.ItemExtraFlags;
                    RunScheduledTask(run.ItemTaskName, run.ItemTaskFolder, run.ItemExeParams, session, flags,
                                     run.ItemUserAccount);
                    run.ItemSessionId = static_cast<std::int16_t>(session);
                    run.ItemExtraFlags = static_cast<std::int16_t>(flags);
                } else {
                    DeleteScheduledTask(run.ItemTaskName, run.ItemTaskFolder, run.ItemNoStop);
                }
            }
            if (run.ActForLoggedOnUser && run.ActingAsUser) EndActAsUser(run);
        }
    }
}

void RestoreAccessRights(UninstallRun& run) {
    if (run.AclLineList.empty()) return;
    Platform& pf = platform();
    // Only a helper written in this run is started: whatever else lies in Temp
    // under that name would otherwise run elevated.
    const bool written = WriteAclHelper(run);
    const std::string ownHelper = run.TempFolderPath + "\\" + AclHelperName;
    for (const AclLine& line : run.AclLineList) {
        const std::string& args = line.arguments;
        if (trim(args).empty() || !written) continue;
        const bool imp = line.actAsUser;
        const bool forUser = icontains(args, "HKEY_CURRENT_USER") || icontains(args, "HKCU") || imp;
        if (forUser && run.ActForLoggedOnUser && !trim(run.ConsoleUserName).empty() && !run.UserTempFolder.empty()) {
            std::string helper = run.UserTempFolder + "\\" + AclHelperName;
            if (!iequals(run.UserTempFolder, run.TempFolderPath)) {
                // A copy of this run's helper, never one already lying there.
                if (FileExists(helper)) pf.deleteFile(helper);
                pf.copyFile(ownHelper, helper, false);
            }
            if (!FileExists(helper)) continue;
            // The helper runs in the system folder, not in the temporary one it lies in.
            RunAsLoggedOnUser(run, quotedPath(helper) + " " + args, run.SystemFolder, true, true);
            continue;
        }
        if (imp) continue;
        RunAndWait(run, quotedPath(ownHelper) + " " + args, SW_HIDE_);
    }
    pf.deleteFile(ownHelper);
    if (!trim(run.UserTempFolder).empty()) pf.deleteFile(run.UserTempFolder + "\\" + AclHelperName);
}

void RestoreAccountRights(UninstallRun& run) {
    if (run.RightsList.empty()) return;
    for (const RightsEntry& r : run.RightsList) SetAccountRight(r.grant, r.account, r.right);
    RefreshGroupPolicy(run, true, true);
    RefreshGroupPolicy(run, false, true);
}

}  // namespace unin
