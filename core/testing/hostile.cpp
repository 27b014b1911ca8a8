#include "core/testing/hostile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/savefile.h"
#include "core/testing/scripted_ui.h"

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
        // Root writes into any folder: the save runs as nobody instead.
        if (::geteuid() == 0) {
            [[maybe_unused]] int rc = ::setgroups(0, nullptr);
            rc = ::setgid(65534);
            rc = ::setuid(65534);
        }
        break;
    case Hostile::None: break;
    }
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

void expecthostilesafe(const HostileSave& s) {
    const fs::path target = s.target;
    const std::string folder = target.parent_path().string();
    const std::string old = "the old file, kept byte for byte\n";
    auto putold = [&] {
        std::error_code ec;
        fs::remove(target, ec);
        std::ofstream(target, std::ios::binary) << old;
    };
    auto said = [](const HostileRun& r, const std::string& text) {
        return std::find(r.messages.begin(), r.messages.end(), text) != r.messages.end();
    };

    putold();
    HostileRun first = runhostile(Hostile::None, folder, s.save, s.limit);
    ASSERT_FALSE(first.killed || first.failed);
    const std::string whole = filebytes(target.string());
    std::string shown;
    for (const std::string& m : first.messages) shown += "\n  " + m;
    ASSERT_NE(whole, old) << "the save must write the file; it said:" << shown;
    ASSERT_GT(whole.size(), std::size_t(s.limit)) << "the size limit must cut the new file";

    struct Case {
        Hostile h;
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {Hostile::FullDisk, "full disk", s.writefailed},
        {Hostile::ReadOnlyFolder, "read-only folder", s.openfailed},
        {Hostile::KilledMidWrite, "killed in mid-write", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putold();
        HostileRun run = runhostile(c.h, folder, s.save, s.limit);
        EXPECT_EQ(filebytes(target.string()), old);
        EXPECT_FALSE(run.failed);
        if (c.h == Hostile::KilledMidWrite) {
            EXPECT_TRUE(run.killed);
            EXPECT_EQ(savetemps(folder).size(), 1u) << "the cut-off temporary file";
            HostileRun next = runhostile(Hostile::None, folder, s.save, s.limit);
            EXPECT_FALSE(next.killed || next.failed);
            EXPECT_EQ(filebytes(target.string()).size(), whole.size());
        } else {
            EXPECT_FALSE(run.killed);
            EXPECT_TRUE(said(run, c.message)) << "message: " << c.message;
        }
        EXPECT_TRUE(savetemps(folder).empty());
    }

    if (!s.linkcase) return;
    SCOPED_TRACE("link as target");
    const fs::path real = target.parent_path() / "linked" / target.filename();
    fs::create_directories(real.parent_path());
    std::ofstream(real, std::ios::binary) << old;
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
