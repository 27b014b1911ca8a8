#include "uninstaller/processes.h"

#include <cstdlib>

#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

void clearLists(std::vector<std::string>& paths, std::vector<std::string>& ids) {
    paths.clear();
    ids.clear();
}

}  // namespace

int ListProcessesToolhelp(std::vector<std::string>& paths, std::vector<std::string>& ids, bool fullPath) {
    clearLists(paths, ids);
    std::vector<ProcessEntry> all;
    if (!platform().listProcesses(all)) return 0;
    for (const ProcessEntry& p : all) {
        std::string path = TrimAtNull(p.path);
        if (!fullPath) {
            paths.push_back(leafOf(path));
        } else {
            if (p.pid == 0 || trim(path).empty()) continue;
            paths.push_back(path);
        }
        ids.push_back(std::to_string(p.pid));
    }
    return static_cast<int>(paths.size());
}

int ListProcessesPsapi(std::vector<std::string>& paths, std::vector<std::string>& ids) {
    clearLists(paths, ids);
    std::vector<ProcessEntry> all;
    if (!platform().listProcesses(all)) return 0;
    for (const ProcessEntry& p : all) {
        std::string path = TrimAtNull(p.path);
        if (path.empty()) continue;   // not opened: not listed
        paths.push_back(path);
        ids.push_back(std::to_string(p.pid));
    }
    return static_cast<int>(paths.size());
}

bool ListProcesses(UninstallRun& run, std::vector<std::string>& paths, std::vector<std::string>& ids, int osPlatform,
                   int osMajor, int osMinor, bool wow64) {
    clearLists(paths, ids);
    run.MatchedProcessIds.clear();
    run.MatchedProcessPaths.clear();
    run.MatchedProcessCount = 0;
    run.VistaOrLater = osMajor >= 6;
    if (osPlatform == 1) {
        ListProcessesToolhelp(paths, ids, false);
    } else if (osPlatform == 2) {
        bool privilege = osMajor != 4;
        if (privilege) SetTokenPrivilege(true, "SeDebugPrivilege");
        if (osMajor == 4 || (osMajor == 5 && osMinor == 0) || !wow64) ListProcessesPsapi(paths, ids);
        else ListProcessesToolhelp(paths, ids, true);
        if (privilege) SetTokenPrivilege(false, "SeDebugPrivilege");
    }
    return !paths.empty();
}

void MatchProcesses(UninstallRun& run, const std::string& file, bool partial, const std::vector<std::string>& paths,
                    const std::vector<std::string>& ids) {
    const std::string f = upper(file);
    const std::string bare = upper(leafOf(file));
    // 64-bit Windows XP and Server 2003 list 64-bit processes by their bare names.
    const bool bareNames = run.OsMajor == 5 && run.OsMinor > 0 && run.RunningUnderWow64;
    bool setupTool = false;
    for (const char* name : SetupToolPrograms)
        if (bare == name) setupTool = true;
    if (setupTool) return;
    for (std::size_t i = 1; i < paths.size() && i < ids.size(); ++i) {
        const std::string e = upper(TrimAtNull(paths[i]));
        bool match = partial ? e.find(f) != std::string::npos : e == f;
        if (!match && !partial && bareNames && bare != "SETUP.EXE" && trim(e) == bare) match = true;
        if (!match) continue;
        run.MatchedProcessIds.push_back(static_cast<std::uint32_t>(std::strtoul(ids[i].c_str(), nullptr, 10)));
        run.MatchedProcessPaths.push_back(paths[i]);
        ++run.MatchedProcessCount;
    }
}

bool EndMatchedProcesses(UninstallRun& run) {
    Platform& pf = platform();
    SetTokenPrivilege(true, "SeDebugPrivilege");
    bool ok = true;
    for (int i = 0; i < run.MatchedProcessCount; ++i)
        if (!pf.terminateProcess(run.MatchedProcessIds[static_cast<std::size_t>(i)])) ok = false;
    SetTokenPrivilege(false, "SeDebugPrivilege");
    return ok;
}

bool SetTokenPrivilege(bool enable, const std::string& name) { return platform().setTokenPrivilege(name, enable); }

bool SetPrivilegeSafe(bool enable, const std::string& name) {
    try {
        return SetTokenPrivilege(enable, name);
    } catch (...) {
        return false;
    }
}

bool RestartMatchedPrograms(UninstallRun& run) {
    Platform& pf = platform();
    bool ok = true;
    for (const std::string& path : run.MatchedProcessPaths) {
        pf.pumpMessages();
        ProcessHandle h = pf.startProcess(quotedPath(path), {}, SW_SHOWNORMAL_);
        if (!h) ok = false;
        pf.closeProcess(h);
        pf.sleep(1000);
        pf.pumpMessages();
    }
    return ok;
}


}  // namespace unin
