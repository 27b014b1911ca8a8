// The help link with the viewer as a separate process: started on the first
// Help, reused by the next, started again after it ended; a missing viewer and
// a refused advise are reported once.
#include <wx/app.h>
#include <wx/utils.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "shell/gui/helplink.h"
#include "ui/testing/wxtest.h"

namespace fs = std::filesystem;

namespace {

// A private folder for the viewer's socket (the viewer refuses any other).
std::string socketpath() {
    std::string dir = "/tmp/tessaro-test-" + std::to_string(getpid());
    fs::remove_all(dir);
    mkdir(dir.c_str(), 0700);
    return dir + "/help";
}

// Waits until the file at path is gone, woken by the removals in its folder
// (the viewer, another process, removes its socket as it ends). A file that
// stays fails the test after a minute.
bool waitremoved(const std::string& path) {
    fs::path p(path);
    int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    inotify_add_watch(fd, p.parent_path().c_str(), IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (fs::exists(p) && std::chrono::steady_clock::now() < limit) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 1000) > 0) {
            char events[4096];
            [[maybe_unused]] ssize_t n = read(fd, events, sizeof events);
        }
    }
    close(fd);
    return !fs::exists(p);
}

struct InBinDir {
    InBinDir() {
        if (chdir(TESSARO_BIN_DIR) != 0) ADD_FAILURE() << "no bin folder";
    }
};

// A viewer that is slow to start (a loaded machine, the sanitizer build) makes the
// link ask whether to go on trying, once a second after five tries: the user says
// Yes for as long as the viewer takes (up to two minutes, so that a viewer that
// never answers ends the test rather than hangs it).
void keepwaiting(ScriptedUi& user) {
    user.answerer = [asked = 0](const ScriptedUi::Question& q) mutable {
        EXPECT_NE(q.text.find("Failed to make connection to Help server."), std::string::npos)
            << q.text;
        return ++asked <= 120 ? Answer::Yes : Answer::No;
    };
}

const wxString kViewer = TESSARO_BIN_DIR "/helpview";
const wxString kBook = "html/wxTessaro.hhp";

}  // namespace

TEST(HelpLink, StartsReusesAndRestartsTheViewer) {
    InBinDir here;
    ScriptedUi user;
    std::string sock = socketpath();
    {
        wxHelpConnection link(kViewer, sock, "TESSARO Help", kBook);
        EXPECT_EQ(link.title(), "TESSARO_Help");
        EXPECT_FALSE(link.connected());

        keepwaiting(user);
        link.DisplayPage("index.htm");
        ASSERT_TRUE(link.connected());
        long first = link.processid();
        EXPECT_GT(first, 0);
        EXPECT_TRUE(waitfor([&] { return link.lastadvise() == "index.htm"; }));

        link.DisplayPage("control.htm");  // the same viewer
        EXPECT_EQ(link.processid(), first);
        EXPECT_TRUE(waitfor([&] { return link.lastadvise() == "control.htm"; }));

        // A page outside the book: the viewer says so in its window and its advise.
        link.DisplayPage("nosuch.htm");
        EXPECT_TRUE(waitfor([&] { return link.lastadvise() == "not found: nosuch.htm"; }));

        // The viewer ends by itself: the link sees the conversation and the
        // process go, and the next Help starts a new viewer.
        kill(pid_t(first), SIGTERM);
        ASSERT_TRUE(waitfor([&] { return !link.connected() && !link.hasprocess(); }));
        EXPECT_TRUE(user.messages.empty());
        user.clear();
        keepwaiting(user);
        link.DisplayPage("main_index.htm");
        ASSERT_TRUE(link.connected());
        EXPECT_GT(link.processid(), 0);
        EXPECT_NE(link.processid(), first);
        EXPECT_TRUE(waitfor([&] { return link.lastadvise() == "main_index.htm"; }));
        EXPECT_TRUE(user.messages.empty());
    }  // the link ends the viewer it is connected to
    EXPECT_TRUE(waitremoved(sock));
    fs::remove_all(fs::path(sock).parent_path());
}

TEST(HelpLink, MissingViewerIsReportedOnce) {
    ScriptedUi user;
    std::string sock = socketpath();
    fs::remove_all(fs::path(sock).parent_path());
    wxHelpConnection link(TESSARO_BIN_DIR "/no-such-viewer", sock, "TESSARO Help", kBook);
    link.DisplayPage("index.htm");
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(link.processid(), 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].caption, "Help Connection Error");
    EXPECT_NE(user.messages[0].text.find("no-such-viewer"), std::string::npos);
    EXPECT_TRUE(user.questions.empty());
}

TEST(HelpLink, RefusedAdviseIsReported) {
    InBinDir here;
    ScriptedUi user;
    std::string sock = socketpath();
    {
        wxHelpConnection link(TESSARO_BIN_DIR "/refuseview", sock, "TESSARO Help", kBook);
        keepwaiting(user);
        link.DisplayPage("index.htm");
        EXPECT_TRUE(user.said("StartAdvise failed", "Help Connection Error"));
        EXPECT_TRUE(link.connected());  // the conversation stays open
        EXPECT_GT(link.processid(), 0);
    }
    fs::remove_all(fs::path(sock).parent_path());
}
