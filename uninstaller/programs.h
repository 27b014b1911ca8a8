// The programs the definition file asks to run before removal, and the running
// programs that would keep files in use.
#pragma once

#include <functional>
#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr const char* ProcessLogName = "qvluninproclog.dat";

// Ends every running process whose program is one of the files to be removed,
// optionally writing the process log; errors are passed over.
void EndConflictingProcesses(UninstallRun& run);
// The file a <UNINSTALLFILES> line makes the file step delete: markers cut, the
// path resolved, and a 32-bit product's system-folder file taken from SysWOW64.
// A wildcard line or a refused path comes back as written (it matches nothing).
std::string FileOfLine(UninstallRun& run, const std::string& line);
// Starts the <RUNPROGRAMS> command lines, each from its own folder.
void RunPrograms(UninstallRun& run);
// The full path of a program a command line names without one: a bare name is
// looked for in the system folder of the product's view (SysWOW64 for a 32-bit
// product on 64-bit Windows), then in the product's installation folder; a
// relative path only in the installation folder. ".exe" is tried after a name
// without an extension. Empty when none of these holds it: the uninstaller's
// own folder, the current folder and the user's PATH are never searched.
std::string LocateProgram(UninstallRun& run, const std::string& name);
// The current folder a started program gets: its own folder when that exists
// and is not the uninstaller's, else the product's folder, else the system folder.
std::string StartFolderOf(UninstallRun& run, const std::string& programFolder);

// Hands a path to the shell with its default verb.
bool OpenWithShell(const std::string& path, int showCommand);
// Starts a program through the shell ("runas" when elevate, else "open"), in its
// own folder when none is given; show command 999 means hidden for a console
// program and normal otherwise. Waits, letting messages through, when asked.
bool ShellExecuteAndWait(UninstallRun& run, const std::string& path, const std::string& parameters, std::string folder,
                         bool wait, bool elevate, int showCommand);

// The program path within a command line and the folder it is started from.
std::string ProgramPathOf(const std::string& commandLine);
std::string ProgramFolderOf(const std::string& commandLine, const std::string& program);

}  // namespace unin
