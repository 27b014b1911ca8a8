#include "uninstaller/restart.h"

#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"
#include "uninstaller/start.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

std::string ShortPathName(const std::string& path) { return platform().shortPathName(path); }

std::string RestartListPath() { return OwnFolder() + "\\QVLregisf-" + OwnName() + ".dat"; }

void AddReRegisterRunOnce(UninstallRun& run) {
    // The program path is quoted: the uninstaller's folder may hold blanks.
    std::string data = quotedPath(OwnFolder() + "\\" + OwnName() + ".exe") + " /PROCUN /PROCREG:" + OwnFolder();
    std::uint32_t type = REG_SZ_;
    CreateRegKey(run, RunOnceKey, HKEY_CURRENT_USER_);
    WriteRegValue(run, HKEY_CURRENT_USER_, RunOnceKey, "QVLRegMod", RegData::ofText(data), type);
}

bool AppendRestartList(UninstallRun& run, const std::string& line) {
    Platform& pf = platform();
    const std::string list = RestartListPath();
    std::string text;
    bool existed = pf.readFile(list, text);
    if (existed && !text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += line + "\r\n";
    if (!pf.writeFile(list, text)) return false;
    if (!existed) AddReRegisterRunOnce(run);
    return true;
}

namespace {

std::pair<std::string, std::string> queueKey(const std::string& source, const std::string& target) {
    Platform& pf = platform();
    return {pf.upperName(source), pf.upperName(target)};
}

}  // namespace

bool QueuedAtRestart(const UninstallRun& run, const std::string& path) {
    if (run.RestartOperations.empty() || trim(path).empty()) return false;
    std::string l = platform().longPathName(path);
    return run.RestartOperations.count(queueKey(l.empty() ? path : l, {})) > 0;
}

bool ReplaceFileAtRestart(UninstallRun& run, int osPlatform, const std::string& windowsFolder,
                          const std::string& source, const std::string& target) {
    if (trim(source).empty()) return false;
    Platform& pf = platform();
    // Only what is there is queued: a name that no longer stands for anything
    // could stand for something else by the restart.
    if (pf.fileAttributes(source) == INVALID_ATTRIBUTES) return false;
    if (osPlatform == 2) {
        // The system's queue gets the long names: a short name may stand for
        // another file by the time of the restart (one made in the folder since).
        // A target that does not exist (yet) is named as it stands.
        std::string s = pf.longPathName(source), t = target.empty() ? std::string() : pf.longPathName(target);
        if (s.empty()) s = source;
        if (t.empty()) t = target;
        const auto key = queueKey(s, t);
        if (run.RestartOperations.count(key)) return true;
        if (!pf.moveFileAtRestart(s, t)) return false;
        run.RestartOperations.insert(key);
        return true;
    }
    // Windows 9x reads short names only.
    std::string s = ShortPathName(source);
    std::string t = target.empty() ? std::string() : ShortPathName(target);
    // A path without a short form (no 8.3 name, or a target that does not exist
    // yet) is named as it stands: an empty target would turn the replacement into
    // a deletion.
    if (s.empty()) s = source;
    if (t.empty()) t = target;
    const auto key = queueKey(s, t);
    if (run.RestartOperations.count(key)) return true;
    if (FolderExists(source)) {
        if (!AppendRestartList(run, "DELETE:" + s)) return false;
        run.RestartOperations.insert(key);
        return true;
    }
    // Windows 9x: the [Rename] section of WinInit.ini, assumed to be its last.
    const std::string ini = windowsFolder + "\\WinInit.ini";
    const std::string line = (t.empty() ? std::string("NUL") : t) + "=" + s + "\r\n";
    std::string text;
    if (pf.readFile(ini, text)) {
        text = TrimAtNull(text.substr(0, 32768));
        if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)) text += "\r\n";
        pf.setFileAttributes(ini, ATTR_NORMAL);
        pf.deleteFile(ini);
    } else {
        text = "[Rename]\r\n";
    }
    if (!pf.writeFile(ini, text + line)) return false;
    run.RestartOperations.insert(key);
    return true;
}

}  // namespace unin
