#include "uninstaller/sysbackup.h"

#include <string>
#include <vector>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

void scheduleFolder(UninstallRun& run, const std::string& folder) {
    if (!FolderExists(folder)) return;
    if (!ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, folder, "")) return;
    run.UninstQuestion.List3.push_back(folder);
    if (run.RestartNeeded == 0) run.RestartNeeded = 1;
}

// A backup's name in the index: a plain file name, nothing that leads elsewhere.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && trim(name) == name &&
           name.find_first_of(std::string("\\/:*?<>\"|\0", 10)) == npos && name.back() != '.';
}

// The backup folder and the installation folder as the system reads them, and
// whether the backup folder lies inside the installation folder without a link
// on the way.
struct BackupPlace {
    std::string folder, cur;
    bool usable = false;
};
BackupPlace backupPlace(UninstallRun& run) {
    BackupPlace b;
    if (!ResolvePath(run.UninstQuestion.SFBFolder, b.folder) || !ResolvePath(run.UninstQuestion.ActualCurDir, b.cur))
        return b;
    std::uint32_t a = platform().fileAttributes(b.folder);
    b.usable = IsInside(b.folder, b.cur) && a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY) &&
               !(a & ATTR_REPARSE_POINT) && NoLinkBelow(b.folder, b.cur);
    return b;
}

}  // namespace

void RestoreSystemBackups(UninstallRun& run) {
    Platform& pf = platform();
    const BackupPlace place = backupPlace(run);
    const std::string& folder = place.folder;
    const std::string index = folder + "\\" + SystemBackupIndexName;
    std::string bytes;
    // A backup folder that is a link, or lies behind one, is left as it is.
    if (!place.usable) {
        if (!place.folder.empty() && FolderExists(place.folder)) return;
    } else if (pf.readFile(index, bytes)) {
        for (const std::string& line : SplitDefinitionText(bytes)) {
            std::size_t to = ifind(line, "<TO>");
            if (to == npos) continue;
            std::string name = line.substr(0, to);
            std::string path = line.substr(to + 4);
            bool is64 = false;
            std::size_t m = ifind(path, "<64BIT>");
            if (m != npos) {
                path = path.substr(0, m);
                is64 = true;
            }
            // The backup must be a plain file of the backup folder, and the path a
            // fully qualified file path; anything else is passed over untouched.
            std::string target;
            if (!plainName(name) || !ResolvePath(path, target) || target.size() <= 3) continue;
            const std::string backup = folder + "\\" + name;
            std::uint32_t ba = pf.fileAttributes(backup);
            if (ba == INVALID_ATTRIBUTES || (ba & (ATTR_DIRECTORY | ATTR_REPARSE_POINT))) continue;
            // A 32-bit file goes back into SysWOW64, never over the 64-bit file.
            target = FileInView(run, target, is64);
            std::uint32_t ta = pf.fileAttributes(target);
            if (ta != INVALID_ATTRIBUTES && (ta & (ATTR_DIRECTORY | ATTR_REPARSE_POINT))) continue;

            bool toggled = false;
            if (is64 && run.RunningUnderWow64 && !run.RedirectionOff) toggled = DisableRedirection(run) != 0;
            else if (!is64 && run.RunningUnderWow64 && run.RedirectionOff) toggled = RevertRedirection(run) != 0;
            pf.setFileAttributes(backup, ATTR_NORMAL);
            if (ta != INVALID_ATTRIBUTES) pf.setFileAttributes(target, ATTR_NORMAL);
            if (is64) UnregisterWithRegsvr32(run, run.SystemFolder, target);
            else UnregisterServerInProcess(run, target);
            pf.pumpMessages();
            // The backup is copied beside the file first and then put in its place
            // in one step: the file is never gone before its replacement is there.
            const std::string staged = target + ".qvlrestore";
            bool restored = false;
            std::string pending = backup;   // what replaces the file at the restart
            if (CopyFileOver(backup, staged) == 0) {
                if (pf.moveFile(staged, target)) {
                    restored = true;
                } else if (IsInUseError(FileErrorNumber(pf.lastFileError()))) {
                    pending = staged;
                } else {
                    pf.deleteFile(staged);
                    pending.clear();
                }
            }
            pf.pumpMessages();
            if (restored) {
                if (is64) RegisterWithRegsvr32(run, run.SystemFolder, target);
                else RegisterServerInProcess(run, target);
                pf.deleteFile(backup);
            } else if (!pending.empty() &&
                       ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, pending, target)) {
                // The file in use (or its folder not reachable now) is replaced at
                // the restart, after which it is registered again.
                run.UninstQuestion.List3.push_back(pending);
                run.RestartNeeded = 2;
                pf.pumpMessages();
                AppendRestartList(run, target + (is64 ? "<64BIT>" : ""));
            }
            if (toggled) (run.RedirectionOff ? RevertRedirection(run) : DisableRedirection(run));
        }
        pf.pumpMessages();
        pf.setFileAttributes(index, ATTR_NORMAL);
        pf.deleteFile(index);
        pf.pumpMessages();
    }
    if (!folder.empty() && !pf.removeFolder(folder)) scheduleFolder(run, folder);
    if (run.SystemBackupFolderNumber == 1 && !place.cur.empty()) {
        const std::string parent = place.cur + "\\SystemFileBackups";
        if (NoLinkBelow(parent, place.cur) && !pf.removeFolder(parent)) scheduleFolder(run, parent);
    }
}

void DeleteSystemFileBackups(UninstallRun& run) {
    Platform& pf = platform();
    const BackupPlace place = backupPlace(run);
    if (place.cur.empty()) return;
    for (const std::string& f : run.FoundFileList) {
        std::string r;
        if (f.empty() || !ResolvePath(f, r) || !place.usable || !IsInside(r, place.folder)) continue;
        DeleteFileChecked(run, r, place.cur);
    }
    if (place.usable) {
        DeleteMatchingFiles(run, place.folder, "*.*", place.cur);
        pf.removeFolder(place.folder);
    }
    if (run.SystemBackupFolderNumber == 1) {
        const std::string parent = place.cur + "\\SystemFileBackups";
        DeleteMatchingFiles(run, parent, "*.*", place.cur);
        pf.removeFolder(parent);
    }
}

}  // namespace unin
