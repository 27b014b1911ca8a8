#include "uninstaller/search.h"

#include <cmath>

#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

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

bool add(const std::string& path) {
    if (FoundFileCount >= MaxFoundFiles) return false;
    FoundFileList.push_back(path);
    ++FoundFileCount;
    return true;
}

void searchFolder(const SearchState& s, const std::string& folder) {
    std::vector<FoundFile> entries;
    if (!platform().findFiles(folder + "*.*", entries)) return;
    for (const FoundFile& e : entries) {
        std::string name = TrimAtNull(e.name);
        if (name.empty() || name == "." || name == "..") continue;
        std::string path = folder + name;
        if (e.attributes & ATTR_DIRECTORY) {
            if (s.kind == FindFilesAndFolders || s.kind == FindFoldersOnly) add(path);
            bool special = s.skipSpecial && (icontains(path, "DISTRIBUTIONS") || icontains(path, "_$BACKUPS$_"));
            // A junction or symbolic link leads out of the tree: never searched.
            if (s.recurse && !special && !(e.attributes & ATTR_REPARSE_POINT)) searchFolder(s, path + "\\");
        } else if (s.kind == FindFilesAndFolders || s.kind == FindFilesOnly) {
            if (s.filter.empty() || lower(name).find(s.filter) != std::string::npos) add(path);
        }
    }
}

}  // namespace

void FindFiles(const std::string& folder, const std::string& pattern, int kind, bool recurse, bool append,
               bool skipSpecial, bool includeStart) {
    if (!append) ClearFoundFiles();
    if (FoundFileCount >= MaxFoundFiles) return;
    if (trim(folder).empty()) return;
    SearchState s;
    s.recurse = recurse;
    s.kind = kind;
    s.skipSpecial = skipSpecial;
    if (pattern != "*.*") s.filter = lower(pattern.empty() ? pattern : pattern.substr(1));
    if (includeStart) add(folder);
    searchFolder(s, AddBackslash(folder));
}

void ClearFoundFiles() {
    FoundFileList.clear();
    FoundFileCount = 0;
}

bool AddDelayedFolder(const std::string& path) {
    if (DelayedFolderCount >= MaxDelayedFolders) return false;
    DelayedFolderList.push_back(path);
    ++DelayedFolderCount;
    return true;
}

void DeleteFolderAtRestart(const std::string& path) {
    if (trim(path).empty() || !FolderExists(path)) return;
    for (const std::string& d : DelayedFolderList)
        if (iequals(d, path)) return;
    if (ReplaceFileAtRestart(OsPlatform, WindowsFolder, path, "") && RestartNeeded == 0) RestartNeeded = 1;
}

void RemoveDelayedFolders() {
    for (const std::string& d : DelayedFolderList) {
        if (trim(d).empty() || !FolderExists(d)) continue;
        if (ReplaceFileAtRestart(OsPlatform, WindowsFolder, d, "") && RestartNeeded == 0) RestartNeeded = 1;
    }
    DelayedFolderList.clear();
    DelayedFolderCount = 0;
}

void RemoveProgramFolders() {
    if (ProgramFolderList.empty()) return;
    Platform& pf = platform();
    pf.pumpMessages();
    WaitSeconds(0.5f);
    pf.pumpMessages();
    // Each folder as the system reads it; a line that is not fully qualified, or
    // that names a system or shell folder (even an empty one), is never removed.
    const std::vector<std::string> folders = UnprotectedFolders(ProgramFolderList);
    for (const std::string& f : folders) pf.setFileAttributes(f, ATTR_NORMAL);
    for (const std::string& f : folders) {
        pf.pumpMessages();
        if (pf.removeFolder(f)) continue;
        // Only a folder that is still there waits for the restart.
        if (!FolderExists(f)) continue;
        if (ReplaceFileAtRestart(OsPlatform, WindowsFolder, f, "") && RestartNeeded == 0) RestartNeeded = 1;
    }
}

void RefreshShellAssociations() { platform().notifyAssociationsChanged(); }

void WaitSeconds(float seconds) {
    if (seconds <= 0) return;
    platform().sleep(static_cast<std::uint32_t>(std::lround(seconds * 1000.0f)));
}

void ResetSearchState() {
    ClearFoundFiles();
    DelayedFolderList.clear();
    DelayedFolderCount = 0;
}

}  // namespace unin
