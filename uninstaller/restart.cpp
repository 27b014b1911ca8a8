#include "uninstaller/restart.h"

#include <set>
#include <utility>

#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"
#include "uninstaller/start.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

std::string ShortPathName(const std::string& path) { return platform().shortPathName(path); }

std::string RestartListPath() { return OwnFolder() + "\\QVLregisf-" + OwnName() + ".dat"; }

void AddReRegisterRunOnce() {
    // The program path is quoted: the uninstaller's folder may hold blanks.
    std::string data = quotedPath(OwnFolder() + "\\" + OwnName() + ".exe") + " /PROCUN /PROCREG:" + OwnFolder();
    std::uint32_t type = REG_SZ_;
    CreateRegKey(RunOnceKey, HKEY_CURRENT_USER_);
    WriteRegValue(HKEY_CURRENT_USER_, RunOnceKey, "QVLRegMod", RegData::ofText(data), type);
}

bool AppendRestartList(const std::string& line) {
    Platform& pf = platform();
    const std::string list = RestartListPath();
    std::string text;
    bool existed = pf.readFile(list, text);
    if (existed && !text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += line + "\r\n";
    if (!pf.writeFile(list, text)) return false;
    if (!existed) AddReRegisterRunOnce();
    return true;
}

namespace {

// The operations this run queued, by their names in the system's capitals:
// each is queued once, however many steps hand it on.
std::set<std::pair<std::string, std::string>>& queuedThisRun() {
    static std::set<std::pair<std::string, std::string>> queued;
    return queued;
}

std::pair<std::string, std::string> queueKey(const std::string& source, const std::string& target) {
    Platform& pf = platform();
    return {pf.upperName(source), pf.upperName(target)};
}

}  // namespace

bool QueuedAtRestart(const std::string& path) {
    if (queuedThisRun().empty() || trim(path).empty()) return false;
    std::string l = platform().longPathName(path);
    return queuedThisRun().count(queueKey(l.empty() ? path : l, {})) > 0;
}

void ForgetRestartQueue() { queuedThisRun().clear(); }

bool ReplaceFileAtRestart(int osPlatform, const std::string& windowsFolder, const std::string& source,
                          const std::string& target) {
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
        if (queuedThisRun().count(key)) return true;
        if (!pf.moveFileAtRestart(s, t)) return false;
        queuedThisRun().insert(key);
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
    if (queuedThisRun().count(key)) return true;
    if (FolderExists(source)) {
        if (!AppendRestartList("DELETE:" + s)) return false;
        queuedThisRun().insert(key);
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
    queuedThisRun().insert(key);
    return true;
}

}  // namespace unin
