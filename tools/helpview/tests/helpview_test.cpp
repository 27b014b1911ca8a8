// The help viewer as the program meets it: a separate process serving on a private
// socket, driven through the toolkit's IPC client.
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/ipc.h>
#include <wx/log.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "helpsocket.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Client side of the conversation: records the advises the viewer sends.
struct TestConnection : wxConnection {
    std::vector<std::string> advises;
    bool gone = false;
    bool OnAdvise(const wxString&, const wxString& item, const void* data, size_t size,
                  wxIPCFormat format) override {
        if (item == "Item") advises.push_back(std::string(GetTextFromData(data, size, format).utf8_str()));
        return true;
    }
    bool OnDisconnect() override {
        gone = true;
        return true;
    }
};

struct TestClient : wxClient {
    wxConnectionBase* OnMakeConnection() override { return new TestConnection; }
};

// The shown top-level X window of a process (by its _NET_WM_PID) that takes the
// window manager's close request; 0 when there is none yet.
Window windowofpid(Display* dpy, Window w, pid_t pid, Atom pidatom, Atom protocols) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, pidatom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success && data) {
        bool mine = n == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
        XFree(data);
        XWindowAttributes attr{};
        if (mine && XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable) {
            Atom* prot = nullptr;
            int count = 0;
            bool closes = XGetWMProtocols(dpy, w, &prot, &count) && count > 0;
            if (prot) XFree(prot);
            if (closes) return w;
        }
    }
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int nkids = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &kids, &nkids)) {
        for (unsigned int i = 0; i < nkids && !found; ++i)
            found = windowofpid(dpy, kids[i], pid, pidatom, protocols);
        if (kids) XFree(kids);
    }
    return found;
}

// Other test programs open and close windows on the same display at the same
// time: a window can vanish between listing it and reading its properties.
// Such errors are expected here and must not end the test program.
int ignorexerror(Display*, XErrorEvent*) { return 0; }

Display* opendisplay() {
    XSetErrorHandler(ignorexerror);
    return XOpenDisplay(nullptr);
}

// Every wait below waits for an event: an X event, the viewer's socket appearing
// or the viewer ending. The limit only ends a test whose event never comes.
constexpr auto kLimit = 90s;

// A descriptor that becomes readable when the process ends.
int pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int msleft(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Sleeps until the next X event of dpy arrives and takes it; false at the limit.
bool nextxevent(Display* dpy, std::chrono::steady_clock::time_point end) {
    while (!XPending(dpy)) {
        int left = msleft(end);
        if (left == 0) return false;
        pollfd ready{ConnectionNumber(dpy), POLLIN, 0};
        poll(&ready, 1, left);
    }
    XEvent event;
    XNextEvent(dpy, &event);
    return true;
}

// The shown window of the process, looked for again whenever a window of the
// screen is mapped, unmapped, created or destroyed.
Window waitwindow(Display* dpy, pid_t pid) {
    Atom pidatom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    auto end = std::chrono::steady_clock::now() + kLimit;
    Window w = 0;
    while (!(w = windowofpid(dpy, DefaultRootWindow(dpy), pid, pidatom, protocols)) &&
           nextxevent(dpy, end)) {
    }
    return w;
}

// The title of the window of the process once it is want (read again at each
// change of the window's properties); the last title seen otherwise.
std::string waittitle(pid_t pid, const std::string& want) {
    Display* dpy = opendisplay();
    if (!dpy) return "(no display)";
    std::string title;
    auto end = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
        if (Window w = waitwindow(dpy, pid)) {
            // Watched before it is read, so that no change goes unseen.
            XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
            char* name = nullptr;
            if (XFetchName(dpy, w, &name) && name) {
                title = name;
                XFree(name);
            }
        }
        if (title == want || !nextxevent(dpy, end)) break;
    }
    XCloseDisplay(dpy);
    return title;
}

// Every shown window of the process that takes the close request, under w.
void windowsofpid(Display* dpy, Window w, pid_t pid, Atom pidatom, std::vector<Window>& found) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, pidatom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success && data) {
        bool mine = n == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
        XFree(data);
        XWindowAttributes attr{};
        if (mine && XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable) found.push_back(w);
    }
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int nkids = 0;
    if (XQueryTree(dpy, w, &root, &parent, &kids, &nkids)) {
        for (unsigned int i = 0; i < nkids; ++i) windowsofpid(dpy, kids[i], pid, pidatom, found);
        if (kids) XFree(kids);
    }
}

// Waits until a shown window of the process has the title want (looked for
// again at every change of the screen's windows and of their properties).
bool waitwindowtitled(pid_t pid, const std::string& want) {
    Display* dpy = opendisplay();
    if (!dpy) return false;
    Atom pidatom = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    auto end = std::chrono::steady_clock::now() + kLimit;
    bool seen = false;
    for (;;) {
        std::vector<Window> shown;
        windowsofpid(dpy, DefaultRootWindow(dpy), pid, pidatom, shown);
        for (Window w : shown) {
            XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
            char* name = nullptr;
            if (XFetchName(dpy, w, &name) && name) {
                seen = seen || want == name;
                XFree(name);
            }
        }
        if (seen || !nextxevent(dpy, end)) break;
    }
    XCloseDisplay(dpy);
    return seen;
}

// Asks the window of the process to close, as the close box does.
bool closewindowof(pid_t pid) {
    Display* dpy = opendisplay();
    if (!dpy) return false;
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Window w = waitwindow(dpy, pid);
    if (w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(del);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
    return w != 0;
}

class Viewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init = new wxInitializer; }
    static void TearDownTestSuite() {
        delete init;
        init = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        std::string tmpl = (fs::temp_directory_path() / "helpview-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        socket = dir + "/TESSARO-helpview";
    }

    void TearDown() override {
        conn.reset();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // Starts the viewer as the program does: from the program folder, with the book
    // given relative to it.
    void start(const std::string& service, std::vector<std::string> title = {"TESSARO_Help"}) {
        std::string exe = std::string(TESSARO_BIN_DIR) + "/helpview";
        std::vector<std::string> args{"helpview", service};
        args.insert(args.end(), title.begin(), title.end());
        args.push_back("html/wxTessaro.hhp");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The viewer goes with the test, even when the test dies.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            if (chdir(TESSARO_BIN_DIR) != 0) _exit(120);
            execv(exe.c_str(), argv.data());
            _exit(121);
        }
    }

    // The viewer's exit status once it has ended (-1 when it has not).
    int reap() {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Waits for the viewer to end; returns its exit status or -1.
    int waitexit() {
        int fd = pidfd(pid);
        if (fd < 0) return -1;
        pollfd ended{fd, POLLIN, 0};
        poll(&ended, 1, msleft(std::chrono::steady_clock::now() + kLimit));
        close(fd);
        return reap();
    }

    // Connects on the topic once the viewer serves: tried again whenever an
    // entry appears in the socket's folder, and given up when the viewer ends.
    TestConnection* connect(const std::string& topic = "HELP") {
        wxLogNull quiet;
        int entries = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(entries, fs::path(socket).parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
        int ended = pidfd(pid);
        auto end = std::chrono::steady_clock::now() + kLimit;
        TestConnection* c = nullptr;
        for (;;) {
            if (fs::exists(socket) &&
                (c = static_cast<TestConnection*>(client.MakeConnection("localhost", socket, topic))))
                break;
            if (reap() != -1 || msleft(end) == 0) break;
            // The socket's file appears as the viewer binds it, a moment before it
            // listens: a connection refused then is tried again at once.
            if (fs::exists(socket)) {
                sched_yield();
                continue;
            }
            pollfd ready[2] = {{entries, POLLIN, 0}, {ended, POLLIN, 0}};
            poll(ready, 2, msleft(end));
            char events[4096];
            while (read(entries, events, sizeof events) > 0) {
            }
        }
        close(entries);
        if (ended >= 0) close(ended);
        return c;
    }

    // Runs the client's event loop until done() holds: it sleeps until the next
    // event of the conversation arrives.
    template <class Done>
    bool pump(Done done) {
        wxConsoleEventLoop loop;
        wxEventLoopActivator active(&loop);
        auto end = std::chrono::steady_clock::now() + kLimit;
        while (!done() && msleft(end) > 0) {
            loop.DispatchTimeout(msleft(end));
            if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
        }
        return done();
    }
    bool waitadvises(TestConnection* c, size_t n) {
        return pump([&] { return c->advises.size() >= n; });
    }

    static inline wxInitializer* init = nullptr;
    std::vector<std::pair<std::string, std::string>> env;  // set in the viewer's process
    std::string dir, socket;
    pid_t pid = -1;
    TestClient client;
    std::unique_ptr<TestConnection> conn;
};

TEST_F(Viewer, ShowsRequestedPagesAndAnswersOnTheAdviseItem) {
    start(socket);
    conn.reset(connect());
    ASSERT_NE(conn, nullptr) << "viewer did not answer on " << socket;

    // Only the item "Item" can be advised.
    EXPECT_FALSE(conn->StartAdvise("Other"));
    ASSERT_TRUE(conn->StartAdvise("Item"));

    // The page name as text, with its terminating NUL (wxString) or without it
    // (length taken from the text), and unknown or unsafe names.
    const char* noterm = "control.htm";
    ASSERT_TRUE(conn->Execute(wxString("inputat.htm")));
    ASSERT_TRUE(conn->Execute(noterm, strlen(noterm)));
    ASSERT_TRUE(conn->Execute(wxString("hidd_output_metafile.htm")));
    ASSERT_TRUE(conn->Execute(wxString("nosuchpage.htm")));
    ASSERT_TRUE(conn->Execute(wxString("../CMakeCache.txt")));
    ASSERT_TRUE(conn->Execute(wxString("/etc/passwd")));
    ASSERT_TRUE(waitadvises(conn.get(), 6));
    EXPECT_EQ(conn->advises, (std::vector<std::string>{
                                 "inputat.htm", "control.htm", "hidd_output_metafile.htm",
                                 "not found: nosuchpage.htm", "not found: ../CMakeCache.txt",
                                 "not found: /etc/passwd"}));

    // A page is shown as HTML: the window takes the title from the command line (with
    // blanks for "_") and the page's own title.
    ASSERT_TRUE(conn->Execute(wxString("subat.htm")));
    ASSERT_TRUE(waitadvises(conn.get(), 7));
    EXPECT_EQ(waittitle(pid, "TESSARO Help: Atom Sharing a Site"), "TESSARO Help: Atom Sharing a Site");

    // Nothing else is part of the conversation.
    EXPECT_EQ(conn->Request("Item"), nullptr);

    // A second client is served too, and a topic other than "HELP" is refused.
    TestClient other;
    {
        wxLogNull quiet;
        EXPECT_EQ(other.MakeConnection("localhost", socket, "OTHER"), nullptr);
    }
    std::unique_ptr<wxConnectionBase> second(other.MakeConnection("localhost", socket, "HELP"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->StartAdvise("Item"));
}

TEST_F(Viewer, EndsOnTerminateSignalAndRemovesItsSocket) {
    start(socket);
    conn.reset(connect());
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(conn->StartAdvise("Item"));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitexit(), 0);
    EXPECT_FALSE(fs::exists(socket));
    // The viewer ended the conversation on its way out.
    EXPECT_TRUE(pump([&] { return conn->gone; }));
    // After the viewer has gone nobody answers on the socket.
    wxLogNull quiet;
    EXPECT_EQ(client.MakeConnection("localhost", socket, "HELP"), nullptr);
}

TEST_F(Viewer, EndsWhenTheUserClosesItsWindow) {
    start(socket);
    conn.reset(connect());
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(conn->StartAdvise("Item"));
    ASSERT_TRUE(conn->Execute(wxString("index.htm")));
    ASSERT_TRUE(waitadvises(conn.get(), 1));
    ASSERT_TRUE(closewindowof(pid));
    EXPECT_EQ(waitexit(), 0);
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_TRUE(pump([&] { return conn->gone; }));
}

TEST_F(Viewer, TitleSplitAtABlankStillStarts) {
    start(socket, {"TESSARO", "Help"});
    conn.reset(connect());
    EXPECT_NE(conn, nullptr);
}

TEST_F(Viewer, RefusesASocketInAFolderOthersMayEnter) {
    std::string open = dir + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    start(open + "/TESSARO-helpview");
    EXPECT_NE(waitexit(), 0);
    EXPECT_FALSE(fs::exists(open + "/TESSARO-helpview"));
}

// A page whose reading fails, at its first byte or part way: the viewer
// answers with the read error naming the file, says it in a message box, and
// ends on SIGTERM while that box is open, removing its socket.
TEST_F(Viewer, SaysAPageCutByAReadErrorAndEndsOnSignalWhileItsBoxIsOpen) {
    const std::string page = (fs::path(TESSARO_BIN_DIR) / "html" / "inputat.htm").string();
    ASSERT_GT(fs::file_size(page), 200u);
    for (const char* after : {"0", "100"}) {
        SCOPED_TRACE(std::string("read error after ") + after + " bytes");
        const char* asan = std::getenv("ASAN_OPTIONS");
        env = {{"HELPVIEW_TEST_FAILREAD", page},
               {"HELPVIEW_TEST_FAILAFTER", after},
               {"LD_PRELOAD", HELPVIEW_FAILREAD_SHIM},
               {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
        start(socket);
        conn.reset(connect());
        ASSERT_NE(conn, nullptr);
        ASSERT_TRUE(conn->StartAdvise("Item"));
        ASSERT_TRUE(conn->Execute(wxString("control.htm")));
        ASSERT_TRUE(conn->Execute(wxString("inputat.htm")));
        ASSERT_TRUE(waitadvises(conn.get(), 2));
        EXPECT_EQ(conn->advises, (std::vector<std::string>{"control.htm", "File read error: " + page}));
        EXPECT_TRUE(waitwindowtitled(pid, "Help")) << "no message box";
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(waitexit(), 0);
        EXPECT_FALSE(fs::exists(socket));
        EXPECT_TRUE(pump([&] { return conn->gone; }));
        conn.reset();
    }
}

}  // namespace
