// The removal engine stays inside the product: hostile spellings, links, path
// mapping and the bookkeeping that hands folders on, on the fake machine. Every
// case plants files outside the product and checks that they survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/leftovers.h"
#include "uninstaller/paths.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"
#include "uninstaller/registry.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/sysbackup.h"

using namespace unin;

namespace {

const std::string Maker = "C:\\Program Files (x86)\\Maker";
const std::string App = Maker + "\\App";
const std::string Docs = "C:\\Users\\user\\Documents";
const std::string VsBase = "C:\\Users\\user\\AppData\\Local\\VirtualStore\\Program Files (x86)";

class Bounds : public ::testing::Test {
protected:
    void SetUp() override {
        UseWow64ProductLayout(urun, machine, App);
        machine.specialFolders[0x05] = Docs;
        machine.putFile("C:\\Windows\\SysWOW64\\regsvr32.exe", "MZ");
        machine.putFile("C:\\Windows\\System32\\regsvr32.exe", "MZ");
    }
    // The files outside the product that no case may touch.
    std::vector<std::string> plantSentinels() {
        std::vector<std::string> s = {Docs + "\\letter.txt", Docs + "\\report.dat", "C:\\Windows\\probe-1.txt",
                                      "C:\\Users\\other\\Documents\\theirs.txt", "C:\\Users\\user\\Downloads\\got.txt",
                                      Maker + "\\common.dll", "C:\\Windows\\Temp\\t.txt"};
        for (const std::string& f : s) machine.putFile(f, "keep");
        machine.createFolder(Docs + "\\Empty");
        return s;
    }
    void files(std::vector<std::string> lines) {
        urun.UninstallFileList = std::move(lines);
        urun.UninstallFileCount = static_cast<int>(urun.UninstallFileList.size());
    }
    FakeMachine machine;
};

// ---- the fake machine reads paths as Windows does ----

TEST_F(Bounds, TheFakeMachineReadsPathsAsWindowsDoes) {
    machine.putFile("C:\\Data\\customers.database", "c");
    machine.putFile("C:\\Data\\Sub Dir\\x.txt", "x");
    machine.currentFolder = "C:\\Data";
    const auto inRoot = [&](const std::string& p) {
        auto rel = machine.hostPath(p).lexically_relative(machine.hostPath("C:\\").parent_path());
        return !rel.empty() && *rel.begin() != "..";
    };
    struct Case {
        const char* spelled;
        const char* same;
    } cases[] = {
        {"c:/data/SUB DIR/X.TXT", "C:\\Data\\Sub Dir\\x.txt"},
        {"C:\\Data. \\Sub Dir\\\\.\\x.txt", "C:\\Data\\Sub Dir\\x.txt"},
        {"C:\\..\\..\\..\\Data\\x", "C:\\Data\\x"},
        {"C:\\Data\\SUBDIR~1\\x.txt", "C:\\Data\\Sub Dir\\x.txt"},
        {"C:\\Data\\CUSTOM~1.DAT", "C:\\Data\\customers.database"},
        {"Sub Dir\\x.txt", "C:\\Data\\Sub Dir\\x.txt"},
        {"\\Data\\Sub Dir", "C:\\Data\\Sub Dir"},
        {"C:Sub Dir", "C:\\Data\\Sub Dir"},
        {"..\\..\\..\\Data", "C:\\Data"},
        {"\\\\?\\C:\\Data", "C:\\Data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machine.hostPath(c.spelled), machine.hostPath(c.same)) << c.spelled;
        EXPECT_TRUE(inRoot(c.spelled)) << c.spelled;
    }
    for (const char* p : {"\\\\server\\share\\..\\..\\..\\x", "\\\\?\\GLOBALROOT\\..\\..\\x", "D:..\\..\\x"})
        EXPECT_TRUE(inRoot(p)) << p;
    EXPECT_EQ(machine.shortPath("C:\\Data\\customers.database"), "C:\\Data\\CUSTOM~1.DAT");
    // The system's own listing matches patterns against 8.3 names too.
    std::vector<FoundFile> found;
    EXPECT_TRUE(machine.findFiles("C:\\Data\\*.dat", found));
}

// Resolving many lines with the folders' long names kept gives what resolving
// each on its own gives: 8.3 folders and files, missing files and folders,
// folders themselves; a folder renamed meanwhile is read anew once forgotten.
TEST_F(Bounds, KeptLongNamesResolveAsEachLineAlone) {
    machine.putFile("C:\\Data\\customers.database", "c");
    machine.putFile("C:\\Data\\Sub Dir\\Long Name Folder\\report file.txt", "x");
    const std::vector<std::string> lines = {
        "C:\\Data\\SUBDIR~1\\LONGNA~1\\REPORT~1.TXT", "C:\\Data\\Sub Dir\\LONGNA~1\\report file.txt",
        "C:\\Data\\CUSTOM~1.DAT", "C:\\DATA\\SUBDIR~1\\missing.txt", "C:\\Data\\NoSuch~1\\x\\y.txt",
        "C:\\Data\\SUBDIR~1\\LONGNA~1", "C:\\Data\\SUBDIR~1", "C:\\Data", "C:\\missing.txt"};
    std::vector<std::string> alone;
    for (const std::string& l : lines) {
        std::string r;
        ASSERT_TRUE(ResolvePath(l, r)) << l;
        alone.push_back(r);
    }
    EXPECT_EQ(alone[0], "C:\\Data\\Sub Dir\\Long Name Folder\\report file.txt");
    {
        LongNameCache keep;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::string r;
                ASSERT_TRUE(ResolvePath(lines[i], r));
                EXPECT_EQ(r, alone[i]) << lines[i];
            }
        // The attributes the lookup listed, read once; an entry made after its
        // folder was listed is found by either of its names.
        std::string r;
        ASSERT_TRUE(ResolvePath("C:\\Data\\SUBDIR~1\\LONGNA~1", r));
        EXPECT_TRUE(ListedAttributes(r) & ATTR_DIRECTORY);
        EXPECT_EQ(ListedAttributes(r), INVALID_ATTRIBUTES);
        machine.putFile("C:\\Data\\Sub Dir\\Long Name Folder\\later made file.txt", "x");
        for (const char* later : {"C:\\Data\\SUBDIR~1\\LONGNA~1\\LATERM~1.TXT",
                                  "C:\\Data\\Sub Dir\\LONGNA~1\\LATER MADE FILE.TXT"}) {
            ASSERT_TRUE(ResolvePath(later, r));
            EXPECT_EQ(r, "C:\\Data\\Sub Dir\\Long Name Folder\\later made file.txt") << later;
            EXPECT_EQ(ListedAttributes(r) & ATTR_DIRECTORY, 0u) << later;
        }
        std::filesystem::rename(machine.hostPath("C:\\Data\\Sub Dir\\Long Name Folder"),
                                machine.hostPath("C:\\Data\\Sub Dir") / "Long Name Folder Two");
        ForgetLongNames();
        ASSERT_TRUE(ResolvePath("C:\\Data\\SUBDIR~1\\LONGNA~1\\REPORT~1.TXT", r));
        EXPECT_EQ(r, "C:\\Data\\Sub Dir\\Long Name Folder Two\\report file.txt");
    }
}

// ---- one folder for the check, the listing and the deletion ----

// Every spelling below names a protected folder (or a place outside the
// product) and must delete nothing; the plain spellings at the end are the
// product's own and are acted on.
TEST_F(Bounds, HostileSpellingsDeleteNothingOutsideTheProduct) {
    const std::string shortDocs = [&] {
        machine.putFile(Docs + "\\x", "");
        return machine.shortPath(Docs);
    }();
    machine.deleteFile(Docs + "\\x");
    machine.specialFolders[0x20] = "C:\\T\xEBmp";   // a shell folder with a letter of the code page
    machine.putFile("C:\\T\xEBmp\\cache.txt", "keep");
    const std::vector<std::string> lines = {
        "\\Users\\user\\Documents\\*.*",                        // no drive
        "..\\Documents\\*.*",                                   // relative
        "C:..\\Documents\\*.*",                                 // drive-relative
        shortDocs + "\\*.*",                                    // 8.3 name
        "\\Windows\\probe-*.txt",                               // rooted
        "C:\\USERS\\USER\\DOCUMENTS\\*.*",                      // another case
        "C:\\T\xCBMP\\*.*",                                      // another case of a code-page letter
        Docs + std::string(1, '\0'),                           // a NUL at the end
        Docs + std::string(1, '\0') + "\\*.txt",              // a NUL inside
        "\\\\localhost\\C$\\Users\\user\\Documents\\*.*",       // the local machine's share
        "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Users\\user\\Documents\\*.*",
        "\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\Users\\user\\Documents\\*.*",
        "C:\\Users\\user\\Documents::$INDEX_ALLOCATION\\*.*",   // a stream name
        "C:/Users/user/Documents/*.*",                          // forward slashes
        "\\\\?\\C:\\Users\\user\\Documents\\*.*",
        "\\\\.\\C:\\Users\\user\\Documents\\*.*",
        "C:\\Users\\user\\Documents. \\*.*",                    // trailing dot and blank
        "C:\\Users\\\\user\\\\Documents\\*.*",                  // doubled separators
        "%USERPROFILE%\\Documents\\*.*",                        // unexpanded
        "C:\\*.*", "C:\\Users\\*.*", "\\\\server\\share\\*.*",  // roots
        App + "\\..\\..\\..\\..\\..\\Users\\user\\Documents\\*.*",   // ".." out of the product
        "C:\\Users\\other\\Documents\\*.*",                     // another user's folder
        "C:\\Users\\user\\Downloads\\*.*",                      // no special-folder number
        "C:\\Windows\\Temp\\*.*",
        Docs,                                                   // the folder itself
    };
    for (const std::string& line : lines) {
        const std::vector<std::string> sentinels = plantSentinels();
        files({line, SetupFoldersFlag, line});
        RemoveListedFiles(urun);
        for (const std::string& f : sentinels) EXPECT_TRUE(machine.exists(f)) << f << " by " << line;
        EXPECT_TRUE(machine.exists("C:\\T\xEBmp\\cache.txt")) << line;
        EXPECT_TRUE(urun.UninstQuestion.List2.empty()) << line;   // nothing handed to the leftover step
        urun.UninstQuestion.List2.clear();
        // The same spellings as program folders to remove (an empty protected
        // folder among them).
        const std::string folder = line.find('*') == std::string::npos ? line : line.substr(0, line.rfind('\\'));
        EXPECT_TRUE(IsProtectedFolder(urun, folder)) << line;
        machine.createFolder("C:\\Users\\user\\Desktop");
        urun.ProgramFolderList = {folder, "C:\\Users\\user\\Desktop"};
        RemoveProgramFolders(urun);
        EXPECT_TRUE(machine.exists("C:\\Users\\user\\Desktop")) << line;
        EXPECT_TRUE(machine.exists(Docs)) << line;
        EXPECT_TRUE(machine.restartOps.empty()) << line;
    }
    // The product's own lines in the same spellings are acted on.
    machine.putFile(App + "\\a.txt", "x");
    machine.putFile(App + "\\Data\\b.txt", "x");
    machine.putFile(App + "\\Data\\c.log", "x");
    files({"c:/program files (x86)/maker/app/a.txt", App + "\\.\\Data\\..\\Data\\\\*.txt", App + "\\Data. \\*.log"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(App + "\\a.txt"));
    EXPECT_FALSE(machine.exists(App + "\\Data\\b.txt"));
    EXPECT_FALSE(machine.exists(App + "\\Data\\c.log"));
}

// A "/" after the folder, and a wildcard before the last part: the folder
// checked, listed and deleted in is one and the same, or the line is refused.
TEST_F(Bounds, AWildcardActsInTheFolderItNames) {
    const std::vector<std::string> sentinels = plantSentinels();
    machine.putFile(Maker + "\\Tool\\t1.txt", "x");
    machine.putFile(Maker + "\\Other\\o.x", "x");
    files({Maker + "\\Tool/*.*", Maker + "\\Other\\*.x\\..\\..\\Tool\\*.*", Maker + "\\*.x\\..\\*.*"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(Maker + "\\Tool\\t1.txt"));
    EXPECT_TRUE(machine.exists(Maker + "\\Other\\o.x"));
    for (const std::string& f : sentinels) EXPECT_TRUE(machine.exists(f)) << f;
}

// Each long name is checked against the pattern: the system's own listing would
// also match the 8.3 names (CUSTOM~1.DAT, PAGE~1.HTM).
TEST_F(Bounds, WildcardsMatchLongNamesOnly) {
    for (const char* f : {"customers.database", "page.html", "x.dat", "y.htm", "noext", "z.dat.bak"})
        machine.putFile(App + "\\" + f, "x");
    files({App + "\\*.dat", App + "\\*.htm", App + "\\*."});
    RemoveListedFiles(urun);
    for (const char* gone : {"x.dat", "y.htm", "noext"}) EXPECT_FALSE(machine.exists(App + "\\" + gone)) << gone;
    for (const char* kept : {"customers.database", "page.html", "z.dat.bak"})
        EXPECT_TRUE(machine.exists(App + "\\" + kept)) << kept;
}

// Attributes are cleared only on the files the group then deletes.
TEST_F(Bounds, AttributesChangeOnlyOnDeletedFiles) {
    machine.putFile(App + "\\log1.tmp", "x");
    machine.putFile(App + "\\keep.txt", "x");
    machine.putFile(App + "\\sub\\log2.tmp", "x");
    machine.setFileAttributes(App + "\\log1.tmp", ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM);
    machine.setFileAttributes(App + "\\keep.txt", ATTR_READONLY | ATTR_HIDDEN);
    machine.setFileAttributes(App + "\\sub", ATTR_READONLY);
    files({App + "\\log*.tmp"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(App + "\\log1.tmp"));
    EXPECT_EQ(machine.fileAttributes(App + "\\keep.txt"), ATTR_READONLY | ATTR_HIDDEN);
    EXPECT_EQ(machine.fileAttributes(App + "\\sub"), ATTR_READONLY | ATTR_DIRECTORY);
    EXPECT_TRUE(machine.exists(App + "\\sub\\log2.tmp"));
}

// ---- links ----

// A junction below the installation folder, in the VirtualStore copy or as the
// backup folder is never followed; a wildcard folder that is itself a link to a
// protected folder is refused.
TEST_F(Bounds, LinksAreNeverFollowed) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::vector<std::string> lines;
        std::function<void()> act;
    };
    const std::string vsCopy = VsBase + "\\App";
    auto useVirtualStore = [&] {
        urun.VirtualStoreBase = VsBase;
        urun.InstallFolderLeaf = "App";
    };
    const std::vector<Case> cases = {
        {"group below the install folder",
         [&] { machine.makeJunction(App + "\\data", Docs); },
         {App + "\\data\\*.*"},
         {}},
        {"file below the install folder",
         [&] { machine.makeJunction(App + "\\data", Docs); },
         {App + "\\data\\letter.txt", App + "\\data\\report.dat <NOREG>"},
         {}},
        {"folder below the install folder",
         [&] { machine.makeJunction(App + "\\data", Docs); },
         {App + "\\data\\Empty"},
         {}},
        {"deeper below a link",
         [&] { machine.makeJunction(App + "\\data", "C:\\Users\\user"); },
         {App + "\\data\\Documents\\*.*"},
         {}},
        {"group outside the product", [&] { machine.makeJunction("C:\\Logs", Docs); }, {"C:\\Logs\\*.*"}, {}},
        {"the install folder is a link",
         [&] {
             std::filesystem::remove_all(machine.hostPath(App));
             machine.makeJunction(App, Docs);
         },
         {App + "\\*.*", App + "\\letter.txt", App + "\\Empty", SetupFoldersFlag, App + "\\Empty", App},
         [] { RemoveLeftoverFiles(urun); }},
        {"link in the VirtualStore copy",
         [&] {
             useVirtualStore();
             machine.createFolder(App);
             machine.makeJunction(vsCopy + "\\logs", Docs);
         },
         {App + "\\logs\\*.*", App + "\\logs\\letter.txt"},
         {}},
        {"the VirtualStore copy is a link",
         [&] {
             useVirtualStore();
             machine.createFolder(App);
             machine.makeJunction(vsCopy, Docs);
         },
         {App + "\\letter.txt", App + "\\*.*"},
         {}},
        {"a folder on the way to the VirtualStore copy is a link",
         [&] {
             useVirtualStore();
             machine.createFolder(App);
             machine.createFolder("C:\\Users\\user\\Elsewhere\\App");
             machine.putFile("C:\\Users\\user\\Elsewhere\\App\\settings.ini", "keep");
             std::filesystem::remove_all(machine.hostPath("C:\\Users\\user\\AppData\\Local\\VirtualStore"));
             machine.makeJunction("C:\\Users\\user\\AppData\\Local\\VirtualStore", "C:\\Users\\user\\Elsewhere\\VS");
             machine.makeJunction("C:\\Users\\user\\Elsewhere\\VS\\Program Files (x86)", "C:\\Users\\user\\Elsewhere");
         },
         {App + "\\settings.ini"},
         {}},
        {"backup folder deleted",
         [&] {
             machine.makeJunction(App + "\\SystemFileBackups\\1", Docs);
             urun.SystemBackupFolderNumber = 1;
             urun.UninstQuestion.SFBFolder = App + "\\SystemFileBackups\\1";
             FindFiles(urun, urun.UninstQuestion.SFBFolder, "*.*", FindFilesOnly, false, false, false, false);
         },
         {},
         [] { DeleteSystemFileBackups(urun); }},
        {"backup folder restored",
         [&] {
             machine.makeJunction(App + "\\SystemFileBackups\\1", Docs);
             machine.putFile(Docs + "\\ovindex.dat", "letter.txt<TO>C:\\Windows\\System32\\qvl-live.dll\r\n");
             machine.putFile("C:\\Windows\\SysWOW64\\qvl-live.dll", "live");
             urun.SystemBackupFolderNumber = 1;
             urun.UninstQuestion.SFBFolder = App + "\\SystemFileBackups\\1";
         },
         {},
         [] { RestoreSystemBackups(urun); }},
    };
    for (const Case& c : cases) {
        SetUp();
        machine.restartOps.clear();
        const std::vector<std::string> sentinels = plantSentinels();
        c.plant();
        files(c.lines);
        if (!c.lines.empty()) RemoveListedFiles(urun);
        if (c.act) c.act();
        for (const std::string& f : sentinels) EXPECT_TRUE(machine.exists(f)) << f << ": " << c.name;
        EXPECT_TRUE(machine.exists("C:\\Users\\user\\Elsewhere\\App\\settings.ini") ||
                    std::string(c.name).find("way to") == std::string::npos)
            << c.name;
        EXPECT_TRUE(machine.exists(Docs + "\\Empty")) << c.name;
        if (std::string(c.name) == "backup folder restored") {
            EXPECT_EQ(machine.fileText("C:\\Windows\\SysWOW64\\qvl-live.dll"), "live");
        }
        EXPECT_TRUE(machine.restartOps.empty()) << c.name;
        // Remove the links so that the next case starts clean.
        for (const char* link : {"\\data", "\\SystemFileBackups\\1"}) machine.removeFolder(App + link);
        machine.removeFolder("C:\\Logs");
        machine.removeFolder(App);
        machine.removeFolder(vsCopy + "\\logs");
        machine.removeFolder(vsCopy);
        machine.removeFolder("C:\\Users\\user\\Elsewhere\\VS\\Program Files (x86)");
        machine.removeFolder("C:\\Users\\user\\AppData\\Local\\VirtualStore");
        ResetUninstallerState(urun);
    }
}

// ---- path mapping and bookkeeping ----

// The VirtualStore copy is mapped from the resolved line, only for a path
// strictly inside the installation folder.
TEST_F(Bounds, TheVirtualStorePathIsMappedFromTheResolvedLine) {
    urun.VirtualStoreBase = VsBase;
    urun.InstallFolderLeaf = "App";
    const std::vector<std::string> sentinels = plantSentinels();
    machine.putFile(VsBase + "\\App\\settings.ini", "x");
    machine.putFile(VsBase + "\\App.txt", "keep");
    machine.putFile(App + "\\settings.ini", "x");
    // Files of the copy in use stay: the user could link the copy elsewhere
    // before the restart.
    machine.putFile(VsBase + "\\App\\held.log", "x");
    machine.putFile(VsBase + "\\App\\logs\\held.log", "x");
    machine.lockedFiles = {VsBase + "\\App\\held.log", VsBase + "\\App\\logs\\held.log"};
    files({App + "\\..\\..\\..\\..\\..\\Users\\user\\Documents\\*.*", App + "\\sub\\..\\settings.ini", App,
           App + "\\..\\App.txt", App + "\\held.log", App + "\\logs\\*.log"});
    RemoveListedFiles(urun);
    for (const std::string& f : sentinels) EXPECT_TRUE(machine.exists(f)) << f;
    EXPECT_FALSE(machine.exists(VsBase + "\\App\\settings.ini"));
    EXPECT_TRUE(machine.exists(VsBase + "\\App.txt"));
    EXPECT_TRUE(urun.VirtualStoreUsed);
    EXPECT_TRUE(machine.restartOps.empty());
    EXPECT_EQ(urun.RestartNeeded, 0);
}

// "Inside the installation folder" ends at a "\": a folder that merely begins
// like it is another product's, whose shared files are counted.
TEST_F(Bounds, APrefixOfTheInstallFolderIsNotInsideIt) {
    const std::string shared = Maker + "\\App Shared\\common.dll";
    machine.putFile(shared, "MZ");
    machine.putFile(App + "\\own.dll", "MZ");
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, SharedDllsKey, RegView::View32);
    RegValue three;
    three.type = REG_DWORD_;
    three.dword = 3;
    machine.regSetValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, shared, RegView::View32, three);
    files({shared, App + "\\own.dll", SetupFoldersFlag, Maker + "\\App Shared"});
    RemoveListedFiles(urun);
    EXPECT_TRUE(machine.exists(shared));
    RegValue v;
    ASSERT_EQ(machine.regQueryValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, shared, RegView::View32, v), 0);
    EXPECT_EQ(v.dword, 2u);
    EXPECT_FALSE(machine.exists(App + "\\own.dll"));
    EXPECT_EQ(urun.UninstQuestion.List2, std::vector<std::string>{Maker + "\\App Shared"});
}

// For a 32-bit product the system folder's files are the SysWOW64 ones, except
// in the folders the system does not redirect.
TEST_F(Bounds, SubfoldersTheSystemDoesNotRedirectStayInSystem32) {
    struct Case {
        const char* file;
        bool mapped;
    } cases[] = {{"drivers\\etc\\qvl-hosts.txt", false}, {"catroot\\qvl.cat", false},   {"catroot2\\qvl.txt", false},
                 {"DriverStore\\qvl.inf", false},        {"LogFiles\\qvl.log", false},  {"spool\\qvl.spl", false},
                 {"drivers\\qvl.sys", true},             {"qvl-tool.exe", true},        {"catroots\\qvl.txt", true}};
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        machine.putFile(urun.SystemFolder + "\\" + c.file, "64");
        machine.putFile(urun.SysWow64Folder + "\\" + c.file, "32");
        lines.push_back(urun.SystemFolder + "\\" + c.file);
    }
    files(lines);
    RemoveListedFiles(urun);
    for (const Case& c : cases) {
        EXPECT_EQ(machine.exists(urun.SystemFolder + "\\" + c.file), c.mapped) << c.file;
        EXPECT_EQ(machine.exists(urun.SysWow64Folder + "\\" + c.file), !c.mapped) << c.file;
    }
}

// Folders after the separator reach the leftover step only when they are the
// product's: never a protected folder, never one that holds the install folder.
TEST_F(Bounds, TheLeftoverListHoldsNoProtectedFolderOrAncestor) {
    for (const char* f : {"C:\\Data\\Keep\\user.txt", "C:\\Users\\user\\Documents\\a.txt",
                          "C:\\Users\\other\\Documents\\b.txt", "C:\\Users\\user\\Downloads\\c.txt"})
        machine.putFile(f, "x");
    machine.putFile(App + "\\x.txt", "x");
    files({SetupFoldersFlag, "C:\\Data\\Keep", Maker, "C:\\Program Files (x86)", "C:\\Users\\user\\Documents",
           "C:\\Users\\other\\Documents", "C:\\Users\\user\\Downloads", "C:\\Users\\user", "C:\\", "Data\\Keep",
           "C:\\Data\\Keep\\..\\..\\Windows"});
    RemoveListedFiles(urun);
    EXPECT_EQ(urun.UninstQuestion.List2, std::vector<std::string>{"C:\\Data\\Keep"});
}

// ---- system-file restore ----

// The backup must be a plain file of the backup folder; the live file is never
// deleted before its replacement is in place.
TEST_F(Bounds, SystemFileRestoreNeverDeletesTheLiveFileFirst) {
    urun.SystemBackupFolderNumber = 1;
    urun.UninstQuestion.SFBFolder = App + "\\SystemFileBackups\\1";
    const std::string live = "C:\\Windows\\SysWOW64\\qvl-live.dll";
    machine.putFile(live, "live");
    machine.createFolder(urun.UninstQuestion.SFBFolder + "\\sub");
    machine.putFile(App + "\\SystemFileBackups\\outside.dll", "other");
    machine.putFile(urun.UninstQuestion.SFBFolder + "\\ovindex.dat",
                    "<TO>C:\\Windows\\System32\\qvl-live.dll\r\n"
                    "sub<TO>C:\\Windows\\System32\\qvl-live.dll\r\n"
                    "..\\outside.dll<TO>C:\\Windows\\System32\\qvl-live.dll\r\n"
                    "missing.dll<TO>C:\\Windows\\System32\\qvl-live.dll\r\n"
                    "sub<TO>qvl-live.dll\r\n");
    RestoreSystemBackups(urun);
    EXPECT_EQ(machine.fileText(live), "live");
    EXPECT_TRUE(machine.restartOps.size() <= 1u);   // at most the backup folder, still holding "sub"
    for (const RestartOperation& op : machine.restartOps) EXPECT_TRUE(op.target.empty()) << op.source;
    EXPECT_LE(urun.RestartNeeded, 1);
    EXPECT_TRUE(machine.exists(App + "\\SystemFileBackups\\outside.dll"));
    EXPECT_FALSE(machine.exists(live + ".qvlrestore"));
}

// ---- wrong results ----

// A 32-bit product's process is matched by the file the step will delete.
TEST_F(Bounds, ConflictingProcessesAreMatchedByTheFileTheStepDeletes) {
    machine.putFile("C:\\Windows\\System32\\psapi.dll", "MZ");
    machine.processes = {{4, "C:\\Windows\\System32\\smss.exe"},
                         {10, "C:\\Windows\\System32\\tool.exe"},
                         {11, "C:\\Windows\\SysWOW64\\tool.exe"},
                         {12, App + "\\app.exe"}};
    files({"C:\\Windows\\System32\\tool.exe", App + "\\app.exe <NOREG>"});
    EndConflictingProcesses(urun);
    EXPECT_EQ(machine.terminated, (std::vector<std::uint32_t>{11, 12}));
}

// Only what the system took counts as scheduled; a failure that is not "in use"
// keeps its own code and schedules nothing.
TEST_F(Bounds, OnlyQueuedRestartWorkCounts) {
    machine.putFile(App + "\\busy.txt", "x");
    machine.putFile(App + "\\group\\busy.log", "x");
    machine.lockedFiles = {App + "\\busy.txt", App + "\\group\\busy.log"};
    machine.restartRefused = true;
    files({App + "\\busy.txt", App + "\\group\\*.log"});
    RemoveListedFiles(urun);
    EXPECT_EQ(urun.RestartNeeded, 0);
    EXPECT_TRUE(urun.UninstQuestion.List3.empty());

    struct Case {
        long system;
        int number;
    } cases[] = {{ERROR_ACCESS_DENIED_, ErrPermissionDenied}, {ERROR_SHARING_VIOLATION_, ErrPermissionDenied},
                 {ERROR_LOCK_VIOLATION_, ErrPermissionDenied}, {ERROR_DIR_NOT_EMPTY_, ErrPathFileAccess},
                 {ERROR_FILE_NOT_FOUND_, ErrFileNotFound},      {ERROR_PATH_NOT_FOUND_, ErrPathNotFound},
                 {ERROR_WRITE_PROTECT_, -19},                   {ERROR_FILENAME_EXCED_RANGE_, -206},
                 {ERROR_DIRECTORY_, -267}};
    for (const Case& c : cases) EXPECT_EQ(FileErrorNumber(c.system), c.number) << c.system;
}

}  // namespace
