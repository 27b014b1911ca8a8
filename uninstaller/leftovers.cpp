#include "uninstaller/leftovers.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/start.h"   // PrepareWindows
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

// The VirtualStore copy of the installation folder; empty when there is none.
std::string virtualStoreCopy(UninstallRun& run) {
    if (run.VirtualStoreBase.empty() || run.InstallFolderLeaf.empty()) return {};
    return run.VirtualStoreBase + "\\" + run.InstallFolderLeaf;
}

// The folders the scan covers: the installation folder, its VirtualStore copy
// and the setup-created folders, none of them protected.
std::vector<std::string> scannedFolders(UninstallRun& run) {
    std::vector<std::string> roots;
    const std::string& cur = run.UninstQuestion.ActualCurDir;
    if (!IsProtectedFolder(run, cur)) roots.push_back(cur);
    std::string vs = virtualStoreCopy(run);
    if (!vs.empty() && FolderExists(vs) && !IsProtectedFolder(run, vs)) roots.push_back(vs);
    for (const std::string& f : UnprotectedFolders(run, run.UninstQuestion.List2)) roots.push_back(f);
    return roots;
}

// The scanned folder an entry lies in (for the link test of its deletion).
std::string baseOf(const std::string& entry, const std::vector<std::string>& roots) {
    for (const std::string& r : roots)
        if (IsAtOrInside(entry, r)) return r;
    return {};
}

// Removes a found entry: a folder when empty (a link as the link itself), a file
// relative to its folder and never through a link. 0 or the system's error code.
long removeEntry(UninstallRun& run, const std::string& e, const std::vector<std::string>& roots) {
    Platform& pf = platform();
    std::uint32_t a = pf.fileAttributes(e);
    if (a == INVALID_ATTRIBUTES) return pf.lastFileError();
    if (a & ATTR_DIRECTORY) {
        if (!(a & ATTR_REPARSE_POINT)) pf.setFileAttributes(e, ATTR_NORMAL);
        return pf.removeFolder(e) ? 0 : pf.lastFileError();
    }
    return DeleteFileChecked(run, e, baseOf(e, roots));
}

bool anyLeft(UninstallRun& run) {
    for (const std::string& e : run.FoundFileList)
        if (!e.empty()) return true;
    return false;
}

// Nothing (more) to keep: the setup-created folders, the delayed folders, the
// installation folder and the listed program folders. The installation folder
// is removed before the delayed folders are scheduled, so that only folders
// that are still there wait for the restart (and the restart notice shows
// only then); one that stays is scheduled after them, as its contents go first.
void removeFolders(UninstallRun& run) {
    Platform& pf = platform();
    const std::string& cur = run.UninstQuestion.ActualCurDir;
    for (const std::string& f : UnprotectedFolders(run, run.UninstQuestion.List2)) pf.removeFolder(f);
    const bool removeCur = run.RemoveProgramFolder && !IsProtectedFolder(run, cur);
    if (removeCur) {
        DeleteMatchingFiles(run, cur, "*.*", cur);
        pf.setFileAttributes(cur, ATTR_NORMAL);
        pf.pumpMessages();
        pf.removeFolder(cur);
    }
    RemoveDelayedFolders(run);
    if (removeCur && FolderExists(cur) && ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, cur, "") &&
        run.RestartNeeded == 0)
        run.RestartNeeded = 1;
    RemoveProgramFolders(run);
}

// The folders on the way to a path (each as IsInside compares it: the text
// before each "\" but the last character, and that text with its "\").
template <typename F>
void forFoldersOnTheWay(const std::string& path, F f) {
    for (std::size_t cut = path.find('\\'); cut != std::string::npos && cut + 1 < path.size();
         cut = path.find('\\', cut + 1)) {
        if (cut > 0) f(path.substr(0, cut));
        f(path.substr(0, cut + 1));
    }
}

std::string pathKey(const std::string& path) { return std::to_string(path.size()) + '|' + platform().upperName(path); }

// The found folders on the way to a file that waits for the restart, once
// nothing else found stays in them, wait for the restart too: deepest first,
// after the file and before the folders that hold them (RemoveDelayedFolders).
void delayFoldersOfRestartFiles(UninstallRun& run) {
    const auto& list3 = run.UninstQuestion.List3;
    // The folders that hold a file waiting for the restart.
    PathSet holding;
    for (const std::string& done : list3) forFoldersOnTheWay(done, [&](const std::string& f) { holding.insert(f); });
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < run.FoundFileList.size(); ++i) {
        const std::string& e = run.FoundFileList[i];
        if (!e.empty() && holding.contains(e)) chain.push_back(i);
    }
    // How many found entries each folder holds, kept as entries are taken out.
    std::unordered_map<std::string, std::size_t> held;
    auto count = [&](const std::string& e, int by) {
        forFoldersOnTheWay(e, [&](const std::string& f) {
            std::size_t& n = held[pathKey(f)];
            n = by > 0 ? n + 1 : n - 1;
        });
    };
    if (!chain.empty())
        for (const std::string& e : run.FoundFileList)
            if (!e.empty()) count(e, 1);
    auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '\\'); };
    std::stable_sort(chain.begin(), chain.end(), [&](std::size_t a, std::size_t b) {
        return depth(run.FoundFileList[a]) > depth(run.FoundFileList[b]);
    });
    // Ahead of the delayed folders the file step found (the setup-created
    // folders that hold them among them).
    std::vector<std::string> delayed;
    for (std::size_t i : chain) {
        const std::string folder = run.FoundFileList[i];
        // Nothing else found lies inside it (as the folder with or without a
        // trailing "\").
        std::size_t inside = 0;
        for (const std::string& spelling : {folder, AddBackslash(folder)})
            if (const auto it = held.find(pathKey(spelling)); it != held.end()) inside = std::max(inside, it->second);
        if (inside > 0 || !FolderExists(folder)) continue;
        if (run.DelayedFolderCount + static_cast<int>(delayed.size()) >= MaxDelayedFolders) break;
        delayed.push_back(folder);
        count(folder, -1);
        run.FoundFileList[i].clear();
    }
    run.DelayedFolderList.insert(run.DelayedFolderList.begin(), delayed.begin(), delayed.end());
    run.DelayedFolderCount += static_cast<int>(delayed.size());
}

}  // namespace

void ScanLeftovers(UninstallRun& run) {
    Platform& pf = platform();
    if (!run.UninstQuestion.AutoUninstallMode) pf.busyPointer(true);
    ClearFoundFiles(run);
    for (const std::string& f : scannedFolders(run))
        FindFiles(run, f, "*.*", FindFilesAndFolders, true, true, false, false);
    const auto& list3 = run.UninstQuestion.List3;
    // What waits for the restart is no leftover, nor a file whose deletion the
    // system accepted while another program still holds it open.
    std::unordered_set<std::string> waiting;
    for (const std::string& done : list3) waiting.insert(upper(done));
    if (run.FoundFileCount > 0 && (!waiting.empty() || !run.DeletedFiles.empty()))
        for (std::string& e : run.FoundFileList)
            if (!e.empty() && (waiting.count(upper(e)) > 0 || run.DeletedFiles.contains(e))) e.clear();
    if (run.FoundFileCount > 0 && !list3.empty()) delayFoldersOfRestartFiles(run);
}

void RemoveHarmlessLeftovers(UninstallRun& run) {
    run.LeftoverParents.clear();
    if (run.FoundFileCount < 1) return;
    const std::string& cur = run.UninstQuestion.ActualCurDir;
    const std::string vs = virtualStoreCopy(run);
    const std::vector<std::string> roots = scannedFolders(run);
    const std::vector<std::string> list2 = UnprotectedFolders(run, run.UninstQuestion.List2);
    PathSet setupFolders;
    for (const std::string& f : list2) setupFolders.insert(f);
    for (std::size_t i = run.FoundFileList.size(); i-- > 0;) {
        std::string& e = run.FoundFileList[i];
        if (e.empty()) continue;
        // Judged by the entry's own name, not by a folder on its way.
        bool harmless = IsHarmlessLeftover(e);
        bool inside = IsAtOrInside(e, cur) || (!vs.empty() && IsAtOrInside(e, vs));
        if (inside && !run.RemoveProgramFolder) harmless = false;
        if (!inside && !list2.empty()) harmless = harmless && setupFolders.holdsAtOrAbove(e);
        if (!harmless) continue;
        const std::string parent = folderOf(e);
        removeEntry(run, e, roots);
        e.clear();
        if (SamePath(parent, cur) || (!vs.empty() && SamePath(parent, vs))) continue;
        if (static_cast<int>(run.LeftoverParents.size()) < MaxLeftoverParents) run.LeftoverParents.push_back(parent);
    }
}

void CleanUpLeftoverParents(UninstallRun& run) {
    Platform& pf = platform();
    if (run.LeftoverParents.empty()) return;
    // The entries by their upper-cased text: each parent looks up itself and
    // the folders on its way, deepest first, instead of reading every entry.
    std::unordered_map<std::string, std::vector<std::size_t>> byText;
    for (std::size_t i = 0; i < run.FoundFileList.size(); ++i)
        if (!run.FoundFileList[i].empty()) byText[upper(run.FoundFileList[i])].push_back(i);
    for (const std::string& p : run.LeftoverParents) {
        const std::string parent = upper(p);
        std::vector<std::size_t> cuts;
        for (std::size_t c = parent.find('\\'); c != std::string::npos; c = parent.find('\\', c + 1)) cuts.push_back(c);
        cuts.push_back(parent.size());
        for (std::size_t k = cuts.size(); k-- > 0;) {
            const auto found = byText.find(parent.substr(0, cuts[k]));
            if (found == byText.end()) continue;
            for (std::size_t j = found->second.size(); j-- > 0;) {
                std::string& e = run.FoundFileList[found->second[j]];
                if (e.empty()) continue;
                std::uint32_t a = pf.fileAttributes(e);
                if (a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY)) {
                    if (!(a & ATTR_REPARSE_POINT)) pf.setFileAttributes(e, ATTR_NORMAL);
                    pf.removeFolder(e);
                }
                if (!FolderExists(e) && !FileExists(e)) e.clear();
            }
        }
    }
}

void RemoveLeftoverFiles(UninstallRun& run) {
    Platform& pf = platform();
    auto& q = run.UninstQuestion;
    const bool silent = q.AutoUninstallMode;
    ScanLeftovers(run);
    RemoveHarmlessLeftovers(run);
    CleanUpLeftoverParents(run);

    if (!silent) pf.busyPointer(false);
    if (!anyLeft(run)) {
        ClearFoundFiles(run);
    }
    if (icontains(run.UninstallDiagnostics, "REM") && run.FoundFileCount < 1) run.FoundFileCount = 1;

    if (run.FoundFileCount == 0) {
        removeFolders(run);
        return;
    }
    bool removeFiles = false;
    if (silent && q.PROMPTREMAINING) PrepareWindows(run);
    if (silent) removeFiles = q.PROMPTREMAINING && pf.askRemoveRemainingFiles(run.FoundFileList, run.FoundFileCount);
    else if (run.AutoKeepExtraFiles == 0)
        removeFiles = pf.askRemoveRemainingFiles(run.FoundFileList, run.FoundFileCount);

    if (!removeFiles) {
        RemoveDelayedFolders(run);
        if (run.RemoveProgramFolder && !IsProtectedFolder(run, q.ActualCurDir)) {
            pf.setFileAttributes(q.ActualCurDir, ATTR_NORMAL);
            pf.pumpMessages();
            pf.removeFolder(q.ActualCurDir);
        }
        return;
    }
    if (!silent) pf.busyPointer(true);
    pf.pumpMessages();
    const std::vector<std::string> roots = scannedFolders(run);
    for (std::size_t i = run.FoundFileList.size(); i-- > 0;) {
        const std::string& e = run.FoundFileList[i];
        if (e.empty()) continue;
        const bool folder = FolderExists(e);
        long rc = removeEntry(run, e, roots);
        if (rc == 0 || !IsInUseError(FileErrorNumber(rc))) continue;
        if (folder) DeleteFolderAtRestart(run, e);
        else QueueFileAtRestart(run, e);
    }
    removeFolders(run);
}

}  // namespace unin
