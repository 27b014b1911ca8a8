/*
 * Opens and drives the output sinks behind OutFile: a file written through SaveFile, a printer
 * device node accepted by its device numbers, or a pipe into a spawned `lp`. Each OutFile sends
 * write, tell, seek and close either to its SaveFile or to its raw descriptor. Closing a spooler
 * pipe also reaps the child and folds its exit status into the result. A thread-local string keeps
 * the system's reason for the first failure since the last OutFile was constructed, and outfailed
 * appends it to a message.
 */
#include "output/outfile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/getfname.h"
#include "core/output_state.h"
#include "core/savefile.h"
#include "output/outjob.h"

extern char** environ;

namespace {
// Cleared by both OutFile constructors, so it only describes failures of the most recently opened
// output on this thread.
thread_local std::string outfailure;  // see outfailed

// Only the first reason is kept: when a write fails and the close then fails too, the write's
// reason is the one reported.
void noteoutfailure(const std::string& why) {
    if (outfailure.empty()) outfailure = why;
}
}  // namespace

std::string outfailed(const std::string& message) {
    return outfailure.empty() ? message : message + ": " + outfailure;
}

OutFile::OutFile(int fd, pid_t child) : fd_(fd), child_(child) { outfailure.clear(); }

OutFile::OutFile(std::unique_ptr<SaveFile> save) : save_(std::move(save)) { outfailure.clear(); }

OutFile::~OutFile() { close(false); }

bool OutFile::isopen() const { return save_ ? save_->isopen() : fd_ >= 0; }

bool OutFile::write(const void* data, std::size_t n) {
    if (save_) {
        if (save_->write(data, n)) return true;
        noteoutfailure(savefailure());
        return false;
    }
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t k = ::write(fd_, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            noteoutfailure(std::strerror(errno));
            return false;
        }
        // A write that accepts zero bytes fails without noting a reason, so outfailed then returns
        // the message alone.
        if (k == 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

long long OutFile::tell() const {
    if (save_) return save_->tell();
    if (fd_ < 0) return -1;
    return ::lseek(fd_, 0, SEEK_CUR);
}

bool OutFile::seek(long long pos) {
    if (save_) return save_->seek(pos);
    if (fd_ < 0 || pos < 0) return false;
    return ::lseek(fd_, off_t(pos), SEEK_SET) == off_t(pos);
}

// With a SaveFile, a second close finds it no longer open and returns false. A descriptor is set
// to -1 after closing, so a second close of a plain file or pipe returns true.
bool OutFile::close(bool keep) {
    bool ok = true;
    if (save_) {
        if (!save_->isopen()) return false;
        if (keep) {
            if (save_->commit()) return true;
            noteoutfailure(savefailure());
            return false;
        }
        save_->discard();
        return false;
    }
    if (fd_ >= 0) {
        ok = ::close(fd_) == 0;
        if (!ok) noteoutfailure(std::strerror(errno));
        fd_ = -1;
    }
    if (child_ > 0) {
        int status = 0;
        pid_t r;
        // Retried on EINTR so a signal cannot leave the spooler unreaped; the child is forgotten
        // either way, so the wait happens only once.
        do r = ::waitpid(child_, &status, 0);
        while (r < 0 && errno == EINTR);
        child_ = -1;
        // Only a normal exit with status 0 counts. An exit status of 1, or death by a signal,
        // makes close return false even when the pipe itself closed cleanly.
        const bool spooled = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!spooled) noteoutfailure("the print spooler lp ended with an error");
        ok = ok && spooled;
    }
    return ok;
}

namespace {

// Linux's device numbers of printers: the parallel port printers lp0, lp1, ...
// and the USB printer class (usb/lp0 ... usb/lp15). Serial ports are not
// taken: a serial printer needs its line set up, and the same major numbers
// hold the consoles.
constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;
constexpr unsigned kUsbPrinterMinors = 16;

// Letters and digits only: "lp0" passes, while "usb/lp0" or "../sda" is refused and the page goes
// to the spooler instead.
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
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto fd 0 gives lp its standard input
    // without inheriting that flag.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_init(&attr);
    // Resets SIGPIPE to its default in lp, since the ignore set just above would otherwise be
    // inherited by the child.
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
    // The read end is already closed in this process, so lp holds the only reader and an early
    // exit of lp turns later writes into EPIPE errors.
    if (rc != 0) {
        ::close(fds[1]);
        return nullptr;
    }
    return new OutFile(fds[1], pid);
}

}  // namespace

// Standins are checked first, so any character device listed counts. Otherwise, major 180 with
// minor 3 is a printer, while minor 16 is not.
bool printerdevice(const struct stat& st, const std::vector<dev_t>& standins) {
    if (!S_ISCHR(st.st_mode)) return false;
    for (dev_t d : standins)
        if (st.st_rdev == d) return true;
    const unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
    return maj == kParallelPrinterMajor || (maj == kUsbPrinterMajor && min < kUsbPrinterMinors);
}

OutFile* openport(const char* port, const std::string& devdir, const std::vector<dev_t>& standins,
                  PortFailure* failure) {
    auto fail = [&](PortFailure f) -> OutFile* {
        if (failure) *failure = f;
        return nullptr;
    };
    // Reset first, so a successful open leaves None.
    if (failure) *failure = PortFailure::None;
    if (portname(port)) {
        std::string path = devdir + "/" + port;
        struct stat st;
        // lstat reports a link as a link, not as its target, so printerdevice refuses it because
        // it is not a character device.
        if (::lstat(path.c_str(), &st) == 0) {
            // Only a printer is a port: a link, a file, a disk or any other
            // device by that name (the kernel log, memory, a watchdog, a SCSI
            // disk's command channel) is never opened.
            if (!printerdevice(st, standins)) return fail(PortFailure::NotPrinter);
            // O_NONBLOCK makes opening a device that nobody reads fail at once; O_NOFOLLOW turns a
            // link swapped in after the check into ELOOP, which is reported as NotPrinter.
            int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return fail(errno == ELOOP ? PortFailure::NotPrinter : PortFailure::OpenFailed);
            // Checked again on what was opened: the name may have changed meanwhile.
            struct stat opened;
            if (::fstat(fd, &opened) != 0 || !printerdevice(opened, standins) || opened.st_rdev != st.st_rdev) {
                ::close(fd);
                return fail(PortFailure::NotPrinter);
            }
            // Blocking mode is restored, so later writes wait for the printer instead of failing
            // with EAGAIN.
            int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return new OutFile(fd);
        }
    }
    // Also reached when lstat fails for any reason other than a missing node.
    OutFile* f = spooler();
    return f ? f : fail(PortFailure::NoSpooler);
}

OutFile* createfile(const char* path) {
    auto save = std::make_unique<SaveFile>(path ? path : "");
    if (!save->isopen()) return nullptr;
    return new OutFile(std::move(save));
}

// The job forgets the file before closing it, so it never holds a deleted pointer. A job without a
// file counts as success.
bool closeoutfile(OutputJob& job, bool keep) {
    OutFile* f = job.file;
    job.file = nullptr;
    if (!f) return true;
    bool ok = f->close(keep);
    delete f;
    return ok;
}

// Closing with keep false drops a file that was still open.
OutputJob::~OutputJob() { closeoutfile(*this, false); }

namespace {

// The device description that a repaint of a pattern window changes while the
// file dialog is open.
struct SavedOutput {
    int outbw, outactive, device;
    double outdpi;
    int linedots;
    double centrex, centrey;

    explicit SavedOutput(const OutputState& o)
        : outbw(o.outbw), outactive(o.outactive), device(o.device), outdpi(o.outdpi), linedots(o.linedots),
          centrex(o.centrex), centrey(o.centrey) {}
    void restore(OutputState& o) const {
        o.outbw = outbw;
        o.outactive = outactive;
        o.device = device;
        o.outdpi = outdpi;
        o.linedots = linedots;
        o.centrex = centrex;
        o.centrey = centrey;
    }
};

}  // namespace

bool outputfname(OutputState& o, DocumentState& state, const char* title, const char* ext, const char* typname,
                 char* path) {
    const SavedOutput saved(o);
    // A cancel returns here before restore, so the dialog's changes to o remain.
    if (!getfname(state, 1, title, ext, typname, path)) return false;
    saved.restore(o);
    return true;
}
