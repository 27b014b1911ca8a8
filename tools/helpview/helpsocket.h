// Where the help viewer's IPC socket lives: shared by the viewer (which serves on
// it) and by the program's help link (which connects to it and passes the same
// path as the viewer's service name), so that both sides agree.
//
// The socket is a Unix-domain socket in a folder that only the user can enter:
//   1. $XDG_RUNTIME_DIR, when it is a private folder of the user;
//   2. otherwise $XDG_CACHE_HOME/tessaro (default ~/.cache/tessaro), made 0700;
//   3. otherwise /tmp/tessaro-<uid>, made 0700 and checked to be the user's own.
// A candidate is taken only when it is an absolute path without white space (the
// viewer's command line is split at blanks) and the socket path fits a Unix socket
// address. The socket file is named after the program: <appname>-helpview, blanks
// replaced by "_".
//
// Header-only, POSIX only, no toolkit headers.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/privatedir.h"  // ownfolder, makeownfolder

namespace helpsocket_detail {

inline bool plainpath(const std::string& p) {
    if (p.empty() || p[0] != '/') return false;
    for (char c : p)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
    return true;
}

// A folder that is a real directory (not a link), owned by the user and closed to
// group and others.
inline bool privatedir(const std::string& dir) { return ownfolder(dir, 077); }

// Makes dir (mode 0700) when missing; true when it is then a private folder.
inline bool makeprivatedir(const std::string& dir) { return makeownfolder(dir, 077); }

inline bool fits(const std::string& path) {
    return path.size() < sizeof(sockaddr_un{}.sun_path);
}

inline std::string envdir(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace helpsocket_detail

// Socket file name for a program name: appname + "-helpview", blanks as "_".
inline std::string helpsocketname(const std::string& appname) {
    std::string n = appname + "-helpview";
    for (char& c : n)
        if (c == ' ' || c == '\t' || c == '/') c = '_';
    return n;
}

// The private folder for the socket (made when needed); empty when none is usable.
// `name` is the socket file name that must still fit into the address.
inline std::string helpsocketdir(const std::string& name = "TESSARO-helpview") {
    using namespace helpsocket_detail;
    auto usable = [&](const std::string& dir) {
        return plainpath(dir) && fits(dir + "/" + name);
    };
    std::string run = envdir("XDG_RUNTIME_DIR");
    while (run.size() > 1 && run.back() == '/') run.pop_back();
    if (usable(run) && privatedir(run)) return run;

    std::string cache = envdir("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        std::string home = envdir("HOME");
        if (!home.empty() && home[0] == '/') cache = home + "/.cache";
    }
    while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
    if (!cache.empty() && usable(cache + "/tessaro")) {
        // The cache folder itself may be missing; it is made private like the XDG
        // base folders are.
        struct stat st {};
        if (stat(cache.c_str(), &st) != 0) mkdir(cache.c_str(), 0700);
        if (makeprivatedir(cache + "/tessaro")) return cache + "/tessaro";
    }

    std::string tmp = "/tmp/tessaro-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (usable(tmp) && makeprivatedir(tmp)) return tmp;
    return {};
}

// Full path of the viewer's socket for a program name; empty when no private
// folder can be had.
inline std::string helpsocketpath(const std::string& appname) {
    std::string name = helpsocketname(appname);
    std::string dir = helpsocketdir(name);
    return dir.empty() ? std::string() : dir + "/" + name;
}

// The viewer's check of a socket path it is given: absolute, without white space,
// fitting a socket address, in a private folder of the user.
inline bool helpsocketsafe(const std::string& path) {
    using namespace helpsocket_detail;
    if (!plainpath(path) || !fits(path)) return false;
    std::string::size_type slash = path.rfind('/');
    if (slash + 1 >= path.size()) return false;
    std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    return privatedir(dir);
}
