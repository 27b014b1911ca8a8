// Acting as the logged-on user: the user's token borrowed from a process of the
// console session (Explorer first), impersonation on the calling thread,
// programs started with the token, and the user's environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace unin {

// A token of another user is held (the platform keeps the handle).
inline bool UserTokenHeld = false;
inline bool UserProfileWritable = false;
// The user's temporary folder without a trailing "\"; empty when unknown.
inline std::string UserTempFolder;
// A return to the uninstaller's own token failed; never cleared.
inline bool RevertFailed = false;
inline std::uint32_t UserProgramExitCode = 0;
inline constexpr int MaxSessionProcesses = 98;
inline constexpr int CSIDL_PROFILE_ = 40;
inline constexpr const char* NoUserValue = "-999999999";

// Lists the processes by executable name for the search; true when any was listed.
bool ListAllProcesses(std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                      int osMajor, int osMinor);
// 1 a token of the console's user was taken, 0 none found, 2 a return to the own
// token failed.
int FindLoggedOnUserToken(const std::vector<std::string>& paths, const std::vector<std::string>& ids);
// Keeps the token of a process's user when it is another user than the
// uninstaller's own (their profile folders differ).
bool TakeUserToken(std::uint32_t pid);
bool StartImpersonation();
bool StopImpersonation();
void ReleaseUserToken();
// Starts a command line with the user's token (folder: the program's own when
// blank); waits when asked, letting messages through. True when it started.
bool RunAsLoggedOnUser(const std::string& commandLine, std::string folder, bool hidden, bool wait);
// The user's value of an environment variable, NoUserValue when there is none.
std::string ExpandUserVariable(const std::string& name);
void FindUserTempFolder();

// Starts and stops acting as the logged-on user around one piece of per-user work.
void BeginActAsUser();
void EndActAsUser();

void ResetLoggedOnUserState();

}  // namespace unin
