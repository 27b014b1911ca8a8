// Account rights of the local security policy: one right granted or removed
// for an account, the group-policy refresh, and the small helpers around them.
#pragma once

#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Adds (grant) or removes a right of an account given as DOMAIN\user, a bare
// name or a SID string; true when the policy accepted the change.
bool SetAccountRight(bool grant, const std::string& account, const std::string& right);
// Refreshes the user's or the computer's policy, forced where the system can.
long RefreshGroupPolicy(UninstallRun& run, bool userPolicy, bool force);
std::string GetComputerNameText();
// 1 the account holds the right, 0 it does not, 2 unknown.
int AccountHasRight(const std::string& account, const std::string& right);
// The stored spelling of a right or privilege name; any other text unchanged.
std::string CanonicalRightName(const std::string& name);
// A policy status with its system error code and text.
std::string LsaStatusText(long status);

}  // namespace unin
