#include "uninstaller/programs.h"

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/loggedonuser.h"
#include "uninstaller/osinfo.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/processes.h"
#include "uninstaller/registry.h"
#include "uninstaller/start.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {
constexpr std::size_t npos = std::string::npos;
}  // namespace

std::string FileOfLine(const std::string& line) {
    std::string l = line;
    bool is64 = Mode64Bit == 1 || Mode64Bit == 2;
    for (const char* marker : {"<YESREG>", "<NOREG>", "<32BIT>", "<64BIT>"}) {
        std::size_t p = l.find(marker);
        if (p == npos) continue;
        if (std::string(marker) == "<32BIT>") is64 = false;
        if (std::string(marker) == "<64BIT>") is64 = true;
        l = l.substr(0, p);
    }
    std::string resolved;
    if (l.find("*.") != npos || !ResolvePath(l, resolved)) return line;   // matches nothing, as written
    return FileInView(resolved, is64);
}

void EndConflictingProcesses() {
    Platform& pf = platform();
    if (OsPlatform != 1 && !FileExists(SystemFolder + "\\psapi.dll")) return;
    auto& paths = UninstQuestion.List4;
    auto& ids = UninstQuestion.List5;
    bool listed = ListProcesses(paths, ids, OsPlatform, OsMajor, OsMinor, RunningUnderWow64);
    bool logging = ProcessLogSwitch || icontains(UninstallCommandLine, "/LOG") ||
                   icontains(UninstallDiagnostics, "PROCLOG");
    std::string log;
    // The first process listed is neither logged nor matched.
    if (logging)
        for (std::size_t i = 1; i < paths.size(); ++i) log += paths[i] + "\r\n";
    if (listed) {
        for (int i = 0; i < UninstallFileCount && i < static_cast<int>(UninstallFileList.size()); ++i) {
            const std::string& entry = UninstallFileList[static_cast<std::size_t>(i)];
            int before = MatchedProcessCount;
            MatchProcesses(FileOfLine(entry), false, paths, ids);
            if (MatchedProcessCount > before && logging) log += "\r\nCONFLICTING PROCESS:" + entry + "\r\n";
        }
    }
    if (MatchedProcessCount > 0) {
        EndingProcesses = true;
        if (EndMatchedProcesses()) {
            pf.pumpMessages();
            WaitLettingMessagesThrough(8000);
        }
        EndingProcesses = false;
    }
    if (logging) pf.writeFile(TempFolderPath + "\\" + ProcessLogName, log);
}

bool OpenWithShell(const std::string& path, int showCommand) {
    bool ok = false;
    ProcessHandle h = platform().shellExecute("open", path, {}, {}, showCommand, ok);
    platform().closeProcess(h);
    return ok;
}

bool ShellExecuteAndWait(const std::string& path, const std::string& parameters, std::string folder, bool wait,
                         bool elevate, int showCommand) {
    Platform& pf = platform();
    if (trim(folder).empty()) folder = folderOf(path);
    if (showCommand == 999) showCommand = IsConsoleProgram(path) ? SW_HIDE_ : SW_SHOWNORMAL_;
    bool ok = false;
    ProcessHandle h = pf.shellExecute(elevate ? "runas" : "open", path, parameters, folder, showCommand, ok);
    if (ok && wait && h) AwaitProcess(h, 1000);
    pf.closeProcess(h);
    return ok;
}

std::string ProgramPathOf(const std::string& c) {
    for (const char* ext : {".EXE", ".COM", ".BAT", ".PIF"}) {
        std::size_t p = ifind(c, ext);
        if (p != npos) return c.substr(0, p + 4);
    }
    // A "." with a blank as its fourth following character ends a three-letter
    // extension; the last such one counts.
    std::size_t last = npos;
    for (std::size_t i = 0; i + 4 < c.size(); ++i)
        if (c[i] == '.' && c[i + 4] == ' ') last = i;
    return last == npos ? c : c.substr(0, last + 4);
}

std::string ProgramFolderOf(const std::string& c, const std::string& program) {
    std::string leaf = leafOf(program);
    std::size_t p = leaf.empty() ? npos : c.find(leaf);
    if (p != npos && p > 2 && c[p - 1] == '\\') return c.substr(0, p - 1);
    return program;
}

void RunPrograms() {
    Platform& pf = platform();
    const std::string own = OwnFolder();
    for (RunProgramEntry& entry : RunProgramList) {
        std::string c = entry.commandLine;
        std::string p = ProgramPathOf(c);
        std::string f = ProgramFolderOf(c, p);
        std::string program = p;
        if (!program.empty() && program.front() == '"') program.erase(0, 1);
        if (!f.empty() && f.front() == '"') f.erase(0, 1);
        pf.setCurrentFolder(own);
        pf.setCurrentFolder(f);
        if (icontains(c, "QVLUN")) {
            // Another product of the same setup: this running copy uninstalls it in
            // its relaunched form. The program path is quoted, as the temporary
            // folder may hold blanks.
            std::size_t e = ifind(c, ".EXE");
            std::string rest = e == npos ? std::string() : c.substr(e + 4);
            if (!rest.empty() && rest.front() == '"') rest.erase(0, 1);
            c = quotedPath(TempFolderPath + "\\" + OwnName() + ".exe") + rest + " /PP /RUNFROMUN";
            entry.commandLine = c;
        } else if (!c.empty() && c.front() != '"' && p.find(' ') != npos) {
            // Unquoted, a program path with blanks lets the system try its leading
            // parts (C:\Program.exe) first. An existing program is quoted; when it
            // does not exist, only a first word that names an existing program
            // file is started (quoted), else nothing is.
            if (FileExists(p)) {
                c = quotedPath(p) + c.substr(p.size());
            } else {
                std::string first = c.substr(0, c.find(' '));
                bool named = false;
                for (const char* ext : {".EXE", ".COM", ".BAT", ".CMD", ".PIF"})
                    if (first.size() > 4 && iequals(first.substr(first.size() - 4), ext)) named = true;
                if (!named || !FileExists(first)) {
                    pf.setCurrentFolder(own);
                    continue;
                }
                c = quotedPath(first) + c.substr(first.size());
                program = first;
            }
        }
        bool console = IsConsoleProgram(program);
        if (entry.runAsUser && ActForLoggedOnUser) {
            if (RunAsLoggedOnUserHook) RunAsLoggedOnUserHook(c, "", console, entry.wait);
            else RunAsLoggedOnUser(c, "", console, entry.wait);
        } else if (entry.wait) {
            RunAndWait(c, console ? SW_HIDE_ : SW_SHOWNORMAL_);
        } else {
            ProcessHandle h = pf.startProcess(c, {}, console ? SW_HIDE_ : SW_SHOWNORMAL_);
            pf.closeProcess(h);
        }
        pf.setCurrentFolder(own);
    }
}

}  // namespace unin
