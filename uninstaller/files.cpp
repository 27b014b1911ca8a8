#include "uninstaller/files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/folders.h"
#include "uninstaller/guard.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/registry.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

bool lacksComponentExtension(const std::string& l) { return !icontains(l, ".DLL") && !icontains(l, ".OCX"); }

// One pass over a folder line: the first in-use error met.
struct Handler {
    int error = 0;
    void note(long systemError) {
        int n = FileErrorNumber(systemError);
        if (IsInUseError(n) && error == 0) error = n;
    }
};

void unregister(UninstallRun& run, const std::string& path, bool is64) {
    if (is64) UnregisterWithRegsvr32(run, run.SystemFolder, path);
    else UnregisterServerInProcess(run, path);
}

// A listed file the step leaves where it is, neither removed nor waiting for
// the restart. The list's paths are also kept in a set (made anew when the
// list was cleared), so that each refusal costs the same however many came
// before.
void refuse(UninstallRun& run, const std::string& path) {
    if (run.RefusedListedFileSet.size() != run.RefusedListedFiles.size())
        run.RefusedListedFileSet =
            std::unordered_set<std::string>(run.RefusedListedFiles.begin(), run.RefusedListedFiles.end());
    if (run.RefusedListedFileSet.insert(path).second) run.RefusedListedFiles.push_back(path);
}

bool isMissing(long systemError) {
    return systemError == ERROR_FILE_NOT_FOUND_ || systemError == ERROR_PATH_NOT_FOUND_;
}

// What became of a file the step meant to delete.
enum class Outcome { Gone, Missing, Queued, Left };

// Deletes a file of an open folder; one in use waits for the restart when
// restartWork allows.
Outcome deleteIn(UninstallRun& run, FolderHandle folder, const std::string& folderPath, const std::string& name,
                 bool restartWork) {
    const long rc = platform().deleteFileIn(folder, name);
    if (rc == 0) {
        run.DeletedFiles.insert(AddBackslash(folderPath) + name);
        return Outcome::Gone;
    }
    if (isMissing(rc)) return Outcome::Missing;
    if (restartWork && IsInUseError(FileErrorNumber(rc)))
        return QueueFileAtRestart(run, folder, folderPath, name) ? Outcome::Queued : Outcome::Left;
    return Outcome::Left;
}

// Hands a folder line that was in use to the restart machinery.
void handOnFolder(UninstallRun& run, const std::string& entry) {
    if (!trim(entry).empty() && FolderExists(entry)) AddDelayedFolder(run, entry);
}

bool isWildcardLine(const std::string& l) { return l.find("*.") != npos; }

// A shared library other programs still count is dealt with: no leftover to
// offer for deletion, nor one that keeps the installation folder.
void keptShared(UninstallRun& run, const std::string& path) {
    if (FileExists(path)) run.UninstQuestion.List3.push_back(path);
}

}  // namespace

int FileErrorNumber(long systemError) {
    switch (systemError) {
        case 0: return 0;
        case ERROR_FILE_NOT_FOUND_: return ErrFileNotFound;
        case ERROR_PATH_NOT_FOUND_:
        case ERROR_INVALID_NAME_:
            return ErrPathNotFound;
        case ERROR_ACCESS_DENIED_:
        case ERROR_SHARING_VIOLATION_:
        case ERROR_LOCK_VIOLATION_:
        case 1224:   // a section of the file is mapped (a loaded program or library)
            return ErrPermissionDenied;
        case ERROR_DIR_NOT_EMPTY_: return ErrPathFileAccess;
        default:
            // Write protection, an overlong path and the rest keep the system's
            // own code, so none of them is taken for a file in use.
            return systemError > 0 ? static_cast<int>(-systemError) : -1;
    }
}

long DeleteFileChecked(UninstallRun& run, const std::string& path, const std::string& base) {
    Platform& pf = platform();
    if (!base.empty() && !NoLinkBelow(path, base)) return 0;   // reached through a link: left alone
    std::uint32_t a = pf.fileAttributes(path);
    if (a == INVALID_ATTRIBUTES) return pf.lastFileError();
    if (a & (ATTR_REPARSE_POINT | ATTR_DIRECTORY)) return 0;
    std::string real;
    FolderHandle folder = pf.openFolder(folderOf(path), real);
    if (!folder) return pf.lastFileError();
    long rc = pf.deleteFileIn(folder, leafOf(path));
    pf.closeFolder(folder);
    if (rc == 0) run.DeletedFiles.insert(path);
    return rc;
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

int AdjustSharedDllCount(UninstallRun& run, const std::string& path, bool view64) {
    if (view64) UseRegistryView64(run);
    else UseRegistryView32(run);
    run.RegValueRead = RegData{};
    ReadRegValue(run, HKEY_LOCAL_MACHINE_, SharedDllsKey, path);
    bool existed = run.RegReadStatus == 0 && !run.RegValueRead.asText().empty();
    std::int32_t count = 0;
    if (existed) {
        count = run.RegValueRead.kind == RegData::Number ? run.RegValueRead.number
                                                     : roundWhole(leadingNumber(run.RegValueRead.text));
    }
    std::int32_t next = count <= 0 ? 0 : count - 1;
    if (next <= 0) {
        if (run.RegReadStatus == 0) DeleteRegValue(run, HKEY_LOCAL_MACHINE_, SharedDllsKey, path);
        return 2;
    }
    std::uint32_t type = REG_DWORD_;
    WriteRegValue(run, HKEY_LOCAL_MACHINE_, SharedDllsKey, path, RegData::ofNumber(next), type);
    return 0;
}

namespace {

// Texts of which it tells whether one starts another (without regard to
// case): each text is found by a running hash of the other's beginnings, so a
// question costs in proportion to the length of the text asked about.
class LeadingTexts {
public:
    void add(const std::string& text) {
        if (text.empty()) return;
        const std::string u = upper(text);
        std::uint64_t h = Offset;
        for (char c : u) h = step(h, c);
        byHash_[h].push_back(u);
    }
    // One of the texts is the start of text (or text itself).
    bool leads(const std::string& text) const {
        if (byHash_.empty()) return false;
        const std::string u = upper(text);
        std::uint64_t h = Offset;
        for (std::size_t i = 0; i < u.size(); ++i) {
            h = step(h, u[i]);
            const auto it = byHash_.find(h);
            if (it == byHash_.end()) continue;
            for (const std::string& t : it->second)
                if (t.size() == i + 1 && u.compare(0, i + 1, t) == 0) return true;
        }
        return false;
    }

private:
    static constexpr std::uint64_t Offset = 14695981039346656037ull;
    static std::uint64_t step(std::uint64_t h, char c) {
        return (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::unordered_map<std::uint64_t, std::vector<std::string>> byHash_;
};

bool isRoot(const std::string& f) {
    if (f.size() >= 2 && f.size() <= 3 && f[1] == ':') return true;   // a drive
    if (f.size() > 2 && f[0] == '\\' && f[1] == '\\')                 // a share
        return std::count(f.begin() + 2, f.end(), '\\') <= 1;
    return false;
}

// The real place a path inside base must have: base's real place plus the rest.
std::string expectedReal(const std::string& path, const std::string& base) {
    std::string realBase = platform().finalPathName(base);
    if (realBase.empty()) return {};
    if (SamePath(path, base)) return realBase;
    return AddBackslash(realBase) + path.substr(AddBackslash(base).size());
}

// The files of a folder whose long names match a pattern, by the system's own
// listing (for a group the step refuses: what it leaves).
void refuseGroup(UninstallRun& run, const std::string& folder, const std::string& pattern) {
    std::vector<FoundFile> found;
    if (!platform().findFiles(AddBackslash(folder) + "*", found)) return;
    for (const FoundFile& f : found)
        if (!(f.attributes & ATTR_DIRECTORY) && NameMatches(pattern, f.name))
            refuse(run, AddBackslash(folder) + f.name);
}

// Deletes the files of one folder whose long names match the pattern. The folder
// is opened once without following a link and judged by where it really lies;
// the files listed there are deleted relative to it (a link as the link itself,
// where the system lets it). Subfolders and the files the pattern does not name
// are left as they are. For a listed group, the files it refuses are listed
// files left.
void deleteGroup(UninstallRun& run, const ProtectedFolders& g, const std::string& folder, const std::string& pattern,
                 const std::string& base, bool listed, bool restartWork = true) {
    Platform& pf = platform();
    std::string windows;
    ResolvePath(run.WindowsFolder, windows);
    auto refused = [&] {
        if (listed) refuseGroup(run, folder, pattern);
    };
    if (g.guards(folder) || IsAtOrInside(folder, windows) || (!base.empty() && !NoLinkBelow(folder, base))) {
        refused();
        return;
    }
    std::string real;
    FolderHandle h = pf.openFolder(folder, real);
    if (!h) {
        if (!isMissing(pf.lastFileError())) refused();
        return;
    }
    bool ok = !g.names(real) && !IsAtOrInside(real, windows);
    if (ok && !base.empty()) {
        std::string expected = expectedReal(folder, base);
        ok = !expected.empty() && SamePath(real, expected);
    }
    std::vector<FoundFile> found;
    if (!ok) {
        pf.closeFolder(h);
        refused();
        return;
    }
    if (pf.listFolder(h, found)) {
        for (const FoundFile& f : found) {
            if (f.attributes & ATTR_DIRECTORY) continue;
            if (!NameMatches(pattern, f.name)) continue;
            // A file of the group in use is deleted at the restart on its own.
            if (deleteIn(run, h, folder, f.name, restartWork) == Outcome::Left && listed)
                refuse(run, AddBackslash(folder) + f.name);
        }
    }
    pf.closeFolder(h);
}

// Deletes a file relative to its folder, opened for it alone (never through a
// link below base); one in use waits for the restart.
Outcome deleteAlone(UninstallRun& run, const std::string& path, const std::string& base) {
    Platform& pf = platform();
    if (!base.empty() && !NoLinkBelow(path, base)) return Outcome::Left;
    std::string real;
    const std::string folderPath = folderOf(path);
    FolderHandle folder = pf.openFolder(folderPath, real);
    if (!folder) return isMissing(pf.lastFileError()) ? Outcome::Missing : Outcome::Left;
    if (!base.empty()) {
        const std::string expected = expectedReal(folderPath, base);
        if (expected.empty() || !SamePath(real, expected)) {
            pf.closeFolder(folder);
            return Outcome::Left;
        }
    }
    const Outcome o = deleteIn(run, folder, folderPath, leafOf(path), true);
    pf.closeFolder(folder);
    return o;
}

// Unregisters when asked, lets messages run and deletes a file (never through
// a link below base); a listed file that stays is one left.
void removeComponent(UninstallRun& run, const std::string& path, bool reg, bool is64, const std::string& base) {
    if (!base.empty() && !NoLinkBelow(path, base)) {
        if (platform().fileAttributes(path) != INVALID_ATTRIBUTES) refuse(run, path);
        return;
    }
    if (reg) unregister(run, path, is64);
    ForgetLongNames();   // the server's own code or regsvr32 ran
    platform().pumpMessages();
    const std::uint32_t a = platform().fileAttributes(path);
    if (a == INVALID_ATTRIBUTES) return;
    if (a & ATTR_DIRECTORY) return;   // a folder of that name is no file of the product
    if (deleteAlone(run, path, base) == Outcome::Left) refuse(run, path);
}

// The folders of the listed files, each opened once for all the lines that
// name files in it. A folder is judged when it is opened: no link below the
// base on its way, and it really lies where the base's real place says. Its
// files are then deleted relative to the open folder, so a link planted on the
// way later changes nothing. A folder that is refused stays refused for the run.
class OpenFolders {
public:
    OpenFolders() = default;
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;
    ~OpenFolders() { closeAll(); }

    // The open folder, or 0 with the error to note (0: left alone, reached
    // through a link).
    FolderHandle get(const std::string& folder, const std::string& base, long& error) {
        for (const Entry& e : open_)
            if (e.folder == folder && e.base == base) {
                error = e.error;
                return e.handle;
            }
        if (open_.size() >= MaxOpen) closeAll();
        Entry e{folder, base, 0, 0};
        e.handle = open(folder, base, e.error);
        open_.push_back(e);
        error = e.error;
        return e.handle;
    }

    // Every folder closed: one still open would stay on the disk until then.
    void closeAll() {
        for (const Entry& e : open_) platform().closeFolder(e.handle);
        open_.clear();
        if (base_) platform().closeFolder(base_);
        base_ = 0;
    }

    // Every folder but the installation folder closed (before a folder below
    // it is removed).
    void closeOthers() {
        for (const Entry& e : open_) platform().closeFolder(e.handle);
        open_.clear();
    }

    // The installation folder (resolved, no link), held open for the lines
    // that lie in it: 0 when it cannot be opened. Opened again after closeAll.
    FolderHandle base(const std::string& folder) {
        if (!base_ && !folder.empty()) {
            std::string real;
            base_ = platform().openFolder(folder, real);
        }
        return base_;
    }

private:
    static constexpr std::size_t MaxOpen = 64;
    struct Entry {
        std::string folder, base;
        FolderHandle handle;
        long error;
    };
    static FolderHandle open(const std::string& folder, const std::string& base, long& error) {
        Platform& pf = platform();
        error = 0;
        if (!base.empty() && !NoLinkBelow(folder, base)) return 0;
        std::string real;
        FolderHandle h = pf.openFolder(folder, real);
        if (!h) {
            error = pf.lastFileError();
            return 0;
        }
        if (!base.empty()) {
            const std::string expected = expectedReal(folder, base);
            if (expected.empty() || !SamePath(real, expected)) {
                pf.closeFolder(h);
                return 0;
            }
        }
        return h;
    }
    std::vector<Entry> open_;
    FolderHandle base_ = 0;
};

// A file, or the line as an empty folder; a the path's attributes as just
// read. A file the step leaves is a listed file left.
void removePath(UninstallRun& run, Handler& h, OpenFolders& folders, const std::string& path, const std::string& base,
                std::uint32_t a) {
    Platform& pf = platform();
    if (a == INVALID_ATTRIBUTES) return;
    if (a & ATTR_DIRECTORY) {
        if (!base.empty() && !NoLinkBelow(path, base)) return;
        folders.closeAll();
        pf.setFileAttributes(path, ATTR_NORMAL);
        if (!pf.removeFolder(path)) h.note(pf.lastFileError());
        ForgetFolder(path);
        return;
    }
    long error = 0;
    const std::string folderPath = folderOf(path);
    FolderHandle folder = folders.get(folderPath, base, error);
    if (!folder) {
        // A folder that cannot even be opened for a file in use: the file waits
        // for the restart by its name.
        if (IsInUseError(FileErrorNumber(error)) && QueueFileAtRestart(run, path)) return;
        if (!isMissing(error)) refuse(run, path);
        return;
    }
    if (deleteIn(run, folder, folderPath, leafOf(path), true) == Outcome::Left) refuse(run, path);
}

// A file (or empty folder) of the VirtualStore copy: what is in use there is
// left, and nothing there counts as a listed file left (the copy is the
// user's, made by the system beside the product).
void removeCopy(UninstallRun& run, OpenFolders& folders, const std::string& path, const std::string& base,
                std::uint32_t a) {
    Platform& pf = platform();
    if (a == INVALID_ATTRIBUTES) return;
    if (a & ATTR_DIRECTORY) {
        if (!NoLinkBelow(path, base)) return;
        folders.closeAll();
        pf.setFileAttributes(path, ATTR_NORMAL);
        pf.removeFolder(path);
        ForgetFolder(path);
        return;
    }
    long error = 0;
    if (FolderHandle folder = folders.get(folderOf(path), base, error))
        deleteIn(run, folder, folderOf(path), leafOf(path), false);
}

}  // namespace

bool QueueFileAtRestart(UninstallRun& run, std::uint64_t folder, const std::string& folderPath,
                        const std::string& name) {
    Platform& pf = platform();
    const std::string path = AddBackslash(folderPath) + name;
    // Waiting for the restart already (a file moved aside, met again among
    // the files of its folder): neither moved nor queued again.
    if (QueuedAtRestart(run, path)) return true;
    std::string queued = path, aside;
    if (folder) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "~QVL%016llX.tmp", static_cast<unsigned long long>(pf.randomNumber()));
        if (pf.renameFileIn(folder, name, buf) == 0) {
            aside = buf;
            queued = AddBackslash(folderPath) + aside;
        }
    }
    if (!ReplaceFileAtRestart(run, run.OsPlatform, run.WindowsFolder, queued, "")) {
        if (!aside.empty()) pf.renameFileIn(folder, aside, name);   // back to its own name
        return false;
    }
    if (run.RestartNeeded == 0) run.RestartNeeded = 1;
    run.UninstQuestion.List3.push_back(queued);
    return true;
}

bool QueueFileAtRestart(UninstallRun& run, const std::string& path) {
    Platform& pf = platform();
    std::string real;
    const FolderHandle folder = pf.openFolder(folderOf(path), real);
    const bool queued = QueueFileAtRestart(run, folder, folderOf(path), leafOf(path));
    if (folder) pf.closeFolder(folder);
    return queued;
}

bool StillListedFile(UninstallRun& run, const std::string& path) {
    if (run.DeletedFiles.contains(path)) return false;
    const std::uint32_t a = platform().fileAttributes(path);
    return a != INVALID_ATTRIBUTES && !(a & ATTR_DIRECTORY);
}

bool IsHarmlessLeftover(const std::string& path) {
    std::string name = upper(leafOf(path));
    for (const char* part : {".GID", ".FTS", ".CHW"})
        if (name.find(part) != npos) return true;
    for (const char* whole : {"THUMBS.DB", "DESKTOP.INI", "QVLPATCH.DAT", "QVLINTUPDRET.DAT"})
        if (name == whole) return true;
    return false;
}

void DeleteMatchingFiles(UninstallRun& run, const std::string& folder, const std::string& pattern,
                         const std::string& base) {
    std::string f, b;
    if (!ResolvePath(folder, f)) return;
    if (!base.empty() && !ResolvePath(base, b)) return;
    deleteGroup(run, *CurrentProtectedFolders(run), f, pattern, b, false);
}

std::vector<ListedLine> RemoveListedFiles(UninstallRun& run) {
    Platform& pf = platform();
    LongNameCache longNames;
    std::vector<ListedLine> recheck;
    run.VirtualStoreUsed = false;
    run.FirstSetupFolderLine = -1;
    run.RefusedListedFiles.clear();
    run.DeletedFiles.clear();
    std::string cur, vsCopy, programFiles, system;
    if (!ResolvePath(run.UninstQuestion.ActualCurDir, cur) || isRoot(cur)) cur.clear();
    ResolvePath(run.ProgramFilesFolder, programFiles);
    ResolvePath(run.SystemFolder, system);
    const auto guard = CurrentProtectedFolders(run);
    const ProtectedFolders& g = *guard;
    // The VirtualStore copy is the user's own folder: used only when neither it
    // nor a folder on its way in the profile is a link.
    if (!run.VirtualStoreBase.empty() && !run.InstallFolderLeaf.empty() && !cur.empty() &&
        IsInside(cur, programFiles) && ResolvePath(run.VirtualStoreBase + "\\" + run.InstallFolderLeaf, vsCopy)) {
        std::uint32_t a = pf.fileAttributes(vsCopy);
        bool usable = a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY) && !(a & ATTR_REPARSE_POINT) &&
                      !g.guards(vsCopy) &&
                      (g.profile.empty() || !IsInside(vsCopy, g.profile) || NoLinkBelow(vsCopy, g.profile));
        if (!usable) vsCopy.clear();
    } else {
        vsCopy.clear();
    }
    // Where the installation folder really lies, for the folder lines' guard.
    const std::string curReal = cur.empty() ? std::string() : pf.finalPathName(cur);
    auto baseFor = [&](const std::string& path) {
        if (IsAtOrInside(path, cur)) return cur;
        if (!vsCopy.empty() && IsAtOrInside(path, vsCopy)) return vsCopy;
        return std::string();
    };
    const int count = std::min<int>(run.UninstallFileCount, static_cast<int>(run.UninstallFileList.size()));
    OpenFolders folders;
    for (int i = 0; i < count; ++i) {
        std::string& entry = run.UninstallFileList[static_cast<std::size_t>(i)];
        std::string l = entry;
        if (upper(trim(l)) == SetupFoldersFlag) {
            run.FirstSetupFolderLine = i + 1;
            continue;
        }

        // Markers.
        bool reg = true;
        bool is64 = run.Mode64Bit == 1 || run.Mode64Bit == 2;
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
            if ((run.Mode64Bit == 1 || run.Mode64Bit == 2) && run.RedirectionOff) toggled = RevertRedirection(run) != 0;
        }
        if (cut("<64BIT>")) {
            is64 = true;
            if (run.Mode64Bit == 0 && run.RunningUnderWow64 && !run.RedirectionOff)
                toggled = DisableRedirection(run) != 0;
        }
        auto restoreRedirection = [&]() {
            if (toggled) (run.RedirectionOff ? RevertRedirection(run) : DisableRedirection(run));
        };

        const bool wild = isWildcardLine(l);
        const bool setupFolderLine = run.FirstSetupFolderLine != -1;
        auto isFolder = [](std::uint32_t a) { return a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY); };
        // The VirtualStore copy of a path strictly inside the installation
        // folder goes too. What is in use there is left: the user may plant a
        // link in the copy before the restart, when the system would delete
        // through it.
        auto removeVirtualStoreCopy = [&](const std::string& path) {
            if (vsCopy.empty() || !IsInside(path, cur) || !FolderExists(vsCopy)) return;
            const std::string v = vsCopy + path.substr(cur.size());
            run.VirtualStoreUsed = true;
            entry = v;
            if (wild) deleteGroup(run, g, folderOf(v), leafOf(v), vsCopy, false, false);
            else if (const std::uint32_t a = pf.fileAttributes(v); !isFolder(a) || !g.guards(v))
                removeCopy(run, folders, v, vsCopy, a);
        };
        // After the separator only what lies in the product is done with.
        auto bookkeeping = [&] {
            if (run.FirstSetupFolderLine == -1 || IsAtOrInside(entry, cur) ||
                (!vsCopy.empty() && IsAtOrInside(entry, vsCopy)))
                entry.clear();
            restoreRedirection();
        };

        // A plain line of the product's own (no component to unregister) goes
        // through the installation folder held open: its entry is deleted where
        // it really lies, in as few questions to the system as a plain deletion
        // asks. Anything else (a link on the way, a short name, an entry in use
        // or of the other kind) takes the long way below.
        std::string c;
        if (!wild && !cur.empty() && !trim(l).empty() && ResolvePathText(l, c) && IsInside(c, cur) &&
            lacksComponentExtension(c) && !IsInside(c, system)) {
            const std::string rel = c.substr(AddBackslash(cur).size());
            bool gone = KnownMissingFolder(folderOf(c), cur);
            // A folder line removes no protected folder (judged by its text and
            // by the place the removal finds it in).
            if (!gone &&
                !(setupFolderLine && (g.names(c) || (!curReal.empty() && g.names(AddBackslash(curReal) + rel))))) {
                folders.closeOthers();
                if (const FolderHandle b = folders.base(cur)) {
                    const long rc = pf.deleteBelow(b, rel, setupFolderLine);
                    if (rc == 0) {
                        if (setupFolderLine) ForgetFolder(c);
                        else run.DeletedFiles.insert(c);
                    } else if (rc == ERROR_PATH_NOT_FOUND_) {
                        NoteMissingFolder(folderOf(c), cur);
                    }
                    gone = rc == 0 || rc == ERROR_FILE_NOT_FOUND_ || rc == ERROR_PATH_NOT_FOUND_;
                }
            }
            if (gone) {
                entry = c;
                removeVirtualStoreCopy(c);
                bookkeeping();
                continue;
            }
        }

        // The line as the system reads it: one folder for the check, the listing
        // and the deletion. A line that is refused, or that names a protected
        // folder, does nothing and is no leftover either.
        std::uint32_t attributes = INVALID_ATTRIBUTES;
        const bool resolved = !trim(l).empty() && ResolvePath(l, c, wild);
        // The long-name lookup's listing gives the entry's attributes when it
        // found it, and tells when it found the path (or a folder on its way)
        // not there: nothing to remove then, nor to ask the system about.
        bool missing = false;
        if (resolved) {
            // A wildcard line's lookup was of its folder.
            attributes = ListedAttributes(wild ? folderOf(c) : c, &missing);
            if (wild) attributes = INVALID_ATTRIBUTES;
            else if (attributes == INVALID_ATTRIBUTES && !missing) attributes = pf.fileAttributes(c);
        }
        if (!resolved || (!wild && isFolder(attributes) && g.guards(c))) {
            entry.clear();
            restoreRedirection();
            continue;
        }
        entry = c;
        // A plain file line not found gone is checked again after the step.
        if (!setupFolderLine && !wild && !missing) recheck.push_back({trim(l), is64});

        Handler h;
        if (!wild && IsInside(c, system)) {
            // Files of the system folder; components by their shared count. A
            // 32-bit file of a 64-bit Windows is the one in SysWOW64.
            c = FileInView(run, c, is64);
            entry = c;
            if (lacksComponentExtension(c) || AdjustSharedDllCount(run, c, is64) == 2)
                removeComponent(run, c, reg, is64, "");
            else keptShared(run, c);
        } else if (wild || lacksComponentExtension(c)) {
            // Plain files and wildcard groups, then their VirtualStore copies.
            if (wild && !missing) deleteGroup(run, g, folderOf(c), leafOf(c), baseFor(folderOf(c)), true);
            else removePath(run, h, folders, c, baseFor(c), attributes);
            if (h.error) handOnFolder(run, entry);
            h.error = 0;
            removeVirtualStoreCopy(c);
        } else if (cur.empty() || !IsInside(c, cur)) {
            // A shared component elsewhere.
            if (AdjustSharedDllCount(run, c, is64) == 2) removeComponent(run, c, reg, is64, baseFor(c));
            else keptShared(run, c);
        } else {
            removeComponent(run, c, reg, is64, cur);
        }

        // A folder in use waits for the restart.
        if (h.error) handOnFolder(run, entry);
        bookkeeping();
    }

    folders.closeAll();

    // The definition file and the setup tool's data files; one in use goes at the restart.
    auto removeData = [&](const std::string& path) {
        std::string r;
        if (ResolvePath(path, r)) {
            // Most of these files are not there: one question tells.
            if (pf.fileAttributes(r) != INVALID_ATTRIBUTES) deleteAlone(run, r, baseFor(r));
            return;
        }
        pf.setFileAttributes(path, ATTR_NORMAL);
        if (!pf.deleteFile(path) && IsInUseError(FileErrorNumber(pf.lastFileError()))) QueueFileAtRestart(run, path);
    };
    if (!trim(run.UninstQuestion.UninstallSettingsFile).empty()) removeData(run.UninstQuestion.UninstallSettingsFile);
    if (!cur.empty())
        for (const char* name : {"QVLregisf.dat", "qvlprocren1.dat", "qvlprocren2.dat", "qvlprocren3.dat",
                                 "qvlprocren4.dat", "qvlprocren5.dat", "QVLExtraProc.exe"})
            removeData(cur + "\\" + name);

    // The setup-created folders that remain, last-listed first; never a
    // protected folder or one that holds the installation folder.
    // A folder whose line holds the text of one already listed (a folder inside
    // it) is not listed again. Lines are resolved, so the text of another line
    // can stand only at their start.
    if (run.FirstSetupFolderLine != -1) {
        auto& list2 = run.UninstQuestion.List2;
        LeadingTexts known;
        for (const std::string& item : list2) known.add(item);
        for (int i = count - 1; i >= run.FirstSetupFolderLine; --i) {
            const std::string& e = run.UninstallFileList[static_cast<std::size_t>(i)];
            if (e.empty()) continue;
            const std::string judged = isWildcardLine(e) ? folderOf(e) : e;
            if (g.guards(judged) || (!cur.empty() && IsAtOrInside(cur, judged))) continue;
            if (known.leads(e)) continue;
            list2.push_back(e);
            known.add(e);
        }
    }
    run.UninstallFileList.clear();
    run.UninstallFileCount = 0;
    return recheck;
}


}  // namespace unin
