#include "uninstaller/guard.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "uninstaller/folders.h"
#include "uninstaller/paths.h"
#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

constexpr std::size_t npos = std::string::npos;

const char* const ProfileListKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const char* const UserShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

bool isRoot(const std::string& f) {
    if (f.size() >= 2 && f.size() <= 3 && f[1] == ':') return true;   // a drive
    if (f.size() > 2 && f[0] == '\\' && f[1] == '\\')                 // a share
        return std::count(f.begin() + 2, f.end(), '\\') <= 1;
    return false;
}

// u is folder or lies below it (both upper-cased, without a trailing "\"
// except a drive root).
bool atOrInside(const std::string& u, const std::string& folder) {
    if (folder.empty() || u.size() < folder.size() || u.compare(0, folder.size(), folder) != 0) return false;
    return u.size() == folder.size() || u[folder.size()] == '\\' || folder.back() == '\\';
}

// The %NAME% parts of a text from the environment, %USERPROFILE% as the given
// profile; false when a name is unknown.
bool expandVariables(const std::string& text, const std::string& profile, std::string& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        if (open == npos) break;
        const std::size_t close = text.find('%', open + 1);
        if (close == npos) break;
        out += text.substr(pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        std::string value = iequals(name, "USERPROFILE") && !profile.empty()
                                ? profile
                                : trim(platform().environmentVariable(name));
        if (value.empty()) return false;
        out += value;
        pos = close + 1;
    }
    out += text.substr(pos);
    return true;
}

// The shell's special folders (CSIDL), where the system names no known folders:
// Program Files (both), Common Files (both), the profile, and the shell's own
// folders for this user and all users.
const int ShellFolders[] = {0x26, 0x2A, 0x2B, 0x2C, 0x28, 0x00, 0x02, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0D,
                            0x0E, 0x10, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F,
                            0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x2D, 0x2E, 0x2F, 0x30, 0x35, 0x36, 0x37};

class Builder {
public:
    ProtectedFolders build(UninstallRun& run) {
        Platform& pf = platform();
        // This user's profile and the folder that holds the profiles.
        std::string profile;
        if (ResolvePath(SpecialFolderPath(0x28), profile) && !isRoot(profile)) {
            g_.profile = profile;
            g_.profilesFolder = pf.upperName(folderOf(profile));
            addProfile(profile);
        }
        // The system's folders, the shell's special folders and every known
        // folder, each also where it really lies.
        std::vector<std::string> list = {run.WindowsFolder, run.SystemFolder, run.SysWow64Folder,
                                         run.ProgramFilesFolder, run.TempFolderPath};
        // The known folders hold every special folder; a system without them
        // (before Vista) is asked for the special folders one by one, which
        // takes the shell much longer.
        std::vector<std::string> known = pf.knownFolderPaths();
        if (known.empty())
            for (int csidl : ShellFolders) known.push_back(SpecialFolderPath(csidl));
        list.insert(list.end(), known.begin(), known.end());
        for (const std::string& f : list) {
            const std::string r = addFolder(f, true);
            // A folder of this user's profile is one of every profile's.
            if (!r.empty() && !g_.profile.empty() && IsInside(r, g_.profile))
                addPerUser(r.substr(g_.profile.size() + 1));
        }
        for (const std::string& rel : DefaultPerUserFolders()) addPerUser(rel);
        sharedDefaults(run);
        otherProfiles();
        return std::move(g_);
    }

private:
    // Adds a folder as resolved (and where it really lies); the resolved text,
    // empty when the path is none the uninstaller reads.
    std::string addFolder(const std::string& path, bool withReal) {
        std::string r;
        if (trim(path).empty() || !ResolvePath(path, r)) return {};
        if (!add(g_.folders, r)) return r;
        if (withReal) {
            const std::string real = platform().finalPathName(r);
            if (!real.empty()) add(g_.folders, real);
        }
        return r;
    }
    void addProfile(const std::string& resolved) {
        if (!add(g_.profiles, resolved)) return;
        const std::string real = platform().finalPathName(resolved);
        if (!real.empty()) add(g_.profiles, real);
    }
    void addPerUser(const std::string& rel) {
        if (!trim(rel).empty()) add(g_.perUser, rel);
    }
    // Adds the upper-cased text unless it is there; false when it was.
    static bool add(std::vector<std::string>& to, const std::string& text) {
        std::string u = platform().upperName(text);
        while (u.size() > 3 && u.back() == '\\') u.pop_back();
        if (std::find(to.begin(), to.end(), u) != to.end()) return false;
        to.push_back(std::move(u));
        return true;
    }

    // The default places of the known folders that all users share, below
    // each place the system may give their parent folder: the protection holds
    // also where the system does not name the known folder itself.
    void sharedDefaults(UninstallRun& run) {
        using A = SharedDefaultFolder::Anchor;
        Platform& pf = platform();
        std::map<A, std::vector<std::string>> anchors;
        auto anchor = [&](A a, const std::string& path) {
            std::string r;
            if (trim(path).empty() || !ResolvePath(path, r) || isRoot(r)) return;
            auto& list = anchors[a];
            for (const std::string& known : list)
                if (SamePath(known, r)) return;
            list.push_back(r);
        };
        const std::string drive = trim(pf.environmentVariable("SystemDrive"));
        for (const char* name : {"ProgramData", "ALLUSERSPROFILE"})
            anchor(A::ProgramData, pf.environmentVariable(name));
        if (!drive.empty()) anchor(A::ProgramData, drive + "\\ProgramData");
        anchor(A::Public, pf.environmentVariable("PUBLIC"));
        if (!g_.profile.empty()) anchor(A::Public, folderOf(g_.profile) + "\\Public");
        for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
            anchor(A::ProgramFiles, pf.environmentVariable(name));
        anchor(A::ProgramFiles, run.ProgramFilesFolder);
        anchor(A::Windows, run.WindowsFolder);
        for (const SharedDefaultFolder& f : DefaultSharedFolders())
            for (const std::string& root : anchors[f.anchor]) addFolder(AddBackslash(root) + f.relative, true);
        // The localized resources folder, which some systems name no place for.
        for (const std::string& rel : LocalizedResourcesFolders())
            for (const std::string& root : anchors[A::Windows]) addFolder(AddBackslash(root) + rel, true);
    }

    // The other users' profiles (the profile list of the registry), their shell
    // folders where their settings are loaded, and the folders of each profile
    // that are links to other places (those places are theirs too).
    void otherProfiles() {
        Platform& pf = platform();
        std::vector<std::string> sids;
        pf.regEnumKeys(HKEY_LOCAL_MACHINE_, ProfileListKey, RegView::View64, sids);
        std::vector<std::string> roots;
        if (!g_.profile.empty()) roots.push_back(g_.profile);
        for (const std::string& sid : sids) {
            RegValue v;
            if (pf.regQueryValue(HKEY_LOCAL_MACHINE_, std::string(ProfileListKey) + "\\" + sid, "ProfileImagePath",
                                 RegView::View64, v) != 0 ||
                (v.type != REG_SZ_ && v.type != REG_EXPAND_SZ_))
                continue;
            std::string path, profile;
            if (!expandVariables(v.data, {}, path) || !ResolvePath(path, profile) || isRoot(profile)) continue;
            addProfile(profile);
            if (std::find(roots.begin(), roots.end(), profile) == roots.end()) roots.push_back(profile);
            // Where the user's settings are loaded, the folders the shell gives
            // that user.
            const std::string key = sid + "\\" + UserShellFoldersKey;
            std::vector<std::string> names;
            if (pf.regEnumValues(HKEY_USERS_, key, RegView::View64, names) != 0) continue;
            for (const std::string& name : names) {
                RegValue f;
                std::string expanded;
                if (pf.regQueryValue(HKEY_USERS_, key, name, RegView::View64, f) != 0 ||
                    (f.type != REG_SZ_ && f.type != REG_EXPAND_SZ_) || !expandVariables(f.data, profile, expanded))
                    continue;
                const std::string r = addFolder(expanded, false);
                if (!r.empty() && IsInside(r, profile)) addPerUser(r.substr(profile.size() + 1));
            }
        }
        for (const std::string& root : roots) {
            std::vector<FoundFile> children;
            if (!pf.findFiles(AddBackslash(root) + "*", children)) continue;
            for (const FoundFile& c : children)
                if ((c.attributes & ATTR_DIRECTORY) && (c.attributes & ATTR_REPARSE_POINT)) {
                    const std::string real = pf.finalPathName(AddBackslash(root) + c.name);
                    if (!real.empty()) add(g_.folders, real);
                }
        }
    }

    ProtectedFolders g_;
};

// The protected folders of a ProtectedFoldersScope, kept for the folders they
// were worked out from.
int guardScopes = 0;
std::shared_ptr<const ProtectedFolders> scopedGuard;
std::string scopedGuardKey;

}  // namespace

const std::vector<std::string>& DefaultPerUserFolders() {
    // Each stands with the folders that hold it (AppData\Local\Programs\Common
    // for AppData, AppData\Local and AppData\Local\Programs).
    static const std::vector<std::string> folders = {
        "AppData\\Local\\Programs\\Common",
        "AppData\\LocalLow",
        "AppData\\Local\\Temp",
        "AppData\\Local\\VirtualStore\\Program Files",
        "AppData\\Local\\VirtualStore\\Program Files (x86)",
        "AppData\\Local\\Microsoft\\Windows\\Burn\\Burn",
        "AppData\\Local\\Microsoft\\Windows\\History",
        "AppData\\Local\\Microsoft\\Windows\\INetCache",
        "AppData\\Local\\Microsoft\\Windows\\INetCookies",
        "AppData\\Local\\Microsoft\\Windows\\GameExplorer",
        "AppData\\Local\\Microsoft\\Windows\\RoamingTiles",
        "AppData\\Local\\Microsoft\\Windows\\Application Shortcuts",
        "AppData\\Local\\Microsoft\\Windows Sidebar\\Gadgets",
        "AppData\\Local\\Microsoft\\Windows Photo Gallery\\Original Images",
        "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
        "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools",
        "AppData\\Roaming\\Microsoft\\Windows\\Recent\\AutomaticDestinations",
        "AppData\\Roaming\\Microsoft\\Windows\\SendTo",
        "AppData\\Roaming\\Microsoft\\Windows\\Templates",
        "AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts",
        "AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts",
        "AppData\\Roaming\\Microsoft\\Windows\\Libraries",
        // The one library whose place some systems (Wine) give no parent for.
        "AppData\\Roaming\\Microsoft\\Windows\\Libraries\\Videos.library-ms",
        "AppData\\Roaming\\Microsoft\\Windows\\AccountPictures",
        "AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\ImplicitAppShortcuts",
        "AppData\\Roaming\\Microsoft\\Windows\\Themes",
        "AppData\\Roaming\\Microsoft\\Windows\\Cookies",
        "AppData\\Roaming\\Microsoft\\Credentials",
        "AppData\\Roaming\\Microsoft\\Crypto",
        "AppData\\Roaming\\Microsoft\\Protect",
        "AppData\\Roaming\\Microsoft\\SystemCertificates",
        "AppData\\Local\\Microsoft\\Windows\\Ringtones",
        "AppData\\Local\\Microsoft\\Windows\\RoamedTileImages",
        "AppData\\Local\\Microsoft\\Windows\\ConnectedSearch\\History",
        "AppData\\Local\\Microsoft\\Windows\\ConnectedSearch\\Templates",
        "AppData\\Local\\Microsoft\\Windows\\Temporary Internet Files",
        "AppData\\Local\\Desktop",
        "AppData\\Local\\Documents",
        "AppData\\Local\\Favorites",
        "AppData\\Local\\ProgramData",
        "AppData\\Local\\DevelopmentFiles",
        "Desktop",
        "Documents",
        "Downloads",
        "Favorites",
        "Links",
        "Music\\Playlists",
        "Pictures\\Camera Roll",
        "Pictures\\Saved Pictures",
        "Pictures\\Screenshots",
        "Pictures\\Slide Shows",
        "Videos\\Captures",
        "Saved Games",
        "Contacts",
        "Searches",
        "3D Objects",
        "OneDrive\\Documents",
        "OneDrive\\Music",
        "OneDrive\\Pictures\\Camera Roll",
        "Recorded Calls",
        // The older names the system keeps as links in every profile.
        "Application Data",
        "Cookies",
        "Local Settings",
        "My Documents",
        "NetHood",
        "PrintHood",
        "Recent",
        "SendTo",
        "Start Menu",
        "Templates",
    };
    return folders;
}

const std::vector<SharedDefaultFolder>& DefaultSharedFolders() {
    using A = SharedDefaultFolder::Anchor;
    static const std::vector<SharedDefaultFolder> folders = {
        {A::ProgramData, "Microsoft\\Windows\\Ringtones"},
        {A::ProgramData, "Microsoft\\Windows\\DeviceMetadataStore"},
        {A::ProgramData, "Microsoft\\Windows\\RetailDemo"},
        {A::ProgramData, "Microsoft\\Windows\\GameExplorer"},
        {A::ProgramData, "Microsoft\\Windows\\Libraries"},
        {A::ProgramData, "Microsoft\\Windows\\Templates"},
        {A::ProgramData, "Microsoft\\Windows\\Start Menu Places"},
        {A::ProgramData, "Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
        {A::ProgramData, "Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
        {A::ProgramData, "OEM Links"},
        {A::Public, "AccountPictures"},
        {A::Public, "Desktop"},
        {A::Public, "Documents"},
        {A::Public, "Downloads"},
        {A::Public, "Libraries"},
        {A::Public, "Music\\Sample Music"},
        {A::Public, "Music\\Sample Playlists"},
        {A::Public, "Pictures\\Sample Pictures"},
        {A::Public, "Videos\\Sample Videos"},
        {A::Public, "Recorded TV"},
        {A::ProgramFiles, "Windows Sidebar\\Gadgets"},
        {A::ProgramFiles, "ModifiableWindowsApps"},
        {A::Windows, "Resources"},
    };
    return folders;
}

std::vector<std::string> LocalizedResourcesFolders() {
    std::vector<std::string> folders;
    for (std::uint16_t lang : platform().uiLanguages()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(lang));
        const std::string rel = std::string("Resources\\") + hex;
        if (std::find(folders.begin(), folders.end(), rel) == folders.end()) folders.push_back(rel);
    }
    return folders;
}

bool ProtectedFolders::names(const std::string& resolved) const {
    if (resolved.empty() || isRoot(resolved)) return true;
    std::string u = platform().upperName(resolved);
    while (u.size() > 3 && u.back() == '\\') u.pop_back();
    for (const std::string& p : folders)
        if (atOrInside(p, u)) return true;
    for (const std::string& p : profiles)
        if (atOrInside(p, u)) return true;
    if (!profilesFolder.empty() && (atOrInside(profilesFolder, u) || folderOf(u) == profilesFolder)) return true;
    // Below a profile: the folders that hold a user's own files, and every
    // folder on their way.
    auto userFolder = [&](const std::string& root) {
        if (u.size() <= root.size() + 1 || !atOrInside(u, root)) return false;
        const std::string rel = u.substr(root.size() + (root.back() == '\\' ? 0 : 1));
        for (const std::string& r : perUser)
            if (atOrInside(r, rel)) return true;
        return false;
    };
    for (const std::string& p : profiles)
        if (userFolder(p)) return true;
    // Every folder of the profiles folder is a profile.
    if (!profilesFolder.empty() && u.size() > profilesFolder.size() + 1 && atOrInside(u, profilesFolder)) {
        const std::size_t cut = u.find('\\', profilesFolder.size() + 1);
        if (cut != npos && userFolder(u.substr(0, cut))) return true;
    }
    return false;
}

bool ProtectedFolders::guards(const std::string& resolved) const {
    if (names(resolved)) return true;
    const std::string real = platform().finalPathName(resolved);
    return !real.empty() && !SamePath(real, resolved) && names(real);
}

std::shared_ptr<const ProtectedFolders> CurrentProtectedFolders(UninstallRun& run) {
    if (guardScopes == 0) {
        const LongNameCache longNames;
        return std::make_shared<const ProtectedFolders>(Builder().build(run));
    }
    const std::string key = run.WindowsFolder + '|' + run.SystemFolder + '|' + run.SysWow64Folder + '|' +
                            run.ProgramFilesFolder + '|' + run.TempFolderPath;
    if (!scopedGuard || key != scopedGuardKey) {
        const LongNameCache longNames;   // the shell's folders share most of their ways
        scopedGuard = std::make_shared<const ProtectedFolders>(Builder().build(run));
        scopedGuardKey = key;
    }
    return scopedGuard;
}

ProtectedFoldersScope::ProtectedFoldersScope() { ++guardScopes; }
ProtectedFoldersScope::~ProtectedFoldersScope() {
    if (--guardScopes == 0) scopedGuard.reset();
}

bool IsProtectedFolder(UninstallRun& run, const std::string& folder) {
    std::string r;
    if (!ResolvePath(folder, r)) return true;   // a path the uninstaller does not act on
    return CurrentProtectedFolders(run)->guards(r);
}

std::vector<std::string> UnprotectedFolders(UninstallRun& run, const std::vector<std::string>& folders) {
    const auto g = CurrentProtectedFolders(run);
    std::vector<std::string> out;
    for (const std::string& f : folders) {
        std::string r;
        if (ResolvePath(f, r) && !g->guards(r)) out.push_back(r);
    }
    return out;
}

}  // namespace unin
