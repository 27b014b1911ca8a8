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
#include "uninstaller/state.h"
#include "uninstaller/taskitems.h"
#include "uninstaller/tasks.h"
#include "uninstaller/text.h"

namespace unin {

void ProcessTaskItems() {
    if (TaskItemList.empty() || OsMajor < 6 || !TaskServiceAvailable()) return;
    static const struct {
        const char* kind;
        const char* word;
    } passes[] = {{"UNINSTALLCREATE", "CREATE"}, {"UNINSTALLRUN", "RUN"}, {"UNINSTALLDELETE", "DELETE"}};
    for (const auto& pass : passes) {
        for (const TaskItem& item : TaskItemList) {
            if (!iequals(item.kind, pass.kind)) continue;
            if ((item.appliesTo == 1 && !UserIsAdmin) || (item.appliesTo == 2 && UserIsAdmin)) continue;
            if (ActForLoggedOnUser && item.runAs != 1) BeginActAsUser();
            if (ParseTaskItem(item.block, pass.word, ":")) {
                if (pass.word[0] == 'C') {
                    CreateScheduledTask(CurrentTaskRecord);
                } else if (pass.word[0] == 'R') {
                    int session = ItemSessionId, flags = ItemExtraFlags;
                    RunScheduledTask(ItemTaskName, ItemTaskFolder, ItemExeParams, session, flags, ItemUserAccount);
                    ItemSessionId = static_cast<std::int16_t>(session);
                    ItemExtraFlags = static_cast<std::int16_t>(flags);
                } else {
                    DeleteScheduledTask(ItemTaskName, ItemTaskFolder, ItemNoStop);
                }
            }
            if (ActForLoggedOnUser && ActingAsUser) EndActAsUser();
        }
    }
}

void RestoreAccessRights() {
    if (AclLineList.empty()) return;
    Platform& pf = platform();
    // Only a helper written in this run is started: whatever else lies in Temp
    // under that name would otherwise run elevated.
    const bool written = WriteAclHelper();
    const std::string ownHelper = TempFolderPath + "\\" + AclHelperName;
    for (const AclLine& line : AclLineList) {
        const std::string& args = line.arguments;
        if (trim(args).empty() || !written) continue;
        const bool imp = line.actAsUser;
        const bool forUser = icontains(args, "HKEY_CURRENT_USER") || icontains(args, "HKCU") || imp;
        if (forUser && ActForLoggedOnUser && !trim(ConsoleUserName).empty() && !UserTempFolder.empty()) {
            std::string helper = UserTempFolder + "\\" + AclHelperName;
            if (!iequals(UserTempFolder, TempFolderPath)) {
                // A copy of this run's helper, never one already lying there.
                if (FileExists(helper)) pf.deleteFile(helper);
                pf.copyFile(ownHelper, helper, false);
            }
            if (!FileExists(helper)) continue;
            // The helper runs in the system folder, not in the temporary one it lies in.
            RunAsLoggedOnUser(quotedPath(helper) + " " + args, SystemFolder, true, true);
            continue;
        }
        if (imp) continue;
        RunAndWait(quotedPath(ownHelper) + " " + args, SW_HIDE_);
    }
    pf.deleteFile(ownHelper);
    if (!trim(UserTempFolder).empty()) pf.deleteFile(UserTempFolder + "\\" + AclHelperName);
}

void RestoreAccountRights() {
    if (RightsList.empty()) return;
    for (const RightsEntry& r : RightsList) SetAccountRight(r.grant, r.account, r.right);
    RefreshGroupPolicy(true, true);
    RefreshGroupPolicy(false, true);
}

}  // namespace unin
