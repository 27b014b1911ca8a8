#include "output/outfile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "core/output_state.h"

extern char** environ;

bool OutFile::write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t k = ::write(fd_, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

long long OutFile::tell() const {
    if (fd_ < 0) return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

bool OutFile::seek(long long pos) {
    if (fd_ < 0 || pos < 0) return false;
    return ::lseek(fd_, off_t(pos), SEEK_SET) == off_t(pos);
}

bool OutFile::close() {
    bool ok = true;
    if (fd_ >= 0) {
        ok = ::close(fd_) == 0;
        fd_ = -1;
    }
    if (child_ > 0) {
        int status = 0;
        pid_t r;
        do r = ::waitpid(child_, &status, 0);
        while (r < 0 && errno == EINTR);
        child_ = -1;
        ok = ok && r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

namespace {

bool portname(const char* port) {
    if (!port || !*port) return false;
    for (const char* p = port; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Starts `lp` with its standard input on a pipe; the write end or null.
OutFile* spooler() {
    // A spooler that ends early must turn further writes into errors, not
    // end the program.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_init(&attr);
    sigset_t deflt;
    sigemptyset(&deflt);
    sigaddset(&deflt, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &deflt);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    char name[] = "lp";
    char* argv[] = {name, nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "lp", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return nullptr;
    }
    return new OutFile(fds[1], pid);
}

}  // namespace

OutFile* openport(const char* port, const std::string& devdir) {
    if (portname(port)) {
        std::string path = devdir + "/" + port;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return nullptr;
            int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return new OutFile(fd);
        }
    }
    return spooler();
}

OutFile* createfile(const char* path) {
    struct stat st;
    if (::lstat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return nullptr;
        ::unlink(path);
    }
    // Exclusive creation: whatever appeared there meanwhile is not written through.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return new OutFile(fd);
}

bool closeoutfile() {
    OutFile* f = outstate.outfile;
    outstate.outfile = nullptr;
    if (!f) return true;
    bool ok = f->close();
    delete f;
    return ok;
}
