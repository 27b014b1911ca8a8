#include "uninstaller/patches.h"

#include <vector>

#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

// The value of a key found anywhere in a trimmed line (the last such line wins).
struct OtherPatch {
    bool read = false;
    std::string name, version, support;
};

OtherPatch readOtherPatch(const std::string& path) {
    OtherPatch p;
    std::string bytes;
    if (trim(path).empty() || !platform().readFile(path, bytes)) return p;
    p.read = true;
    for (const std::string& raw : SplitDefinitionText(bytes)) {
        std::string t = trim(raw);
        std::string u = upper(t);
        std::size_t k;
        if ((k = u.find("MANUALUNINSTALLSUPPORT:")) != npos) p.support = t.substr(k + 23);
        else if ((k = u.find("VERSION:")) != npos) {
            std::string v = t.substr(k + 8);
            p.version.clear();
            if (!trim(v).empty()) p.version.append(1, ' ').append(v);
        }
        else if ((k = u.find("NAME:")) != npos) p.name = t.substr(k + 5);
    }
    return p;
}

// This patch can no longer be removed: its entry in the list of installed
// programs goes when it points at this definition file.
void removeOwnEntry(UninstallRun& run) {
    const std::string leaf = run.ProductName + run.ProductVersion;
    const std::string key = std::string(UninstallListKey) + "\\" + leaf;
    RegRoot root = HKEY_LOCAL_MACHINE_;
    ReadRegValue(run, root, key, "UninstallString");
    std::string value = run.RegReadStatus == 0 ? run.RegValueRead.asText() : std::string();
    if (value.empty()) {
        root = HKEY_CURRENT_USER_;
        ReadRegValue(run, root, key, "UninstallString");
        value = run.RegReadStatus == 0 ? run.RegValueRead.asText() : std::string();
    }
    std::size_t e = ifind(value, ".EXE");
    if (!icontains(value, "QVLUN") || e == npos) return;
    if (!iequals(trim(value.substr(e + 4)), run.UninstQuestion.UninstallSettingsFile)) return;
    DeleteRegValue(run, root, key, "UninstallString");
    DeleteRegValue(run, root, key, "DisplayName");
    DeleteRegKey(run, root, UninstallListKey, leaf);
}

}  // namespace

bool CheckPatchOrder(UninstallRun& run, const std::string& parentFile) {
    bool ok = false;
    std::string bytes;
    if (!platform().readFile(parentFile, bytes)) {
        run.BlockingPatch.clear();
        return false;
    }
    const std::string own = upper(run.UninstQuestion.UninstallSettingsFile);
    enum { Outside, Opened, FirstLine } state = Outside;
    for (const std::string& line : SplitDefinitionText(bytes)) {
        const std::string u = upper(line);
        if (u.find("<RUNPROGRAMS>") != npos) state = Opened;
        if (u.find("</RUNPROGRAMS>") != npos) state = Outside;
        if (state == Opened && u.find("<RUNPROGRAMS>") == npos) state = FirstLine;
        if (state != FirstLine) continue;
        if (!own.empty() && u.find(own) != npos) {
            ok = true;
            state = Outside;
            continue;
        }
        if (trim(line).empty()) continue;
        ok = false;
        state = Outside;
        std::size_t q = u.find("QVLUN");
        if (q == npos || u.find(".DAT") == npos || u.find('.', q) == npos) continue;
        std::size_t e = u.find(".EXE");
        if (e == npos) {
            run.BlockingPatch.clear();
            return false;
        }
        std::size_t a = u.find("/AUTO", e + 4);
        if (a == npos) continue;
        OtherPatch other = readOtherPatch(trim(line.substr(e + 4, a - e - 4)));
        if (!other.read) {
            // An unreadable definition proves nothing about that patch.
            run.BlockingPatch.clear();
            continue;
        }
        bool support = iequals(other.support, "YES");
        if (support && !other.name.empty()) run.BlockingPatch = other.name + other.version;
        else if (support) run.BlockingPatch.clear();
        else {
            run.BlockingPatch.assign(1, '*');
            if (!run.ProductName.empty()) removeOwnEntry(run);
        }
    }
    return ok;
}

std::string PatchRefusalText(UninstallRun& run) {
    if (run.BlockingPatch == "*")
        return "This patch can no longer be removed. If you want to remove it, you must remove the entire program.";
    if (run.BlockingPatch.empty())
        return "You cannot remove this patch without first removing one of the other patches that exists.";
    return "You cannot remove this patch without first removing the following patch: " + run.BlockingPatch;
}

void RemoveFromParentRunPrograms(UninstallRun& run, const std::string& parentFile) {
    Platform& pf = platform();
    const std::string& own = run.UninstQuestion.UninstallSettingsFile;
    std::string parent;
    if (trim(own).empty() || !ResolvePath(parentFile, parent)) return;
    std::uint32_t attributes = pf.fileAttributes(parent);
    if (attributes == INVALID_ATTRIBUTES || (attributes & (ATTR_DIRECTORY | ATTR_REPARSE_POINT))) return;
    std::string bytes;
    if (!pf.readFile(parent, bytes)) return;
    std::string out;
    bool inSection = false, dropped = false;
    for (const LineSpan& l : LinesWithEnds(bytes)) {
        std::string text = bytes.substr(l.begin, l.end - l.begin);
        if (icontains(text, "<RUNPROGRAMS>")) inSection = true;
        if (icontains(text, "</RUNPROGRAMS>")) inSection = false;
        if (inSection && icontains(text, own)) {
            dropped = true;
            continue;
        }
        out.append(bytes, l.begin, l.next - l.begin);
    }
    if (!dropped) return;
    // Written anew beside the old file, then put in its place in one step: a
    // failure leaves the old file as it was.
    const std::string work = folderOf(parent) + "\\untemp.dat";
    if (FolderExists(work) || !pf.writeFile(work, out)) return;
    pf.setFileAttributes(parent, ATTR_NORMAL);
    bool moved = pf.moveFile(work, parent);
    pf.pumpMessages();
    pf.setFileAttributes(parent, attributes);
    if (!moved) pf.deleteFile(work);
}

}  // namespace unin
