#include "core/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/privatedir.h"  // makeownfolder
#include "core/ui.h"          // msgbox
#include "core/textutil.h"  // copytext

namespace fs = std::filesystem;

namespace {

std::string forced;

// An environment value that names an absolute folder, without trailing "/".
std::string absenv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    std::string s = v;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

void setprogdir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    copytext(progdir, dir.string().c_str());
}

void setwritedir(const std::string& dir) { forced = dir; }

std::string fallbackdir() {
    std::string base = absenv("XDG_DATA_HOME");
    if (base.empty()) {
        if (std::string home = absenv("HOME"); !home.empty()) base = home + "/.local/share";
    }
    std::string dir;
    if (!base.empty()) {
        std::error_code ec;
        fs::create_directories(base, ec);
        dir = base + "/tessaro";
    } else {
        // No home: a folder of this user's own in the shared temporary folder.
        // Its name holds the user id, so each user has one, and one made by
        // someone else is refused below rather than shared.
        std::error_code ec;
        std::string tmp = fs::temp_directory_path(ec).string();
        if (ec || tmp.empty() || tmp[0] != '/') tmp = "/tmp";
        while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
        dir = tmp + "/tessaro-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    // Said once while the folder stays refused, not at every file written.
    static std::string warned;
    if (makeownfolder(dir)) {
        warned.clear();
        return dir;
    }
    if (warned != dir) {
        warned = dir;
        msgbox("Folder " + dir + " is not a private folder of this user - files are not written there",
               "Message");
    }
    return {};
}

ProgramFolders programfolders() { return ProgramFolders{progdir, forced}; }

std::string writedir(const ProgramFolders& folders) {
    if (!folders.write.empty()) return folders.write;
    if (!folders.program.empty() && access(folders.program.c_str(), W_OK) == 0) return folders.program;
    return fallbackdir();
}

std::string progfile(const ProgramFolders& folders, const std::string& name) {
    std::string shipped = folders.program + "/" + name;
    std::string dir = writedir(folders);
    if (dir == folders.program || dir.empty()) return shipped;
    std::string own = dir + "/" + name;
    std::error_code ec;
    if (!fs::exists(own, ec) && fs::exists(shipped, ec)) return shipped;
    return own;
}

std::string ownfile(const ProgramFolders& folders, const std::string& name) {
    std::string dir = writedir(folders);
    return dir.empty() ? std::string() : dir + "/" + name;
}

std::FILE* fopennofollow(const std::string& path, const char* mode) {
    int flags = O_NOFOLLOW | O_CLOEXEC;
    const char* how = "r";
    switch (mode[0]) {
        case 'r': flags |= O_RDONLY; break;
        case 'w': flags |= O_WRONLY | O_CREAT | O_TRUNC; how = "w"; break;
        case 'a': flags |= O_WRONLY | O_CREAT | O_APPEND; how = "a"; break;
        default: return nullptr;
    }
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, how);
    if (!f) close(fd);
    return f;
}

void progpath(const ProgramFolders& folders, char* out, const char* name) {
    copytext(out, 256, progfile(folders, name).c_str());
}
