// Registration of COM servers: in-process through the server's own entry point,
// or through the system's regsvr32.exe.
#pragma once

#include <cstdint>
#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// Runs systemFolder\regsvr32.exe /s "path" (with /u to unregister), awaited; true
// when it ran and ended with exit code 0.
bool RegisterWithRegsvr32(UninstallRun& run, const std::string& systemFolder, const std::string& path);
bool UnregisterWithRegsvr32(UninstallRun& run, const std::string& systemFolder, const std::string& path);
// A 32-bit server: the uninstaller is a 64-bit program and cannot load it, so on
// 64-bit Windows it goes through the 32-bit regsvr32.exe in SysWOW64; elsewhere
// through the server's own entry point.
bool RegisterServerInProcess(UninstallRun& run, const std::string& path);
bool UnregisterServerInProcess(UninstallRun& run, const std::string& path);

// In-process (un)registration through the server's own entry point, run on a
// worker thread and awaited 10 s at most; false when the file is missing (a
// hidden or system file counts as missing), cannot be loaded, lacks the entry
// or does not finish in time.
bool CallServerRegistration(const std::string& path, bool unregister);
// A plain file (neither hidden, system nor a folder) at the path.
bool ServerFileExists(const std::string& path);

// WOW64 file-system redirection of the interface thread, mirrored in the run's
// RedirectionOff. Non-zero when redirection was turned off / on again.
int DisableRedirection(UninstallRun& run);
int RevertRedirection(UninstallRun& run);
// The file a path names for a file of the given bitness. On 64-bit Windows a
// 32-bit program's system folder is SysWOW64; this 64-bit program is never
// redirected there, so a 32-bit file's path in the system folder is taken to
// SysWOW64 here, except the folders the system does not redirect (catroot,
// catroot2, driverstore, drivers\etc, logfiles, spool). Every other path stays
// as it is.
std::string FileInView(UninstallRun& run, const std::string& path, bool is64);

// Starts a command line with a show command and waits for it while letting window
// messages through; its exit code goes to LastExitCode. False when it did not start
// (LastExitCode then keeps its value) or its end could not be awaited, so callers
// see the program's real result. The program's current folder is the given one,
// the system folder when none is given: never the uninstaller's own folder (the
// temporary folder), where anybody may leave files.
bool RunAndWait(UninstallRun& run, const std::string& commandLine, int showCommand, const std::string& folder = {});

// Waits for a started process in slices of the given length, letting window
// messages through between them, until it has ended (or the wait fails); its
// exit code goes to LastExitCode (0 when it cannot be read). True when the
// process ended.
bool AwaitProcess(UninstallRun& run, std::uint64_t process, std::uint32_t sliceMilliseconds);
// Waits the given time in short slices, letting window messages through.
void WaitLettingMessagesThrough(std::uint32_t milliseconds);

}  // namespace unin
