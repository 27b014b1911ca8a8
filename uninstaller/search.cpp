/*
 * Walks folder trees depth-first into run.FoundFileList, keeping FoundFileCount beside it and
 * stopping additions at MaxFoundFiles. Each folder is listed before its contents. Folders that
 * could not be removed go to DelayedFolderList. They are later queued for deletion at the restart
 * through ReplaceFileAtRestart, which also raises RestartNeeded from 0 to 1. RemoveProgramFolders
 * removes the definition's program folders, and queues those still present for the restart.
 */
#include "uninstaller/search.h"

#include <cmath>

#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

// Settings shared unchanged by every level of the recursion.
struct SearchState {
    bool recurse = false;
    int kind = FindFilesAndFolders;
    bool skipSpecial = false;
    std::string filter;   // lower-cased; empty keeps every file
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Past the cap each further path is dropped, while the walk itself goes on.
bool add(UninstallRun& run, const std::string& path) {
    if (run.FoundFileCount >= MaxFoundFiles) return false;
    run.FoundFileList.push_back(path);
    ++run.FoundFileCount;
    return true;
}

void searchFolder(UninstallRun& run, const SearchState& s, const std::string& folder) {
    std::vector<FoundFile> entries;
    // folder already ends in "\"; a folder that cannot be listed is skipped without error.
    if (!platform().findFiles(folder + "*.*", entries)) return;
    for (const FoundFile& e : entries) {
        std::string name = TrimAtNull(e.name);
        if (name.empty() || name == "." || name == "..") continue;
        std::string path = folder + name;
        if (e.attributes & ATTR_DIRECTORY) {
            // A folder is recorded before its contents are searched, so a parent always precedes
            // its children.
            if (s.kind == FindFilesAndFolders || s.kind == FindFoldersOnly) add(run, path);
            // The texts are matched anywhere in the full path. A matching folder is still listed,
            // but it is never entered.
            bool special = s.skipSpecial && (icontains(path, "DISTRIBUTIONS") || icontains(path, "_$BACKUPS$_"));
            // A junction or symbolic link leads out of the tree: never searched.
            if (s.recurse && !special && !(e.attributes & ATTR_REPARSE_POINT)) searchFolder(run, s, path + "\\");
        } else if (s.kind == FindFilesAndFolders || s.kind == FindFilesOnly) {
            // The filter is a substring test, not a wildcard match: pattern "*.txt" gives ".txt",
            // which matches "a.txt" and also "a.txt.bak".
            if (s.filter.empty() || lower(name).find(s.filter) != std::string::npos) add(run, path);
        }
    }
}

}  // namespace

void FindFiles(UninstallRun& run, const std::string& folder, const std::string& pattern, int kind, bool recurse,
               bool append, bool skipSpecial, bool includeStart) {
    if (!append) ClearFoundFiles(run);
    if (run.FoundFileCount >= MaxFoundFiles) return;
    if (trim(folder).empty()) return;
    SearchState s;
    s.recurse = recurse;
    s.kind = kind;
    s.skipSpecial = skipSpecial;
    // The first character, assumed to be "*", is dropped; "*.*" keeps every file.
    if (pattern != "*.*") s.filter = lower(pattern.empty() ? pattern : pattern.substr(1));
    // The start folder is listed as given, whatever kind is asked for.
    if (includeStart) add(run, folder);
    searchFolder(run, s, AddBackslash(folder));
}

void ClearFoundFiles(UninstallRun& run) {
    run.FoundFileList.clear();
    run.FoundFileCount = 0;
}

bool AddDelayedFolder(UninstallRun& run, const std::string& path) {
    if (run.DelayedFolderCount >= MaxDelayedFolders) return false;
    run.DelayedFolderList.push_back(path);
    ++run.DelayedFolderCount;
    return true;
}

void DeleteFolderAtRestart(UninstallRun& run, const std::string& path) {
    if (trim(path).empty() || !FolderExists(path)) return;
    for (const std::string& d : run.DelayedFolderList)
        if (iequals(d, path)) return;
    // RestartNeeded only moves from 0 to 1; a 2 is kept.
    if (ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, path, "") && run.RestartNeeded == 0)
        run.RestartNeeded = 1;
}

void RemoveDelayedFolders(UninstallRun& run) {
    for (const std::string& d : run.DelayedFolderList) {
        if (trim(d).empty() || !FolderExists(d)) continue;
        if (ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, d, "") && run.RestartNeeded == 0)
            run.RestartNeeded = 1;
    }
    // The list is emptied whether or not each queueing succeeded.
    run.DelayedFolderList.clear();
    run.DelayedFolderCount = 0;
}

void RemoveProgramFolders(UninstallRun& run) {
    if (run.ProgramFolderList.empty()) return;
    Platform& pf = platform();
    // The half-second pause sits between message pumps, so the windows keep answering while the
    // uninstaller waits.
    pf.pumpMessages();
    WaitSeconds(0.5f);
    pf.pumpMessages();
    // Each folder as the system reads it; a line that is not fully qualified, or
    // that names a system or shell folder (even an empty one), is never removed.
    const std::vector<std::string> folders = UnprotectedFolders(run, run.ProgramFolderList);
    // Attributes are cleared on every folder before any removal is tried.
    for (const std::string& f : folders) pf.setFileAttributes(f, ATTR_NORMAL);
    for (const std::string& f : folders) {
        pf.pumpMessages();
        if (pf.removeFolder(f)) continue;
        // Only a folder that is still there waits for the restart.
        if (!FolderExists(f)) continue;
        if (ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, f, "") && run.RestartNeeded == 0)
            run.RestartNeeded = 1;
    }
}

void RefreshShellAssociations() { platform().notifyAssociationsChanged(); }

void WaitSeconds(float seconds) {
    if (seconds <= 0) return;
    // Rounded to milliseconds, so 0.5 gives 500 ms; zero or a negative value returns at once.
    platform().sleep(static_cast<std::uint32_t>(std::lround(seconds * 1000.0f)));
}


}  // namespace unin
