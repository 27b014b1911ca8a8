// The restart machinery: files deleted or replaced when Windows next starts, and
// the restart list that this uninstaller works through after the restart.
#pragma once

#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Deletes source (empty target) or replaces target by source when Windows next
// starts; an empty source schedules nothing. On the NT family through the
// system's delayed move, by the long names (never the 8.3 ones); on Windows 9x
// through WinInit.ini (files) or the restart list (folders), by the short
// names. Each operation is queued once a run (a repeat queues nothing and
// returns true), and only for a source that is there. True when the
// operation is queued.
bool ReplaceFileAtRestart(UninstallRun& run, int osPlatform, const std::string& windowsFolder,
                          const std::string& source, const std::string& target);
// The path's deletion is queued by this run.
bool QueuedAtRestart(const UninstallRun& run, const std::string& path);
// The short (8.3) form of an existing path; empty when the path does not exist or has none.
std::string ShortPathName(const std::string& path);

// "QVLregisf-" + program name + ".dat" in the uninstaller's own folder.
std::string RestartListPath();
// Appends a line to the restart list; when the list is new, the uninstaller is
// also set to run once after the next logon (AddReRegisterRunOnce).
bool AppendRestartList(UninstallRun& run, const std::string& line);
// The RunOnce value "QVLRegMod" that runs this uninstaller copy after the next logon.
void AddReRegisterRunOnce(UninstallRun& run);
inline constexpr const char* RunOnceKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE";

}  // namespace unin
