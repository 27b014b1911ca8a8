// The file step, the restart machinery, folder search and removal, and the
// system-file backups on the fake machine.
#include <gtest/gtest.h>

#include <algorithm>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/files.h"
#include "uninstaller/folders.h"
#include "uninstaller/registry.h"
#include "uninstaller/restart.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/text.h"
#include "uninstaller/sysbackup.h"

using namespace unin;

namespace {

const std::string FilesApp = "C:\\Program Files (x86)\\App";
const std::string VsCopy = "C:\\Users\\user\\AppData\\Local\\VirtualStore\\Program Files (x86)\\App";

class FileStep : public ::testing::Test {
protected:
    void SetUp() override {
        UseWow64ProductLayout(urun, machine, FilesApp);
        machine.putFile("C:\\Windows\\System32\\regsvr32.exe", "MZ");
        machine.putFile("C:\\Windows\\SysWOW64\\regsvr32.exe", "MZ");
    }
    void files(std::vector<std::string> lines) {
        urun.UninstallFileList = std::move(lines);
        urun.UninstallFileCount = static_cast<int>(urun.UninstallFileList.size());
    }
    void sharedCount(const std::string& path, RegView view, std::uint32_t count) {
        machine.regCreateKey(HKEY_LOCAL_MACHINE_, SharedDllsKey, view);
        RegValue v;
        v.type = REG_DWORD_;
        v.dword = count;
        machine.regSetValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, path, view, v);
    }
    long sharedCountOf(const std::string& path, RegView view) {
        RegValue v;
        if (machine.regQueryValue(HKEY_LOCAL_MACHINE_, SharedDllsKey, path, view, v)) return -1;
        return v.dword;
    }
    // Command lines of regsvr32 runs that name the path.
    int regsvr32Runs(const std::string& what) {
        return static_cast<int>(std::count_if(machine.started.begin(), machine.started.end(), [&](const auto& s) {
            return s.commandLine.find(what) != std::string::npos;
        }));
    }
    FakeMachine machine;
};

TEST_F(FileStep, WildcardsDeleteOneFolderAndNeverASystemOrShellFolder) {
    machine.putFile(FilesApp + "\\a.txt", "a");
    machine.putFile(FilesApp + "\\ro.dat", "r");
    machine.setFileAttributes(FilesApp + "\\ro.dat", ATTR_READONLY | ATTR_HIDDEN);
    machine.putFile(FilesApp + "\\sub\\keep.txt", "k");
    machine.putFile("C:\\Logs\\log1.tmp", "k");
    machine.putFile("C:\\Logs\\log2.tmp", "k");
    machine.putFile("C:\\Logs\\other.tmp", "k");
    const std::vector<std::string> untouched = {
        "C:\\Windows\\w.txt", "C:\\Program Files (x86)\\p.txt", "C:\\root.txt", "C:\\Users\\user\\u.txt",
        "C:\\Users\\user\\Desktop\\d.txt", "C:\\Users\\user\\AppData\\Local\\l.txt", "C:\\Users\\other\\o.txt"};
    for (const std::string& f : untouched) machine.putFile(f, "x");
    files({"C:\\Logs\\log*.tmp", FilesApp + "\\*.*", "C:\\Windows\\*.*", "C:\\Program Files (x86)\\*.*", "C:\\*.*",
           "C:\\Users\\user\\*.txt", "C:\\Users\\user\\Desktop\\*.*", "C:\\Users\\user\\AppData\\Local\\*.*",
           "C:\\Users\\other\\*.*"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(FilesApp + "\\a.txt"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\ro.dat"));
    EXPECT_FALSE(machine.exists("C:\\Logs\\log2.tmp"));
    EXPECT_TRUE(machine.exists("C:\\Logs\\other.tmp"));
    EXPECT_TRUE(machine.exists(FilesApp + "\\sub\\keep.txt"));
    for (const std::string& f : untouched) EXPECT_TRUE(machine.exists(f)) << f;
    EXPECT_TRUE(machine.restartOps.empty());
    EXPECT_TRUE(urun.UninstallFileList.empty());
}

// A protected folder is recognised however the line spells it: with "..", ".",
// forward slashes, doubled separators, trailing dots or the "\\?\" prefix.
TEST_F(FileStep, ProtectedFoldersAreRecognisedInEverySpelling) {
    for (const char* f : {"C:\\Program Files (x86)\\App\\..", "C:\\Program Files (x86)\\App\\..\\..", "C:\\..\\..",
                          "C:/Windows/System32", "C:\\Windows\\\\System32\\.", "C:\\Program Files (x86). ",
                          "\\\\?\\C:\\Program Files (x86)", "C:\\Users\\user\\Desktop\\x\\..", "C:\\Users\\other\\.\\",
                          "\\\\server\\share\\dir\\.."})
        EXPECT_TRUE(IsProtectedFolder(urun, f)) << f;
    for (const std::string& f :
         std::vector<std::string>{FilesApp, FilesApp + "\\sub\\..", "C:\\Logs", "\\\\server\\share\\dir"})
        EXPECT_FALSE(IsProtectedFolder(urun, f)) << f;
}

TEST_F(FileStep, ComponentsAreUnregisteredUnlessMarkedNoreg) {
    machine.putFile(FilesApp + "\\x.dll", "MZ");
    machine.putFile(FilesApp + "\\y.dll", "MZ");
    files({FilesApp + "\\x.dll", FilesApp + "\\y.dll <NOREG>"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(FilesApp + "\\x.dll"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\y.dll"));
    // A 32-bit server of a 64-bit Windows goes through the 32-bit regsvr32.
    EXPECT_EQ(regsvr32Runs("SysWOW64\\regsvr32.exe\" /u /s \"" + FilesApp + "\\x.dll\""), 1);
    EXPECT_EQ(regsvr32Runs("y.dll"), 0);
}

TEST_F(FileStep, SharedSystemComponentsAreCountedDownInTheirView) {
    const std::string sys = "C:\\Windows\\System32\\";
    const std::string wow = "C:\\Windows\\SysWOW64\\";
    // Each name exists as a 64-bit file in System32 and as a 32-bit one in SysWOW64.
    for (const char* n : {"two.dll", "one.dll", "none.dll", "wide.dll", "tool.exe"}) {
        machine.putFile(sys + n, "MZ");
        machine.putFile(wow + n, "MZ");
    }
    sharedCount(wow + "two.dll", RegView::View32, 2);
    sharedCount(wow + "one.dll", RegView::View32, 1);
    sharedCount(sys + "wide.dll", RegView::View64, 3);
    machine.lockedFiles = {wow + "none.dll"};
    files({sys + "two.dll", sys + "one.dll", sys + "none.dll", sys + "wide.dll<64BIT>", sys + "tool.exe"});
    RemoveListedFiles(urun);
    // The files of this 32-bit product are the SysWOW64 ones; the 64-bit files stay.
    for (const char* n : {"two.dll", "one.dll", "none.dll", "wide.dll", "tool.exe"})
        EXPECT_TRUE(machine.exists(sys + n)) << n;
    EXPECT_TRUE(machine.exists(wow + "two.dll"));
    EXPECT_EQ(sharedCountOf(wow + "two.dll", RegView::View32), 1);
    EXPECT_FALSE(machine.exists(wow + "one.dll"));
    EXPECT_EQ(sharedCountOf(wow + "one.dll", RegView::View32), -1);
    EXPECT_EQ(regsvr32Runs("SysWOW64\\regsvr32.exe\" /u /s \"" + wow + "one.dll\""), 1);
    EXPECT_EQ(regsvr32Runs("/u /s \"" + sys + "one.dll\""), 0);
    EXPECT_FALSE(machine.exists(wow + "tool.exe"));
    // One in use is deleted at the restart, as the SysWOW64 file.
    ASSERT_EQ(machine.restartOps.size(), 1u);
    EXPECT_EQ(machine.restartOps[0].source, wow + "none.dll");
    EXPECT_TRUE(machine.exists(wow + "wide.dll"));
    EXPECT_EQ(sharedCountOf(sys + "wide.dll", RegView::View64), 2);
}

TEST_F(FileStep, SharedComponentOutsideTheInstallationFolder) {
    const std::string common = "C:\\Program Files (x86)\\Common Files\\Maker\\";
    machine.putFile(common + "a.ocx", "MZ");
    machine.putFile(common + "b.ocx", "MZ");
    sharedCount(common + "a.ocx", RegView::View32, 2);
    files({common + "a.ocx", common + "b.ocx"});
    RemoveListedFiles(urun);
    EXPECT_TRUE(machine.exists(common + "a.ocx"));
    EXPECT_EQ(sharedCountOf(common + "a.ocx", RegView::View32), 1);
    EXPECT_FALSE(machine.exists(common + "b.ocx"));
}

TEST_F(FileStep, FilesInUseWaitForTheRestartAndFoldersInUseAreDelayed) {
    machine.putFile(FilesApp + "\\QVLUninstall.exe", "MZ");
    machine.putFile(FilesApp + "\\busy\\log.txt", "x");
    machine.putFile(FilesApp + "\\data\\one.txt", "x");
    machine.putFile(FilesApp + "\\data\\two.txt", "x");
    machine.lockedFiles = {FilesApp + "\\QVLUninstall.exe", FilesApp + "\\data\\two.txt"};
    files({FilesApp + "\\QVLUninstall.exe", FilesApp + "\\busy", FilesApp + "\\data\\*.*"});
    RemoveListedFiles(urun);
    ASSERT_EQ(machine.restartOps.size(), 2u);
    EXPECT_EQ(machine.restartOps[0].source, FilesApp + "\\QVLUninstall.exe");
    EXPECT_EQ(machine.restartOps[0].target, "");
    EXPECT_EQ(machine.restartOps[1].source, FilesApp + "\\data\\two.txt");
    EXPECT_EQ(urun.RestartNeeded, 1);
    EXPECT_EQ(urun.UninstQuestion.List3,
              (std::vector<std::string>{FilesApp + "\\QVLUninstall.exe", FilesApp + "\\data\\two.txt"}));
    EXPECT_EQ(urun.DelayedFolderList, std::vector<std::string>{FilesApp + "\\busy"});
    EXPECT_FALSE(machine.exists(FilesApp + "\\data\\one.txt"));
}

TEST_F(FileStep, SetupCreatedFoldersGoWhenEmptyAndAreListedOtherwise) {
    machine.putFile("C:\\Data\\Keep\\user.txt", "x");
    machine.putFile("C:\\Data\\Keep\\More\\user.txt", "x");
    machine.createFolder("C:\\Data");
    machine.putFile(FilesApp + "\\Empty\\x", "");
    machine.deleteFile(FilesApp + "\\Empty\\x");
    machine.putFile("C:\\Gone\\x", "");
    machine.deleteFile("C:\\Gone\\x");
    files({FilesApp + "\\a.txt", SetupFoldersFlag, "C:\\Data\\Keep", "C:\\Data\\Keep\\More", "C:\\Gone",
           FilesApp + "\\Empty"});
    RemoveListedFiles(urun);
    EXPECT_EQ(urun.FirstSetupFolderLine, 2);
    EXPECT_FALSE(machine.exists("C:\\Gone"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\Empty"));
    // Last-listed first; entries inside the installation folder are done with.
    EXPECT_EQ(urun.UninstQuestion.List2,
              (std::vector<std::string>{"C:\\Gone", "C:\\Data\\Keep\\More", "C:\\Data\\Keep"}));
}

// Lines naming files, folders and wildcard groups below folders that do not
// exist cost no question to the system each: a folder found missing once is
// known missing with everything below it, and the step's cost stays with the
// lines of what is there.
TEST_F(FileStep, LinesBelowAMissingFolderAskNothingMoreOfTheSystem) {
    // The questions one step asks for a product of one file and n such lines of each kind.
    auto asked = [&](int n) {
        machine.putFile(FilesApp + "\\kept.dat", "x");
        // One line ten thousand folders deep too: each folder on its way is taken in turn.
        std::string deep = FilesApp + "\\gone";
        for (int level = 0; level < 10000; ++level) deep += "\\d";
        std::vector<std::string> lines = {FilesApp + "\\kept.dat", deep + "\\file.dat"};
        for (int i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            lines.push_back(FilesApp + "\\gone\\sub" + k + "\\deeper\\file.dat");
            lines.push_back(FilesApp + "\\gone\\sub" + k + "\\*.*");
            lines.push_back(FilesApp + "\\data\\more\\gone" + k);
        }
        lines.push_back(SetupFoldersFlag);
        for (int i = 0; i < n; ++i) lines.push_back(FilesApp + "\\gone\\sub" + std::to_string(i));
        files(lines);
        machine.calls.clear();
        RemoveListedFiles(urun);
        EXPECT_FALSE(machine.exists(FilesApp + "\\kept.dat"));
        EXPECT_TRUE(urun.RefusedListedFiles.empty());
        int count = 0;
        for (const char* call :
             {"fileAttributes", "findFiles", "longPathName", "openFolder", "finalPathName", "deleteBelow"})
            count += machine.calls[call];
        return count;
    };
    EXPECT_EQ(asked(200), asked(10));
}

// Folders each holding one file, each file listed and each folder listed as
// setup-created: each line costs the same questions to the system however
// many folders there are (no folder is listed again after another went).
TEST_F(FileStep, OneFileFoldersCostTheSameForEachLine) {
    auto asked = [&](int n) {
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i) {
            const std::string f = FilesApp + "\\dir" + std::to_string(i) + "\\file" + std::to_string(i) + ".dat";
            machine.putFile(f, "x");
            lines.push_back(f);
        }
        lines.push_back(SetupFoldersFlag);
        for (int i = 0; i < n; ++i) lines.push_back(FilesApp + "\\dir" + std::to_string(i));
        files(lines);
        machine.calls.clear();
        RemoveListedFiles(urun);
        for (int i = 0; i < n; ++i) EXPECT_FALSE(machine.exists(FilesApp + "\\dir" + std::to_string(i)));
        long count = 0;
        for (const auto& [name, c] : machine.calls) count += c;
        return count;
    };
    EXPECT_EQ(asked(80) - asked(60), asked(40) - asked(20));
}

// Lines spelled by the 8.3 names of the product's files and folders delete
// them as their long names do.
TEST_F(FileStep, ShortNamesOfTheProductsEntriesDeleteThem) {
    const std::string report = FilesApp + "\\Sub Dir\\report file.txt", data = FilesApp + "\\customers.database";
    machine.putFile(report, "x");
    machine.putFile(data, "x");
    const std::string shortReport = machine.shortPath(report), shortData = machine.shortPath(data);
    ASSERT_NE(shortReport, report);
    ASSERT_NE(shortData, data);
    files({shortReport, shortData, SetupFoldersFlag, folderOf(shortReport)});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(report));
    EXPECT_FALSE(machine.exists(data));
    EXPECT_FALSE(machine.exists(FilesApp + "\\Sub Dir"));
}

// A folder removed while the long names are kept is forgotten alone: a path
// below it is looked up again (and found missing), while the folders beside it
// are not listed again.
TEST_F(FileStep, ARemovedFolderIsForgottenAlone) {
    machine.putFile(FilesApp + "\\a\\x.dat", "x");
    machine.putFile(FilesApp + "\\b\\y.dat", "y");
    const LongNameCache keep;
    std::string r;
    ASSERT_TRUE(ResolvePath(FilesApp + "\\a\\x.dat", r));
    ASSERT_TRUE(ResolvePath(FilesApp + "\\b\\y.dat", r));
    EXPECT_NE(ListedAttributes(r), INVALID_ATTRIBUTES);
    ASSERT_TRUE(machine.deleteFile(FilesApp + "\\a\\x.dat"));
    ASSERT_TRUE(machine.removeFolder(FilesApp + "\\a"));
    ForgetFolder(FilesApp + "\\a");
    machine.calls.clear();
    ASSERT_TRUE(ResolvePath(FilesApp + "\\b\\y.dat", r));
    EXPECT_NE(ListedAttributes(r), INVALID_ATTRIBUTES);
    EXPECT_EQ(machine.calls["findFiles"], 0);
    ASSERT_TRUE(ResolvePath(FilesApp + "\\a\\x.dat", r));
    bool missing = false;
    ListedAttributes(r, &missing);
    EXPECT_TRUE(missing);
}

TEST_F(FileStep, TheVirtualStoreCopyIsRemovedToo) {
    machine.putFile(FilesApp + "\\settings.ini", "x");
    machine.putFile(VsCopy + "\\settings.ini", "y");
    machine.putFile(VsCopy + "\\logs\\a.log", "y");
    urun.VirtualStoreBase = "C:\\Users\\user\\AppData\\Local\\VirtualStore\\Program Files (x86)";
    urun.InstallFolderLeaf = "App";
    files({FilesApp + "\\settings.ini", FilesApp + "\\logs\\*.*"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(FilesApp + "\\settings.ini"));
    EXPECT_FALSE(machine.exists(VsCopy + "\\settings.ini"));
    EXPECT_FALSE(machine.exists(VsCopy + "\\logs\\a.log"));
    EXPECT_TRUE(urun.VirtualStoreUsed);
}

// The files of one folder are deleted through the folder as it was opened and
// judged for the first of them: a link swapped in for it later (here while a
// component is unregistered) leads nowhere, and a line naming the folder itself
// still removes it.
TEST_F(FileStep, FilesOfOneFolderGoThroughTheFolderJudgedOnce) {
    const std::string docs = "C:\\Users\\user\\Documents";
    machine.specialFolders[0x05] = docs;
    machine.putFile(docs + "\\d.txt", "keep");
    for (const char* f : {"\\bin\\a.txt", "\\bin\\c.dll", "\\bin\\d.txt", "\\lib\\a.txt", "\\lib\\b.txt"})
        machine.putFile(FilesApp + f, "x");
    machine.onStart = [&](const std::string& commandLine) -> std::uint32_t {
        if (commandLine.find("c.dll") != std::string::npos) {
            std::filesystem::rename(machine.hostPath(FilesApp + "\\bin"), machine.hostPath(FilesApp) / "moved");
            machine.makeJunction(FilesApp + "\\bin", docs);
        }
        return 0;
    };
    files({FilesApp + "\\bin\\a.txt", FilesApp + "\\lib\\a.txt", FilesApp + "\\bin\\c.dll <64BIT>",
           FilesApp + "\\bin\\d.txt", FilesApp + "\\lib\\b.txt", FilesApp + "\\lib"});
    RemoveListedFiles(urun);
    EXPECT_EQ(regsvr32Runs("c.dll"), 1);
    EXPECT_EQ(machine.fileText(docs + "\\d.txt"), "keep");
    EXPECT_FALSE(machine.exists(FilesApp + "\\moved\\a.txt"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\lib"));
    EXPECT_TRUE(urun.DelayedFolderList.empty());
    EXPECT_TRUE(machine.restartOps.empty());
}

TEST_F(FileStep, DefinitionAndSetupDataFilesGoAfterTheLoop) {
    urun.UninstQuestion.UninstallSettingsFile = FilesApp + "\\uninst.qvl";
    machine.putFile(FilesApp + "\\uninst.qvl", "x");
    machine.putFile(FilesApp + "\\QVLregisf.dat", "x");
    machine.putFile(FilesApp + "\\qvlprocren3.dat", "x");
    files({FilesApp + "\\a.txt"});
    RemoveListedFiles(urun);
    EXPECT_FALSE(machine.exists(FilesApp + "\\uninst.qvl"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\QVLregisf.dat"));
    EXPECT_FALSE(machine.exists(FilesApp + "\\qvlprocren3.dat"));
    EXPECT_TRUE(machine.restartOps.empty());
}

TEST_F(FileStep, SharedCountAdjustment) {
    const std::string f = "C:\\Shared\\s.dll";
    sharedCount(f, RegView::View64, 2);
    EXPECT_EQ(AdjustSharedDllCount(urun, f, true), 0);
    EXPECT_EQ(sharedCountOf(f, RegView::View64), 1);
    EXPECT_EQ(CurrentRegView(urun), RegView::View64);
    EXPECT_EQ(AdjustSharedDllCount(urun, f, true), 2);
    EXPECT_EQ(sharedCountOf(f, RegView::View64), -1);
    EXPECT_EQ(AdjustSharedDllCount(urun, f, false), 2);   // no value at all
}

TEST_F(FileStep, HarmlessLeftoversByTheirOwnName) {
    EXPECT_TRUE(IsHarmlessLeftover(FilesApp + "\\Thumbs.db"));
    EXPECT_TRUE(IsHarmlessLeftover(FilesApp + "\\help\\manual.GID"));
    EXPECT_TRUE(IsHarmlessLeftover(FilesApp + "\\desktop.ini"));
    EXPECT_FALSE(IsHarmlessLeftover("C:\\Users\\x.gid\\report.doc"));
    EXPECT_FALSE(IsHarmlessLeftover(FilesApp + "\\desktop.ini\\notes.txt"));
    EXPECT_FALSE(IsHarmlessLeftover(FilesApp + "\\mythumbs.dbx"));
}

// ---- restart machinery ----

TEST_F(FileStep, RestartSchedulingKeepsLongNamesAndSkipsWhatIsNotThere) {
    machine.putFile("C:\\B\\new.dll", "x");
    ReplaceFileAtRestart(urun, 2, urun.WindowsFolder, "C:\\B\\new.dll", "C:\\Sys\\absent.dll");
    ASSERT_EQ(machine.restartOps.size(), 1u);
    EXPECT_EQ(machine.restartOps[0].target, "C:\\Sys\\absent.dll");   // a replace, never a delete
    ReplaceFileAtRestart(urun, 2, urun.WindowsFolder, "", "");
    DeleteFolderAtRestart(urun, "C:\\NoSuchFolder");
    DeleteFolderAtRestart(urun, "");
    EXPECT_EQ(machine.restartOps.size(), 1u);
    EXPECT_EQ(urun.RestartNeeded, 0);

    machine.createFolder("C:\\B\\Wait");
    AddDelayedFolder(urun, "C:\\B\\Wait");
    AddDelayedFolder(urun, "C:\\B\\GoneMeanwhile");
    DeleteFolderAtRestart(urun, "c:\\b\\wait");   // already a delayed folder
    EXPECT_EQ(machine.restartOps.size(), 1u);
    RemoveDelayedFolders(urun);
    ASSERT_EQ(machine.restartOps.size(), 2u);
    EXPECT_EQ(machine.restartOps[1].source, "C:\\B\\Wait");
    EXPECT_EQ(urun.RestartNeeded, 1);
    EXPECT_EQ(urun.DelayedFolderCount, 0);
}

TEST_F(FileStep, Windows9xRestartFormsGoToWinInitAndTheRestartList) {
    machine.putFile("C:\\B\\old.dll", "x");
    machine.putFile("C:\\Windows\\WinInit.ini", "[Rename]\r\nNUL=C:\\X");
    machine.createFolder("C:\\B\\Dir");
    ReplaceFileAtRestart(urun, 1, urun.WindowsFolder, "C:\\B\\old.dll", "");
    ReplaceFileAtRestart(urun, 1, urun.WindowsFolder, "C:\\B\\Dir", "");
    EXPECT_EQ(machine.fileText("C:\\Windows\\WinInit.ini"), "[Rename]\r\nNUL=C:\\X\r\nNUL=C:\\B\\old.dll\r\n");
    EXPECT_EQ(machine.fileText(RestartListPath()), "DELETE:C:\\B\\Dir\r\n");
    RegValue v;
    ASSERT_EQ(machine.regQueryValue(HKEY_CURRENT_USER_, RunOnceKey, "QVLRegMod", RegView::View32, v), 0);
    EXPECT_EQ(v.data, "\"C:\\Program Files\\Product\\QVLUninstall.exe\" /PROCUN /PROCREG:C:\\Program Files\\Product");
}

// ---- search and program folders ----

TEST_F(FileStep, FindFilesFiltersBySubstringAndListsFoldersFirst) {
    machine.putFile("C:\\S\\a.txt", "");
    machine.putFile("C:\\S\\b.txt.bak", "");
    machine.putFile("C:\\S\\c.doc", "");
    machine.putFile("C:\\S\\sub\\d.txt", "");
    FindFiles(urun, "C:\\S", "*.txt", FindFilesOnly, false, false, false, false);
    std::vector<std::string> got = urun.FoundFileList;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\S\\a.txt", "C:\\S\\b.txt.bak"}));

    FindFiles(urun, "C:\\S\\", "*.*", FindFilesAndFolders, true, false, false, true);
    ASSERT_EQ(urun.FoundFileCount, 6);
    EXPECT_EQ(urun.FoundFileList[0], "C:\\S\\");
    auto at = [&](const std::string& p) {
        return std::find(urun.FoundFileList.begin(), urun.FoundFileList.end(), p) - urun.FoundFileList.begin();
    };
    EXPECT_LT(at("C:\\S\\sub"), at("C:\\S\\sub\\d.txt"));

    FindFiles(urun, "C:\\S\\sub", "*.*", FindFoldersOnly, true, true, false, false);   // appended, nothing new
    EXPECT_EQ(urun.FoundFileCount, 6);
    FindFiles(urun, "  ", "*.*", FindFilesAndFolders, true, false, false, false);
    EXPECT_EQ(urun.FoundFileCount, 0);
}

TEST_F(FileStep, FolderSearchesDoNotFollowJunctions) {
    machine.putFile("C:\\Users\\user\\Documents\\private.txt", "");
    machine.putFile("C:\\T\\own.txt", "");
    machine.makeJunction("C:\\T\\link", "C:\\Users\\user\\Documents");
    FindFiles(urun, "C:\\T", "*.*", FindFilesAndFolders, true, false, false, false);
    std::vector<std::string> got = urun.FoundFileList;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\T\\link", "C:\\T\\own.txt"}));
}

TEST_F(FileStep, ProgramFoldersInUseAreRemovedAtTheRestart) {
    machine.createFolder("C:\\PF");
    machine.createFolder("C:\\PF\\Empty");
    machine.putFile("C:\\PF\\Busy\\in-use.dll", "x");
    machine.createFolder("C:\\Users\\user\\Desktop");
    urun.ProgramFolderList = {"C:\\PF\\Empty", "C:\\PF\\Busy", "C:\\PF\\Missing", "C:\\Users\\user\\Desktop\\"};
    RemoveProgramFolders(urun);
    EXPECT_FALSE(machine.exists("C:\\PF\\Empty"));
    EXPECT_TRUE(machine.exists("C:\\Users\\user\\Desktop"));
    ASSERT_EQ(machine.restartOps.size(), 1u);
    EXPECT_EQ(machine.restartOps[0].source, "C:\\PF\\Busy");
    EXPECT_EQ(urun.RestartNeeded, 1);
    EXPECT_EQ(machine.slept, 500u);
}

// ---- system-file backups ----

class SystemBackups : public FileStep {
protected:
    void SetUp() override {
        FileStep::SetUp();
        urun.SystemBackupFolderNumber = 1;
        urun.UninstQuestion.SFBFolder = FilesApp + "\\SystemFileBackups\\1";
    }
    void index(const std::string& text) { machine.putFile(urun.UninstQuestion.SFBFolder + "\\ovindex.dat", text); }
    std::string backup(const std::string& name) { return urun.UninstQuestion.SFBFolder + "\\" + name; }
};

TEST_F(SystemBackups, RestoredFilesAreRegisteredInTheirView) {
    machine.putFile(backup("app.dll"), "old app");
    machine.putFile(backup("lib.dll"), "old lib");
    machine.putFile(backup("wow.dll"), "old wow");
    machine.putFile("C:\\Windows\\System32\\app.dll", "new app");
    machine.putFile("C:\\Windows\\System32\\wow.dll", "64-bit wow");
    index("app.dll<TO>C:\\Windows\\System32\\app.dll<64BIT>\r\nlib.dll<to>C:\\Windows\\SysWOW64\\lib.dll\r\nnoise\r\n"
          "gone.dll<TO>C:\\Windows\\System32\\gone.dll\r\nwow.dll<TO>C:\\Windows\\System32\\wow.dll\r\n");
    RestoreSystemBackups(urun);
    EXPECT_EQ(machine.fileText("C:\\Windows\\System32\\app.dll"), "old app");
    EXPECT_EQ(machine.fileText("C:\\Windows\\SysWOW64\\lib.dll"), "old lib");
    // A 32-bit file named in the system folder goes back into SysWOW64.
    EXPECT_EQ(machine.fileText("C:\\Windows\\SysWOW64\\wow.dll"), "old wow");
    EXPECT_EQ(machine.fileText("C:\\Windows\\System32\\wow.dll"), "64-bit wow");
    EXPECT_EQ(regsvr32Runs("System32\\regsvr32.exe\" /s \"C:\\Windows\\System32\\app.dll\""), 1);
    EXPECT_EQ(regsvr32Runs("SysWOW64\\regsvr32.exe\" /s \"C:\\Windows\\SysWOW64\\lib.dll\""), 1);
    EXPECT_EQ(regsvr32Runs("gone.dll"), 0);
    EXPECT_FALSE(machine.exists(urun.UninstQuestion.SFBFolder));
    EXPECT_FALSE(machine.exists(FilesApp + "\\SystemFileBackups"));   // number 1: the parent goes too
    EXPECT_EQ(urun.RestartNeeded, 0);
}

TEST_F(SystemBackups, AFileThatCannotBeReplacedNowKeepsItsBackupForTheRestart) {
    machine.putFile(backup("app.dll"), "old app");
    machine.putFile(backup("far.dll"), "old far");
    machine.putFile("C:\\Windows\\System32\\app.dll", "new app");
    machine.lockedFiles = {"C:\\Windows\\System32\\app.dll"};
    index("app.dll<TO>C:\\Windows\\System32\\app.dll<64BIT>\r\nfar.dll<TO>C:\\NoSuchFolder\\far.dll\r\n");
    RestoreSystemBackups(urun);
    EXPECT_EQ(machine.fileText(backup("app.dll")), "old app");
    EXPECT_EQ(machine.fileText(backup("far.dll")), "old far");
    ASSERT_EQ(machine.restartOps.size(), 4u);
    // The copy made beside the file in use replaces it at the restart; the file
    // itself was never deleted.
    EXPECT_EQ(machine.restartOps[0].source, "C:\\Windows\\System32\\app.dll.qvlrestore");
    EXPECT_EQ(machine.fileText("C:\\Windows\\System32\\app.dll"), "new app");
    EXPECT_EQ(machine.fileText("C:\\Windows\\System32\\app.dll.qvlrestore"), "old app");
    EXPECT_EQ(machine.restartOps[0].target, "C:\\Windows\\System32\\app.dll");
    EXPECT_EQ(machine.restartOps[1].target, "C:\\NoSuchFolder\\far.dll");
    // The folders still hold the backups.
    EXPECT_EQ(machine.restartOps[2].source, urun.UninstQuestion.SFBFolder);
    EXPECT_EQ(machine.restartOps[3].source, FilesApp + "\\SystemFileBackups");
    EXPECT_EQ(urun.RestartNeeded, 2);
    EXPECT_EQ(machine.fileText(RestartListPath()),
              "C:\\Windows\\System32\\app.dll<64BIT>\r\nC:\\NoSuchFolder\\far.dll\r\n");
    RegValue v;
    EXPECT_EQ(machine.regQueryValue(HKEY_CURRENT_USER_, RunOnceKey, "QVLRegMod", RegView::View32, v), 0);
}

TEST_F(SystemBackups, TheParentFolderStaysForOtherNumbers) {
    urun.SystemBackupFolderNumber = 2;
    urun.UninstQuestion.SFBFolder = FilesApp + "\\SystemFileBackups\\2";
    machine.putFile(backup("x.dll"), "x");
    machine.putFile(FilesApp + "\\SystemFileBackups\\1\\other.dll", "x");
    FindFiles(urun, urun.UninstQuestion.SFBFolder, "*.*", FindFilesOnly, false, false, false, false);
    DeleteSystemFileBackups(urun);
    EXPECT_FALSE(machine.exists(urun.UninstQuestion.SFBFolder));
    EXPECT_TRUE(machine.exists(FilesApp + "\\SystemFileBackups\\1\\other.dll"));
}

}  // namespace
