// The folders no removal may touch: the system's folders, every known folder
// the shell names, the user profiles and the folders that hold each user's own
// files in every profile. A folder that is one of them, or that holds one, is
// protected; a folder below one of them (a product installed in the user's
// AppData\Local\Programs, say) is an ordinary folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// The protected folders of a run, worked out once. Every text is resolved
// (ResolvePath) and kept in the system's upper case for the comparisons.
struct ProtectedFolders {
    // Folders protected with every folder that holds them.
    std::vector<std::string> folders;
    // The user profiles (this user's, the profile list's, each folder of the
    // profiles folder counts as one too) and the folder holding them.
    std::vector<std::string> profiles;
    std::string profilesFolder;
    // Paths relative to a profile of the folders that hold a user's own files
    // (the shell's folders of this user that lie in its profile, and the
    // system's default places of the known folders): protected in every profile.
    std::vector<std::string> perUser;
    // This user's profile as resolved (not upper-cased); empty when unknown.
    std::string profile;

    // The text of a resolved folder names a protected folder or one that holds one.
    bool names(const std::string& resolved) const;
    // ... by its text or by the place it really lies.
    bool guards(const std::string& resolved) const;
};

// The protected folders: those of the living ProtectedFoldersScope, or worked
// out anew outside one.
std::shared_ptr<const ProtectedFolders> CurrentProtectedFolders(UninstallRun& run);

// The places relative to a profile where Windows keeps a user's own folders by
// default (the known folders' default places, each from its definition: the
// parent folder's place in the profile and the relative path).
const std::vector<std::string>& DefaultPerUserFolders();

// The default places of the known folders all users share, each below the
// folder its definition names as its parent.
struct SharedDefaultFolder {
    enum class Anchor { ProgramData, Public, ProgramFiles, Windows };
    Anchor anchor;
    const char* relative;
};
const std::vector<SharedDefaultFolder>& DefaultSharedFolders();
// The localized resources folder of each user interface language the system
// lists: the Windows folder's Resources and the language as four hex digits
// ("Resources\\0409"), relative to the Windows folder.
std::vector<std::string> LocalizedResourcesFolders();

// A folder that no wildcard or recursive deletion may touch: a drive or share
// root, or one of the protected folders above or a folder that holds one. The
// folder is resolved first and judged also by the place it really lies; a path
// the uninstaller refuses to read (not fully qualified, a NUL, a device or
// stream name) counts as protected.
bool IsProtectedFolder(UninstallRun& run, const std::string& folder);
// While one lives, the protected folders are worked out once (the shell's
// folders and where they really lie do not change during a run; the system
// takes a while for each) and every path is judged against that set.
class ProtectedFoldersScope {
public:
    ProtectedFoldersScope();
    ~ProtectedFoldersScope();
    ProtectedFoldersScope(const ProtectedFoldersScope&) = delete;
    ProtectedFoldersScope& operator=(const ProtectedFoldersScope&) = delete;
};
// The folders of a list, resolved, that are not protected (in list order).
std::vector<std::string> UnprotectedFolders(UninstallRun& run, const std::vector<std::string>& folders);

}  // namespace unin
