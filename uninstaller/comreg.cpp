#include "uninstaller/comreg.h"

#include <vector>

#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

bool RunAndWait(UninstallRun& run, const std::string& commandLine, int showCommand, const std::string& folder) {
    Platform& pf = platform();
    ProcessHandle h = pf.startProcess(commandLine, folder.empty() ? run.SystemFolder : folder,
                                      showCommand < 0 ? SW_SHOWNORMAL_ : showCommand);
    if (!h) return false;
    bool ended = AwaitProcess(run, h, 100);
    pf.closeProcess(h);
    return ended;
}

bool AwaitProcess(UninstallRun& run, std::uint64_t process, std::uint32_t sliceMilliseconds) {
    Platform& pf = platform();
    WaitResult w;
    do {
        pf.pumpMessages();
        w = pf.waitProcess(process, sliceMilliseconds);
    } while (w == WaitResult::TimedOut);
    std::uint32_t code = 0;
    run.LastExitCode = pf.processExitCode(process, code) ? code : 0;
    return w == WaitResult::Ended || w == WaitResult::Abandoned;
}

void WaitLettingMessagesThrough(std::uint32_t milliseconds) {
    Platform& pf = platform();
    // The time asked for by the clock, not by the sum of the slices: each
    // slice and each look at the messages takes a little longer than asked.
    pf.traceStep("wait " + std::to_string(milliseconds) + " ms begins");
    const std::uint64_t end = pf.clockMilliseconds() + milliseconds;
    std::uint32_t left = milliseconds;
    while (left > 0) {
        pf.pumpMessages();
        pf.sleep(left < 50 ? left : 50);
        const std::uint64_t now = pf.clockMilliseconds();
        left = now >= end ? 0 : static_cast<std::uint32_t>(end - now);
    }
    pf.pumpMessages();
    pf.traceStep("wait ends");
}

namespace {
bool regsvr32(UninstallRun& run, const std::string& systemFolder, const std::string& path, bool unregister) {
    std::string program = systemFolder + "\\regsvr32.exe";
    if (!FileExists(program)) return false;
    std::string cmd = quotedPath(program) + (unregister ? " /u /s " : " /s ") + quotedPath(path);
    return RunAndWait(run, cmd, SW_SHOWNORMAL_) && run.LastExitCode == 0;
}
bool inProcess(UninstallRun& run, const std::string& path, bool unregister) {
    // A 32-bit server cannot load into this 64-bit program: the 32-bit regsvr32
    // stands in for the in-process call, for the same servers only.
    if (run.RunningUnderWow64 && !run.SysWow64Folder.empty())
        return ServerFileExists(path) && regsvr32(run, run.SysWow64Folder, path, unregister);
    return CallServerRegistration(path, unregister);
}
}  // namespace

bool ServerFileExists(const std::string& path) {
    if (trim(path).empty()) return false;
    std::vector<FoundFile> found;
    if (!platform().findFiles(path, found)) return false;
    for (const FoundFile& f : found)
        if (!(f.attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY))) return true;
    return false;
}

bool CallServerRegistration(const std::string& path, bool unregister) {
    if (!ServerFileExists(path)) return false;
    return platform().callServerRegistration(path, unregister);
}

int DisableRedirection(UninstallRun& run) {
    if (!platform().disableRedirection()) return 0;
    run.RedirectionOff = true;
    return 1;
}

int RevertRedirection(UninstallRun& run) {
    if (!platform().revertRedirection()) return 0;
    run.RedirectionOff = false;
    return 1;
}

std::string FileInView(UninstallRun& run, const std::string& path, bool is64) {
    if (is64 || !run.RunningUnderWow64 || run.SysWow64Folder.empty() || run.SystemFolder.empty()) return path;
    if (!IsInside(path, run.SystemFolder)) return path;
    std::string rest = path.substr(run.SystemFolder.size());   // from the "\\" on
    // The system does not redirect these folders: their files are shared by both halves.
    for (const char* shared : {"\\catroot", "\\catroot2", "\\driverstore", "\\drivers\\etc", "\\logfiles",
                               "\\spool"}) {
        std::string f = shared;
        if (SamePath(rest, f) || IsInside(rest, f)) return path;
    }
    return run.SysWow64Folder + rest;
}

bool RegisterWithRegsvr32(UninstallRun& run, const std::string& systemFolder, const std::string& path) {
    return regsvr32(run, systemFolder, path, false);
}
bool UnregisterWithRegsvr32(UninstallRun& run, const std::string& systemFolder, const std::string& path) {
    return regsvr32(run, systemFolder, path, true);
}
bool RegisterServerInProcess(UninstallRun& run, const std::string& path) { return inProcess(run, path, false); }
bool UnregisterServerInProcess(UninstallRun& run, const std::string& path) { return inProcess(run, path, true); }

}  // namespace unin
