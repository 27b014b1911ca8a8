#include "uninstaller/sysbackup.h"

#include <string>
#include <vector>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

void scheduleFolder(const std::string& folder) {
    if (!FolderExists(folder)) return;
    ReplaceFileAtRestart(OsPlatform, WindowsFolder, folder, "");
    UninstQuestion.List3.push_back(folder);
    if (RestartNeeded == 0) RestartNeeded = 1;
}

void deleteFilesOf(const std::string& folder) {
    Platform& pf = platform();
    std::vector<FoundFile> found;
    if (!pf.findFiles(folder + "\\*.*", found)) return;
    for (const FoundFile& f : found) {
        if (f.attributes & ATTR_DIRECTORY) continue;
        pf.setFileAttributes(folder + "\\" + f.name, ATTR_NORMAL);
        pf.deleteFile(folder + "\\" + f.name);
    }
}

}  // namespace

void RestoreSystemBackups() {
    Platform& pf = platform();
    const std::string folder = UninstQuestion.SFBFolder;
    const std::string index = folder + "\\" + SystemBackupIndexName;
    std::string bytes;
    if (pf.readFile(index, bytes)) {
        for (const std::string& line : SplitDefinitionText(bytes)) {
            std::size_t to = ifind(line, "<TO>");
            if (to == npos) continue;
            std::string name = line.substr(0, to);
            std::string path = line.substr(to + 4);
            bool is64 = false, toggled = false;
            std::size_t m = ifind(path, "<64BIT>");
            if (m != npos) {
                path = path.substr(0, m);
                is64 = true;
                if (RunningUnderWow64 && !RedirectionOff) toggled = DisableRedirection() != 0;
            } else if (RunningUnderWow64 && RedirectionOff) {
                toggled = RevertRedirection() != 0;
            }
            // A 32-bit file goes back into SysWOW64, never over the 64-bit file.
            path = FileInView(path, is64);
            const std::string backup = folder + "\\" + name;
            if (FileExists(backup)) {
                pf.setFileAttributes(backup, ATTR_NORMAL);
                pf.setFileAttributes(path, ATTR_NORMAL);
                if (is64) UnregisterWithRegsvr32(SystemFolder, path);
                else UnregisterServerInProcess(path);
                pf.pumpMessages();
                pf.deleteFile(path);
                pf.pumpMessages();
                if (CopyFileOver(backup, path) == 0) {
                    if (is64) RegisterWithRegsvr32(SystemFolder, path);
                    else RegisterServerInProcess(path);
                    pf.deleteFile(backup);
                } else {
                    // The copy failed (the file in use, denied, or its path not
                    // reachable now): the backup stays and replaces the file at the
                    // restart, after which the file is registered again.
                    ReplaceFileAtRestart(OsPlatform, WindowsFolder, backup, path);
                    UninstQuestion.List3.push_back(backup);
                    RestartNeeded = 2;
                    pf.pumpMessages();
                    AppendRestartList(path + (is64 ? "<64BIT>" : ""));
                }
            }
            if (toggled) (RedirectionOff ? RevertRedirection() : DisableRedirection());
        }
        pf.pumpMessages();
        pf.setFileAttributes(index, ATTR_NORMAL);
        pf.deleteFile(index);
        pf.pumpMessages();
    }
    if (!pf.removeFolder(folder)) scheduleFolder(folder);
    if (SystemBackupFolderNumber == 1) {
        const std::string parent = UninstQuestion.ActualCurDir + "\\SystemFileBackups";
        if (!pf.removeFolder(parent)) scheduleFolder(parent);
    }
}

void DeleteSystemFileBackups() {
    Platform& pf = platform();
    for (const std::string& f : FoundFileList) {
        if (f.empty()) continue;
        pf.setFileAttributes(f, ATTR_NORMAL);
        pf.deleteFile(f);
    }
    deleteFilesOf(UninstQuestion.SFBFolder);
    pf.removeFolder(UninstQuestion.SFBFolder);
    if (SystemBackupFolderNumber == 1) {
        const std::string parent = UninstQuestion.ActualCurDir + "\\SystemFileBackups";
        deleteFilesOf(parent);
        pf.removeFolder(parent);
    }
}

}  // namespace unin
