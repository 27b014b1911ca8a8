#include "core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/helpers.h"

namespace fs = std::filesystem;

namespace {
std::string forced;
}

void setprogdir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    copytext(progdir, dir.string().c_str());
}

void setwritedir(const std::string& dir) { forced = dir; }

std::string writedir() {
    if (!forced.empty()) return forced;
    if (progdir[0] && access(progdir, W_OK) == 0) return progdir;
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    fs::path dir = fs::path(base) / "tessaro";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string progfile(const std::string& name) {
    std::string shipped = std::string(progdir) + "/" + name;
    std::string dir = writedir();
    if (dir == progdir) return shipped;
    std::string own = dir + "/" + name;
    std::error_code ec;
    if (!fs::exists(own, ec) && fs::exists(shipped, ec)) return shipped;
    return own;
}
