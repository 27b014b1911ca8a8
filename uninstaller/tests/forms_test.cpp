// What the windows show and answer, as tables: texts by language block, sizes,
// visible controls, glyphs, the close requests and the window placing.
#include <gtest/gtest.h>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/forms.h"
#include "uninstaller/programs.h"
#include "uninstaller/search.h"
#include "uninstaller/start.h"   // Seams
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"
#include "uninstaller/text.h"

using namespace unin;

namespace {

// Labels wrap at 100 twips a character, 255 twips a line; a character is 6 pixels wide.
TextMeasure fakeMeasure() {
    // Height is 255 twips times the number of lines, where lines = ceil(characters / max(1,
    // width/100)). For example, 150 characters at width 5400 wrap at 54 a line, giving 3 lines and
    // 765 twips.
    TextMeasure m;
    m.heightTwips = [](const std::string& text, const ControlFont&, int width) {
        // The max(1, ...) keeps a width under 100 twips from dividing by zero.
        int perLine = std::max(1, width / 100);
        // Characters are counted, not bytes, so a two-byte UTF-8 letter wraps as one character.
        int chars = int(CharacterCount(text));
        // Even empty text takes one line.
        return 255 * std::max(1, (chars + perLine - 1) / perLine);
    };
    m.widthPixels = [](const std::string& text, const ControlFont&) { return int(CharacterCount(text)) * 6; };
    return m;
}

// Fixture for the window tests. It uses English block 100 on 6.1 with ClearType on. The version
// starts with a space, so "QVL Demo" + " 1.0" reads naturally in captions.
class Forms : public ::testing::Test {
protected:
    FakeMachine machine;
    void SetUp() override {
        ResetUninstallerState(urun);
        urun.LanguageBlock = 100;
        urun.OsMajor = 6;
        urun.OsMinor = 1;
        urun.OsPlatform = 2;
        urun.ClearTypeOn = true;
        urun.ProductName = "QVL Demo";
        urun.ProductVersion = " 1.0";
    }
};

TEST_F(Forms, Notice2FollowsItsMessage) {
    struct Case {
        std::string message;
        int labelWidth, windowWidth, buttonLeft;
    } cases[] = {
        {std::string(40, 'x'), 5400, 6680, 2314},
        {std::string(41, 'x'), 6612, 7892, 2920},
        {std::string(39, 'x') + "\xC3\xA9", 5400, 6680, 2314},   // 40 characters in 41 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // An empty caption argument gives the block's default title "Notice".
        Notice2Form f = MakeNotice2(urun, "", c.message, fakeMeasure());
        EXPECT_EQ(f.Label1.place.width, c.labelWidth);
        EXPECT_EQ(f.outerWidth, c.windowWidth);
        EXPECT_EQ(f.Command1.place.left, c.buttonLeft);
        // One line at design width: the button 200 below it, the window 600 below that.
        EXPECT_EQ(f.Command1.place.top, 240 + 255 + 200);
        EXPECT_EQ(f.outerHeight, 695 + 612 + 600);
        EXPECT_TRUE(f.Command1.visible);
        EXPECT_EQ(f.caption, "Notice");
        EXPECT_EQ(f.Command1.text, "OK");
        EXPECT_EQ(f.Label1.text, c.message);
    }
    // A long message: three lines at 5400 twips.
    Notice2Form tall = MakeNotice2(urun, "Error: 64-bit OS required", std::string(150, 'y'), fakeMeasure());
    EXPECT_EQ(tall.caption, "Error: 64-bit OS required");
    EXPECT_EQ(tall.Command1.place.top, 240 + 3 * 255 + 200);
    // On 6.x the glyph is WIN7INFO with id 3. Block 200 on 5.x gives the French caption and XPINFO
    // with id 5.
    EXPECT_EQ(tall.glyph.type, "WIN7INFO");
    EXPECT_EQ(tall.glyph.id, 3);

    urun.LanguageBlock = 200;
    urun.OsMajor = 5;
    Notice2Form french = MakeNotice2(urun, "", "x", fakeMeasure());
    EXPECT_EQ(french.caption, "Avis");
    EXPECT_EQ(french.glyph.type, "XPINFO");
    EXPECT_EQ(french.glyph.id, 5);
}

TEST_F(Forms, UninstallCompleteByRestartState) {
    struct Case {
        int state, outerHeight, buttonTop;
        bool rebootShown, checked;
        const char* rebootText;
        const char* titleFace;
        const char* rebootFace;
    } cases[] = {
        {0, 0, 1080, false, false, "Some components will not be removed until you next restart your computer.",
         "Segoe UI", "Segoe UI"},
        {1, 2455, 1420, true, false, "Some components will not be removed until you next restart your computer.",
         "Segoe UI Semibold", "Segoe UI"},
        {2, 2455, 1420, true, true, "The computer must be restarted to complete uninstallation.", "Segoe UI",
         "Segoe UI Semibold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        CompleteForm f = MakeUninstallComplete(urun, c.state);
        EXPECT_EQ(f.outerHeight, c.outerHeight);
        EXPECT_EQ(f.Command1.place.top, c.buttonTop);
        EXPECT_EQ(f.lblReboot.visible, c.rebootShown);
        EXPECT_EQ(f.chkReboot.visible, c.rebootShown);
        EXPECT_EQ(f.chkReboot.checked, c.checked);
        EXPECT_EQ(f.lblReboot.text, c.rebootText);
        EXPECT_EQ(f.lblProgramUninstalled.font.face, c.titleFace);
        EXPECT_EQ(f.lblReboot.font.face, c.rebootFace);
        EXPECT_EQ(f.Command1.font.face, "Segoe UI Semibold");
        EXPECT_EQ(f.chkReboot.text, "Restart now");
        EXPECT_EQ(f.caption, "QVL Demo Uninstalled");
        EXPECT_EQ(f.lblProgramUninstalled.text, "QVL Demo 1.0 has been removed from your computer.");
        EXPECT_TRUE(f.Shape1.visible);
        // The white band's height is checked only when the restart notice is shown.
        if (c.state) {
            EXPECT_EQ(f.Shape1.place.height, 1315);
        }
    }
}

// The label takes the height of its wrapped text; what lies below it moves down
// by as much and the window grows by as much, with and without the restart notice.
TEST_F(Forms, UninstallCompleteGrowsWithALongProductName) {
    // The measured form is compared with the unmeasured one built from the same data, so every
    // expectation is an offset from the design layout.
    urun.ProductName = "Acme Crystal Structure Visualisation Suite Professional Edition";
    urun.ProductVersion = " 2.5.1";
    for (int state : {0, 2}) {
        SCOPED_TRACE(state);
        const CompleteForm plain = MakeUninstallComplete(urun, state);
        const CompleteForm f = MakeUninstallComplete(urun, state, fakeMeasure());
        // 107 characters at 70 a line: two lines of 255 twips.
        const int extra = 510 - plain.lblProgramUninstalled.place.height;
        EXPECT_EQ(f.lblProgramUninstalled.place.height, 510);
        EXPECT_EQ(f.Command1.place.top, plain.Command1.place.top + extra);
        EXPECT_EQ(f.chkReboot.place.top, plain.chkReboot.place.top + extra);
        EXPECT_EQ(f.lblReboot.place.top, plain.lblReboot.place.top + extra);
        EXPECT_EQ(f.Shape1.place.height, plain.Shape1.place.height + extra);
        // With the notice shown, the growth lands in outerHeight; in state 0 it lands in height.
        if (state) EXPECT_EQ(f.outerHeight, plain.outerHeight + extra);
        else EXPECT_EQ(f.height, plain.height + extra);
    }
    // A one-line text takes one line's height.
    urun.ProductName = "Q";
    urun.ProductVersion = "";
    const CompleteForm small = MakeUninstallComplete(urun, 0, fakeMeasure());
    EXPECT_EQ(small.lblProgramUninstalled.place.height, 255);
    EXPECT_EQ(small.height, 1695 + 15);
}

TEST_F(Forms, UninstallCompleteInOtherLanguages) {
    struct Case {
        int block;
        const char* caption;
        const char* label;
        const char* ok;
    } cases[] = {
        {1200,
         "\xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
         "\xD0\xB7\xD0\xB0\xD0\xB2\xD0\xB5\xD1\x80\xD1\x88\xD0\xB5\xD0\xBD\xD0\xBE",
         "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0 QVL Demo 1.0 "
         "\xD1\x83\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB0 \xD1\x81 \xD0\xB2\xD0\xB0\xD1\x88\xD0\xB5\xD0\xB3"
         "\xD0\xBE \xD0\xBA\xD0\xBE\xD0\xBC\xD0\xBF\xD1\x8C\xD1\x8E\xD1\x82\xD0\xB5\xD1\x80\xD0\xB0.",
         "\xD0\x9E\xD0\x9A"},
        {200, "QVL Demo D\xC3\xA9sinstall\xC3\xA9",
         "QVL Demo 1.0 a \xC3\xA9t\xC3\xA9 supprim\xC3\xA9 de votre ordinateur.", "OK"},
        {400, "QVL Demo Deinstalliert", "QVL Demo 1.0 wurde von Ihrem Computer entfernt.", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        urun.LanguageBlock = static_cast<std::int16_t>(c.block);
        CompleteForm f = MakeUninstallComplete(urun, 0);
        EXPECT_EQ(f.caption, c.caption);
        EXPECT_EQ(f.lblProgramUninstalled.text, c.label);
        EXPECT_EQ(f.Command1.text, c.ok);
        EXPECT_EQ(f.chkReboot.text, "Restart now");
    }
    // The older style: no white band.
    urun.LanguageBlock = 100;
    // Both "FONTXP" here and "FontXP" later in this file select the older style: no band, no white
    // label, ARIAL buttons.
    urun.UninstallDiagnostics = "FONTXP";
    CompleteForm xp = MakeUninstallComplete(urun, 1);
    EXPECT_FALSE(xp.Shape1.visible);
    EXPECT_FALSE(xp.lblProgramUninstalled.white);
    EXPECT_EQ(xp.Command1.font.face, "ARIAL");
}

TEST_F(Forms, RemainingFilesListAndItsCut) {
    std::vector<std::string> found;
    // 40000 paths are passed with entry 3 empty, under the "REM" diagnostics switch.
    for (int i = 0; i < 40000; ++i) found.push_back(i == 3 ? "" : "C:\\App\\f" + std::to_string(i));
    urun.UninstallDiagnostics = "REM";
    RemainingFilesForm f = MakeRemainingFiles(urun, found, 40000, fakeMeasure());
    // 30 sample lines come first, then the paths, with the list capped at 32001 items. Skipping f3
    // means the 31971 paths are f0 to f31971, so the last item is f31971.
    ASSERT_EQ(f.items.size(), 32001u);
    EXPECT_EQ(f.items[0], RemainingSampleLine);
    EXPECT_EQ(f.items[29], RemainingSampleLine);
    EXPECT_EQ(f.items[30], "C:\\App\\f0");
    EXPECT_EQ(f.items[33], "C:\\App\\f4");   // the empty entry is passed over
    EXPECT_EQ(f.items.back(), "C:\\App\\f31971");
    // The horizontal extent equals the sample line's measured width at 6 pixels a character.
    EXPECT_EQ(f.horizontalExtent, int(CharacterCount(RemainingSampleLine)) * 6);
    EXPECT_EQ(f.caption, "QVL Demo 1.0 Uninstall");
    EXPECT_NE(f.lblRemainingTitle.text.find("not added by QVL Demo exist in the folder"), std::string::npos);
    EXPECT_EQ(f.Command1.text, "Remove Files");
    EXPECT_EQ(f.Command2.text, "Do NOT Remove Files");
    EXPECT_EQ(f.List1.place.top, 1980);

    // Only the counted entries, a path of the ANSI code page shown as UTF-8.
    urun.UninstallDiagnostics.clear();
    urun.LanguageBlock = 200;
    // The count of 1 limits the list to the first entry, even though two are passed.
    RemainingFilesForm fr = MakeRemainingFiles(urun, {"C:\\App\\caf\xE9.txt", "C:\\App\\b"}, 1, fakeMeasure());
    ASSERT_EQ(fr.items.size(), 1u);
    EXPECT_EQ(fr.items[0], "C:\\App\\caf\xC3\xA9.txt");
    EXPECT_EQ(fr.Command1.text, "Oui - Supprimer");
    EXPECT_EQ(fr.Command2.text, "Non - Ne pas les supprimer");
    // Without the diagnostics switch the list sits at 1480 with height 2460, compared with 1980
    // above.
    EXPECT_EQ(fr.List1.place.top, 1480);
    EXPECT_EQ(fr.List1.place.height, 2460);
    EXPECT_EQ(fr.caption, "QVL Demo 1.0 D\xC3\xA9sinstaller");
}

TEST_F(Forms, RemainConfirmTexts) {
    RemainConfirmForm en = MakeRemainConfirm(urun);
    EXPECT_EQ(en.caption, "Are you sure?");
    EXPECT_EQ(en.cmdYesRemove.text, "Yes - Remove Them!");
    EXPECT_EQ(en.cmdNoRemove.text, "NO!  Leave them!");
    EXPECT_EQ(en.glyph.type, "WIN7QUESTION");
    EXPECT_EQ(en.cmdYesRemove.font.face, "Segoe UI Semibold");
    // In German the button texts and label are translated (the label is string 416, block plus
    // 16), while the caption stays English. On 5.x the glyph is XPQUESTION with id 4 and the white
    // band is hidden.
    urun.LanguageBlock = 400;
    urun.OsMajor = 5;
    RemainConfirmForm de = MakeRemainConfirm(urun);
    EXPECT_EQ(de.caption, "Are you sure?");
    EXPECT_EQ(de.cmdYesRemove.text, "Ja");
    EXPECT_EQ(de.cmdNoRemove.text, "Nein");
    EXPECT_EQ(de.Label1.text, LanguageString(416));
    EXPECT_EQ(de.glyph.type, "XPQUESTION");
    EXPECT_EQ(de.glyph.id, 4);
    EXPECT_FALSE(de.Shape1.visible);
    EXPECT_FALSE(de.Label1.white);
}

TEST_F(Forms, SysBackupFilesIsTallerForTheAsianBlocks) {
    // Blocks 800 to 1200 get the taller layout. The font is size 12 only from 800 to 1100.
    for (int block = 100; block <= 1200; block += 100) {
        SCOPED_TRACE(block);
        urun.LanguageBlock = static_cast<std::int16_t>(block);
        SysBackupForm f = MakeSysBackupFiles(urun);
        bool tall = block >= 800;
        EXPECT_EQ(f.outerHeight, tall ? 4275 : 0);
        EXPECT_EQ(f.cmdRestore.place.top, tall ? 3120 : 2280);
        EXPECT_EQ(f.cmdNoRestore.place.top, tall ? 3120 : 2280);
        EXPECT_EQ(f.Label2.place.top, tall ? 2160 : 1440);
        EXPECT_EQ(f.Label1.place.height, tall ? 1935 : 1335);
        // The texts are looked up as block plus a fixed offset: 1 for the caption, 9 for the label
        // and 12 for the no-restore button.
        EXPECT_EQ(f.Label1.text, LanguageString(block + 9));
        EXPECT_EQ(f.cmdNoRestore.text, LanguageString(block + 12));
        EXPECT_EQ(f.caption, "QVL Demo 1.0 " + LanguageString(block + 1));
        EXPECT_EQ(f.cmdNoRestore.font.size, block >= 800 && block < 1200 ? 12 : 10);
    }
}

TEST_F(Forms, ConfirmationWindowTitleAndGlyph) {
    QuestionForm f = MakeUninstQuestion(urun);
    EXPECT_EQ(f.caption, "Uninstall QVL Demo 1.0");
    EXPECT_EQ(f.lblUninstallTitle.text, "Are you sure you want to remove QVL Demo 1.0 from your computer?");
    EXPECT_EQ(f.cmdUninstallYes.text, "Yes");
    EXPECT_EQ(f.cmdUninstallNo.text, "No");
    EXPECT_EQ(f.glyph.type, "WIN7QUESTION");
    EXPECT_EQ(f.glyph.id, 2);
    EXPECT_TRUE(f.Shape1.visible);
    // These are the design width and height, with no measurer passed.
    EXPECT_EQ(f.width, 6705);
    EXPECT_EQ(f.height, 1755);
    EXPECT_EQ(f.cmdUninstallYes.font.face, "Segoe UI Semibold");
    EXPECT_EQ(f.lblUninstallTitle.font.face, "Segoe UI");

    // An empty version drops the version from both the caption and the title sentence.
    urun.ProductVersion.clear();
    EXPECT_EQ(MakeUninstQuestion(urun).lblUninstallTitle.text,
              "Are you sure you want to remove QVL Demo from your computer?");
    EXPECT_EQ(MakeUninstQuestion(urun).caption, "Uninstall QVL Demo");

    urun.UninstallDiagnostics = "FontXP";
    QuestionForm xp = MakeUninstQuestion(urun);
    EXPECT_EQ(xp.glyph.type, "XPQUESTION");
    EXPECT_FALSE(xp.Shape1.visible);
    EXPECT_FALSE(xp.Picture1.white);

    urun.UninstallDiagnostics.clear();
    urun.ProductVersion = " 1.0";
    urun.LanguageBlock = 200;
    QuestionForm fr = MakeUninstQuestion(urun);
    EXPECT_EQ(fr.caption, "D\xC3\xA9sinstaller QVL Demo 1.0");
    EXPECT_EQ(fr.lblUninstallTitle.text, LanguageString(202));
    EXPECT_EQ(fr.cmdUninstallYes.text, "Oui");
    // QuestionWaitState changes the form in place: the title becomes the wait message and both
    // buttons are hidden.
    QuestionWaitState(urun, fr);
    EXPECT_EQ(fr.lblUninstallTitle.text, "Veuillez patienter...");
    EXPECT_FALSE(fr.cmdUninstallYes.visible);
    EXPECT_FALSE(fr.cmdUninstallNo.visible);
}

TEST_F(Forms, AnAsianFaceThatFailsTurnsTheWindowEnglish) {
    urun.LanguageBlock = 900;
    QuestionForm ko = MakeUninstQuestion(urun);
    EXPECT_EQ(ko.cmdUninstallYes.text, LanguageString(903));
    // Block 900 uses charset 129 at size 12 on its buttons.
    EXPECT_EQ(ko.cmdUninstallYes.font.charset, 129);
    EXPECT_EQ(ko.cmdUninstallYes.font.size, 12);

    machine.fontsFail = true;
    // When the block's face fails, MakeUninstQuestion sets AsianFontFailed and rewrites
    // urun.LanguageBlock to 100. The switch to English therefore persists in the shared state
    // beyond this window.
    QuestionForm en = MakeUninstQuestion(urun);
    EXPECT_TRUE(urun.AsianFontFailed);
    EXPECT_EQ(urun.LanguageBlock, 100);
    EXPECT_EQ(en.cmdUninstallYes.text, "Yes");
    EXPECT_EQ(en.cmdUninstallYes.font.charset, 1);
    EXPECT_EQ(en.lblUninstallTitle.text, "Are you sure you want to remove QVL Demo 1.0 from your computer?");
}

TEST_F(Forms, ProductNamesOfTheAnsiCodePageShowAsUtf8) {
    // The name is a byte of the ANSI code page, and both captions show it converted to UTF-8.
    urun.ProductName = "Caf\xE9";
    EXPECT_EQ(MakeUninstQuestion(urun).caption, "Uninstall Caf\xC3\xA9 1.0");
    EXPECT_EQ(MakeUninstallComplete(urun, 0).caption, "Caf\xC3\xA9 Uninstalled");
}

TEST_F(Forms, CloseRequestsOfTheConfirmationWindow) {
    struct Case {
        bool closeBox, ending, sequence;
        CloseAnswer answer;
    } cases[] = {
        {true, false, false, CloseAnswer::EndProgram},
        {true, true, false, CloseAnswer::Refuse},
        {true, false, true, CloseAnswer::Refuse},    // the removal would stop half-way
        {false, false, true, CloseAnswer::EndProgram},   // Windows shutting down
        {false, true, false, CloseAnswer::EndProgram},
    };
    for (const Case& c : cases) {
        urun.EndingProcesses = c.ending;
        urun.SequenceRunning = c.sequence;
        EXPECT_EQ(QuestionCloseRequest(urun, c.closeBox), c.answer);
    }
    // Both flags are cleared so QuestionYes starts from an idle window.
    urun.EndingProcesses = urun.SequenceRunning = false;

    // Yes runs the sequence with the close box refused.
    bool refusedDuring = false;
    // The sequence hook is replaced so the test can ask for a close in the middle of it.
    // QuestionYes never returns normally; it throws ProgramEnded.
    Seams.runSequence = [&](UninstallRun&) { refusedDuring = QuestionCloseRequest(urun, true) == CloseAnswer::Refuse; };
    EXPECT_THROW(QuestionYes(urun), ProgramEnded);
    // The hook is cleared so other tests are not affected by this one.
    Seams.runSequence = nullptr;
    EXPECT_TRUE(refusedDuring);
}

TEST_F(Forms, NoHidesTheDefinitionAgainAndEndsWithZero) {
    const std::string def = "C:\\Program Files\\Product\\qvlun.dat";
    machine.createFolder("C:\\Program Files");
    machine.createFolder("C:\\Program Files\\Product");
    machine.writeFile(def, "NAME:QVL Demo");
    // The definition file is first made normal, so the test can see that QuestionNo hides it again
    // as hidden and read-only.
    machine.setFileAttributes(def, ATTR_NORMAL);
    urun.UninstQuestion.UninstallSettingsFile = def;
    // The running copy sits in a folder under Temp, which is what the self-deletion expectation
    // below looks for.
    machine.exePath = "C:\\Windows\\Temp\\QVLUn-00000000000000AB\\QVLUninstall.exe";
    machine.putFile(machine.exePath, "MZ");
    GetSystemFolders(urun);
    try {
        // QuestionNo ends the program by throwing ProgramEnded with code 0, never by returning.
        QuestionNo(urun);
        FAIL() << "No returned";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(machine.fileAttributes(def), ATTR_HIDDEN | ATTR_READONLY);
    // The self-deletion rule: the second stage's copy and its folder go at the next restart.
    ASSERT_EQ(machine.restartOps.size(), 2u);
    // The file is scheduled before its folder.
    EXPECT_EQ(machine.restartOps[0].source, machine.exePath);
    EXPECT_EQ(machine.restartOps[1].source, folderOf(machine.exePath));
}

// This window has a fixed 6795 by 2295 outer size on a 19200 by 15360 screen and records each call
// as text, so call order can be compared.
struct RecordingWindow : FormWindow {
    std::vector<std::string> calls;
    int outerWidth() override { return 6795; }
    int outerHeight() override { return 2295; }
    int screenWidth() override { return 19200; }
    int screenHeight() override { return 15360; }
    void moveTo(int l, int t) override { calls.push_back("move " + std::to_string(l) + "," + std::to_string(t)); }
    void showOrdinary() override { calls.push_back("show"); }
    void showWindow(int cmd) override { calls.push_back("show " + std::to_string(cmd)); }
    void setTopmost(bool on) override { calls.push_back(on ? "topmost" : "not topmost"); }
};

TEST_F(Forms, ShowFormExCentresShowsAndBringsToTheFront) {
    RecordingWindow w;
    // Centring gives (19200 - 6795) / 2 = 6202 and (15360 - 2295) / 2 = 6532, rounded down. The
    // third flag then sets topmost and clears it again; with the second flag set, it stays
    // topmost.
    ShowFormEx(urun, w, true, false, true, SW_SHOWNORMAL_);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"move 6202,6532", "show 1", "topmost", "not topmost"}));
    RecordingWindow onTop;
    ShowFormEx(urun, onTop, false, true, false, SW_SHOWNORMAL_);
    EXPECT_EQ(onTop.calls, (std::vector<std::string>{"show 1", "topmost"}));
    // On OsMajor 4 every flag is ignored and only an ordinary show happens.
    urun.OsMajor = 4;
    RecordingWindow old;
    ShowFormEx(urun, old, true, true, true, SW_SHOWNORMAL_);
    EXPECT_EQ(old.calls, (std::vector<std::string>{"show"}));
}

}  // namespace
