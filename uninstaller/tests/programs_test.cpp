// Programs to run, conflicting processes and COM registration on the fake machine.
#include <gtest/gtest.h>

#include "uninstaller/comreg.h"
#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.OsPlatform = 2;
        urun.OsMajor = 10;
        urun.RunningUnderWow64 = true;
        GetSystemFolders(urun);
        machine.putFile("C:\\Windows\\System32\\psapi.dll", "MZ");
        // Records the current folder at each start and reports exit code 7. Tests can then see
        // both where a program ran and whether it was awaited.
        machine.onStart = [this](const std::string& cmd) {
            startedIn.push_back(machine.currentFolder);
            return 7u;
        };
    }
    FakeMachine machine;
    std::vector<std::string> startedIn;
};

TEST_F(Programs, ProgramsStartInTheirFolderAndAreAwaitedUnlessNowait) {
    machine.putFile("C:\\App\\Addon\\unins.exe", "MZ");
    // The second field of an entry chooses waiting; it is false here, so no exit code is
    // collected.
    urun.RunProgramList = {{"C:\\App\\Addon\\unins.exe /S", false, false}};
    RunPrograms(urun);
    ASSERT_EQ(machine.started.size(), 1u);
    EXPECT_EQ(machine.started[0].commandLine, "C:\\App\\Addon\\unins.exe /S");
    EXPECT_EQ(startedIn, std::vector<std::string>{"C:\\App\\Addon"});
    EXPECT_EQ(urun.LastExitCode, 0u);   // not awaited
    // After the run the current folder is the product folder again, not the program's.
    EXPECT_EQ(machine.currentFolder, "C:\\Program Files\\Product");

    // With waiting on, the fake's exit code 7 reaches LastExitCode.
    urun.RunProgramList = {{"C:\\App\\Addon\\unins.exe /S", true, false}};
    RunPrograms(urun);
    EXPECT_EQ(urun.LastExitCode, 7u);
    EXPECT_EQ(machine.started[1].show, SW_SHOWNORMAL_);
}

// An unquoted program path with blanks is quoted when that program exists, so
// that "C:\Program.exe" is never tried; when it names no file, only an existing
// program file as the first word is started, and otherwise nothing is (a planted
// "C:\Program Files\Maker.exe" never runs).
TEST_F(Programs, ProgramPathsWithBlanksAreQuotedOrNotStarted) {
    machine.putFile("C:\\Program Files\\Add On\\unins.exe", "MZ");
    machine.putFile("C:\\App\\run.bat", "@echo off");
    machine.putFile("C:\\Program Files\\Maker.exe", "MZ planted");
    // There are four entries: an existing program under a path with blanks, a batch file, and
    // twice a path under the missing Maker Tools folder, with and without arguments. Only the
    // first two start.
    urun.RunProgramList = {{"C:\\Program Files\\Add On\\unins.exe /S", true, false},
                      {"C:\\App\\run.bat arg.exe", true, false},
                      {"C:\\Program Files\\Maker Tools\\unins.exe /S", true, false},
                      {"C:\\Program Files\\Maker Tools\\unins.exe", false, false}};
    RunPrograms(urun);
    ASSERT_EQ(machine.started.size(), 2u);
    // The program part is quoted and the arguments follow it unchanged.
    EXPECT_EQ(machine.started[0].commandLine, "\"C:\\Program Files\\Add On\\unins.exe\" /S");
    EXPECT_EQ(startedIn[0], "C:\\Program Files\\Add On");
    // run.bat exists as the first word, so it is quoted and arg.exe stays an argument.
    EXPECT_EQ(machine.started[1].commandLine, "\"C:\\App\\run.bat\" arg.exe");
    EXPECT_EQ(machine.currentFolder, "C:\\Program Files\\Product");
}

// The second stage runs from the temporary folder, which anybody may write to:
// a program named without its full path is taken from the system folder of the
// product's view or from the installation folder, by its full path, and runs
// there; one found nowhere else is not started.
TEST_F(Programs, BareNamesComeFromTheSystemOrTheProductFolderOnly) {
    machine.exePath = "C:\\Windows\\Temp\\QVLUninstall.exe";
    // The installation folder against which bare names and relative paths may resolve.
    urun.UninstQuestion.ActualCurDir = "C:\\App";
    // Copies in the uninstaller's own Temp folder must never be chosen.
    for (const char* planted : {"cmd.exe", "planted.exe", "tool.exe", "notepad.exe"})
        machine.putFile(std::string("C:\\Windows\\Temp\\") + planted, "MZ planted");
    machine.putFile("C:\\Windows\\System32\\cmd.exe", "MZ");
    machine.putFile("C:\\Windows\\SysWOW64\\cmd.exe", "MZ");
    machine.putFile("C:\\Windows\\System32\\notepad.exe", "MZ");
    machine.putFile("C:\\Windows\\System32\\regsvr32.exe", "MZ");
    machine.putFile("C:\\App\\tool.exe", "MZ");
    machine.putFile("C:\\App\\sub\\helper.exe", "MZ");
    // Mode64Bit 1 takes System32 and 0 takes SysWOW64. A name without an extension gains .exe, as
    // CMD becomes CMD.exe, and sub\helper.exe resolves under C:\App and runs in its own folder.
    // Names found only in Temp, parent-relative paths and the drive-relative C:planted.exe start
    // nothing.
    struct Case {
        int mode;
        const char* line;
        const char* started;   // empty: not started
        const char* folder;
    } cases[] = {
        {1, "cmd.exe /c echo x", "\"C:\\Windows\\System32\\cmd.exe\" /c echo x", "C:\\Windows\\System32"},
        {0, "cmd.exe /c echo x", "\"C:\\Windows\\SysWOW64\\cmd.exe\" /c echo x", "C:\\Windows\\SysWOW64"},
        {1, "\"cmd.exe\" /c echo x", "\"C:\\Windows\\System32\\cmd.exe\" /c echo x", "C:\\Windows\\System32"},
        {1, "CMD /c echo x", "\"C:\\Windows\\System32\\CMD.exe\" /c echo x", "C:\\Windows\\System32"},
        {1, "regsvr32.exe /u /s C:\\App\\x.dll", "\"C:\\Windows\\System32\\regsvr32.exe\" /u /s C:\\App\\x.dll",
         "C:\\Windows\\System32"},
        {1, "notepad readme.txt", "\"C:\\Windows\\System32\\notepad.exe\" readme.txt", "C:\\Windows\\System32"},
        {1, "tool.exe /q", "\"C:\\App\\tool.exe\" /q", "C:\\App"},
        {1, "sub\\helper.exe /q", "\"C:\\App\\sub\\helper.exe\" /q", "C:\\App\\sub"},
        {1, "planted.exe", "", ""},
        {1, "..\\Windows\\Temp\\planted.exe", "", ""},
        {1, "C:planted.exe", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        urun.Mode64Bit = c.mode;
        machine.started.clear();
        startedIn.clear();
        urun.RunProgramList = {{c.line, true, false}};
        RunPrograms(urun);
        // An empty started string marks a case that must start nothing.
        if (!*c.started) {
            EXPECT_TRUE(machine.started.empty());
            continue;
        }
        ASSERT_EQ(machine.started.size(), 1u);
        EXPECT_EQ(machine.started[0].commandLine, c.started);
        EXPECT_EQ(machine.started[0].folder, c.folder);
        EXPECT_EQ(startedIn, std::vector<std::string>{c.folder});
    }
}

// Whatever the uninstaller starts itself never runs in its own (temporary)
// folder: regsvr32 and the access-rights helper run in the system folder, and
// a program whose folder is missing in the product's folder.
TEST_F(Programs, StartedProgramsNeverRunInTheUninstallersFolder) {
    machine.exePath = "C:\\Windows\\Temp\\QVLUninstall.exe";
    machine.putFile("C:\\Windows\\System32\\regsvr32.exe", "MZ");
    // Even with the uninstaller in Temp, regsvr32 runs in the system folder.
    UnregisterWithRegsvr32(urun, urun.SystemFolder, "C:\\App\\x.dll");
    ASSERT_EQ(machine.started.size(), 1u);
    EXPECT_EQ(machine.started[0].folder, "C:\\Windows\\System32");
    // With no installation folder known, the Temp folder is replaced by the system folder.
    EXPECT_EQ(StartFolderOf(urun, "C:\\Windows\\Temp"), "C:\\Windows\\System32");
    urun.UninstQuestion.ActualCurDir = "C:\\App";
    // Makes C:\App exist on the fake machine so it can serve as a start folder.
    machine.putFile("C:\\App\\a.txt", "x");
    EXPECT_EQ(StartFolderOf(urun, "C:\\Gone"), "C:\\App");
    // Once the installation folder exists, it replaces both a missing folder and the uninstaller's
    // Temp folder.
    EXPECT_EQ(StartFolderOf(urun, "C:\\Windows\\Temp"), "C:\\App");
}

TEST_F(Programs, ProgramPathsAndFolders) {
    struct Case {
        const char* command;
        const char* program;
        const char* folder;
    } cases[] = {{"C:\\App\\run.bat arg.exe", "C:\\App\\run.bat arg.exe", "C:\\App"},
                 {"C:\\Tools\\fix.bat /quiet", "C:\\Tools\\fix.bat", "C:\\Tools"},
                 {"C:\\Tools\\job.cmd now", "C:\\Tools\\job.cmd", "C:\\Tools"},
                 {"setup", "setup", "setup"}};
    // The cases pin three rules: .bat and .cmd paths end at the extension when switches follow, a
    // trailing arg.exe stays part of the program path, and a bare word is its own folder.
    for (const Case& c : cases) {
        std::string p = ProgramPathOf(c.command);
        EXPECT_EQ(p, c.program) << c.command;
        EXPECT_EQ(ProgramFolderOf(c.command, p), c.folder) << c.command;
    }
}

TEST_F(Programs, BatchFilesRunHidden) {
    machine.exeTypes["C:\\Tools\\fix.bat"] = 0x5A4D;
    machine.putFile("C:\\Tools\\fix.bat", "@echo off");
    urun.RunProgramList = {{"C:\\Tools\\fix.bat /quiet", true, false}, {"C:\\Tools\\fix.bat /again", false, false}};
    RunPrograms(urun);
    ASSERT_EQ(machine.started.size(), 2u);
    // Both the awaited and the unawaited batch run start hidden.
    EXPECT_EQ(machine.started[0].show, SW_HIDE_);
    EXPECT_EQ(machine.started[1].show, SW_HIDE_);
    EXPECT_EQ(startedIn[0], "C:\\Tools");
}

// The running copy itself, in its own folder, uninstalls the other product;
// a program of that name in Temp is never started.
TEST_F(Programs, AnotherCopyOfThisUninstallerIsRunByThisCopy) {
    machine.exePath = "C:\\Windows\\Temp\\QVLUn-0000000000000001\\QVLUninstall.exe";
    machine.putFile("C:\\Windows\\Temp\\QVLUninstall.exe", "MZ planted");
    urun.RunProgramList = {{"\"C:\\Other\\QVLUninstall.exe\" /U:C:\\Other\\uninst.qvl", true, false}};
    RunPrograms(urun);
    // The command is rewritten to this copy's own path with /PP /RUNFROMUN appended. The list
    // entry is rewritten as well, so later steps see the same line.
    const std::string expected =
        "\"C:\\Windows\\Temp\\QVLUn-0000000000000001\\QVLUninstall.exe\" /U:C:\\Other\\uninst.qvl /PP /RUNFROMUN";
    ASSERT_EQ(machine.started.size(), 1u);
    EXPECT_EQ(machine.started[0].commandLine, expected);
    EXPECT_EQ(urun.RunProgramList[0].commandLine, expected);
}

TEST_F(Programs, RunAndWaitReportsWhetherTheProgramRan) {
    urun.LastExitCode = 3;
    machine.startFails = true;
    // A failed start returns false and leaves the earlier exit code 3 untouched.
    EXPECT_FALSE(RunAndWait(urun, "C:\\missing.exe", 1));
    EXPECT_EQ(urun.LastExitCode, 3u);
    machine.startFails = false;
    EXPECT_TRUE(RunAndWait(urun, "C:\\there.exe", 1));
    EXPECT_EQ(urun.LastExitCode, 7u);
    machine.waitFails = true;   // its end is not known
    // A program that started but whose end cannot be awaited counts as not run.
    EXPECT_FALSE(RunAndWait(urun, "C:\\there.exe", 1));
}

TEST_F(Programs, ConflictingProcessesAreEndedAndAwaited) {
    machine.processes = {{4, "C:\\App\\app.exe"}, {8, "C:\\Windows\\explorer.exe"}, {12, "c:\\app\\APP.exe"},
                         {16, "C:\\App\\helper.exe"}, {20, "C:\\App\\QVLUninstall.exe"}};
    // The uninstaller's own first stage waits in the installation folder: never ended.
    urun.UninstallFileList = {"C:\\App\\app.exe", "C:\\App\\*.*", "C:\\App\\other.exe", "C:\\App\\QVLUninstall.exe"};
    urun.UninstallFileCount = 4;
    urun.UninstallCommandLine = "/S /log";
    // Process 12 matches app.exe regardless of case. The wildcard line does not end helper.exe,
    // and the uninstaller's own copy is spared.
    EndConflictingProcesses(urun);
    // The first process listed is never matched nor logged.
    EXPECT_EQ(machine.terminated, std::vector<std::uint32_t>{12});
    EXPECT_EQ(urun.MatchedProcessCount, 1);
    // The waiting after ending a process totals at least 8000 ms.
    EXPECT_GE(machine.slept, 8000u);
    // The EndingProcesses flag is cleared once the step finishes.
    EXPECT_FALSE(urun.EndingProcesses);
    // The log lists every process path except the first, then a blank line and one CONFLICTING
    // PROCESS line naming the file-list line that matched.
    EXPECT_EQ(machine.fileText("C:\\Windows\\Temp\\qvluninproclog.dat"),
              "C:\\Windows\\explorer.exe\r\nc:\\app\\APP.exe\r\nC:\\App\\helper.exe\r\nC:\\App\\QVLUninstall.exe\r\n"
              "\r\nCONFLICTING PROCESS:C:\\App\\app.exe\r\n");
}

TEST_F(Programs, TheLogIsWrittenWithoutMatchesAndARefusedEndIsNotAwaited) {
    machine.processes = {{4, "C:\\Windows\\system.exe"}, {8, "C:\\App\\app.exe"}};
    // The fake refuses to end process 8.
    machine.refusedTermination = {8};
    urun.UninstallFileList = {"C:\\App\\app.exe"};
    urun.UninstallFileCount = 1;
    // PROCLOG asks for the log even when nothing is ended.
    urun.UninstallDiagnostics = "PROCLOG";
    EndConflictingProcesses(urun);
    // A refused end is not waited for.
    EXPECT_EQ(machine.slept, 0u);
    EXPECT_TRUE(machine.exists("C:\\Windows\\Temp\\qvluninproclog.dat"));

    // Without the process-status library on an NT system nothing is listed.
    machine.deleteFile("C:\\Windows\\System32\\psapi.dll");
    // Cleared so that an empty list afterwards shows nothing was listed.
    urun.UninstQuestion.List4.clear();
    EndConflictingProcesses(urun);
    EXPECT_TRUE(urun.UninstQuestion.List4.empty());
}

TEST_F(Programs, BareNamesMatchOnlyOnSixtyFourBitXp) {
    std::vector<std::string> paths = {"System", "SETUP.EXE", "tool.exe ", "C:\\Other\\tool.exe"};
    std::vector<std::string> ids = {"0", "10", "11", "12"};
    // OsMajor 5 with OsMinor 2 is the 64-bit XP case the test is named for.
    urun.OsMajor = 5;
    urun.OsMinor = 2;
    MatchProcesses(urun, "C:\\App\\setup.exe", false, paths, ids);
    EXPECT_EQ(urun.MatchedProcessCount, 0);
    // "tool.exe " matches despite its trailing blank, while C:\Other\tool.exe is not treated as a
    // bare name. In the call before, SETUP.EXE gave no match for setup.exe.
    MatchProcesses(urun, "C:\\App\\tool.exe", false, paths, ids);
    EXPECT_EQ(urun.MatchedProcessIds, std::vector<std::uint32_t>{11});
    urun.OsMajor = 6;
    urun.MatchedProcessIds.clear();
    urun.MatchedProcessCount = 0;
    // Above XP, the bare names no longer match.
    MatchProcesses(urun, "C:\\App\\tool.exe", false, paths, ids);
    EXPECT_EQ(urun.MatchedProcessCount, 0);
    // With the flag set, the ending \TOOL.EXE matches only the full path under C:\Other.
    MatchProcesses(urun, "\\TOOL.EXE", true, paths, ids);
    EXPECT_EQ(urun.MatchedProcessIds, std::vector<std::uint32_t>{12});
}

TEST_F(Programs, ListingMethodsByPlatform) {
    machine.processes = {{0, ""}, {4, "C:\\Windows\\System32\\smss.exe"}, {9, ""}};
    std::vector<std::string> paths, ids;
    EXPECT_TRUE(ListProcesses(urun, paths, ids, 1, 4, 10, false));   // Windows 9x: names, every entry
    EXPECT_EQ(paths, (std::vector<std::string>{"", "smss.exe", ""}));
    EXPECT_TRUE(ListProcesses(urun, paths, ids, 2, 10, 0, true));   // full paths only
    EXPECT_EQ(paths, std::vector<std::string>{"C:\\Windows\\System32\\smss.exe"});
    EXPECT_EQ(ids, std::vector<std::string>{"4"});
    // Listing full paths turns the debug privilege on and back off.
    EXPECT_EQ(machine.privilegeChanges, (std::vector<std::string>{"+SeDebugPrivilege", "-SeDebugPrivilege"}));
    // Platform value 3 lists nothing and returns false.
    EXPECT_FALSE(ListProcesses(urun, paths, ids, 3, 10, 0, true));
}

TEST_F(Programs, ShellStartsUseTheProgramsFolderAndTheConsoleRule) {
    machine.exeTypes["C:\\Tools\\con.exe"] = 0x4550;
    // The console program starts hidden with the runas verb and, given no folder, in its own
    // folder. It is awaited, so exit code 7 is kept.
    EXPECT_TRUE(ShellExecuteAndWait(urun, "C:\\Tools\\con.exe", "/x", "", true, true, 999));
    // This start uses the open verb, the given folder and a normal window.
    EXPECT_TRUE(ShellExecuteAndWait(urun, "C:\\Tools\\gui.exe", "", "D:\\Work", false, false, 999));
    ASSERT_EQ(machine.started.size(), 2u);
    EXPECT_EQ(machine.started[0].verb, "runas");
    EXPECT_EQ(machine.started[0].folder, "C:\\Tools");
    EXPECT_EQ(machine.started[0].show, SW_HIDE_);
    EXPECT_EQ(urun.LastExitCode, 7u);
    EXPECT_EQ(machine.started[1].verb, "open");
    EXPECT_EQ(machine.started[1].folder, "D:\\Work");
    EXPECT_EQ(machine.started[1].show, SW_SHOWNORMAL_);

    urun.MatchedProcessPaths = {"C:\\App Dir\\a.exe"};
    EXPECT_TRUE(RestartMatchedPrograms(urun));
    // A matched path containing a blank is restarted in quotes.
    EXPECT_EQ(machine.started.back().commandLine, "\"C:\\App Dir\\a.exe\"");
}

// ---- COM registration ----

TEST_F(Programs, ServersAreRegisteredInProcessOrThroughRegsvr32) {
    urun.RunningUnderWow64 = false;
    machine.putFile("C:\\App Dir\\srv.dll", "MZ");
    machine.putFile("C:\\App Dir\\hidden.dll", "MZ");
    machine.setFileAttributes("C:\\App Dir\\hidden.dll", ATTR_HIDDEN);
    // False makes the fake's in-process entry point report failure.
    machine.serverAnswers["C:\\App Dir\\srv.dll"] = false;   // the entry did not finish in time
    EXPECT_FALSE(UnregisterServerInProcess(urun, "C:\\App Dir\\srv.dll"));
    // A hidden server is not registered, so only the unregister attempt reaches the fake.
    EXPECT_FALSE(RegisterServerInProcess(urun, "C:\\App Dir\\hidden.dll"));
    ASSERT_EQ(machine.registrations.size(), 1u);
    EXPECT_TRUE(machine.registrations[0].unregister);

    EXPECT_FALSE(UnregisterWithRegsvr32(urun, urun.SystemFolder, "C:\\App Dir\\srv.dll"));   // no regsvr32.exe
    machine.putFile("C:\\Windows\\System32\\regsvr32.exe", "MZ");
    machine.onStart = [](const std::string&) { return 0u; };
    // Exit code 0 counts as success. The server path is quoted and passed after /u /s.
    EXPECT_TRUE(UnregisterWithRegsvr32(urun, urun.SystemFolder, "C:\\App Dir\\srv.dll"));
    EXPECT_EQ(machine.started.back().commandLine,
              "\"C:\\Windows\\System32\\regsvr32.exe\" /u /s \"C:\\App Dir\\srv.dll\"");
    machine.onStart = [](const std::string&) { return 5u; };
    // A nonzero exit code, 5 here, counts as failure.
    EXPECT_FALSE(RegisterWithRegsvr32(urun, urun.SystemFolder, "C:\\App Dir\\srv.dll"));

    // On 64-bit Windows the 32-bit regsvr32 stands in, for existing visible servers only.
    urun.RunningUnderWow64 = true;
    GetSystemFolders(urun);
    machine.putFile("C:\\Windows\\SysWOW64\\regsvr32.exe", "MZ");
    machine.onStart = [](const std::string&) { return 0u; };
    const std::size_t runs = machine.started.size();
    EXPECT_FALSE(RegisterServerInProcess(urun, "C:\\App Dir\\hidden.dll"));
    EXPECT_FALSE(UnregisterServerInProcess(urun, "C:\\App Dir\\missing.dll"));
    // Neither the hidden nor the missing server starts regsvr32.
    EXPECT_EQ(machine.started.size(), runs);
    EXPECT_TRUE(RegisterServerInProcess(urun, "C:\\App Dir\\srv.dll"));
    EXPECT_EQ(machine.started.back().commandLine,
              "\"C:\\Windows\\SysWOW64\\regsvr32.exe\" /s \"C:\\App Dir\\srv.dll\"");
}

TEST_F(Programs, RedirectionSwitchIsMirrored) {
    // Each switch returns 1, sets RedirectionOff to match and reaches the machine, which counts
    // two switches.
    EXPECT_EQ(DisableRedirection(urun), 1);
    EXPECT_TRUE(urun.RedirectionOff);
    EXPECT_EQ(RevertRedirection(urun), 1);
    EXPECT_FALSE(urun.RedirectionOff);
    EXPECT_EQ(machine.redirectionSwitches, 2);
}

}  // namespace
