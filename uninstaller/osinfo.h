// System version, restart of Windows, ghosting, the ClearType test, the console
// program test and opening a web page in the default browser. Window placement
// (CenterForm, ShowFormEx) belongs to the windows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

void DetectOsVersion(UninstallRun& run);
// The system is 64-bit Windows (the uninstaller is a 64-bit program, so a
// successful test of a 64-bit process counts as such).
bool IsWow64();
void RebootSystem();
void DisableGhosting(UninstallRun& run);
long DetectClearType(UninstallRun& run);
std::pair<std::uint16_t, std::uint16_t> SplitLong(std::uint32_t value);
bool IsConsoleProgram(const std::string& path);
bool GetConnectionState(std::string& kind);
void OpenWebLink(const std::string& address, const std::string& folder, bool onlyWhenOnline);

}  // namespace unin
