#include "uninstaller/programs.h"

#include <set>
#include <utility>
#include <vector>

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
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {
constexpr std::size_t npos = std::string::npos;

// Whether a file line may name one of the running programs, known by the upper-
// cased last parts of their paths: its own last part (markers cut, trailing dots
// and blanks dropped as the system drops them) is one of them, or may read as
// another name (a short name, "." or "..", a "/" or nothing).
bool mayNameARunningProgram(const std::string& line, const std::set<std::string>& running) {
    std::string l = line;
    for (const char* marker : {"<YESREG>", "<NOREG>", "<32BIT>", "<64BIT>"})
        if (std::size_t p = l.find(marker); p != npos) l = l.substr(0, p);
    if (l.find_first_of("~/") != npos) return true;
    std::string leaf = leafOf(trim(l));
    while (!leaf.empty() && (leaf.back() == '.' || leaf.back() == ' ')) leaf.pop_back();
    leaf = upper(trim(leaf));
    return leaf.empty() || running.count(leaf) > 0;
}
}  // namespace

std::string FileOfLine(UninstallRun& run, const std::string& line) {
    std::string l = line;
    bool is64 = run.Mode64Bit == 1 || run.Mode64Bit == 2;
    for (const char* marker : {"<YESREG>", "<NOREG>", "<32BIT>", "<64BIT>"}) {
        std::size_t p = l.find(marker);
        if (p == npos) continue;
        if (std::string(marker) == "<32BIT>") is64 = false;
        if (std::string(marker) == "<64BIT>") is64 = true;
        l = l.substr(0, p);
    }
    std::string resolved;
    if (l.find("*.") != npos || !ResolvePath(l, resolved)) return line;   // matches nothing, as written
    return FileInView(run, resolved, is64);
}

void EndConflictingProcesses(UninstallRun& run) {
    Platform& pf = platform();
    if (run.OsPlatform != 1 && !FileExists(run.SystemFolder + "\\psapi.dll")) return;
    auto& paths = run.UninstQuestion.List4;
    auto& ids = run.UninstQuestion.List5;
    bool listed = ListProcesses(run, paths, ids, run.OsPlatform, run.OsMajor, run.OsMinor, run.RunningUnderWow64);
    bool logging = run.ProcessLogSwitch || icontains(run.UninstallCommandLine, "/LOG") ||
                   icontains(run.UninstallDiagnostics, "PROCLOG");
    std::string log;
    // The first process listed is neither logged nor matched.
    if (logging)
        for (std::size_t i = 1; i < paths.size(); ++i) log += paths[i] + "\r\n";
    if (listed) {
        LongNameCache longNames;
        // A line is matched only when its last part may be the name of a running
        // program: reading a line as the system does costs a look at the disk.
        std::set<std::string> running;
        for (std::size_t i = 1; i < paths.size(); ++i) running.insert(upper(trim(leafOf(TrimAtNull(paths[i])))));
        for (int i = 0; i < run.UninstallFileCount && i < static_cast<int>(run.UninstallFileList.size()); ++i) {
            const std::string& entry = run.UninstallFileList[static_cast<std::size_t>(i)];
            if (!mayNameARunningProgram(entry, running)) continue;
            int before = run.MatchedProcessCount;
            MatchProcesses(run, FileOfLine(run, entry), false, paths, ids);
            if (run.MatchedProcessCount > before && logging) log += "\r\nCONFLICTING PROCESS:" + entry + "\r\n";
        }
    }
    if (run.MatchedProcessCount > 0) {
        run.EndingProcesses = true;
        if (EndMatchedProcesses(run)) {
            pf.pumpMessages();
            WaitLettingMessagesThrough(8000);
        }
        run.EndingProcesses = false;
    }
    if (logging) pf.writeFile(run.TempFolderPath + "\\" + ProcessLogName, log);
}

bool OpenWithShell(const std::string& path, int showCommand) {
    bool ok = false;
    ProcessHandle h = platform().shellExecute("open", path, {}, {}, showCommand, ok);
    platform().closeProcess(h);
    return ok;
}

bool ShellExecuteAndWait(UninstallRun& run, const std::string& path, const std::string& parameters, std::string folder,
                         bool wait, bool elevate, int showCommand) {
    Platform& pf = platform();
    if (trim(folder).empty()) folder = folderOf(path);
    if (showCommand == 999) showCommand = IsConsoleProgram(path) ? SW_HIDE_ : SW_SHOWNORMAL_;
    bool ok = false;
    ProcessHandle h = pf.shellExecute(elevate ? "runas" : "open", path, parameters, folder, showCommand, ok);
    if (ok && wait && h) AwaitProcess(run, h, 1000);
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

namespace {

bool fullyQualified(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || path.rfind("\\\\", 0) == 0;
}

bool plainFile(const std::string& path) {
    std::uint32_t a = platform().fileAttributes(path);
    return a != INVALID_ATTRIBUTES && !(a & ATTR_DIRECTORY);
}

}  // namespace

std::string LocateProgram(UninstallRun& run, const std::string& name) {
    if (name.empty() || fullyQualified(name) || name.find('"') != npos) return {};
    // Each candidate with the folder it must stay inside.
    std::vector<std::pair<std::string, std::string>> candidates;
    const bool bare = name.find_first_of("\\/:") == npos;
    if (bare && !run.SystemFolder.empty()) {
        const std::string system = FileInView(run, run.SystemFolder + "\\x", run.Mode64Bit == 1 || run.Mode64Bit == 2);
        candidates.push_back({folderOf(system) + "\\" + name, folderOf(system)});
    }
    std::string product;
    if (ResolvePath(run.UninstQuestion.ActualCurDir, product)) candidates.push_back({product + "\\" + name, product});
    // The system appends ".exe" to a program named without an extension.
    const bool extension = leafOf(name).find('.') != npos;
    for (const auto& [candidate, folder] : candidates) {
        std::string resolved;
        if (!ResolvePath(candidate, resolved) || !IsInside(resolved, folder)) continue;
        if (plainFile(resolved)) return resolved;
        if (!extension && plainFile(resolved + ".exe")) return resolved + ".exe";
    }
    return {};
}

std::string StartFolderOf(UninstallRun& run, const std::string& programFolder) {
    if (FolderExists(programFolder) && !SamePath(programFolder, OwnFolder())) return programFolder;
    const std::string& product = run.UninstQuestion.ActualCurDir;
    if (!product.empty() && FolderExists(product)) return product;
    return run.SystemFolder;
}

void RunPrograms(UninstallRun& run) {
    Platform& pf = platform();
    const std::string own = OwnFolder();
    for (RunProgramEntry& entry : run.RunProgramList) {
        std::string c = entry.commandLine;
        std::string p = ProgramPathOf(c);
        std::string f = ProgramFolderOf(c, p);
        std::string program = p;
        if (!program.empty() && program.front() == '"') program.erase(0, 1);
        if (!f.empty() && f.front() == '"') f.erase(0, 1);
        if (icontains(c, "QVLUN")) {
            // Another product of the same setup: this running copy (the second
            // stage's, in its own folder) uninstalls it in its relaunched form;
            // never a program of that name that anyone may put into Temp. The
            // program path is quoted, as the folder may hold blanks.
            std::size_t e = ifind(c, ".EXE");
            std::string rest = e == npos ? std::string() : c.substr(e + 4);
            if (!rest.empty() && rest.front() == '"') rest.erase(0, 1);
            c = quotedPath(pf.ownExecutable()) + rest + " /PP /RUNFROMUN";
            entry.commandLine = c;
        } else if (!fullyQualified(program)) {
            // A program named without its full path would be searched for by the
            // system in the uninstaller's own folder (the temporary folder) and the
            // current folder first. It is taken from the system folder or the
            // product's folder only, by its full path, or not started at all.
            std::string name, rest;
            if (!c.empty() && c.front() == '"') {
                std::size_t close = c.find('"', 1);
                name = c.substr(1, close == npos ? npos : close - 1);
                rest = close == npos ? std::string() : c.substr(close + 1);
            } else {
                name = p.find(' ') == npos ? p : c.substr(0, c.find(' '));
                rest = c.substr(name.size());
            }
            program = LocateProgram(run, name);
            if (program.empty()) continue;
            c = quotedPath(program) + rest;
            f = folderOf(program);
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
                if (!named || !FileExists(first)) continue;
                c = quotedPath(first) + c.substr(first.size());
                program = first;
                f = folderOf(first);
            }
        }
        // The program runs in its own folder; when that cannot be had, in the
        // product's folder or the system folder, never in the uninstaller's own.
        const std::string folder = StartFolderOf(run, f);
        pf.setCurrentFolder(folder);
        bool console = IsConsoleProgram(program);
        if (entry.runAsUser && run.ActForLoggedOnUser) {
            if (run.RunAsLoggedOnUserHook) run.RunAsLoggedOnUserHook(c, folder, console, entry.wait);
            else RunAsLoggedOnUser(run, c, folder, console, entry.wait);
        } else if (entry.wait) {
            RunAndWait(run, c, console ? SW_HIDE_ : SW_SHOWNORMAL_, folder);
        } else {
            ProcessHandle h = pf.startProcess(c, folder, console ? SW_HIDE_ : SW_SHOWNORMAL_);
            pf.closeProcess(h);
        }
        pf.setCurrentFolder(own);
    }
}

}  // namespace unin
