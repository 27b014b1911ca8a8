// Folder helpers, the version record and the small system helpers on the fake machine.
#include <gtest/gtest.h>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/osinfo.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

// Fixture for the folder and system tests. Each test gets a reset shared state and a fresh
// FakeMachine, and the free functions under test read that machine instead of the real system.
class Folders : public ::testing::Test {
protected:
    // ResetUninstallerState clears the shared urun. Without it, values such as RunningUnderWow64
    // or OsMajor set by one test would carry into the next.
    void SetUp() override { ResetUninstallerState(urun); }
    FakeMachine machine;
};

TEST_F(Folders, SystemFoldersFromTheShell) {
    // The shell reports the Windows folder with a trailing backslash. The expectations show that
    // it is stripped and that System32, Temp and SysWOW64 are built beneath it. DetectOsVersion
    // runs first here; in the next test it does not, and SysWow64Folder stays empty.
    machine.specialFolders[CSIDL_WINDOWS_] = "C:\\Windows\\";
    DetectOsVersion(urun);
    GetSystemFolders(urun);
    EXPECT_EQ(urun.WindowsFolder, "C:\\Windows");
    EXPECT_EQ(urun.SystemFolder, "C:\\Windows\\System32");
    EXPECT_EQ(urun.TempFolderPath, "C:\\Windows\\Temp");
    EXPECT_EQ(urun.SysWow64Folder, "C:\\Windows\\SysWOW64");
}

TEST_F(Folders, FallBackToTheSystemQueriesAndThenToFixedFolders) {
    // With the CSIDL_SYSTEM_ entry removed, the folders come from the fake's windowsDir and
    // systemDir queries. The trailing backslash of windowsDir is still stripped.
    machine.specialFolders.erase(CSIDL_SYSTEM_);
    machine.windowsDir = "D:\\WinNT\\";
    machine.systemDir = "D:\\WinNT\\System32";
    GetSystemFolders(urun);
    EXPECT_EQ(urun.WindowsFolder, "D:\\WinNT");
    EXPECT_EQ(urun.SystemFolder, "D:\\WinNT\\System32");

    // With every source cleared, GetSystemFolders does not leave the folders empty; it falls back
    // to the fixed upper-case C:\WINDOWS names.
    machine.specialFolders.clear();
    machine.windowsDir.clear();
    machine.systemDir.clear();
    machine.temp.clear();
    GetSystemFolders(urun);
    EXPECT_EQ(urun.WindowsFolder, "C:\\WINDOWS");
    EXPECT_EQ(urun.SystemFolder, "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(urun.TempFolderPath, "C:\\WINDOWS\\TEMP");
    EXPECT_EQ(urun.SysWow64Folder, "");   // not on 64-bit Windows: RunningUnderWow64 not yet known
}

TEST_F(Folders, ProgramFilesForEachBitness) {
    // Under WOW64, Mode64Bit 1 maps to the native folder and 0 to the (x86) folder.
    urun.RunningUnderWow64 = true;
    urun.Mode64Bit = 1;
    GetProgramFilesFolder(urun);
    EXPECT_EQ(urun.ProgramFilesFolder, "C:\\Program Files");
    urun.Mode64Bit = 0;
    GetProgramFilesFolder(urun);
    EXPECT_EQ(urun.ProgramFilesFolder, "C:\\Program Files (x86)");

    // A shell that names the 32-bit folder: the 64-bit product still gets the
    // 64-bit one, from the registry or from the folder's name.
    machine.specialFolders[CSIDL_PROGRAM_FILES_] = "C:\\Program Files (x86)";
    urun.Mode64Bit = 2;
    GetProgramFilesFolder(urun);
    EXPECT_EQ(urun.ProgramFilesFolder, "C:\\Program Files");
    // The test creates a folder and stores ProgramFilesDir pointing at it in the 64-bit registry
    // view. That value then wins over the folder derived from the shell's (x86) name.
    machine.regCreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", RegView::View64);
    machine.createFolder("C:\\PF64");
    RegValue v;
    v.data = "C:\\PF64";
    machine.regSetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                        RegView::View64, v);
    GetProgramFilesFolder(urun);
    EXPECT_EQ(urun.ProgramFilesFolder, "C:\\PF64");
}

// FileExists accepts both files and folders, FolderExists accepts only folders, and both answer
// false for an empty path.
TEST_F(Folders, ExistenceTests) {
    machine.putFile("C:\\App\\a.txt", "x");
    EXPECT_TRUE(FileExists("C:\\App\\a.txt"));
    EXPECT_TRUE(FileExists("C:\\App"));   // a folder counts as a file
    EXPECT_FALSE(FolderExists("C:\\App\\a.txt"));
    EXPECT_TRUE(FolderExists("C:\\App"));
    EXPECT_FALSE(FileExists("C:\\App\\b.txt"));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(Folders, WriteTestLeavesNothingBehind) {
    // A folder that does not exist yet is still reported writable, and the probe does not leave it
    // behind.
    EXPECT_TRUE(FolderIsWritable("C:\\Program Files\\New"));
    EXPECT_FALSE(machine.exists("C:\\Program Files\\New"));
    // A path with a trailing backslash is probed through an entry named under it, which must also
    // be gone afterwards.
    EXPECT_TRUE(FolderIsWritable("C:\\Program Files\\"));
    EXPECT_FALSE(machine.exists("C:\\Program Files\\1928283Test"));
    // A path on a drive that does not exist gives false.
    EXPECT_FALSE(FolderIsWritable("Q:\\missing\\deeper"));
}

TEST_F(Folders, VirtualStoreCopyByTheInstallFoldersName) {
    urun.UninstQuestion.ActualCurDir = "C:\\Program Files (x86)\\Tool";
    urun.OsMajor = 6;
    // On OsMajor 6, with no VirtualStore copy present, both outputs stay empty.
    FindVirtualStoreFolder(urun);
    EXPECT_EQ(urun.VirtualStoreBase, "");
    EXPECT_EQ(urun.InstallFolderLeaf, "");

    // A file under the user's VirtualStore mirror of the install path makes the base the mirror of
    // the parent folder and the leaf the install folder's own name.
    machine.putFile("C:\\Users\\user\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Tool\\x.ini", "x");
    FindVirtualStoreFolder(urun);
    EXPECT_EQ(urun.VirtualStoreBase, "C:\\Users\\user\\AppData\\Local\\VirtualStore\\Program Files (x86)");
    EXPECT_EQ(urun.InstallFolderLeaf, "Tool");

    // On OsMajor 5 the base is cleared, but the leaf is still filled in.
    urun.OsMajor = 5;
    FindVirtualStoreFolder(urun);
    EXPECT_EQ(urun.VirtualStoreBase, "");
    EXPECT_EQ(urun.InstallFolderLeaf, "Tool");
}

TEST_F(Folders, VersionRecord) {
    // Version fields in order: major, minor, build, platform, service pack. The test expects
    // platform 1 with minor 10 and this build word to be reported as minor 90.
    machine.version = {4, 10, 0x045A0BB8, 1, 0};
    DetectOsVersion(urun);
    EXPECT_EQ(urun.OsMajor, 4);
    EXPECT_EQ(urun.OsMinor, 90);   // Windows ME
    EXPECT_EQ(urun.OsPlatform, 1);

    // The /testxp64 switch on the command line makes the run report 5.1 and WOW64, even though the
    // fake says WOW64 is off.
    machine.version = {10, 0, 19045, 2, 0};
    machine.wow64 = false;
    machine.cmdLine = "x.dat /testxp64";
    DetectOsVersion(urun);
    EXPECT_EQ(urun.OsMajor, 5);
    EXPECT_EQ(urun.OsMinor, 1);
    EXPECT_TRUE(urun.RunningUnderWow64);

    // The reset comes first so the forced values above cannot show through. When the version query
    // fails, OsMajor stays 0 and WOW64 stays false.
    ResetUninstallerState(urun);
    machine.versionOk = false;
    machine.cmdLine.clear();
    DetectOsVersion(urun);
    EXPECT_EQ(urun.OsMajor, 0);
    EXPECT_FALSE(urun.RunningUnderWow64);
}

TEST_F(Folders, GhostingByVersion) {
    struct Case {
        std::uint32_t major, minor;
        std::uint16_t sp;
        bool disabled;
    } cases[] = {{5, 1, 0, false}, {5, 1, 2, true}, {5, 0, 4, false}, {5, 2, 1, false}, {6, 0, 0, true}};
    for (const Case& c : cases) {
        machine.version = {c.major, c.minor, 0, 2, c.sp};
        // The fake's flag is cleared on each pass so one case's call cannot satisfy the next.
        machine.ghostingDisabled = false;
        DetectOsVersion(urun);
        DisableGhosting(urun);
        EXPECT_EQ(machine.ghostingDisabled, c.disabled) << c.major << "." << c.minor << " SP" << c.sp;
    }
}

TEST_F(Folders, ClearTypeAndConsolePrograms) {
    urun.OsMajor = 6;
    // On 6.x with the fake's default smoothing, ClearType counts as on. Smoothing type 1 turns it
    // off, and on 5.0 even type 2 reads as off.
    DetectClearType(urun);
    EXPECT_TRUE(urun.ClearTypeOn);
    machine.smoothingType = 1;
    DetectClearType(urun);
    EXPECT_FALSE(urun.ClearTypeOn);
    urun.OsMajor = 5;
    urun.OsMinor = 0;
    machine.smoothingType = 2;
    DetectClearType(urun);
    EXPECT_FALSE(urun.ClearTypeOn);

    // A set high word marks a window program, while a bare low value counts as console. A path the
    // fake does not know gives false.
    machine.exeTypes["C:\\gui.exe"] = 0x04000000u | 0x4550;   // PE with a subsystem version: a window program
    machine.exeTypes["C:\\cons.exe"] = 0x4550;
    machine.exeTypes["C:\\run.bat"] = 0x5A4D;
    EXPECT_FALSE(IsConsoleProgram("C:\\gui.exe"));
    EXPECT_TRUE(IsConsoleProgram("C:\\cons.exe"));
    EXPECT_TRUE(IsConsoleProgram("C:\\run.bat"));
    EXPECT_FALSE(IsConsoleProgram("C:\\missing.exe"));
}

TEST_F(Folders, WebLinkOnlyWhenOnline) {
    machine.browser = "C:\\Browser\\web browser.exe";
    // While the network is not alive, OpenWebLink starts nothing at all.
    OpenWebLink("https://example.org/bye", "C:\\Windows\\Temp", true);
    EXPECT_TRUE(machine.started.empty());

    machine.networkAlive = true;
    machine.networkType = 1;
    // Once online, the known browser is started directly with its quoted path followed by the
    // quoted address. No temporary .html file is left in the folder passed in.
    OpenWebLink("https://example.org/bye", "C:\\Windows\\Temp", true);
    ASSERT_EQ(machine.started.size(), 1u);
    EXPECT_EQ(machine.started[0].commandLine, "\"C:\\Browser\\web browser.exe\" \"https://example.org/bye\"");
    EXPECT_FALSE(machine.exists("C:\\Windows\\Temp\\qvliurpa.html"));
    // Neither a quote nor trailing backslashes let the address end its quotes.
    OpenWebLink("https://example.org/a\" --x \"b\\", "C:\\Windows\\Temp", true);
    ASSERT_EQ(machine.started.size(), 2u);
    EXPECT_EQ(machine.started[1].commandLine,
              "\"C:\\Browser\\web browser.exe\" \"https://example.org/a%22 --x %22b\\\\\"");
    // This launch is dropped so the fallback below lands at index 1 again.
    machine.started.pop_back();

    machine.browser.clear();
    // With no browser known, the address is handed over bare with the "Open" verb.
    OpenWebLink("https://example.org/x", "C:\\Windows\\Temp", false);
    ASSERT_EQ(machine.started.size(), 2u);
    EXPECT_EQ(machine.started[1].verb, "Open");
    EXPECT_EQ(machine.started[1].commandLine, "https://example.org/x");
}

TEST_F(Folders, ConnectionKinds) {
    std::string kind;
    machine.connected = true;
    // While connected, this flag set reports LAN.
    machine.connectionFlags = 0x02 | 0x04;
    EXPECT_TRUE(GetConnectionState(kind));
    EXPECT_EQ(kind, "LAN");
    // Adding 0x20 reports Offline, yet the call still returns true.
    machine.connectionFlags = 0x20 | 0x02;
    EXPECT_TRUE(GetConnectionState(kind));
    EXPECT_EQ(kind, "Offline");
    machine.connected = false;
    machine.networkAlive = true;
    // When not connected, a live network of type 4 reports Modem. With nothing alive the call
    // returns false and the kind is Offline.
    machine.networkType = 4;
    EXPECT_TRUE(GetConnectionState(kind));
    EXPECT_EQ(kind, "Modem");
    machine.networkAlive = false;
    EXPECT_FALSE(GetConnectionState(kind));
    EXPECT_EQ(kind, "Offline");
}

}  // namespace
