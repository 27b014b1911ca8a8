// Start-up without the toolkit: the command line's file, the placement clamp, and
// the values that initglobals completes after the settings are read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "core/defs.h"
#include "core/document.h"
#include "core/output_state.h"
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "core/winplace.h"
#include "core/appstate.h"
#include "shell/archive.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {
// Start-up with no archive written by an earlier test of the same program.
void noarchive() { std::remove((writedir(programfolders()) + "/SCRPTR").c_str()); }
}  // namespace

TEST(CommandLine, ArgumentsJoinWithSingleBlanks) {
    const char* two[] = {"wxTessaro", "my", "file.cif"};
    EXPECT_EQ(joinargs(3, two), "my file.cif");
    const char* padded[] = {"wxTessaro", "  /data/a b ", " c.INP\t"};
    EXPECT_EQ(joinargs(3, padded), "/data/a b   c.INP");
    const char* none[] = {"wxTessaro"};
    EXPECT_EQ(joinargs(1, none), "");
}

// Start-up changes into the program folder before it opens the command line's
// file, so a relative path is taken from the folder the program started in.
// A file name that is not valid UTF-8 keeps its bytes, whatever the toolkit
// dropped of the arguments or took as its own options.
TEST(CommandLine, ArgumentsKeepTheirBytes) {
    const std::string odd = "/data/caf\xe9 \xff.vxd";
    const struct {
        const char* what;
        std::vector<std::string> raw, converted, args;
    } cases[] = {
        {"nothing dropped", {"prog", "a.cif"}, {"prog", "a.cif"}, {"prog", "a.cif"}},
        {"a name that is not UTF-8, dropped", {"prog", odd}, {"prog"}, {"prog", odd}},
        {"the toolkit's option taken away", {"prog", "--sync", "a.cif"}, {"prog", "a.cif"}, {"prog", "a.cif"}},
        {"both", {"prog", "--sync", odd, "b"}, {"prog", "b"}, {"prog", odd, "b"}},
        {"no raw arguments", {}, {"prog", "a.cif"}, {"prog", "a.cif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(commandargs(c.raw, c.converted), c.args);
    }
    for (const char* good : {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"})
        EXPECT_TRUE(validutf8(good)) << good;
    for (const char* bad : {"\xff", "caf\xe9", "\xc0\xaf", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
        EXPECT_FALSE(validutf8(bad)) << bad;
}

TEST(CommandLine, RelativePathIsTakenFromTheStartingFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* full;
    } cases[] = {
        {"sic.cif", "/home/u/data", "/home/u/data/sic.cif"},
        {"sub/my file.vxo", "/home/u", "/home/u/sub/my file.vxo"},
        {"../sic.cif", "/home/u/data/", "/home/u/data/../sic.cif"},
        {"/abs/sic.cif", "/home/u", "/abs/sic.cif"},
        {"sic.cif", "/", "/sic.cif"},
        {"", "/home/u", ""},
        {"sic.cif", "", "sic.cif"},
    };
    for (const Case& c : cases) EXPECT_EQ(fromfolder(c.path, c.folder), c.full) << c.path;
}

TEST(CommandLine, ExtensionDecidesWhatHappens) {
    ScriptedUi user;
    noarchive();
    initglobals(*std::make_unique<MemoryStore>());  // names and the import list
    struct Case {
        const char* path;
        CmdAction action;
        int code;
    } cases[] = {
        {"/data/quartz.vxo", CmdAction::OwnFile, -1},
        {"/data/Quartz.VXO", CmdAction::OwnFile, -1},
        {"/data/Bonds1.vxd", CmdAction::Listing, -1},
        {"/data/my file.INP", CmdAction::Import, FmtFree},
        {"/data/x.cif", CmdAction::Import, FmtCif},
        {"/data/icsd.ret", CmdAction::Import, FmtIcsdRetrieve},  // the first format with .ret
        {"/data/x.fnd", CmdAction::Import, FmtIcsdFindit},
        {"/data/x.stw", CmdAction::None, -1},      // format 21: never from the command line
        {"/data/x.abc", CmdAction::None, -1},
        {"cif", CmdAction::None, -1},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(cmdaction(c.path, &code), c.action) << c.path;
        if (c.action == CmdAction::Import) {
            EXPECT_EQ(code, c.code) << c.path;
        }
    }
}

TEST(CommandLine, OpenByExtension) {
    ScriptedUi user;
    noarchive();
    initglobals(*std::make_unique<MemoryStore>());
    user.clear();
    EXPECT_FALSE(openbyext(".ABC", "/nowhere/x.abc"));
    EXPECT_TRUE(user.messages.empty()) << "an unmatched extension is ignored";

    EXPECT_FALSE(openbyext(".CIF", "/nowhere/x.cif"));
    EXPECT_TRUE(user.said("Import file open failed", "Message"));
    // A FIFO named on the command line is refused at once, named.
    const std::string fifo = writedir(programfolders()) + "/pipe.cif";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(openbyext(".CIF", fifo));
    EXPECT_TRUE(user.said("Import file open failed: " + fifo + " is not a regular file", "Message"));
    std::remove(fifo.c_str());

    std::string file = writedir(programfolders()) + "/quartz.cif";
    std::ofstream(file) << "data_quartz\n";
    static std::string seen;
    static int seencode = -1;
    importrunner = [](FileFormat code, const std::string& preset, std::string& imported) {
        seencode = code;
        seen = preset;
        imported = preset;
        return true;
    };
    docstate.modified = false;
    EXPECT_TRUE(openbyext(".CIF", file));
    importrunner = nullptr;
    EXPECT_EQ(seencode, FmtCif);
    EXPECT_EQ(seen, file);
    EXPECT_EQ(std::string(docstate.filepath), writedir(programfolders()) + "/quartz.vxo");
    EXPECT_EQ(docstate.curfile, "quartz.vxo");
    EXPECT_EQ(docstate.savedir, writedir(programfolders()));
    EXPECT_TRUE(docstate.modified);
}

TEST(WinPlace, ClampedCopy) {
    struct Case {
        WinPlace in;
        int defw, defh;
        WinPlace out;
    } cases[] = {
        {{-5, 2000, 50, 5000, 0}, kTextW, kTextH, {0, 20, 500, 400, 0}},
        {{0, 0, 0, 0, 0}, kMainW, kMainH, {0, 0, 400, 300, 0}},
        {{1000, 1001, 100, 4000, 1}, kPatternW, kPatternH, {1000, 20, 100, 4000, 1}},
        {{-1, 1000, 99, 4001, 0}, kPatternW, kPatternH, {0, 1000, 600, 400, 0}},
    };
    for (const Case& c : cases) {
        WinPlace p = clampplace(c.in, c.defw, c.defh);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_EQ(p.w, c.out.w);
        EXPECT_EQ(p.h, c.out.h);
        EXPECT_EQ(p.flag, c.out.flag);
    }
}

TEST(InitGlobals, CompletesWhatTheSettingsLeaveUnset) {
    ScriptedUi user;
    MemoryStore config;
    outstate.dpix = outstate.dpiy = outstate.outdpi = 0;
    ndecimals = 6;
    noarchive();
    initglobals(config);  // empty configuration: the SCRPTR file is read (missing here)
    EXPECT_EQ(outstate.dpix, 300);
    EXPECT_EQ(outstate.dpiy, 300);
    EXPECT_EQ(outstate.outdpi, 96);
    EXPECT_EQ(std::string(numfmt), "%10.6f");
    EXPECT_EQ(globs.importnames[9], "ICSD - FINDIT");
    EXPECT_EQ(globs.importmap[9], FmtIcsdFindit);
    EXPECT_EQ(globs.importmap[21], FmtIza);
    EXPECT_EQ(outstate.psdpi, 300);
    EXPECT_EQ(outstate.rasterdpi, 72);
    EXPECT_EQ(outstate.mfscalemode, 2);

    // Settings in the configuration are read from there, and the decimals give
    // the number formats.
    ASSERT_TRUE(wrcfgscrptr(config));
    std::string line;
    ASSERT_TRUE(config.read("scrptr/line34", line));
    ndecimals = 3;
    ASSERT_TRUE(wrcfgscrptr(config));
    ndecimals = 6;
    user.clear();
    initglobals(config);
    EXPECT_EQ(ndecimals, 3);
    EXPECT_EQ(std::string(numfmt), "%7.3f");
    EXPECT_EQ(std::string(numfmtsp), " %7.3f");
    EXPECT_TRUE(user.messages.empty());

    // The largest decimals count an edited archive can hold gives the widest
    // usable format, a negative one none.
    config.values["scrptr/line34"] = "1 2 3 2147483647";
    initglobals(config);
    EXPECT_EQ(std::string(numfmt), "%19.15f");
    EXPECT_EQ(std::string(numfmtsp), " %19.15f");
    config.values["scrptr/line34"] = "1 2 3 -1";
    initglobals(config);
    EXPECT_EQ(std::string(numfmt), "%4.0f");
}

TEST(ConfigPath, UnderTheUsersConfigurationFolder) {
    fs::path dir = fs::path(writedir(programfolders())) / "xdgconfig";
    fs::remove_all(dir);  // named but not made yet: made on first use
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(configpath(), (dir / "tessaro" / "TESSARO.conf").string());
    EXPECT_TRUE(fs::is_directory(dir / "tessaro"));
    unsetenv("XDG_CONFIG_HOME");
    std::string home = writedir(programfolders()) + "/home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(configpath(), home + "/.config/tessaro/TESSARO.conf");
}

// Without a home folder the settings are kept in the private fallback folder,
// made 0700; a folder by that name that others can write is refused with a
// message naming it, and the message at exit names the file even then.
TEST(ConfigPath, WithoutHomeTheSettingsGoIntoThePrivateFallbackFolder) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"HOME", "", false}, {"XDG_CONFIG_HOME", "", false}, {"XDG_DATA_HOME", "", false},
                 {"TMPDIR", "", false}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;
    const fs::path tmp = fs::path(writedir(programfolders())) / "nohome-tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path own = tmp / ("tessaro-" + std::to_string(::geteuid()));

    ScriptedUi user;
    EXPECT_EQ(configpath(), (own / "TESSARO.conf").string());
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(configwritefailed(configpath()), "Error writing Config file " + (own / "TESSARO.conf").string());

    fs::permissions(own, fs::perms::all);
    EXPECT_EQ(configpath(), "");
    EXPECT_TRUE(user.said("Folder " + own.string() + " is not a private folder of this user - files are not written there",
                          "Message"));
    EXPECT_EQ(configwritefailed(""),
              "Error writing Config file TESSARO.conf: no private folder of this user to write it in");

    for (const Saved& s : saved) {
        if (s.set) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
    fs::remove_all(tmp);
}
