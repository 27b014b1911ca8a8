// The conflicting-process step reads on the disk only the file lines that may
// name a running program, and still ends a program named in any spelling the
// system reads as its path.
#include <gtest/gtest.h>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/processes.h"
#include "uninstaller/programs.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

class ProcessMatch : public ::testing::Test {
protected:
    // Without psapi.dll on an NT system no processes are listed. The program must also exist on
    // disk so its other spellings can be resolved.
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.OsPlatform = 2;
        urun.OsMajor = 10;
        urun.RunningUnderWow64 = true;
        GetSystemFolders(urun);
        machine.putFile("C:\\Windows\\System32\\psapi.dll", "MZ");
        machine.putFile(program, "MZ");
    }
    // Resets the match state and the termination record before each call, so one run's result
    // never carries into the next. Process 4 is a bystander no line names.
    void run(const std::vector<std::string>& lines) {
        urun.UninstallFileList = lines;
        urun.UninstallFileCount = static_cast<int>(lines.size());
        urun.MatchedProcessCount = 0;
        urun.MatchedProcessIds.clear();
        machine.processes = {{4, "C:\\Windows\\system.exe"}, {8, program}};
        machine.terminated.clear();
        EndConflictingProcesses(urun);
    }
    FakeMachine machine;
    const std::string program = "C:\\Program Files\\Acme Tools\\application.exe";
};

TEST_F(ProcessMatch, EverySpellingOfTheProgramEndsIt) {
    const std::string shortForm = machine.shortPath(program);
    // The short form must differ, or this case would only repeat the long path.
    ASSERT_NE(shortForm, program);
    for (const std::string& line : std::vector<std::string>{program, shortForm, program + ". ", program + " <NOREG>",
                                                            "C:/Program Files/Acme Tools/application.exe",
                                                            "C:\\Program Files\\Acme Tools\\sub\\..\\application.exe",
                                                            "c:\\program files\\acme tools\\APPLICATION.EXE"}) {
        run({line});
        EXPECT_EQ(machine.terminated, std::vector<std::uint32_t>{8}) << line;
    }
}

TEST_F(ProcessMatch, LinesNamingNoRunningProgramAreNotRead) {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) lines.push_back("C:\\Program Files\\Acme Tools\\data" + std::to_string(i) + ".dat");
    machine.calls.clear();
    run(lines);
    EXPECT_TRUE(machine.terminated.empty());
    // Resolving 500 lines on disk would cost hundreds of calls. Fewer than ten shows that lines
    // whose file name matches no running program are skipped.
    EXPECT_LT(machine.calls["findFiles"] + machine.calls["longPathName"], 10);
    lines.push_back(program);
    run(lines);
    EXPECT_EQ(machine.terminated, std::vector<std::uint32_t>{8});
}

}  // namespace
