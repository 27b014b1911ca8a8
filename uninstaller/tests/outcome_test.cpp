// What a run tells whoever started it, on the fake machine: a listed file in
// use waits for the restart together with the folders that hold it, and a run
// that leaves a listed file neither removed nor waiting for the restart ends
// with exit code 2 and says which in the log.
#include <gtest/gtest.h>

#include <optional>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/forms.h"
#include "uninstaller/sequence.h"
#include "uninstaller/start.h"
#include "uninstaller/state.h"

using namespace unin;

namespace {

const std::string HeldApp = "C:\\Program Files\\QVL Held";
const std::string Deep = HeldApp + "\\sub\\a\\b";
const std::string Held = Deep + "\\held.dat";
const std::string Log = "C:\\Windows\\Temp\\qvlunsilent.log";

class Outcome : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState();
        Seams = StartSeams{};
        InstallSequence();
        machine.exePath = "C:\\Windows\\Temp\\QVLUn-0000000000000001\\QVLUninstall.exe";
        machine.putFile(machine.exePath, "MZ");
        machine.specialFolders[0x28] = "C:\\Users\\user";
        machine.putFile(HeldApp + "\\qvlun.dat",
                        "<PROGRAMINFO>\r\nNAME:QVL Held\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" +
                            HeldApp + "\\app.exe\r\n" + Held + "\r\n--SETUPCREATEDFOLDERSFLAG--\r\n" + HeldApp +
                            "\r\n</UNINSTALLFILES>\r\n");
        machine.putFile(HeldApp + "\\app.exe", "MZ");
        machine.putFile(Held, "held");
        machine.lockedFiles = {Held};
    }
    void TearDown() override { Seams = StartSeams{}; }

    std::optional<int> run(const std::string& switches) {
        machine.cmdLine = HeldApp + "\\qvlun.dat " + switches + " /PP";
        try {
            Main();
        } catch (const ProgramEnded& e) {
            return e.code;
        }
        return std::nullopt;
    }
    std::vector<std::string> queued() const {
        std::vector<std::string> q;
        for (const RestartOperation& op : machine.restartOps) q.push_back(op.source);
        return q;
    }

    FakeMachine machine;
};

// The held file goes at the restart, then its folders deepest first, then the
// installation folder, then the uninstaller's copy and its own folder.
TEST_F(Outcome, HeldFileWaitsForTheRestartWithItsFolders) {
    EXPECT_EQ(run("/SILENT"), 0);
    EXPECT_FALSE(machine.exists(HeldApp + "\\app.exe"));
    std::vector<std::string> q = queued();
    ASSERT_GE(q.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(q.begin(), q.begin() + 5),
              (std::vector<std::string>{Held, Deep, HeldApp + "\\sub\\a", HeldApp + "\\sub", HeldApp}));
    EXPECT_EQ(std::vector<std::string>(q.end() - 2, q.end()),
              (std::vector<std::string>{machine.exePath, "C:\\Windows\\Temp\\QVLUn-0000000000000001"}));
    EXPECT_EQ(RestartNeeded, 1);
    EXPECT_FALSE(machine.exists(Log));
}

// A folder that holds something else found there stays (with what it holds);
// the folders below it still wait for the restart.
TEST_F(Outcome, FolderWithOtherFilesIsNotQueued) {
    machine.putFile(HeldApp + "\\sub\\notes.txt", "mine");
    EXPECT_EQ(run("/SILENT"), 0);
    EXPECT_EQ(queued(), (std::vector<std::string>{Held, Deep, HeldApp + "\\sub\\a", HeldApp, machine.exePath,
                                                  "C:\\Windows\\Temp\\QVLUn-0000000000000001"}));
    EXPECT_TRUE(machine.exists(HeldApp + "\\sub\\notes.txt"));
}

// When the restart queue cannot be written, the held file stays: the run says so
// and ends with 2, silent or through the completion window.
TEST_F(Outcome, ListedFileThatStaysEndsWithTwo) {
    machine.restartRefused = true;
    const std::string line = "Error: The uninstall could neither remove nor schedule for removal at the next "
                             "restart 1 listed file, first " + Held + ".\r\n";
    EXPECT_EQ(run("/SILENT"), 2);
    EXPECT_EQ(machine.fileText(Log), line);
    EXPECT_FALSE(machine.exists(HeldApp + "\\app.exe"));

    ResetUninstallerState();
    machine.deleteFile(Log);
    machine.putFile(HeldApp + "\\qvlun.dat",
                    "<PROGRAMINFO>\r\nNAME:QVL Held\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + Held +
                        " <NOREG>\r\n</UNINSTALLFILES>\r\n");
    Seams.showQuestion = [] { QuestionYes(); };
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(machine.fileText(Log), line);
    EXPECT_EQ(machine.windowsShown.back(), "UninstallComplete");
}

// A refusal ends with 2 and a line in the log, shown in a window or not.
TEST_F(Outcome, RefusalSaysWhyInTheLog) {
    machine.wow64 = false;
    machine.putFile(HeldApp + "\\qvlun.dat",
                    "<PROGRAMINFO>\r\nNAME:QVL Held\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + HeldApp +
                        "\\app.exe\r\n</UNINSTALLFILES>\r\n");
    for (const char* mode : {"/SILENT", ""}) {
        ResetUninstallerState();
        machine.deleteFile(Log);
        machine.notices.clear();
        EXPECT_EQ(run(mode), 2) << mode;
        EXPECT_EQ(machine.fileText(Log).rfind("Error: 64-bit OS required: ", 0), 0u) << mode;
        EXPECT_EQ(machine.notices.size(), std::string(mode).empty() ? 1u : 0u);
        EXPECT_TRUE(machine.exists(HeldApp + "\\app.exe"));
    }
}

// A listed file that is missing, or that the file step refuses to reach
// through a link, is no file left behind.
TEST_F(Outcome, MissingAndLinkedFilesAreNotLeft) {
    machine.lockedFiles.clear();
    machine.putFile("C:\\Elsewhere\\kept.dat", "not the product's");
    machine.makeJunction(HeldApp + "\\linked", "C:\\Elsewhere");
    machine.putFile(HeldApp + "\\qvlun.dat",
                    "<PROGRAMINFO>\r\nNAME:QVL Held\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + HeldApp +
                        "\\missing.dat\r\n" + HeldApp + "\\linked\\kept.dat\r\n" + Held + "\r\n</UNINSTALLFILES>\r\n");
    EXPECT_EQ(run("/SILENT"), 0);
    EXPECT_TRUE(machine.exists("C:\\Elsewhere\\kept.dat"));
    EXPECT_FALSE(machine.exists(Held));
    EXPECT_FALSE(machine.exists(Log));
}

}  // namespace
