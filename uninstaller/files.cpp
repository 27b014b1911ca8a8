#include "uninstaller/files.h"

#include <algorithm>
#include <vector>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

std::string noTrailingBackslash(std::string s) {
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

bool lacksComponentExtension(const std::string& l) { return !icontains(l, ".DLL") && !icontains(l, ".OCX"); }

bool inUseError(int number) { return number == ErrPermissionDenied || number == ErrPathFileAccess; }

// One pass over a file: what the step does with its errors.
struct Handler {
    int error = 0;   // the first in-use error met
    void note(long systemError) {
        int n = FileErrorNumber(systemError);
        if (inUseError(n) && error == 0) error = n;
    }
};

void clearAttributes(const std::string& path) { platform().setFileAttributes(path, ATTR_NORMAL); }

void deleteOne(Handler& h, const std::string& path) {
    Platform& pf = platform();
    if (!pf.deleteFile(path)) h.note(pf.lastFileError());
}

void unregister(const std::string& path, bool is64) {
    if (is64) UnregisterWithRegsvr32(SystemFolder, path);
    else UnregisterServerInProcess(path);
}

// Clear, unregister when asked, let messages run, delete.
void removeComponent(Handler& h, const std::string& path, bool reg, bool is64) {
    clearAttributes(path);
    if (reg) unregister(path, is64);
    platform().pumpMessages();
    deleteOne(h, path);
}

// A file, every match of a wildcard (the folder's files only), and the line as
// an empty folder.
void removePathOrGroup(Handler& h, const std::string& l) {
    Platform& pf = platform();
    std::size_t w = l.find("*.");
    if (w != npos) {
        std::size_t slash = w == 0 ? npos : l.rfind('\\', w - 1);
        std::string folder = slash == npos ? std::string() : l.substr(0, slash);
        std::vector<FoundFile> found;
        if (!pf.findFiles(l, found)) return;
        for (const FoundFile& f : found) {
            if (f.attributes & ATTR_DIRECTORY) continue;
            std::string path = folder + "\\" + f.name;
            clearAttributes(path);
            if (!pf.deleteFile(path) && inUseError(FileErrorNumber(pf.lastFileError()))) {
                // A file of the group in use is deleted at the restart on its own.
                ReplaceFileAtRestart(OsPlatform, WindowsFolder, path, "");
                RestartNeeded = 1;
                UninstQuestion.List3.push_back(path);
            }
        }
        return;
    }
    clearAttributes(l);
    std::uint32_t a = pf.fileAttributes(l);
    if (a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY)) {
        if (!pf.removeFolder(l)) h.note(pf.lastFileError());
    } else {
        deleteOne(h, l);
    }
}

// Hands an entry that was in use to the restart machinery.
void handOn(const std::string& entry) {
    if (trim(entry).empty()) return;
    if (FolderExists(entry)) {
        AddDelayedFolder(entry);
        return;
    }
    ReplaceFileAtRestart(OsPlatform, WindowsFolder, entry, "");
    RestartNeeded = 1;
    UninstQuestion.List3.push_back(entry);
}

bool isWildcardLine(const std::string& l) { return l.find("*.") != npos; }

}  // namespace

int FileErrorNumber(long systemError) {
    switch (systemError) {
        case 0: return 0;
        case ERROR_FILE_NOT_FOUND_: return ErrFileNotFound;
        case ERROR_PATH_NOT_FOUND_:
        case 123:   // invalid name
            return ErrPathNotFound;
        case ERROR_ACCESS_DENIED_:
        case ERROR_SHARING_VIOLATION_:
        case 33:   // lock violation
            return ErrPermissionDenied;
        default: return ErrPathFileAccess;   // folder not empty and the other access errors
    }
}

int CopyFileOver(const std::string& source, const std::string& target) {
    Platform& pf = platform();
    if (pf.copyFile(source, target, true)) return 0;
    // Second attempt: read the source, write the target.
    std::string bytes;
    if (!pf.readFile(source, bytes)) return FileErrorNumber(pf.lastFileError());
    if (!pf.writeFile(target, bytes)) return FileErrorNumber(pf.lastFileError());
    return 0;
}

int AdjustSharedDllCount(const std::string& path, bool view64) {
    if (view64) UseRegistryView64();
    else UseRegistryView32();
    RegValueRead = RegData{};
    ReadRegValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, path);
    bool existed = RegReadStatus == 0 && !RegValueRead.asText().empty();
    std::int32_t count = 0;
    if (existed) {
        count = RegValueRead.kind == RegData::Number ? RegValueRead.number
                                                     : roundWhole(leadingNumber(RegValueRead.text));
    }
    std::int32_t next = count <= 0 ? 0 : count - 1;
    if (next <= 0) {
        if (RegReadStatus == 0) DeleteRegValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, path);
        return 2;
    }
    std::uint32_t type = REG_DWORD_;
    WriteRegValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, path, RegData::ofNumber(next), type);
    return 0;
}

namespace {

// The folders of IsProtectedFolder, without trailing "\"; the profiles folder last.
std::vector<std::string> protectedFolders() {
    std::vector<std::string> list = {WindowsFolder, SystemFolder, SysWow64Folder, ProgramFilesFolder,
                                     TempFolderPath};
    // Program Files (both), Common Files (both), the profile, and the shell's
    // own folders for this user and for all users.
    static const int shellFolders[] = {0x26, 0x2A, 0x2B, 0x2C, 0x28, 0x00, 0x02, 0x05, 0x06, 0x07, 0x08,
                                       0x09, 0x0B, 0x0D, 0x0E, 0x10, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                       0x1A, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x27,
                                       0x2D, 0x2E, 0x2F, 0x30, 0x35, 0x36, 0x37};
    for (int csidl : shellFolders) list.push_back(SpecialFolderPath(csidl));
    for (std::string& p : list) p = noTrailingBackslash(trim(p));
    std::string profile = SpecialFolderPath(0x28);
    list.push_back(folderOf(noTrailingBackslash(profile)));
    return list;
}

// The path as the system resolves it: "/" as "\\", "." and empty components
// dropped, ".." taking away the component before it (never the drive or share),
// and trailing dots and blanks of a component dropped. A line such as
// "C:\\Program Files\\App\\..\\*.*" thus names the folder it acts in.
std::string resolvedPath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    // The prefixes that hand a path to the system unparsed name the same folders.
    if (p.rfind("\\\\?\\UNC\\", 0) == 0 || p.rfind("\\\\.\\UNC\\", 0) == 0) p = "\\\\" + p.substr(8);
    else if (p.rfind("\\\\?\\", 0) == 0 || p.rfind("\\\\.\\", 0) == 0) p = p.substr(4);
    const bool unc = p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
    const bool rooted = !unc && !p.empty() && p[0] == '\\';
    std::vector<std::string> parts;
    std::size_t keep = 0;   // leading components ".." never takes away
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('\\', start);
        if (end == npos) end = p.size();
        std::string c = p.substr(start, end - start);
        start = end + 1;
        if (c == "..") {
            if (parts.size() > keep) parts.pop_back();
            continue;
        }
        while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.pop_back();
        if (c.empty()) continue;
        parts.push_back(c);
        if (parts.size() == 1 && c.size() == 2 && c[1] == ':') keep = 1;
        if (unc && parts.size() <= 2) keep = parts.size();
    }
    std::string r = unc ? "\\\\" : rooted ? "\\" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) r += (i ? "\\" : "") + parts[i];
    return r;
}

bool isProtected(const std::vector<std::string>& list, const std::string& folder) {
    std::string f = noTrailingBackslash(resolvedPath(trim(folder)));
    if (f.empty()) return true;
    if (f.size() == 2 && f[1] == ':') return true;   // a drive root
    if (f.size() > 2 && f[0] == '\\' && f[1] == '\\' && f.find('\\', f.find('\\', 2) + 1) == npos)
        return true;                                   // a network share's root
    for (const std::string& p : list)
        if (!p.empty() && iequals(p, f)) return true;
    // A user profile root: a folder directly inside the profiles folder.
    const std::string& profiles = list.back();
    return !profiles.empty() && iequals(folderOf(f), profiles);
}

}  // namespace

bool IsProtectedFolder(const std::string& folder) { return isProtected(protectedFolders(), folder); }

bool IsHarmlessLeftover(const std::string& path) {
    std::string name = upper(leafOf(path));
    for (const char* part : {".GID", ".FTS", ".CHW"})
        if (name.find(part) != npos) return true;
    for (const char* whole : {"THUMBS.DB", "DESKTOP.INI", "QVLPATCH.DAT", "QVLINTUPDRET.DAT"})
        if (name == whole) return true;
    return false;
}

void RemoveListedFiles() {
    Platform& pf = platform();
    VirtualStoreUsed = false;
    FirstSetupFolderLine = -1;
    const std::string& cur = UninstQuestion.ActualCurDir;
    const std::string vsCopy = VirtualStoreBase + "\\" + InstallFolderLeaf;
    const std::vector<std::string> guarded = protectedFolders();
    const int count = std::min<int>(UninstallFileCount, static_cast<int>(UninstallFileList.size()));
    for (int i = 0; i < count; ++i) {
        std::string& entry = UninstallFileList[static_cast<std::size_t>(i)];
        std::string l = entry;
        // 1-4: wildcard lines on system folders are passed over, so is the separator.
        std::size_t w = l.find("*.");
        bool skip = false;
        if (w != npos) {
            // The folder the wildcard acts in (the text before the "\\" ahead of the "*.").
            std::size_t slash = w == 0 ? npos : l.rfind('\\', w - 1);
            std::string folder = slash == npos ? std::string() : l.substr(0, slash);
            const std::string resolved = resolvedPath(l);
            skip = icontains(l, SystemFolder) || icontains(l, WindowsFolder) ||
                   icontains(resolved, SystemFolder) || icontains(resolved, WindowsFolder) ||
                   iequals(l.substr(0, l.size() - 1), ProgramFilesFolder + "\\*.") ||
                   isProtected(guarded, folder);
            if (!skip) {
                FindFiles(folder, l.substr(w), FindFilesOnly, false, false, false, false);
                for (const std::string& f : FoundFileList) clearAttributes(f);
                ClearFoundFiles();
            }
        }
        if (upper(trim(l)) == SetupFoldersFlag) {
            skip = true;
            FirstSetupFolderLine = i + 1;
        }
        if (skip) continue;

        // 5: markers.
        bool reg = true;
        bool is64 = Mode64Bit == 1 || Mode64Bit == 2;
        bool toggled = false;
        auto cut = [&](const char* marker) {
            std::size_t p = l.find(marker);
            if (p == npos) return false;
            // The blanks before a marker are no part of the path (the system drops them too).
            l = trim(l.substr(0, p));
            entry = l;
            return true;
        };
        if (cut("<YESREG>")) reg = true;
        if (cut("<NOREG>")) reg = false;
        if (cut("<32BIT>")) {
            is64 = false;
            if ((Mode64Bit == 1 || Mode64Bit == 2) && RedirectionOff) toggled = RevertRedirection() != 0;
        }
        if (cut("<64BIT>")) {
            is64 = true;
            if (Mode64Bit == 0 && RunningUnderWow64 && !RedirectionOff) toggled = DisableRedirection() != 0;
        }
        // A line naming a protected folder itself is never acted on.
        if (trim(l).empty() || (FolderExists(l) && isProtected(guarded, l))) {
            if (toggled) (RedirectionOff ? RevertRedirection() : DisableRedirection());
            continue;
        }

        Handler h;
        if (icontains(l, SystemFolder)) {
            // 6: files of the system folder; components by their shared count.
            // A 32-bit file of a 64-bit Windows is the one in SysWOW64, never the
            // 64-bit file of the same name.
            if (std::string v = FileInView(l, is64); v != l) {
                l = v;
                entry = l;
            }
            if (lacksComponentExtension(l)) {
                removeComponent(h, l, reg, is64);
            } else {
                std::string n = l;
                std::size_t p = ifind(l, SystemFolder);
                if (RunningUnderWow64 && p != npos)
                    n = l.substr(0, p) + (is64 ? SystemFolder : SysWow64Folder) + l.substr(p + SystemFolder.size());
                if (AdjustSharedDllCount(n, is64) == 2) removeComponent(h, l, reg, is64);
            }
        } else if (isWildcardLine(l) || lacksComponentExtension(l)) {
            // 7: plain files and wildcard groups, then their VirtualStore copies.
            removePathOrGroup(h, l);
            if (h.error) handOn(entry);
            h.error = 0;
            if (!VirtualStoreBase.empty() && !InstallFolderLeaf.empty() && !cur.empty() && icontains(l, cur) &&
                icontains(cur, ProgramFilesFolder) && l.size() > cur.size()) {
                std::string v = vsCopy + l.substr(ifind(l, cur) + cur.size());
                if (FolderExists(vsCopy)) {
                    VirtualStoreUsed = true;
                    entry = v;
                    removePathOrGroup(h, v);
                }
            }
        } else if (!icontains(l, cur) || cur.empty()) {
            // 8: a shared component elsewhere.
            if (AdjustSharedDllCount(l, is64) == 2) removeComponent(h, l, reg, is64);
        } else {
            removeComponent(h, l, reg, is64);
        }

        // 11: what is in use waits for the restart.
        if (h.error) handOn(entry);

        // 9: bookkeeping.
        if (FirstSetupFolderLine == -1) {
            entry.clear();
        } else if ((!cur.empty() && icontains(entry, cur)) ||
                   (!VirtualStoreBase.empty() && !InstallFolderLeaf.empty() && icontains(entry, vsCopy))) {
            entry.clear();
        }
        // 10.
        if (toggled) (RedirectionOff ? RevertRedirection() : DisableRedirection());
    }

    // The definition file and the setup tool's data files; one in use goes at the restart.
    auto removeData = [&](const std::string& path) {
        pf.setFileAttributes(path, ATTR_NORMAL);
        if (!pf.deleteFile(path) && inUseError(FileErrorNumber(pf.lastFileError()))) {
            ReplaceFileAtRestart(OsPlatform, WindowsFolder, path, "");
            RestartNeeded = 1;
            UninstQuestion.List3.push_back(path);
        }
    };
    if (!trim(UninstQuestion.UninstallSettingsFile).empty()) removeData(UninstQuestion.UninstallSettingsFile);
    if (!trim(cur).empty())
        for (const char* name : {"QVLregisf.dat", "qvlprocren1.dat", "qvlprocren2.dat", "qvlprocren3.dat",
                                 "qvlprocren4.dat", "qvlprocren5.dat", "QVLExtraProc.exe"})
            removeData(cur + "\\" + name);

    // The setup-created folders that remain, last-listed first.
    if (FirstSetupFolderLine != -1) {
        auto& list2 = UninstQuestion.List2;
        for (int i = count - 1; i >= FirstSetupFolderLine; --i) {
            const std::string& e = UninstallFileList[static_cast<std::size_t>(i)];
            if (e.empty()) continue;
            bool known = false;
            for (const std::string& item : list2)
                if (icontains(e, item)) known = true;
            if (!known) list2.push_back(e);
        }
    }
    UninstallFileList.clear();
    UninstallFileCount = 0;
}

void ResetFileStepState() {
    FirstSetupFolderLine = -1;
    VirtualStoreUsed = false;
    RedirectionOff = false;
}

}  // namespace unin
