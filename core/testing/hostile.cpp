#include "core/testing/hostile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/xattr.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/savefile.h"
#include "core/testing/scripted_ui.h"
#include "core/textfile.h"  // setreadcall

namespace fs = std::filesystem;

namespace {

// Sets what the child meets before it saves.
void arrange(Hostile h, long limit) {
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    rlimit size{rlim_t(limit), rlim_t(limit)};
    switch (h) {
    case Hostile::FullDisk:
        // As the program does: a write beyond the limit fails instead of ending it.
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &size);
        break;
    case Hostile::KilledMidWrite:
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &size);
        break;
    case Hostile::ReadOnlyFolder:
    case Hostile::ReadOnlyFile:
        // Root writes into any folder and any file: the save runs as nobody instead.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ADD_FAILURE() << "cannot become nobody";
        break;
    case Hostile::ForeignFile:
        // A member of the shared group other than the file's owner.
        if (::geteuid() == 0) {
            const gid_t group = kSharedGroup;
            if (::setgroups(1, &group) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ADD_FAILURE() << "cannot become nobody in the shared group";
        }
        break;
    case Hostile::None: break;
    }
}

std::string quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

HostileRun runhostile(Hostile h, const std::string& folder, const std::function<void(ScriptedUi&)>& save,
                      long limit) {
    HostileRun run;
    struct stat before{};
    bool readonly = h == Hostile::ReadOnlyFolder && ::stat(folder.c_str(), &before) == 0;
    if (readonly) ::chmod(folder.c_str(), 0555);
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        arrange(h, limit);
        std::string report;
        {
            ScriptedUi user;
            save(user);
            report += ::testing::Test::HasFailure() || user.pending() ? '1' : '0';
            for (const auto& m : user.messages) report += m.text + '\0';
        }
        const char* p = report.data();
        std::size_t n = report.size();
        while (n > 0) {
            ssize_t k = ::write(fds[1], p, n);
            if (k <= 0) break;
            p += k;
            n -= std::size_t(k);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    ssize_t k;
    while ((k = ::read(fds[0], buf, sizeof buf)) > 0) report.append(buf, std::size_t(k));
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    if (readonly) ::chmod(folder.c_str(), before.st_mode & 07777);
    if (pid < 0) {
        ADD_FAILURE() << "no child process";
        return run;
    }
    run.killed = WIFSIGNALED(status);
    run.failed = report.empty() ? !run.killed : report[0] == '1';
    std::size_t at = 1;
    while (at < report.size()) {
        std::size_t end = report.find('\0', at);
        if (end == std::string::npos) end = report.size();
        run.messages.push_back(report.substr(at, end - at));
        at = end + 1;
    }
    return run;
}

std::string filebytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> savetemps(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(".tessaro-save-", 0) == 0) names.push_back(n);
    }
    return names;
}

namespace {

// The text a hostile save must leave in its target, byte for byte.
const std::string kOldFile = "the old file, kept byte for byte\n";

// Puts the old file in place of target, whatever stood there.
void putoldfile(const fs::path& target) {
    std::error_code ec;
    fs::remove(target, ec);
    std::ofstream(target, std::ios::binary) << kOldFile;
}

std::string shownmessages(const HostileRun& r) {
    std::string shown;
    for (const std::string& m : r.messages) shown += "\n  " + m;
    return shown;
}

// Each hostile condition of a save leaves the old file byte for byte and no
// temporary beside it, with the writer's message; a save killed in mid-write
// leaves its temporary, and the next save writes the whole file (whole).
void expectfailuresleaveold(const HostileSave& s, const fs::path& target, const std::string& whole) {
    const std::string folder = target.parent_path().string();
    struct Case {
        Hostile h;
        const char* name;
        std::string message;
    };
    const std::string reason = s.reasons ? ": " : "";
    const Case cases[] = {
        {Hostile::FullDisk, "full disk", s.writefailed + (s.writereason ? ": File too large" : "")},
        {Hostile::ReadOnlyFolder, "read-only folder", s.openfailed + reason},
        {Hostile::KilledMidWrite, "killed in mid-write", ""},
        {Hostile::ReadOnlyFile, "own file set to 0444", s.openfailed + (s.reasons ? ": the file is read-only" : "")},
        {Hostile::ForeignFile, "another user's 0600 file in a group folder",
         s.openfailed + (s.reasons ? ": Permission denied" : "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putoldfile(target);
        std::unique_ptr<PermissionSetup> setup;
        if (c.h == Hostile::ReadOnlyFile || c.h == Hostile::ForeignFile) {
            setup = std::make_unique<PermissionSetup>(c.h, target.string());
            // Another user's file can be made only by root.
            if (!setup->ok()) continue;
        }
        HostileRun run = runhostile(c.h, folder, s.save, s.limit);
        EXPECT_EQ(filebytes(target.string()), kOldFile);
        EXPECT_FALSE(run.failed);
        if (c.h == Hostile::KilledMidWrite) {
            EXPECT_TRUE(run.killed);
            EXPECT_EQ(savetemps(folder).size(), 1u) << "the cut-off temporary file";
            HostileRun next = runhostile(Hostile::None, folder, s.save, s.limit);
            EXPECT_FALSE(next.killed || next.failed);
            EXPECT_EQ(filebytes(target.string()).size(), whole.size());
        } else {
            EXPECT_FALSE(run.killed);
            // The read-only folder's reason depends on who runs the tests:
            // only its beginning is fixed.
            const bool prefix = s.reasons && c.h == Hostile::ReadOnlyFolder;
            const bool found = prefix ? std::any_of(run.messages.begin(), run.messages.end(),
                                                    [&](const std::string& m) {
                                                        return m.size() > c.message.size() &&
                                                               m.compare(0, c.message.size(), c.message) == 0;
                                                    })
                                      : std::find(run.messages.begin(), run.messages.end(), c.message) !=
                                            run.messages.end();
            EXPECT_TRUE(found) << "message: " << c.message << "; said:" << shownmessages(run);
        }
        EXPECT_TRUE(savetemps(folder).empty());
    }
}

// A whole save that kept the old file's access list, attributes and mode
// (as they were before it), and left no copy of its own in the folder.
void expectsavedasbefore(const HostileRun& run, const fs::path& target, const std::string& whole,
                         const std::vector<std::string>& attrs, const struct stat& before) {
    EXPECT_FALSE(run.killed || run.failed);
    EXPECT_EQ(filebytes(target.string()).size(), whole.size());
    EXPECT_EQ(fileattrs(target.string()), attrs);
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_TRUE(savetemps(target.parent_path().string()).empty());
}

// A file with an access list and an extended attribute keeps both, and its
// mode, through the save.
void expectattributeskept(const HostileSave& s, const fs::path& target, const std::string& whole) {
    SCOPED_TRACE("access list and extended attribute");
    const std::string folder = target.parent_path().string();
    putoldfile(target);
    ASSERT_EQ(std::system(("setfacl -m u:" + std::to_string(kOtherUser) + ":rw " + quoted(target.string())).c_str()), 0);
    ASSERT_EQ(std::system(("setfattr -n user.tessaro.note -v kept " + quoted(target.string())).c_str()), 0);
    const std::vector<std::string> attrs = fileattrs(target.string());
    ASSERT_GE(attrs.size(), 2u);
    struct stat before {};
    ::stat(target.c_str(), &before);
    HostileRun run = runhostile(Hostile::None, folder, s.save, s.limit);
    expectsavedasbefore(run, target, whole, attrs, before);
}

// A new file takes a folder's default access list; the saved file carries
// exactly the old one's, so none here.
void expectfolderdefaultleftout(const HostileSave& s, const fs::path& target, const std::string& whole) {
    SCOPED_TRACE("folder with a default access list, file without one");
    const std::string folder = target.parent_path().string();
    putoldfile(target);
    ::chmod(target.c_str(), 0600);
    struct stat before {};
    ::stat(target.c_str(), &before);
    const std::vector<std::string> attrs = fileattrs(target.string());
    ASSERT_EQ(std::system(("setfacl -d -m u:" + std::to_string(kOtherUser) + ":rwx " + quoted(folder)).c_str()), 0);
    HostileRun run = runhostile(Hostile::None, folder, s.save, s.limit);
    ASSERT_EQ(std::system(("setfacl -k " + quoted(folder)).c_str()), 0);
    expectsavedasbefore(run, target, whole, attrs, before);
}

// Both names of a file with a second name keep naming one file, which holds
// the new content.
void expectsecondnamekept(const HostileSave& s, const fs::path& target, const std::string& whole) {
    SCOPED_TRACE("file with a second name");
    const std::string folder = target.parent_path().string();
    putoldfile(target);
    const fs::path other = target.parent_path() / (target.filename().string() + ".second");
    std::error_code ec;
    fs::remove(other, ec);
    fs::create_hard_link(target, other);
    HostileRun run = runhostile(Hostile::None, folder, s.save, s.limit);
    EXPECT_FALSE(run.killed || run.failed);
    EXPECT_EQ(filebytes(target.string()).size(), whole.size());
    EXPECT_EQ(filebytes(other.string()), filebytes(target.string()));
    EXPECT_EQ(fs::hard_link_count(target, ec), 2u);
    EXPECT_TRUE(savetemps(folder).empty());
    EXPECT_TRUE(newercopies(target.string()).empty());
    fs::remove(other, ec);
}

// A link as the target stays a link; the file it names takes the content.
void expectlinkfollowed(const HostileSave& s, const fs::path& target, const std::string& whole) {
    SCOPED_TRACE("link as target");
    const std::string folder = target.parent_path().string();
    const fs::path real = target.parent_path() / "linked" / target.filename();
    fs::create_directories(real.parent_path());
    std::ofstream(real, std::ios::binary) << kOldFile;
    std::error_code ec;
    fs::remove(target, ec);
    fs::create_symlink(fs::path("linked") / target.filename(), target);
    HostileRun run = runhostile(Hostile::None, folder, s.save, s.limit);
    EXPECT_FALSE(run.killed || run.failed);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
    EXPECT_EQ(filebytes(real.string()).size(), whole.size());
    EXPECT_TRUE(savetemps(folder).empty());
    EXPECT_TRUE(savetemps(real.parent_path().string()).empty());
    fs::remove(target, ec);
    fs::remove_all(real.parent_path(), ec);
}

}  // namespace

void expecthostilesafe(const HostileSave& s) {
    const fs::path target = s.target;
    const std::string folder = target.parent_path().string();

    putoldfile(target);
    HostileRun first = runhostile(Hostile::None, folder, s.save, s.limit);
    ASSERT_FALSE(first.killed || first.failed);
    const std::string whole = filebytes(target.string());
    ASSERT_NE(whole, kOldFile) << "the save must write the file; it said:" << shownmessages(first);
    ASSERT_GT(whole.size(), std::size_t(s.limit)) << "the size limit must cut the new file";

    // A fatal failure of one step ends the whole check, as it would in one
    // function.
    expectfailuresleaveold(s, target, whole);
    expectattributeskept(s, target, whole);
    if (::testing::Test::HasFatalFailure()) return;
    expectfolderdefaultleftout(s, target, whole);
    if (::testing::Test::HasFatalFailure()) return;
    expectsecondnamekept(s, target, whole);
    if (!s.linkcase) return;
    expectlinkfollowed(s, target, whole);
}

PermissionSetup::PermissionSetup(Hostile h, const std::string& target) {
    const fs::path file(target);
    const fs::path folder = file.parent_path();
    const bool root = ::geteuid() == 0;
    if (h == Hostile::ForeignFile && !root) return;
    keep(target);
    keep(folder.string());
    // The saver must get to the folder: the folders above it that the tests
    // made inside the temporary folder are opened for passing through.
    std::error_code ec;
    const std::string tmp = fs::temp_directory_path(ec).string();
    for (fs::path p = folder.parent_path();
         !tmp.empty() && p.string().size() > tmp.size() && p.string().compare(0, tmp.size(), tmp) == 0;
         p = p.parent_path()) {
        keep(p.string());
        ::chmod(p.c_str(), (saved_.back().mode & 07777) | S_IXOTH);
    }
    bool done = true;
    if (h == Hostile::ReadOnlyFile) {
        if (root)
            done = ::chown(folder.c_str(), kNobody, kNobody) == 0 && ::chmod(folder.c_str(), 0755) == 0 &&
                   ::chown(file.c_str(), kNobody, kNobody) == 0;
        done = done && ::chmod(file.c_str(), 0444) == 0;
    } else if (h == Hostile::ForeignFile) {
        done = ::chown(folder.c_str(), 0, kSharedGroup) == 0 && ::chmod(folder.c_str(), 0775) == 0 &&
               ::chown(file.c_str(), kOtherUser, kSharedGroup) == 0 && ::chmod(file.c_str(), 0600) == 0;
    }
    EXPECT_TRUE(done) << "cannot set up " << target;
    ok_ = done;
}

void PermissionSetup::keep(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) saved_.push_back({path, st.st_uid, st.st_gid, st.st_mode & 07777});
}

PermissionSetup::~PermissionSetup() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        [[maybe_unused]] int rc = ::chown(it->path.c_str(), it->uid, it->gid);
        ::chmod(it->path.c_str(), it->mode);
    }
}

std::vector<std::string> fileattrs(const std::string& path) {
    std::vector<std::string> out;
    ssize_t n = ::listxattr(path.c_str(), nullptr, 0);
    if (n <= 0) return out;
    std::string names(std::size_t(n), '\0');
    n = ::listxattr(path.c_str(), names.data(), names.size());
    if (n < 0) return out;
    names.resize(std::size_t(n));
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        ssize_t k = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        std::string value(k > 0 ? std::size_t(k) : 0, '\0');
        if (k > 0) k = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        out.push_back(name + "=" + (k >= 0 ? value.substr(0, std::size_t(k)) : std::string("?")));
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

struct Failing {
    dev_t dev = 0;
    ino_t ino = 0;
    long long after = 0;
    int failures = 0;
};
Failing failing;

ssize_t failingread(int fd, void* buf, std::size_t n) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == failing.dev && st.st_ino == failing.ino) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= failing.after) {
            ++failing.failures;
            errno = EIO;
            return -1;
        }
        if (at + (long long)n > failing.after) n = std::size_t(failing.after - at);
    }
    return ::read(fd, buf, n);
}

}  // namespace

FailingReads::FailingReads(const std::string& path, long long after) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    failing = Failing{st.st_dev, st.st_ino, after, 0};
    setreadcall(failingread);
}

FailingReads::~FailingReads() {
    setreadcall(nullptr);
    failing = Failing{};
}

int FailingReads::failures() const { return failing.failures; }

struct FifoWatch::State {
    std::string path;
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::thread thread;
};

FifoWatch::FifoWatch(const std::string& path) : state_(new State) {
    state_->path = path;
    State* s = state_;
    s->thread = std::thread([s] {
        while (!s->stop) {
            int fd = ::open(s->path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                s->opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

FifoWatch::~FifoWatch() {
    state_->stop = true;
    state_->thread.join();
    delete state_;
}

bool FifoWatch::opened() const { return state_->opened; }

std::string onsmallext4(long kb, const std::function<std::string(const std::string&)>& check) {
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "tessaro-ext4-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return "no temporary folder";
    const fs::path dir = tmpl;
    const std::string image = (dir / "disk.img").string(), mount = (dir / "mnt").string();
    fs::create_directory(mount, ec);
    std::string why;
    std::ofstream(image, std::ios::binary).close();
    if (::truncate(image.c_str(), off_t(kb) * 1024) != 0) why = "no image of that size";
    if (why.empty() && std::system(("mkfs.ext4 -q -F -m 0 " + quoted(image) + " >/dev/null 2>&1").c_str()) != 0)
        why = "mkfs.ext4 failed (is e2fsprogs installed?)";
    if (!why.empty()) {
        fs::remove_all(dir, ec);
        return why;
    }
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            report = std::string("no mount namespace of its own: ") + std::strerror(errno);
        else if (std::system(("mount -o loop " + quoted(image) + " " + quoted(mount) + " >/dev/null 2>&1").c_str()) != 0)
            report = "the ext4 image could not be mounted (is there a loop device?)";
        else {
            report = check(mount);
            if (report.empty() && ::testing::Test::HasFailure()) report = "a check of the child failed";
            ::umount2(mount.c_str(), MNT_DETACH);
        }
        if (report.empty()) report = "ok";
        [[maybe_unused]] ssize_t k = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    ssize_t k;
    while ((k = ::read(fds[0], buf, sizeof buf)) > 0) report.append(buf, std::size_t(k));
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    fs::remove_all(dir, ec);
    if (pid < 0) return "no child process";
    if (!WIFEXITED(status)) return "the child ended by a signal";
    return report == "ok" ? std::string() : report.empty() ? "the child said nothing" : report;
}

long long fillupto(const std::string& folder, const std::string& name, long kb) {
    const std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const std::string block(4096, '\0');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::fsync(fd);
    struct stat st {};
    ::fstat(fd, &st);
    const off_t cut = std::max<off_t>(0, st.st_size - off_t(kb) * 1024);
    const bool ok = ::ftruncate(fd, cut) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    struct statvfs vfs {};
    if (!ok || ::statvfs(folder.c_str(), &vfs) != 0) return -1;
    return (long long)vfs.f_bavail * (long long)vfs.f_frsize;
}

bool killmidcopy(const std::string& path, const std::string& text, long limit) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        SaveFile f(path);
        if (!f.write(text.data(), text.size())) ::_exit(1);
        // Only the copy into the file meets the size limit, after its first bytes.
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit size{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        f.commit();
        ::_exit(2);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
