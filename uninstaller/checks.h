// The pre-uninstall checks of the confirmation window: 64-bit Windows, the
// administrator rights the product asks for, an administrator account other
// than the logged-on user's, and the warning about the installing user.
#pragma once

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// The refusals end the program with exit code 2; the warning's No too.
void PreUninstallChecks(UninstallRun& run);

// The administrator and user tests.
bool IsAdministratorsMember(UninstallRun& run);
// 1 yes, 0 no, 2 the test is not available.
int IsUserAnAdminTest();
void GetProcessUserName(UninstallRun& run);
// The console user from the system's management service; true when the query
// ran (an empty name: nobody at the console).
bool GetConsoleUserName(UninstallRun& run);
// The console user's privilege level: 1 administrator, 0 not, 2 unknown.
int UserPrivilegeLevel(UninstallRun& run);

}  // namespace unin
