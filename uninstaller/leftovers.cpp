#include "uninstaller/leftovers.h"

#include <algorithm>

#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/start.h"   // PrepareWindows
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

// The VirtualStore copy of the installation folder; empty when there is none.
std::string virtualStoreCopy() {
    if (VirtualStoreBase.empty() || InstallFolderLeaf.empty()) return {};
    return VirtualStoreBase + "\\" + InstallFolderLeaf;
}

// The folders the scan covers: the installation folder, its VirtualStore copy
// and the setup-created folders, none of them protected.
std::vector<std::string> scannedFolders() {
    std::vector<std::string> roots;
    const std::string& cur = UninstQuestion.ActualCurDir;
    if (!IsProtectedFolder(cur)) roots.push_back(cur);
    std::string vs = virtualStoreCopy();
    if (!vs.empty() && FolderExists(vs) && !IsProtectedFolder(vs)) roots.push_back(vs);
    for (const std::string& f : UnprotectedFolders(UninstQuestion.List2)) roots.push_back(f);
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
long removeEntry(const std::string& e, const std::vector<std::string>& roots) {
    Platform& pf = platform();
    std::uint32_t a = pf.fileAttributes(e);
    if (a == INVALID_ATTRIBUTES) return pf.lastFileError();
    if (a & ATTR_DIRECTORY) {
        if (!(a & ATTR_REPARSE_POINT)) pf.setFileAttributes(e, ATTR_NORMAL);
        return pf.removeFolder(e) ? 0 : pf.lastFileError();
    }
    return DeleteFileChecked(e, baseOf(e, roots));
}

bool anyLeft() {
    for (const std::string& e : FoundFileList)
        if (!e.empty()) return true;
    return false;
}

// Nothing (more) to keep: the setup-created folders, the delayed folders, the
// installation folder and the listed program folders. The installation folder
// is removed before the delayed folders are scheduled, so that only folders
// that are still there wait for the restart (and the restart notice shows
// only then); one that stays is scheduled after them, as its contents go first.
void removeFolders() {
    Platform& pf = platform();
    const std::string& cur = UninstQuestion.ActualCurDir;
    for (const std::string& f : UnprotectedFolders(UninstQuestion.List2)) pf.removeFolder(f);
    const bool removeCur = RemoveProgramFolder && !IsProtectedFolder(cur);
    if (removeCur) {
        DeleteMatchingFiles(cur, "*.*", cur);
        pf.setFileAttributes(cur, ATTR_NORMAL);
        pf.pumpMessages();
        pf.removeFolder(cur);
    }
    RemoveDelayedFolders();
    if (removeCur && FolderExists(cur) && ReplaceFileAtRestart(OsPlatform, WindowsFolder, cur, "") &&
        RestartNeeded == 0)
        RestartNeeded = 1;
    RemoveProgramFolders();
}

// The found folders on the way to a file that waits for the restart, once
// nothing else found stays in them, wait for the restart too: deepest first,
// after the file and before the folders that hold them (RemoveDelayedFolders).
void delayFoldersOfRestartFiles() {
    const auto& list3 = UninstQuestion.List3;
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < FoundFileList.size(); ++i) {
        const std::string& e = FoundFileList[i];
        if (e.empty()) continue;
        for (const std::string& done : list3)
            if (IsInside(done, e)) {
                chain.push_back(i);
                break;
            }
    }
    auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '\\'); };
    std::stable_sort(chain.begin(), chain.end(), [&](std::size_t a, std::size_t b) {
        return depth(FoundFileList[a]) > depth(FoundFileList[b]);
    });
    // Ahead of the delayed folders the file step found (the setup-created
    // folders that hold them among them).
    std::vector<std::string> delayed;
    for (std::size_t i : chain) {
        const std::string folder = FoundFileList[i];
        bool emptyOtherwise = true;
        for (const std::string& other : FoundFileList)
            if (!other.empty() && IsInside(other, folder)) emptyOtherwise = false;
        if (!emptyOtherwise || !FolderExists(folder)) continue;
        if (DelayedFolderCount + static_cast<int>(delayed.size()) >= MaxDelayedFolders) break;
        delayed.push_back(folder);
        FoundFileList[i].clear();
    }
    DelayedFolderList.insert(DelayedFolderList.begin(), delayed.begin(), delayed.end());
    DelayedFolderCount += static_cast<int>(delayed.size());
}

}  // namespace

void ScanLeftovers() {
    Platform& pf = platform();
    if (!UninstQuestion.AutoUninstallMode) pf.busyPointer(true);
    ClearFoundFiles();
    for (const std::string& f : scannedFolders()) FindFiles(f, "*.*", FindFilesAndFolders, true, true, false, false);
    const auto& list3 = UninstQuestion.List3;
    if (FoundFileCount > 0 && !list3.empty())
        for (std::string& e : FoundFileList)
            for (const std::string& done : list3)
                if (!e.empty() && iequals(e, done)) e.clear();
    if (FoundFileCount > 0 && !list3.empty()) delayFoldersOfRestartFiles();
}

void RemoveHarmlessLeftovers() {
    LeftoverParents.clear();
    if (FoundFileCount < 1) return;
    const std::string& cur = UninstQuestion.ActualCurDir;
    const std::string vs = virtualStoreCopy();
    const std::vector<std::string> roots = scannedFolders();
    const std::vector<std::string> list2 = UnprotectedFolders(UninstQuestion.List2);
    for (std::size_t i = FoundFileList.size(); i-- > 0;) {
        std::string& e = FoundFileList[i];
        if (e.empty()) continue;
        // Judged by the entry's own name, not by a folder on its way.
        bool harmless = IsHarmlessLeftover(e);
        bool inside = IsAtOrInside(e, cur) || (!vs.empty() && IsAtOrInside(e, vs));
        if (inside && !RemoveProgramFolder) harmless = false;
        if (!inside && !list2.empty()) {
            bool listed = false;
            for (const std::string& f : list2)
                if (IsAtOrInside(e, f)) listed = true;
            harmless = harmless && listed;
        }
        if (!harmless) continue;
        const std::string parent = folderOf(e);
        removeEntry(e, roots);
        e.clear();
        if (SamePath(parent, cur) || (!vs.empty() && SamePath(parent, vs))) continue;
        if (static_cast<int>(LeftoverParents.size()) < MaxLeftoverParents) LeftoverParents.push_back(parent);
    }
}

void CleanUpLeftoverParents() {
    Platform& pf = platform();
    if (LeftoverParents.empty()) return;
    // Upper-cased once: each parent is compared with every entry.
    std::vector<std::string> up(FoundFileList.size());
    for (std::size_t i = 0; i < FoundFileList.size(); ++i)
        if (!FoundFileList[i].empty()) up[i] = upper(FoundFileList[i]);
    for (const std::string& p : LeftoverParents) {
        const std::string parent = upper(p);
        for (std::size_t i = FoundFileList.size(); i-- > 0;) {
            std::string& e = FoundFileList[i];
            if (e.empty() || up[i].size() > parent.size()) continue;
            // The entry is the parent or a folder on its way.
            if (parent.compare(0, up[i].size(), up[i]) != 0) continue;
            if (parent.size() != up[i].size() && parent[up[i].size()] != '\\') continue;
            std::uint32_t a = pf.fileAttributes(e);
            if (a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY)) {
                if (!(a & ATTR_REPARSE_POINT)) pf.setFileAttributes(e, ATTR_NORMAL);
                pf.removeFolder(e);
            }
            if (!FolderExists(e) && !FileExists(e)) {
                e.clear();
                up[i].clear();
            }
        }
    }
}

void RemoveLeftoverFiles() {
    Platform& pf = platform();
    auto& q = UninstQuestion;
    const bool silent = q.AutoUninstallMode;
    ScanLeftovers();
    RemoveHarmlessLeftovers();
    CleanUpLeftoverParents();

    if (!silent) pf.busyPointer(false);
    if (!anyLeft()) {
        ClearFoundFiles();
    }
    if (icontains(UninstallDiagnostics, "REM") && FoundFileCount < 1) FoundFileCount = 1;

    if (FoundFileCount == 0) {
        removeFolders();
        return;
    }
    bool removeFiles = false;
    if (silent && q.PROMPTREMAINING) PrepareWindows();
    if (silent) removeFiles = q.PROMPTREMAINING && pf.askRemoveRemainingFiles(FoundFileList, FoundFileCount);
    else if (AutoKeepExtraFiles == 0) removeFiles = pf.askRemoveRemainingFiles(FoundFileList, FoundFileCount);

    if (!removeFiles) {
        RemoveDelayedFolders();
        if (RemoveProgramFolder && !IsProtectedFolder(q.ActualCurDir)) {
            pf.setFileAttributes(q.ActualCurDir, ATTR_NORMAL);
            pf.pumpMessages();
            pf.removeFolder(q.ActualCurDir);
        }
        return;
    }
    if (!silent) pf.busyPointer(true);
    pf.pumpMessages();
    const std::vector<std::string> roots = scannedFolders();
    for (std::size_t i = FoundFileList.size(); i-- > 0;) {
        const std::string& e = FoundFileList[i];
        if (e.empty()) continue;
        const bool folder = FolderExists(e);
        long rc = removeEntry(e, roots);
        if (rc == 0 || !IsInUseError(FileErrorNumber(rc))) continue;
        if (folder) DeleteFolderAtRestart(e);
        else QueueFileAtRestart(e);
    }
    removeFolders();
}

}  // namespace unin
