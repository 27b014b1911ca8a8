// The PostScript and EPS writer: the page set-up figures, the pictures that
// Ghostscript renders from what is written (EPS files, printer ports, the
// spooler), the hostile destinations, write failures, cancelled choices, the
// transfer function, text escaping and the binary header of a previewed EPS.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "output/testing/gsjudge.h"
#include "output/testing/psletter.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "core/output_state.h"
#include "output/outjob.h"
#include "output/psdevice.h"
#include "output/psout.h"
#include "output/testing/pixelrenderer.h"
#include "output/testing/testpicture.h"
#include "core/document.h"  // DocumentState
#include "core/textutil.h"  // copytext

namespace fs = std::filesystem;

namespace {

// The PostScript settings after a first start.
void psdefaults() {
    psletter();
    outstate.pssizex = outstate.pssizey = 4;
}

int count(const std::vector<ScriptedUi::Message>& ms, const std::string& text) {
    int n = 0;
    for (const auto& m : ms) n += m.text == text;
    return n;
}

class PsOut : public ::testing::Test {
protected:
    ScriptedUi user;
    TempDir dir;
    OutputJob job{outstate};

    void SetUp() override {
        psdefaults();
        outstate.outversion = "TESSARO V2.0.3 (02/01/2016)";
        setdrawer(1, testpicture);
        testpicturetext = "Test (a) \\ b";
        fs::create_directory(dir / "dev");
        outstate.psportdir = dir / "dev";
    }
    void TearDown() override {
        closeoutfile(job);
        setdrawer(1, nullptr);
        outstate.psportdir = "/dev";
        outstate.printerstandins.clear();
        EXPECT_EQ(user.pending(), 0u);
    }
    // Writes an EPS file of the box and returns its text.
    std::string eps(const std::string& name, double x0, double y0, double w, double h, int kind = 1) {
        user.expect_file(dir / name);
        psout(job, x0, y0, w, h, kind);
        return readfile(dir / name);
    }
    // Puts a program named lp doing script first in PATH.
    void fakelp(const std::string& script) {
        fs::create_directories(dir / "bin");
        writefile(dir / "bin/lp", "#!/bin/sh\n" + script + "\n");
        ::chmod((dir / "bin/lp").c_str(), 0755);
        oldpath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir / "bin:" + oldpath_).c_str(), 1);
    }
    void restorepath() { ::setenv("PATH", oldpath_.c_str(), 1); }

private:
    std::string oldpath_;
};

TEST_F(PsOut, PortraitEpsOfTheTestPicture) {
    for (int bw : {0, 1}) {
        SCOPED_TRACE(bw ? "black and white" : "colour");
        outstate.psbw = bw;
        std::string text = eps("p.eps", 0, 0, 1200, 1200);
        bool crlf = false;
        std::vector<std::string> lines = pslines(text, &crlf);
        EXPECT_TRUE(crlf) << "every line ends with CR LF";
        ASSERT_GT(lines.size(), 60u);
        EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
        EXPECT_EQ(lines[1], "%%BoundingBox: 18 468 306 756");
        EXPECT_EQ(lines[2], "%%Creator: TESSARO V2.0.3 (02/01/2016)");
        EXPECT_TRUE(std::regex_match(
            lines[3], std::regex("%%CreationDate:  \\d\\d/\\d\\d/\\d\\d  Time:  \\d\\d:\\d\\d:\\d\\d")))
            << lines[3];
        EXPECT_EQ(lines[4], "%%Title: " + std::string(63, ' '));
        EXPECT_EQ(lines[5], "true setstrokeadjust");
        EXPECT_EQ(lines[6], "/atdict 20 dict def");
        EXPECT_NE(text.find("\r\n 0.2400 -0.2400 scale\r\n     75.00  -3150.00 translate\r\n"),
                  std::string::npos);
        EXPECT_EQ(lines.back(), "end showpage");
        EXPECT_EQ(outstate.device, 2);
        EXPECT_EQ(outstate.outactive, 0);
        EXPECT_EQ(outstate.outerror, 0);
        EXPECT_EQ(job.file, nullptr);

        Render r = gsrender(dir / "p.eps", true);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.w, 288);
        EXPECT_EQ(r.h, 288);
        EXPECT_TRUE(r.black(72, 60)) << "black square";
        if (bw) {
            EXPECT_TRUE(r.black(216, 72)) << "red square drawn dark";
        } else {
            EXPECT_TRUE(r.red(216, 72)) << "red square";
        }
        EXPECT_TRUE(r.white(216, 200)) << "open paper";
        EXPECT_GT(r.ink(140, 140, 148, 148), 0) << "the long line crosses the middle";

        Render page = gsrender(dir / "p.eps", false);
        ASSERT_TRUE(page.ok);
        EXPECT_EQ(page.w, 612);
        EXPECT_GT(page.ink(18, 36, 306, 324), 1000);
        EXPECT_EQ(page.inkoutside(18, 36, 306, 324), 0) << "the clip keeps the long line in the box";
    }
    EXPECT_GE(user.busycalls, 2);
    EXPECT_FALSE(user.busynow);
}

TEST_F(PsOut, LandscapeFrameIsTurnedOnThePaper) {
    outstate.psportrait = 0;
    std::string text = eps("l.eps", 600, 300, 900, 1200);
    std::vector<std::string> lines = pslines(text);
    EXPECT_EQ(lines[1], "%%BoundingBox: 234 396 450 684");
    EXPECT_NE(text.find("\r\n    975.00  -2850.00 translate\r\n"), std::string::npos);
    EXPECT_NE(text.find("sub moveto 1 -1 scale -90 rotate show 90 rotate 1 -1 scale} bind def"),
              std::string::npos);
    Render r = gsrender(dir / "l.eps", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.w, 216);
    EXPECT_EQ(r.h, 288);
    EXPECT_TRUE(r.black(144, 72)) << "black square at the top right";
    EXPECT_TRUE(r.white(72, 72)) << "nothing at the top left but the text";
    EXPECT_TRUE(r.red(162, 216));
    EXPECT_TRUE(r.white(30, 150));
}

TEST_F(PsOut, KindsWithoutAPictureGiveABlankPage) {
    for (int kind : {0, 2, 7}) {
        SCOPED_TRACE(kind);
        std::string text = eps("k.eps", 0, 0, 1200, 1200, kind);
        EXPECT_NE(text.find("end showpage"), std::string::npos);
        Render r = gsrender(dir / "k.eps", true);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.ink(0, 0, r.w, r.h), 0);
    }
}

// Printer port: plain PostScript without document comments, and the page
// lands in the printable area.
void portpage(const std::string& text) {
    std::vector<std::string> lines = pslines(text);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
    EXPECT_EQ(lines[1], "true setstrokeadjust");
    EXPECT_EQ(text.find("%%"), std::string::npos);
}

// A pseudo-terminal in raw mode stands in for a printer: a character device
// whose input the test reads back at its other end.
class FakePrinter {
public:
    FakePrinter() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        fs::path name = ::ptsname(master_);
        slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
        termios t;
        if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return;
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        dir = name.parent_path().string();
        port = name.filename().string();
        reader_ = std::thread([this] {
            char buf[4096];
            ssize_t k;
            while ((k = ::read(master_, buf, sizeof buf)) > 0) {
                std::lock_guard<std::mutex> lock(m_);
                got_.append(buf, std::size_t(k));
                arrived_.notify_all();
            }
        });
    }
    ~FakePrinter() { received(""); }
    // What arrived up to the first end, waiting until it has come (woken by each
    // arrival; a minute only ends a test whose end never comes).
    std::string received(const std::string& end) {
        if (!end.empty()) {
            std::unique_lock<std::mutex> lock(m_);
            arrived_.wait_for(lock, std::chrono::minutes(1), [&] {
                return got_.size() >= end.size() &&
                       got_.compare(got_.size() - end.size(), end.size(), end) == 0;
            });
        }
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        return got_;
    }
    std::string dir, port;

private:
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::mutex m_;
    std::condition_variable arrived_;
    std::string got_;
};

TEST_F(PsOut, PortDeviceAndSpooler) {
    outstate.psdest = 0;
    std::string text;
    {
        FakePrinter printer;
        ASSERT_FALSE(printer.port.empty());
        outstate.psportdir = printer.dir;
        struct stat st;
        ASSERT_EQ(::stat((printer.dir + "/" + printer.port).c_str(), &st), 0);
        outstate.printerstandins = {st.st_rdev};
        copytext(outstate.psport, printer.port.c_str());
        psout(job, 0, 0, 1200, 1200, 1);
        EXPECT_TRUE(user.messages.empty());
        text = printer.received("end showpage\r\n");
    }
    outstate.psportdir = dir / "dev";
    writefile(dir / "dev/LPT1", text);
    portpage(text);
    Render page = gsrender(dir / "dev/LPT1", false);
    ASSERT_TRUE(page.ok);
    EXPECT_GT(page.ink(18, 36, 306, 324), 1000);
    EXPECT_EQ(page.inkoutside(18, 36, 306, 324), 0);

    // No such device, or a name that is not a plain port name: the spooler.
    fakelp("cat > '" + dir / "spooled" + "'");
    writefile(dir / "dev/../x", "keep");
    for (const char* port : {"LPT2", "../x", ""}) {
        SCOPED_TRACE(port);
        copytext(outstate.psport, port);
        ::unlink((dir / "spooled").c_str());
        psout(job, 0, 0, 1200, 1200, 1);
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(readfile(dir / "spooled"), text);
    }
    EXPECT_EQ(readfile(dir / "x"), "keep");

    // A spooler that fails, early or after reading everything: one message.
    for (const char* script : {"exit 1", "cat >/dev/null; exit 3"}) {
        SCOPED_TRACE(script);
        fakelp(script);
        user.clear();
        psout(job, 0, 0, 1200, 1200, 1);
        ASSERT_EQ(user.messages.size(), 1u);
        // With the reason: the spooler's end, or the pipe it left first.
        EXPECT_TRUE(user.said("WriteFile error - psopt: the print spooler lp ended with an error", "Error") ||
                    user.said("WriteFile error - psopt: Broken pipe", "Error"))
            << user.messages[0].text;
        EXPECT_EQ(outstate.outerror, 1);
        restorepath();
    }
    restorepath();

    // No spooler to start: what is missing is said and a file is offered.
    std::string path = std::getenv("PATH");
    ::setenv("PATH", (dir / "bin-empty").c_str(), 1);
    const std::string offer = " and the print spooler (lp) cannot be started.\n\nWrite the page to a file instead?";
    user.clear();
    copytext(outstate.psport, "LPT9");
    user.expect_question("Printer port LPT9 does not exist" + offer, Answer::No);
    psout(job, 0, 0, 1200, 1200, 1);
    EXPECT_EQ(outstate.outerror, 1);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(user.pending(), 0u);
    copytext(outstate.psport, "");
    user.expect_question("No printer port is set" + offer, Answer::Yes);
    user.expect_file(dir / "page.ps");
    psout(job, 0, 0, 1200, 1200, 1);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(outstate.outerror, 0);
    EXPECT_EQ(user.pending(), 0u);
    ASSERT_EQ(user.filerequests.size(), 1u);
    EXPECT_EQ(user.filerequests[0].title, "Write a PostScript File");
    EXPECT_EQ(readfile(dir / "page.ps"), text);
}

// A file that says it is EPS is one: the EPS file gives a bounding box that
// holds everything Ghostscript's bbox device finds on it; the page written for
// a printer, or into a file in its place, is plain PostScript.
TEST_F(PsOut, EpsHeaderOnlyOnAWholeEps) {
    std::string text = eps("whole.eps", 300, 150, 1200, 900);
    InkBox ink = gsbbox(dir / "whole.eps");
    ASSERT_TRUE(ink.ok);
    EXPECT_LT(ink.llx, ink.urx);
    EXPECT_EQ(pslines(text)[0], "%!PS-Adobe-3.0 EPSF-3.0");
    EXPECT_EQ(epsfaults(text, ink), "");
    // A header that claims EPS without its box is what the judge refuses.
    std::string nobox = std::regex_replace(text, std::regex("%%BoundingBox[^\r]*\r\n"), "");
    EXPECT_EQ(epsfaults(nobox, ink), "an EPS header without %%BoundingBox");

    // No printer and no spooler: the page goes into a file instead.
    outstate.psdest = 0;
    copytext(outstate.psport, "");
    std::string path = std::getenv("PATH");
    ::setenv("PATH", (dir / "bin-empty").c_str(), 1);
    user.expect_question("Write the page to a file instead?", Answer::Yes);
    user.expect_file(dir / "page.ps");
    psout(job, 300, 150, 1200, 900, 1);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(outstate.outerror, 0);
    std::string page = readfile(dir / "page.ps");
    std::vector<std::string> lines = pslines(page);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
    EXPECT_EQ(page.find("EPSF"), std::string::npos);
    EXPECT_EQ(page.find("%%BoundingBox"), std::string::npos);
    InkBox pageink = gsbbox(dir / "page.ps");
    ASSERT_TRUE(pageink.ok);
    EXPECT_EQ(epsfaults(page, pageink), "");
    // The page puts the picture where the EPS file says it is.
    EXPECT_NEAR(pageink.llx, ink.llx, 1);
    EXPECT_NEAR(pageink.ury, ink.ury, 1);
}

// Destinations that are not files to write a page into: each is refused with
// a message and left as it was. A port is only ever a character device: a disk,
// a file, a FIFO, a folder or a link by the port's name is never written.
TEST_F(PsOut, HostileDestinations) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "dev/FIFO").c_str(), 0600), 0);
    fs::create_directory(dir / "dev/DIR");
    // Device nodes of our own (the tests run as root): a disk, character
    // devices that are no printers, and a link to a printer.
    ASSERT_EQ(::mknod((dir / "dev/vda").c_str(), S_IFBLK | 0600, ::makedev(7, 0)), 0);
    const struct {
        const char* name;
        unsigned maj, min;
    } devices[] = {{"nul", 1, 3},   {"kmsg", 1, 11}, {"mem", 1, 1},  {"port", 1, 4},   {"wdog", 10, 130},
                   {"nvrm", 10, 144}, {"sg0", 21, 0},  {"tty1", 4, 1}, {"ser0", 4, 64}, {"usbX", 180, 16},
                   {"lp0", 6, 0},   {"usb0", 180, 0}};
    for (const auto& d : devices)
        ASSERT_EQ(::mknod((dir / ("dev/" + std::string(d.name))).c_str(), S_IFCHR | 0600, ::makedev(d.maj, d.min)), 0);
    fs::create_symlink("lp0", dir / "dev/LINK");
    writefile(dir / "dev/FILE", "keep");
    const std::string created = "Error in CreateFile";
    auto notport = [](const char* port) { return "Printer port " + std::string(port) + " is not a printer device"; };
    struct Case {
        const char* what;
        int dest;
        std::string target;  // file chosen or port name
        std::string message;
    } cases[] = {
        {"chosen FIFO", 1, dir / "fifo", created + ": not a regular file"},
        {"chosen folder", 1, dir / "folder", created + ": a folder"},
        {"chosen device", 1, "/dev/null", created + ": not a regular file"},
        {"unwritable place", 1, "/proc/tessaro-test.eps",
         created + ": no new file can be made in the folder /proc (No such file or directory)"},
        {"missing folder", 1, dir / "none/x.eps", created + ": No such file or directory"},
        {"port FIFO", 0, "FIFO", notport("FIFO")},
        {"port folder", 0, "DIR", notport("DIR")},
        {"port block device", 0, "vda", notport("vda")},
        {"port link to a printer", 0, "LINK", notport("LINK")},
        {"port regular file", 0, "FILE", notport("FILE")},
        {"null device", 0, "nul", notport("nul")},
        {"kernel log", 0, "kmsg", notport("kmsg")},
        {"memory", 0, "mem", notport("mem")},
        {"I/O ports", 0, "port", notport("port")},
        {"watchdog", 0, "wdog", notport("wdog")},
        {"NVRAM", 0, "nvrm", notport("nvrm")},
        {"SCSI generic", 0, "sg0", notport("sg0")},
        {"console", 0, "tty1", notport("tty1")},
        {"serial port", 0, "ser0", notport("ser0")},
        {"beyond the USB printers", 0, "usbX", notport("usbX")},
        // Printers without a machine behind them: opened, and the open fails.
        {"parallel printer", 0, "lp0", created + ": No such device or address"},
        {"USB printer", 0, "usb0", created + ": No such device or address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        outstate.psdest = c.dest;
        if (c.dest == 1) user.expect_file(c.target);
        else copytext(outstate.psport, c.target.c_str());
        psout(job, 0, 0, 1200, 1200, 1);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, c.message);
        EXPECT_TRUE(user.said(c.message, "Error"));
        EXPECT_EQ(job.file, nullptr);
    }
    struct stat st;
    EXPECT_TRUE(::lstat((dir / "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::lstat((dir / "dev/FIFO").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::lstat((dir / "dev/vda").c_str(), &st) == 0 && S_ISBLK(st.st_mode));
    EXPECT_TRUE(::lstat((dir / "dev/LINK").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile(dir / "dev/FILE"), "keep");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
}

// An existing file is replaced whole; a link keeps pointing at its target,
// which gets the new page.
TEST_F(PsOut, ExistingFileIsReplacedAndALinkFollowed) {
    writefile(dir / "old.eps", std::string(100000, 'x'));
    writefile(dir / "target", "keep");
    fs::create_symlink(dir / "target", dir / "link.eps");
    std::string fresh = eps("old.eps", 0, 0, 1200, 1200);
    EXPECT_EQ(fresh.substr(0, 4), "%!PS");
    EXPECT_EQ(fresh.find('x' + std::string(10, 'x')), std::string::npos);
    std::string linked = eps("link.eps", 0, 0, 1200, 1200);
    EXPECT_EQ(linked.substr(0, 4), "%!PS");
    EXPECT_TRUE(fs::is_symlink(dir / "link.eps"));
    EXPECT_EQ(readfile(dir / "target"), linked);
    EXPECT_TRUE(user.messages.empty());
}

// Every hostile file system keeps an old EPS file byte for byte, plain and
// with its preview.
TEST_F(PsOut, HostileFileSystemsKeepTheOldEps) {
    PixelRenderer pixels([](int x, int) { return x % 2 ? Rgb3{255, 0, 0} : Rgb3{0, 0, 0}; });
    for (int preview : {0, 1}) {
        SCOPED_TRACE(preview ? "with preview" : "plain");
        HostileSave s;
        s.target = dir / "h.eps";
        s.save = [&](ScriptedUi& child) {
            child.expect_file(s.target);
            outstate.ps3d = preview;
            outstate.outdpi = 96;
            psdevice(job, 1, psbox(outstate, true, true, 1200, 1200, 0, 0));
        };
        s.openfailed = "Error in CreateFile";
        s.writefailed = "WriteFile error - psopt";
        s.writereason = true;
        s.reasons = true;
        s.limit = 1500;
        expecthostilesafe(s);
    }
}

// A job that ends with its EPS file still open (the preview never came)
// drops the file: the old one stays and no temporary file is left.
TEST_F(PsOut, AJobEndedWithItsFileOpenLeavesTheOldFile) {
    writefile(dir / "kept.eps", "old");
    outstate.epspreview = 1;
    {
        OutputJob mine(outstate);
        user.expect_file(dir / "kept.eps");
        psout(mine, 0, 0, 1200, 1200, 1);
        ASSERT_NE(mine.file, nullptr) << "the file stays open for the preview";
        EXPECT_EQ(outstate.outerror, 0);
    }
    EXPECT_EQ(readfile(dir / "kept.eps"), "old");
    EXPECT_TRUE(savetemps(dir.path).empty());
    outstate.epspreview = 0;
}

TEST_F(PsOut, CancelWritesNothing) {
    user.expect_file("");
    psout(job, 0, 0, 1200, 1200, 1);
    EXPECT_TRUE(user.said("Failed to open file", "Message"));
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(outstate.outerror, 1);
    EXPECT_TRUE(fs::is_empty(dir / "dev"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// A file that stops taking bytes: one message, the file closed, nothing more.
TEST_F(PsOut, WriteFailureIsReportedOnce) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    for (int preview : {0, 1}) {
        SCOPED_TRACE(preview ? "with preview" : "plain");
        user.clear();
        outstate.epspreview = preview;
        user.expect_file(dir / "full.eps");
        struct rlimit small = saved;
        small.rlim_cur = 1500;
        setrlimit(RLIMIT_FSIZE, &small);
        psout(job, 0, 0, 1200, 1200, 1);
        setrlimit(RLIMIT_FSIZE, &saved);
        // With the system's words for the failed write.
        EXPECT_EQ(count(user.messages, "WriteFile error - psopt: File too large"), 1);
        EXPECT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(outstate.outerror, 1);
        EXPECT_EQ(job.file, nullptr);
        EXPECT_FALSE(fs::exists(dir / "full.eps")) << "no fragment is left";
        if (preview) {
            int error = 0;
            pstif(job, 0, &error);
            EXPECT_EQ(error, 1);
            EXPECT_TRUE(user.said("SetFilePointer failure - pstif1", "Error"));
            pstif(job, 1, &error);
            EXPECT_EQ(error, 1);
            EXPECT_TRUE(user.said("SetFilePointer failure - pstif2", "Error"));
        }
    }
    sigaction(SIGXFSZ, &old, nullptr);
}

// A title of nothing but parentheses and backslashes, drawn in landscape with
// its show wrapper (a line far longer than 128 characters): it renders and
// comes back whole.
TEST_F(PsOut, TextsAreEscapedAndLongLinesWrittenWhole) {
    std::string title;
    for (int i = 0; i < 79; ++i) title += "()\\"[i % 3];
    testpicturetext = title;
    outstate.psportrait = 0;
    std::string text = eps("t.eps", 0, 0, 3000, 2400);
    std::size_t longest = 0;
    for (const std::string& l : pslines(text)) longest = std::max(longest, l.size());
    EXPECT_GT(longest, 170u);
    Render r = gsrender(dir / "t.eps", true);
    ASSERT_TRUE(r.ok);
    bool ok = false;
    std::string got = gstext(dir / "t.eps", &ok);
    EXPECT_NE(got.find(title), std::string::npos) << got;

    struct {
        std::string in, out;
    } cases[] = {{"a(b)c", "a\\(b\\)c"}, {"\\", "\\\\"}, {"x\ny\r", "x\\012y\\015"},
                 {"\xe9\x7f~ ", "\\351\\177~ "}, {std::string("a\0b", 3), "a\\000b"}};
    for (const auto& c : cases) EXPECT_EQ(psstring(c.in), c.out) << c.in;
}

// The grey level written, with the linear and the custom transfer function.
TEST_F(PsOut, GreyLevelsThroughTheTransferFunction) {
    auto grey = [&](double level) {
        std::string path = dir / "g.ps";
        job.file = createfile(path.c_str());
        psgray(job, level);
        closeoutfile(job);
        return readfile(path);
    };
    outstate.pstransfer = 1;
    char want[32];
    for (double level : {0.0, 0.05, 0.3, 0.55, 0.97, 1.0}) {
        std::snprintf(want, sizeof want, "%5.3f g\r\n", level);
        EXPECT_EQ(grey(level), want) << "identity table leaves " << level;
    }
    outstate.transfer[1] = 0.3;
    outstate.transfer[5] = 0.2;
    outstate.transfer[6] = 0.6;
    EXPECT_EQ(grey(0.05), "0.150 g\r\n");
    EXPECT_EQ(grey(0.55), "0.400 g\r\n");
    EXPECT_EQ(grey(1.2), "0.000 g\r\n");
    outstate.pstransfer = 0;
    EXPECT_EQ(grey(0.55), "0.550 g\r\n");
    EXPECT_EQ(grey(1.2), "1.200 g\r\n");
}

// The header of an EPS file with a preview; a stand-in body takes the place of
// the TIFF image.
TEST_F(PsOut, PreviewHeader) {
    bool sawodd = false;
    for (const char* text : {"x", "xy"}) {
        SCOPED_TRACE(text);
        testpicturetext = text;
        outstate.epspreview = 1;
        user.expect_file(dir / "pv.eps");
        psout(job, 0, 0, 1200, 1200, 1);
        ASSERT_NE(job.file, nullptr) << "the file stays open for the preview";
        long long end = job.file->tell();
        sawodd = sawodd || end % 2 == 1;
        int error = 1;
        pstif(job, 0, &error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(job.epshead.tiffoffset % 2, 0u);
        EXPECT_EQ(job.epshead.tiffoffset, std::uint32_t(end + end % 2));
        std::string body(101, 'T');
        if (end % 2) {
            ASSERT_TRUE(job.file->write("\0", 1));
        }
        ASSERT_TRUE(job.file->write(body.data(), body.size()));
        job.epshead.tifflength = 101;
        pstif(job, 1, &error);
        EXPECT_EQ(error, 0);
        closeoutfile(job);
        outstate.epspreview = 0;

        std::string file = readfile(dir / "pv.eps");
        auto u32 = [&](int at) {
            return std::uint32_t((unsigned char)file[at]) | std::uint32_t((unsigned char)file[at + 1]) << 8 |
                   std::uint32_t((unsigned char)file[at + 2]) << 16 |
                   std::uint32_t((unsigned char)file[at + 3]) << 24;
        };
        EXPECT_EQ(file.substr(0, 4), "\xC5\xD0\xD3\xC6");
        EXPECT_EQ(u32(4), 30u);
        EXPECT_EQ(u32(8), std::uint32_t(end - 30));
        EXPECT_EQ(u32(12), 0u);
        EXPECT_EQ(u32(16), 0u);
        EXPECT_EQ(u32(20), job.epshead.tiffoffset);
        EXPECT_EQ(u32(24), 101u);
        EXPECT_EQ(file.substr(28, 2), "\xFF\xFF");
        EXPECT_EQ(file.size(), job.epshead.tiffoffset + 101u);
        EXPECT_EQ(file.substr(30, 4), "%!PS");
        Render r = gsrender(dir / "pv.eps", true);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.black(72, 60));
        EXPECT_TRUE(user.messages.empty());
    }
    EXPECT_TRUE(sawodd);
}

// The device's picture box: the full printable page in either orientation, or
// the frame, handed to the writer in the paper's upright axes.
TEST_F(PsOut, DeviceBoxesInBothOrientations) {
    for (bool portrait : {true, false}) {
        PsBox b = psbox(outstate, false, portrait, 0, 0, 0, 0);
        EXPECT_EQ(b.x0 + b.y0, 0);
        EXPECT_EQ(portrait ? b.width : b.height, 2400);
        EXPECT_EQ(portrait ? b.height : b.width, 3000);
        outstate.psportrait = portrait;
        user.expect_file(dir / "full.eps");
        psdevice(job, 1, b);
        EXPECT_EQ(pslines(readfile(dir / "full.eps"))[1], "%%BoundingBox: 18 36 594 756");
    }
    // 4 x 3 inches at (1, 2), landscape: psout(job, 600, 300, 900, 1200).
    outstate.psportrait = 0;
    outstate.dpix = 600;
    user.expect_file(dir / "frame.eps");
    psdevice(job, 1, psbox(outstate, true, false, 1200, 900, 300, 600));
    EXPECT_EQ(pslines(readfile(dir / "frame.eps"))[1], "%%BoundingBox: 234 396 450 684");
    EXPECT_EQ(outstate.device, 2);
    EXPECT_EQ(outstate.dpix, 600) << "restored after the page";
}

TEST_F(PsOut, EpsWithAScreenPreview) {
    PixelRenderer pixels([](int x, int y) { return (x / 16 + y / 16) % 2 ? Rgb3{255, 0, 0} : Rgb3{255, 255, 255}; });
    outstate.ps3d = 1;
    outstate.outdpi = 96;
    outstate.psbw = 0;
    outstate.rastertype = 2;
    outstate.rasterbits = 8;
    outstate.rasterdpi = 150;
    user.expect_file(dir / "pv.eps");
    psdevice(job, 1, psbox(outstate, true, true, 1200, 1200, 0, 0));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(job.file, nullptr);
    EXPECT_EQ(outstate.epspreview, 0);
    EXPECT_EQ(outstate.rastertype, 2) << "raster settings restored";
    EXPECT_EQ(outstate.rasterbits, 8);
    EXPECT_EQ(outstate.rasterdpi, 150);

    ASSERT_TRUE(cutpreview(dir / "pv.eps", dir / "cut.tif"));
    std::string out;
    EXPECT_EQ(runcmd("tiffinfo -D " + quote(dir / "cut.tif") + " 2>&1", out), 0) << out;
    EXPECT_NE(out.find("Image Width: 384 Image Length: 384"), std::string::npos) << out;
    EXPECT_NE(out.find("Bits/Sample: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("min-is-white"), std::string::npos) << out;
    // The red squares of the preview come out black.
    EXPECT_EQ(runcmd("convert " + quote(dir / "cut.tif") + " -format '%[pixel:p{20,4}] %[pixel:p{4,4}]' info:", out), 0);
    EXPECT_EQ(out, "gray(0) gray(255)");
    Render r = gsrender(dir / "pv.eps", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.w, 288);
    EXPECT_EQ(r.h, 288);
    EXPECT_GT(r.ink(0, 0, 288, 288), 1000);

    // The printer gets no preview.
    copytext(outstate.psport, "LPT1");
    ASSERT_EQ(::mknod((dir / "dev/LPT1").c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
    outstate.printerstandins = {::makedev(1, 3)};  // the null device stands in for a printer
    outstate.psdest = 0;
    int draws = pixels.draws;
    psdevice(job, 1, psbox(outstate, true, true, 1200, 1200, 0, 0));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(pixels.draws, draws);
    EXPECT_EQ(job.file, nullptr);
}

// A cancelled EPS file leaves nothing open for the preview to write into.
TEST_F(PsOut, PreviewAfterACancelledFile) {
    PixelRenderer pixels([](int, int) { return Rgb3{0, 0, 0}; });
    outstate.ps3d = 1;
    user.expect_file("");
    psdevice(job, 1, psbox(outstate, true, true, 300, 300, 0, 0));
    EXPECT_TRUE(user.said("SetFilePointer failure - pstif1", "Error"));
    EXPECT_TRUE(user.said("Error in pstif before imgout", "Error"));
    EXPECT_EQ(outstate.epspreview, 0);
    EXPECT_EQ(pixels.draws, 0);
}

}  // namespace

namespace {

// The screen preview of a full-page EPS file has the bounding box's shape in
// either orientation, so that a program placing the file shows it unstretched.
TEST_F(PsOut, PreviewHasTheBoundingBoxShape) {
    PixelRenderer pixels([](int, int) { return Rgb3{255, 255, 255}; });
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        outstate.ps3d = 1;
        outstate.outdpi = 96;
        outstate.psportrait = portrait;
        const fs::path eps = dir / (portrait ? "up.eps" : "across.eps");
        user.expect_file(eps);
        psdevice(job, 1, psbox(outstate, false, portrait, 0, 0, 0, 0));
        EXPECT_TRUE(user.messages.empty());
        std::istringstream bb(pslines(readfile(eps))[1].substr(15));
        int llx = 0, lly = 0, urx = 0, ury = 0;
        bb >> llx >> lly >> urx >> ury;
        ASSERT_TRUE(cutpreview(eps, dir / "cut.tif"));
        std::string out;
        ASSERT_EQ(runcmd("identify -format '%w %h' " + quote(dir / "cut.tif"), out), 0) << out;
        std::istringstream wh(out);
        int w = 0, h = 0;
        wh >> w >> h;
        EXPECT_EQ(w, (urx - llx) * 96 / 72);
        EXPECT_EQ(h, (ury - lly) * 96 / 72);
    }
}

}  // namespace

// The title of graphics files: cut to its field between whole characters, each
// control character a blank, so that the %%Title: comment stays one line.
TEST(PsOutTitle, SetOutTitleKeepsOneLineOfWholeCharacters) {
    const std::string ring = "\xc3\xa5";  // two bytes
    const struct {
        std::string in, out;
    } cases[] = {
        {"NaCl", "NaCl"},
        {"a\nb\tc\x7f" "d", "a b c d"},
        {ring + " NaCl", ring + " NaCl"},
        {std::string(126, 'x') + ring, std::string(126, 'x')},  // the ring would end at byte 128
        {std::string(125, 'x') + ring + "y", std::string(125, 'x') + ring},
        {"", ""},
    };
    for (const auto& c : cases) {
        setouttitle(outstate, c.in.c_str());
        EXPECT_EQ(std::string(outstate.outtitle), c.out);
    }
    setouttitle(outstate, nullptr);
    EXPECT_STREQ(outstate.outtitle, "");
}

namespace {

// A user whose file dialog runs `pick`, which changes the device description
// as a pattern window's repaint behind the dialog does.
class RepaintingChooser final : public UserInterface {
public:
    explicit RepaintingChooser(bool choose) : choose_(choose), previous_(setui(this)) {}
    ~RepaintingChooser() override { setui(previous_); }
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons, MsgIcon) override { return Answer::Cancel; }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string& path) override {
        OutputState& o = outstate;
        o.device = 0, o.outbw = 0, o.outactive = 0;
        o.outdpi = 96, o.linedots = 0;
        o.centrex = o.centrey = 0;
        path = "/tmp/out.eps";
        return choose_;
    }
    int rundialog(const std::string&) override { return -1; }

private:
    bool choose_;
    UserInterface* previous_;
};

}  // namespace

// The file chooser of an output keeps the device description of the output in
// progress when a file was chosen, whatever a repaint did meanwhile.
TEST(OutputFname, DeviceDescriptionIsRestoredAfterAChoice) {
    OutputState& o = outstate;
    o.device = 2, o.outbw = 1, o.outactive = 2, o.outdpi = 300;
    o.linedots = 4, o.centrex = 1.5, o.centrey = 2.5;
    DocumentState state;
    char path[256] = "";
    {
        RepaintingChooser user(true);
        ASSERT_TRUE(outputfname(o, state, "Write an EPS File", "eps", "EPS files", path));
    }
    EXPECT_STREQ(path, "/tmp/out.eps");
    EXPECT_EQ(o.device, 2);
    EXPECT_EQ(o.outbw, 1);
    EXPECT_EQ(o.outactive, 2);
    EXPECT_EQ(o.outdpi, 300);
    EXPECT_EQ(o.linedots, 4);
    EXPECT_EQ(o.centrex, 1.5);
    EXPECT_EQ(o.centrey, 2.5);
    {
        RepaintingChooser user(false);
        EXPECT_FALSE(outputfname(o, state, "Write an EPS File", "eps", "EPS files", path));
    }
    EXPECT_EQ(o.device, 0);  // after a cancel they stay as the dialog run left them
}
