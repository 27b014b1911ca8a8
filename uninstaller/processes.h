// Running processes: listing them with their program paths, matching the files
// about to be removed against that list, and ending the matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Lists the processes by the method that suits the system; true when the path
// list is not empty.
bool ListProcesses(UninstallRun& run, std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                   int osMajor, int osMinor, bool wow64);
// The system's process snapshot: executable names only (short form) or full
// image paths; processes without a path are left out of the full form.
int ListProcessesToolhelp(std::vector<std::string>& paths, std::vector<std::string>& ids, bool fullPath);
// The process-status listing: processes that give their program path.
int ListProcessesPsapi(std::vector<std::string>& paths, std::vector<std::string>& ids);
// Appends the processes running the file to the matched-process table; the first
// listed process is never matched, nor are the setup tool's own programs.
// partial: the entry only has to hold the path.
void MatchProcesses(UninstallRun& run, const std::string& file, bool partial, const std::vector<std::string>& paths,
                    const std::vector<std::string>& ids);
// Ends every matched process; true when none failed.
bool EndMatchedProcesses(UninstallRun& run);
bool SetTokenPrivilege(bool enable, const std::string& name);
// SetTokenPrivilege with every failure reported as false.
bool SetPrivilegeSafe(bool enable, const std::string& name);
// Starts every program of the matched-process table again, one after another;
// true when all started.
bool RestartMatchedPrograms(UninstallRun& run);

// The setup tool's own programs, never matched (this uninstaller among them: its
// first stage waits in the installation folder while the second one removes it).
inline constexpr const char* SetupToolPrograms[] = {"QVLSETUP.EXE", "QVLUNINSTALL.EXE", "QVLEXTRAPROC.EXE",
                                                    "QVL-SETACL.EXE", "QVLSETUPSTUB.EXE"};

}  // namespace unin
