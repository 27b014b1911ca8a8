// Access rights, account rights and scheduled tasks at uninstall: the task
// items of the definition file, the access-rights helper runs and the account
// rights, each undone as the definition file prescribes.
#pragma once

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Creates, runs and deletes the scheduled tasks of the task items (three passes).
void ProcessTaskItems(UninstallRun& run);
// Runs the access-rights helper once per ACLCUSTOMLINE: line.
void RestoreAccessRights(UninstallRun& run);
// Grants or removes each MODIFYRIGHTS: right, then refreshes the group policy.
void RestoreAccountRights(UninstallRun& run);

}  // namespace unin
