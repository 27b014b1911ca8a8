// Acting as the logged-on user: the user's token borrowed from a process of the
// console session (Explorer first), impersonation on the calling thread,
// programs started with the token, and the user's environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr int MaxSessionProcesses = 98;
inline constexpr int CSIDL_PROFILE_ = 40;
inline constexpr const char* NoUserValue = "-999999999";

// Lists the processes by executable name for the search; true when any was listed.
bool ListAllProcesses(UninstallRun& run, std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                      int osMajor, int osMinor);
// 1 a token of the console's user was taken, 0 none found, 2 a return to the own
// token failed.
int FindLoggedOnUserToken(UninstallRun& run, const std::vector<std::string>& paths,
                          const std::vector<std::string>& ids);
// Keeps the token of a process's user when it is another user than the
// uninstaller's own (their profile folders differ).
bool TakeUserToken(UninstallRun& run, std::uint32_t pid);
bool StartImpersonation(UninstallRun& run);
bool StopImpersonation(UninstallRun& run);
void ReleaseUserToken(UninstallRun& run);
// Starts a command line with the user's token (folder: the program's own when
// blank); waits when asked, letting messages through. True when it started.
bool RunAsLoggedOnUser(UninstallRun& run, const std::string& commandLine, std::string folder, bool hidden, bool wait);
// The user's value of an environment variable, NoUserValue when there is none.
std::string ExpandUserVariable(UninstallRun& run, const std::string& name);
void FindUserTempFolder(UninstallRun& run);

// Starts and stops acting as the logged-on user around one piece of per-user work.
void BeginActAsUser(UninstallRun& run);
void EndActAsUser(UninstallRun& run);

}  // namespace unin
