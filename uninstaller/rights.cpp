/*
 * Grants, removes and checks the rights an account holds in this computer's local security policy,
 * and refreshes group policy. An account given as a SID string is first turned into domain\name,
 * then looked up again as a SID for the change. The check instead compares names against the
 * holders of the right. All policy calls go to this computer, named by GetComputerNameText.
 */
#include "uninstaller/rights.h"

#include <cstdint>
#include <vector>

#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

// A SID string becomes domain\name; false when this computer cannot resolve it.
bool resolveSidString(std::string& account) {
    // Any text holding "S-1-" anywhere, in any case, counts as a SID string; other text passes
    // unchanged.
    if (upper(account).find("S-1-") == std::string::npos) return true;
    std::string domain, name;
    if (!platform().lookupSid(trim(account), domain, name)) return false;
    account = domain + "\\" + name;
    return true;
}

constexpr const char* RightNames[] = {
    "SeAssignPrimaryTokenPrivilege", "SeAuditPrivilege", "SeBackupPrivilege", "SeBatchLogonRight",
    "SeChangeNotifyPrivilege", "SeCreateGlobalPrivilege", "SeCreatePagefilePrivilege",
    "SeCreatePermanentPrivilege", "SeCreateSymbolicLinkPrivilege", "SeCreateTokenPrivilege", "SeDebugPrivilege",
    "SeDenyBatchLogonRight", "SeDenyInteractiveLogonRight", "SeDenyNetworkLogonRight", "SeDenyServiceLogonRight",
    "SeImpersonatePrivilege", "SeIncreaseBasePriorityPrivilege", "SeIncreaseQuotaPrivilege",
    "SeIncreaseWorkingSetPrivilege", "SeInteractiveLogonRight", "SeLoadDriverPrivilege", "SeLockMemoryPrivilege",
    "SeMachineAccountPrivilege", "SeManageVolumePrivilege", "SeNetworkLogonRight",
    "SeProfileSingleProcessPrivilege", "SeRelabelPrivilege", "SeRemoteShutdownPrivilege", "SeRestorePrivilege",
    "SeSecurityPrivilege", "SeServiceLogonRight", "SeShutdownPrivilege", "SeSystemEnvironmentPrivilege",
    "SeSystemProfilePrivilege", "SeSystemtimePrivilege", "SeTakeOwnershipPrivilege", "SeTcbPrivilege",
    "SeTimeZonePrivilege", "SeTrustedCredManAccessPrivilege", "SeUndockPrivilege", "SeUnsolicitedInputPrivilege"};

}  // namespace

// The platform's name cut at its first NUL; when that leaves nothing, the COMPUTERNAME environment
// variable is used.
std::string GetComputerNameText() {
    std::string n = TrimAtNull(platform().computerName());
    return n.empty() ? platform().environmentVariable("COMPUTERNAME") : n;
}

bool SetAccountRight(bool grant, const std::string& accountIn, const std::string& right) {
    Platform& pf = platform();
    std::string account = accountIn;
    if (!resolveSidString(account)) return false;
    std::string sid;
    if (!pf.lookupAccountName(account, sid)) return false;
    // Only a status of 0 from the platform counts as accepted.
    return pf.changeAccountRight(grant, GetComputerNameText(), sid, right) == 0;
}

long RefreshGroupPolicy(UninstallRun& run, bool userPolicy, bool force) {
    // Forcing is allowed from 5.1 on. For example, 5.0 is not forced, while 5.1 and 6.1 are.
    bool canForce = (run.OsMajor == 5 && run.OsMinor > 0) || run.OsMajor > 5;
    // 6.0 without a service pack is excluded, but 6.0 with service pack 1 may force.
    if (run.OsMajor == 6 && run.OsMinor == 0 && run.OsServicePackMajor == 0) canForce = false;
    // The first argument is true for the computer's policy, so a user refresh passes false.
    return platform().refreshPolicy(!userPolicy, force && canForce);
}

int AccountHasRight(const std::string& accountIn, const std::string& right) {
    std::string account = accountIn;
    // An unresolvable SID gives 2 (unknown), not 0.
    if (!resolveSidString(account)) return 2;
    // A bare name gets this computer's name in front, so "bob" becomes COMPUTER\bob before it is
    // compared with the holders.
    if (account.find('\\') == std::string::npos) account = GetComputerNameText() + "\\" + account;
    std::vector<std::string> holders;
    long status = platform().accountsWithRight(GetComputerNameText(), right, holders);
    // The one status 0x8000001A counts as not held; any other failure counts as unknown.
    if (status != 0) return static_cast<std::uint32_t>(status) == 0x8000001Au ? 0 : 2;
    for (const std::string& h : holders)
        if (iequals(trim(h), trim(account))) return 1;
    return 0;
}

// Case-insensitive lookup in RightNames, so "sedebugprivilege" returns "SeDebugPrivilege".
std::string CanonicalRightName(const std::string& name) {
    for (const char* n : RightNames)
        if (iequals(name, n)) return n;
    return name;
}

std::string LsaStatusText(long status) {
    long code = platform().lsaStatusToError(status);
    std::string text = std::to_string(status) + ": " + std::to_string(code);
    // Code 317 gets a fixed text instead of a lookup of the system message.
    if (code == 317) return text + " - LSA ERROR NOT FOUND";
    std::string message = platform().systemErrorText(code);
    return text + " - " + (message.empty() ? std::string("Error not found.") : message);
}

}  // namespace unin
