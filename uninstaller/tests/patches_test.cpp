// Patch removal order and the parent's <RUNPROGRAMS> bookkeeping, and the
// leftover step, on the fake machine.
#include <gtest/gtest.h>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/leftovers.h"
#include "uninstaller/patches.h"
#include "uninstaller/registry.h"
#include "uninstaller/search.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/text.h"

using namespace unin;

namespace {

const std::string Parent = "C:\\Apps\\Tool\\qvlun.dat";
const std::string Own = "C:\\Apps\\Tool\\Fix1\\qvlun1.dat";
const std::string Other = "C:\\Apps\\Tool\\Fix2\\qvlun2.dat";
const std::string Entry = std::string(UninstallListKey) + "\\Fix 1";

std::string command(const std::string& def) { return "C:\\Windows\\Temp\\QVLUninstall.exe " + def + " /AUTO"; }

class Patches : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.UninstQuestion.UninstallSettingsFile = Own;
        urun.UninstQuestion.ActualCurDir = "C:\\Apps\\Tool\\Fix1";
        urun.ProductName = "Fix";
        urun.ProductVersion = " 1";
        UseRegistryView32(urun);
        machine.regCreateKey(HKEY_LOCAL_MACHINE_, Entry, RegView::View32);
        machine.regSetValue(HKEY_LOCAL_MACHINE_, Entry, "UninstallString", RegView::View32,
                            {REG_SZ_, "C:\\Windows\\Temp\\QVLUninstall.exe " + Own, 0});
    }
    bool entry() { return machine.regOpenKey(HKEY_LOCAL_MACHINE_, Entry, RegView::View32) == 0; }
    FakeMachine machine;
};

TEST_F(Patches, OrderCheck) {
    struct Case {
        const char* name;
        std::string section;     // the parent's <RUNPROGRAMS> lines
        const char* other;       // the other patch's definition (nullptr: none)
        bool allowed;
        const char* blocking;
        bool entryKept;
    } cases[] = {
        {"own command first", "\r\n  \r\n" + command(Own) + "\r\n" + command(Other), nullptr, true, "", true},
        {"own command, other case", upper(command(Own)), nullptr, true, "", true},
        {"newer patch removable by hand", command(Other) + "\r\n" + command(Own),
         "NAME:Fix\r\nVERSION:2\r\nMANUALUNINSTALLSUPPORT:YES\r\n", false, "Fix 2", true},
        {"newer patch without a name", command(Other), "MANUALUNINSTALLSUPPORT:yes\r\n", false, "", true},
        {"newer patch not removable", command(Other), "NAME:Fix\r\nVERSION:2\r\n", false, "*", false},
        // An unreadable definition proves nothing about that patch.
        {"newer patch unreadable", command(Other), nullptr, false, "", true},
        {"a program without .EXE", "C:\\Tools\\QVLUNtool.bat C:\\x\\qvlun.dat /AUTO", nullptr, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        machine.deleteFile(Other);
        machine.putFile(Parent, "<PROGRAMINFO>\r\nNAME:Tool\r\n</PROGRAMINFO>\r\n<RUNPROGRAMS>\r\n" + c.section +
                                    "\r\n</RUNPROGRAMS>\r\n");
        if (c.other) machine.putFile(Other, c.other);
        urun.BlockingPatch = "unset";
        EXPECT_EQ(CheckPatchOrder(urun, Parent), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(urun.BlockingPatch, c.blocking);
        }
        EXPECT_EQ(entry(), c.entryKept);
    }
    EXPECT_FALSE(CheckPatchOrder(urun, "C:\\nowhere\\qvlun.dat"));
    EXPECT_EQ(PatchRefusalText(urun),
              "You cannot remove this patch without first removing one of the other patches that exists.");
    urun.BlockingPatch = "Fix 2";
    EXPECT_EQ(PatchRefusalText(urun), "You cannot remove this patch without first removing the following patch: Fix 2");
    urun.BlockingPatch = "*";
    EXPECT_EQ(PatchRefusalText(urun),
              "This patch can no longer be removed. If you want to remove it, you must remove the entire program.");
}

TEST_F(Patches, ParentBookkeeping) {
    // Outside the section the line stays; inside it goes whatever its case; the
    // line ends and attributes are kept.
    const std::string before = "<PROGRAMINFO>\nNOTE " + Own + "\n</PROGRAMINFO>\r\n<RUNPROGRAMS>\r\n" +
                               upper(command(Own)) + "\r\n" + command(Other) + "\n</RUNPROGRAMS>";
    machine.putFile(Parent, before);
    machine.setFileAttributes(Parent, ATTR_HIDDEN | ATTR_READONLY);
    RemoveFromParentRunPrograms(urun, Parent);
    EXPECT_EQ(machine.fileText(Parent), "<PROGRAMINFO>\nNOTE " + Own + "\n</PROGRAMINFO>\r\n<RUNPROGRAMS>\r\n" +
                                            command(Other) + "\n</RUNPROGRAMS>");
    EXPECT_EQ(machine.fileAttributes(Parent), ATTR_HIDDEN | ATTR_READONLY);
    EXPECT_FALSE(machine.exists("C:\\Apps\\Tool\\untemp.dat"));

    // A file without the command stays byte for byte, and so does one that
    // cannot be replaced.
    const std::string plain = "text\n\rmore\r\n";
    machine.putFile("C:\\Apps\\plain.txt", plain);
    RemoveFromParentRunPrograms(urun, "C:\\Apps\\plain.txt");
    EXPECT_EQ(machine.fileText("C:\\Apps\\plain.txt"), plain);
    machine.putFile(Parent, before);
    machine.lockedFiles.push_back(Parent);
    RemoveFromParentRunPrograms(urun, Parent);
    EXPECT_EQ(machine.fileText(Parent), before);
    EXPECT_FALSE(machine.exists("C:\\Apps\\Tool\\untemp.dat"));
}

// ---- leftovers ----

const std::string ToolApp = "C:\\Apps\\Tool";

class Leftovers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.OsPlatform = 2;
        urun.OsMajor = 10;
        GetSystemFolders(urun);
        urun.ProgramFilesFolder = "C:\\Program Files";
        urun.UninstQuestion.ActualCurDir = ToolApp;
        machine.createFolder(ToolApp);
    }
    FakeMachine machine;
};

TEST_F(Leftovers, Cases) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> list2;
        bool removeProgramFolder, silent, promptRemaining;
        int autoKeep;
        const char* diagnostics;
        bool answer;
        bool asked;
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"harmless files go by themselves",
         {ToolApp + "\\Thumbs.db", ToolApp + "\\desktop.ini", ToolApp + "\\help\\x.GID"},
         {},
         true,
         false,
         false,
         0,
         "",
         false,
         false,
         {ToolApp},
         {}},
        {"not with REMPROGFOLDER: 0",
         {ToolApp + "\\Thumbs.db", ToolApp + "\\desktop.ini"},
         {},
         false,
         false,
         false,
         0,
         "",
         false,
         true,
         {},
         {ToolApp + "\\Thumbs.db", ToolApp + "\\desktop.ini"}},
        {"harmless by its own name, not by a folder on its way",
         {ToolApp + "\\desktop.ini.d\\notes.txt", ToolApp + "\\Thumbs.db"},
         {},
         true,
         false,
         false,
         0,
         "",
         false,
         true,
         {ToolApp + "\\Thumbs.db"},
         {ToolApp + "\\desktop.ini.d\\notes.txt"}},
        {"a setup-created folder's help index",
         {"C:\\Data\\Tool\\help.GID", "C:\\Elsewhere\\Thumbs.db"},
         {"C:\\Data\\Tool"},
         true,
         false,
         false,
         0,
         "",
         false,
         false,
         {"C:\\Data\\Tool", ToolApp},
         {"C:\\Elsewhere\\Thumbs.db"}},
        {"silent without /PR keeps leftovers and the folder",
         {ToolApp + "\\user.cfg"},
         {},
         true,
         true,
         false,
         0,
         "",
         false,
         false,
         {},
         {ToolApp + "\\user.cfg"}},
        {"silent with /PR asks", {ToolApp + "\\user.cfg"}, {}, true, true, true, 0, "", true, true, {ToolApp}, {}},
        {"AUTOKEEPEXTRAFILES: 1",
         {ToolApp + "\\user.cfg"},
         {},
         true,
         false,
         false,
         1,
         "",
         true,
         false,
         {},
         {ToolApp + "\\user.cfg"}},
        {"answered Remove",
         {ToolApp + "\\a\\b\\user.cfg", ToolApp + "\\x.log"},
         {},
         true,
         false,
         false,
         0,
         "",
         true,
         true,
         {ToolApp},
         {}},
        {"REM asks with nothing left", {}, {}, true, false, false, 0, "REM", true, true, {ToolApp}, {}},
        // Protected folders never enter the scan, even when the installer listed them.
        {"a listed protected folder",
         {"C:\\Program Files\\Thumbs.db", ToolApp + "\\Thumbs.db"},
         {"C:\\Program Files", "C:\\Windows", "C:\\"},
         true,
         false,
         false,
         0,
         "",
         false,
         false,
         {ToolApp},
         {"C:\\Program Files\\Thumbs.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine;   // a fresh disk for each case
        SetUp();
        for (const std::string& f : c.files) machine.putFile(f, "x");
        urun.UninstQuestion.List2 = c.list2;
        urun.RemoveProgramFolder = c.removeProgramFolder;
        urun.UninstQuestion.AutoUninstallMode = c.silent;
        urun.UninstQuestion.PROMPTREMAINING = c.promptRemaining;
        urun.AutoKeepExtraFiles = c.autoKeep;
        urun.UninstallDiagnostics = c.diagnostics;
        machine.removeAnswer = c.answer;
        RemoveLeftoverFiles(urun);
        bool asked = !machine.windowsShown.empty() && machine.windowsShown.back() == "UninstallRemainingFiles";
        EXPECT_EQ(asked, c.asked);
        for (const std::string& g : c.gone) EXPECT_FALSE(machine.exists(g)) << g;
        for (const std::string& k : c.kept) EXPECT_TRUE(machine.exists(k)) << k;
        EXPECT_TRUE(machine.exists("C:\\Program Files"));
        EXPECT_EQ(urun.RestartNeeded, 0);
    }
}

TEST_F(Leftovers, FilesInUseWaitForTheRestart) {
    machine.putFile(ToolApp + "\\log\\run.log", "x");
    machine.lockedFiles.push_back(ToolApp + "\\log\\run.log");
    machine.removeAnswer = true;
    RemoveLeftoverFiles(urun);
    EXPECT_EQ(urun.RestartNeeded, 1);
    // The file, then its folders, deepest first.
    std::vector<std::string> queued;
    for (const RestartOperation& op : machine.restartOps) queued.push_back(op.source);
    EXPECT_EQ(queued, (std::vector<std::string>{ToolApp + "\\log\\run.log", ToolApp + "\\log", ToolApp}));
}

}  // namespace
