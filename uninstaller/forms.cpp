/*
 * Builds the uninstaller's windows as plain data: the removal question, a notice, the choice to
 * restore old system files, the list of remaining files and its confirmation, and the completion
 * notice; it also centres and shows windows. Each Make function sets sizes and positions in twips
 * and picks the glyph and fonts by OS version and the FONTXP diagnostic. It switches to Asian
 * fonts for language blocks 800 to 1200, then fills the texts from the language strings at
 * LanguageBlock plus an offset, keeping English text for block 100 in some forms. Label heights
 * come from the TextMeasure the caller passes. The question's Yes handler sets SequenceRunning
 * around the removal sequence, and QuestionCloseRequest reads that flag to refuse the close box.
 */
#include "uninstaller/forms.h"

#include <algorithm>
#include <cstdlib>

#include "uninstaller/definition.h"   // ProductName, ProductVersion, UninstallDiagnostics
#include "uninstaller/platform.h"
#include "uninstaller/programs.h"     // EndingProcesses
#include "uninstaller/start.h"        // Seams, LeaveProgram, ApplySelfDeletionRule
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

FormControl control(int left, int top, int width, int height, const std::string& text, double size,
                    bool bold = false) {
    // Builds one control from a place, a text, a font size and bold; every other field keeps its
    // default.
    FormControl c;
    c.place = {left, top, width, height};
    c.text = text;
    c.font.size = size;
    c.font.bold = bold;
    return c;
}

// Strings are numbered from the block: block 100 with k = 3 reads string 103.
std::string str(UninstallRun& run, int k) { return LanguageString(run.LanguageBlock + k); }
// The range is inclusive, so block 1200 also gets the Asian fonts.
bool asianBlock(UninstallRun& run) { return run.LanguageBlock >= 800 && run.LanguageBlock <= 1200; }
// The newer style needs an OS major version above 5 and no "FONTXP" in the diagnostics.
bool newStyle(UninstallRun& run) { return run.OsMajor > 5 && !icontains(run.UninstallDiagnostics, "FONTXP"); }
// The product's name and version as a window text.
std::string nameAndVersion(UninstallRun& run) { return WindowText(run.ProductName + run.ProductVersion); }

}  // namespace

// ---- UninstQuestion ------------------------------------------------------------

QuestionForm MakeUninstQuestion(UninstallRun& run) {
    QuestionForm f;
    f.width = 6705;
    f.height = 1755;
    f.Picture1 = control(120, 120, 720, 720, "", 9.75);
    f.Picture1.white = true;
    f.lblUninstallTitle = control(1080, 120, 5490, 855, "", 9.75);
    f.lblUninstallTitle.white = true;
    f.cmdUninstallYes = control(3120, 1200, 1695, 450, "Yes", 9.75);
    f.cmdUninstallNo = control(4920, 1200, 1695, 450, "No", 9.75);
    f.Shape1 = control(0, 0, 6735, 1095, "", 9.75);
    f.Shape1.white = true;

    // The glyph: the newer style on white, or the older one on the window's colour.
    if (newStyle(run)) {
        f.glyph = {"WIN7QUESTION", 2};
    } else {
        // The older style hides the white band and turns white off, so the picture and title sit
        // on the window colour.
        f.Shape1.visible = false;
        f.Picture1.white = f.lblUninstallTitle.white = false;
        f.glyph = {"XPQUESTION", 4};
    }
    SetFormFont(run, f.lblUninstallTitle.font, 10, false);
    SetFormFont(run, f.cmdUninstallYes.font, 10, true);
    SetFormFont(run, f.cmdUninstallNo.font, 10, true);
    if (asianBlock(run)) {
        SetAsianFont(run, f.lblUninstallTitle.font, 12, true);
        // If the title's Asian font failed, the buttons and the form keep the faces set by
        // SetFormFont.
        if (!run.AsianFontFailed) {
            SetAsianFont(run, f.cmdUninstallYes.font, 12, false);
            SetAsianFont(run, f.cmdUninstallNo.font, 12, false);
            SetAsianFont(run, f.font, 0, false);
        }
    }

    f.caption = str(run, 1) + " " + nameAndVersion(run);
    // Only block 100 puts the product name into the title; other blocks show string 2 as it is.
    // The button texts come from strings 3 and 4 for every block, block 100 included.
    if (run.LanguageBlock == 100)
        f.lblUninstallTitle.text = "Are you sure you want to remove " + nameAndVersion(run) + " from your computer?";
    else
        f.lblUninstallTitle.text = str(run, 2);
    f.cmdUninstallYes.text = str(run, 3);
    f.cmdUninstallNo.text = str(run, 4);
    return f;
}

void QuestionWaitState(UninstallRun& run, QuestionForm& f) {
    // String 19 replaces the question, and both buttons are hidden so no second answer can be
    // given while waiting.
    f.lblUninstallTitle.text = str(run, 19);
    f.cmdUninstallNo.visible = false;
    f.cmdUninstallYes.visible = false;
}

CloseAnswer QuestionCloseRequest(UninstallRun& run, bool closeBox) {
    // Only the close box is refused, and only while processes are being ended or the sequence
    // runs; any other close request ends the program.
    if (closeBox && (run.EndingProcesses || run.SequenceRunning)) return CloseAnswer::Refuse;
    return CloseAnswer::EndProgram;
}

void QuestionNo(UninstallRun& run) {
    Platform& pf = platform();
    const std::string& def = run.UninstQuestion.UninstallSettingsFile;
    std::uint32_t a = pf.fileAttributes(def);
    // The settings file is marked hidden and read-only, and its other attributes are kept except
    // the normal bit; if its attributes cannot be read, it is left as it is.
    if (a != INVALID_ATTRIBUTES) pf.setFileAttributes(def, (a & ~ATTR_NORMAL) | ATTR_HIDDEN | ATTR_READONLY);
    QuestionEnd(run);
}

void QuestionEnd(UninstallRun& run) {
    // The self-deletion rule is applied before the program leaves with code 0.
    ApplySelfDeletionRule(run);
    LeaveProgram(run, 0);
}

void QuestionYes(UninstallRun& run) {
    // While the removal runs, the close box is refused.
    run.SequenceRunning = true;
    // When no sequence is set, Yes only leaves the program.
    if (Seams.runSequence) Seams.runSequence(run);
    run.SequenceRunning = false;
    LeaveProgram(run, 0);
}

// ---- Notice2 -------------------------------------------------------------------

Notice2Form MakeNotice2(UninstallRun& run, const std::string& caption, const std::string& message,
                        const TextMeasure& measure) {
    Notice2Form f;
    f.width = 7860;
    f.height = 3690;
    f.Picture1 = control(240, 240, 720, 720, "", 9.75);
    f.Label1 = control(1080, 240, 5400, 255, "", 11.25);
    f.Command1 = control(2880, 2760, 2052, 612, "&OK", 12, true);
    f.Command1.visible = false;
    f.glyph = newStyle(run) ? Glyph{"WIN7INFO", 3} : Glyph{"XPINFO", 5};
    SetFormFont(run, f.Command1.font, 12, false);
    SetFormFont(run, f.Label1.font, 11, false);
    if (asianBlock(run)) {
        SetAsianFont(run, f.Label1.font, 12, false);
        SetAsianFont(run, f.Command1.font, 12, false);
        SetAsianFont(run, f.font, 0, false);
    }
    // An empty caption falls back to string 8.
    f.caption = caption.empty() ? str(run, 8) : caption;
    f.Command1.text = str(run, 7);
    f.Label1.text = message;
    // The label sizes itself to its wrapped text; the button goes below it.
    f.Label1.place.height = measure.heightTwips(message, f.Label1.font, f.Label1.place.width);
    f.Command1.place.top = f.Label1.place.top + f.Label1.place.height + 200;
    f.Command1.visible = true;
    f.outerHeight = f.Command1.place.top + f.Command1.place.height + 600;
    // A message of more than 40 characters widens the label to 6612 and measures it again; the
    // button's top and outerHeight keep the values from the 5400 width.
    if (CharacterCount(message) > 40) {
        f.Label1.place.width = 6612;
        f.Label1.place.height = measure.heightTwips(message, f.Label1.font, f.Label1.place.width);
    }
    // The width follows the label, and the button is centred in it: a short message gives 1080 +
    // 5400 + 200 = 6680, with the button's left at 3340 - 1026 = 2314.
    f.outerWidth = f.Label1.place.left + f.Label1.place.width + 200;
    f.Command1.place.left = f.outerWidth / 2 - f.Command1.place.width / 2;
    return f;
}

// ---- SysBackupFiles --------------------------------------------------------------

SysBackupForm MakeSysBackupFiles(UninstallRun& run) {
    SysBackupForm f;
    f.width = 8625;
    f.height = 3045;
    // These texts are set at creation, but strings 9 to 12 of the block replace them at the end of
    // the function.
    f.Label1 = control(120, 120, 8415, 1335, LanguageString(109), 9.75);
    f.Label2 = control(120, 1440, 8355, 780, LanguageString(110), 9.75, true);
    f.cmdRestore = control(120, 2280, 2892, 612, "Restore OLD system files", 9.75);
    f.cmdNoRestore = control(3240, 2280, 5292, 615, "DO NOT RESTORE OLD SYSTEM FILES!", 9.75, true);
    for (FormControl* c : {&f.Label1, &f.Label2, &f.cmdNoRestore, &f.cmdRestore}) SetFormFont(run, c->font, 10, false);
    if (asianBlock(run)) {
        // A taller layout for the taller faces.
        f.outerHeight = 4275;
        f.cmdRestore.place.top = f.cmdNoRestore.place.top = 3120;
        f.Label2.place.top = 2160;
        f.Label1.place.height = 1935;
        for (FormControl* c : {&f.Label1, &f.Label2, &f.cmdNoRestore, &f.cmdRestore})
            SetAsianFont(run, c->font, 12, false);
        SetAsianFont(run, f.font, 0, false);
    }
    f.caption = nameAndVersion(run) + " " + str(run, 1);
    f.Label1.text = str(run, 9);
    f.Label2.text = str(run, 10);
    f.cmdRestore.text = str(run, 11);
    f.cmdNoRestore.text = str(run, 12);
    return f;
}

// ---- UninstallRemainingFiles -----------------------------------------------------

int ListScrollExtent(const std::vector<std::string>& items, const ControlFont& font, const TextMeasure& measure) {
    // The width of the widest item in pixels; an empty list gives 0.
    int widest = 0;
    for (const std::string& item : items) widest = std::max(widest, measure.widthPixels(item, font));
    return widest;
}

RemainingFilesForm MakeRemainingFiles(UninstallRun& run, const std::vector<std::string>& found, int count,
                                      const TextMeasure& measure) {
    RemainingFilesForm f;
    f.width = 8310;
    f.height = 4935;
    f.font.face = "MS Sans Serif";
    f.lblRemainingTitle = control(120, 120, 8052, 1815, "", 9.75);
    f.List1 = control(120, 1980, 8052, 1980, "", 9.75);
    f.Command1 = control(150, 4095, 2532, 705, "Remove Files", 11.25);
    f.Command2 = control(3465, 4095, 4692, 705, "Do NOT Remove Files", 11.25, true);
    SetFormFont(run, f.lblRemainingTitle.font, 10, false);
    SetFormFont(run, f.Command1.font, 11, false);
    SetFormFont(run, f.Command2.font, 11, false);
    if (asianBlock(run)) {
        for (FormControl* c : {&f.lblRemainingTitle, &f.Command1, &f.Command2}) SetAsianFont(run, c->font, 12, false);
        SetAsianFont(run, f.List1.font, 0, false);
        SetAsianFont(run, f.font, 0, false);
    }
    f.caption = nameAndVersion(run) + " " + str(run, 1);
    // Block 100 keeps the English title and buttons and the default layout. Other blocks use
    // strings 13 to 15 and move the list up to 1480, with the title's height set to 1480 - 120 -
    // 60 = 1300.
    if (run.LanguageBlock == 100) {
        f.lblRemainingTitle.text =
            "Some files and/or folders that were not added by " + WindowText(run.ProductName) +
            " exist in the folder where it was installed.  Below is the list of those files/folders.  If you "
            "would like to delete these and remove the installation folder from your computer, click the "
            "\"Remove Files\" button.  If you do this, you will lose all of these files and folders "
            "permanently! If you do NOT want to delete these, you are not sure if you want to delete them, or "
            "you do not understand these instructions, click the \"Do Not Remove Files\" button.";
    } else {
        f.lblRemainingTitle.text = str(run, 13);
        f.Command1.text = str(run, 14);
        f.Command2.text = str(run, 15);
        f.List1.place.top = 1480;
        f.List1.place.height = 2460;
        f.lblRemainingTitle.place.height = 1480 - 120 - 60;
    }
    // With "REM" in the diagnostics, 30 sample lines come first, and they count toward
    // MaxRemainingListLines.
    if (icontains(run.UninstallDiagnostics, "REM"))
        for (int i = 0; i < 30; ++i) f.items.push_back(RemainingSampleLine);
    // Takes at most count entries and never more than found holds, skips empty ones, and stops
    // once the list reaches MaxRemainingListLines. For example, count 5 with 3 found gives 3
    // lines.
    int n = std::min<int>(count, int(found.size()));
    for (int i = 0; i < n && int(f.items.size()) < MaxRemainingListLines; ++i)
        if (!found[std::size_t(i)].empty()) f.items.push_back(WindowText(found[std::size_t(i)]));
    // The extent is measured with the form's font, not the list's.
    f.horizontalExtent = ListScrollExtent(f.items, f.font, measure);
    return f;
}

RemainConfirmForm MakeRemainConfirm(UninstallRun& run) {
    RemainConfirmForm f;
    f.width = 8220;
    f.height = 1845;
    // The caption stays in English for every block.
    f.caption = "Are you sure?";
    f.Picture1 = control(120, 120, 720, 720, "", 9.75);
    f.Picture1.white = true;
    f.Label1 = control(1080, 120, 6975, 855,
                       "Are you sure that you want to remove these files/folders?  They cannot be restored once "
                       "they have been removed.",
                       9.75);
    f.Label1.white = true;
    f.cmdNoRemove = control(1560, 1200, 3132, 510, "NO!  Leave them!", 9.75);
    f.cmdYesRemove = control(4920, 1200, 3132, 510, "Yes - Remove Them!", 9.75);
    f.Shape1 = control(0, 0, 8295, 1095, "", 9.75);
    f.Shape1.white = true;
    if (newStyle(run)) {
        f.glyph = {"WIN7QUESTION", 2};
    } else {
        f.glyph = {"XPQUESTION", 4};
        f.Shape1.visible = false;
        f.Picture1.white = f.Label1.white = false;
    }
    SetFormFont(run, f.Label1.font, 10, false);
    SetFormFont(run, f.cmdNoRemove.font, 10, true);
    SetFormFont(run, f.cmdYesRemove.font, 10, true);
    if (asianBlock(run)) {
        for (FormControl* c : {&f.Label1, &f.cmdNoRemove, &f.cmdYesRemove}) SetAsianFont(run, c->font, 12, false);
        SetAsianFont(run, f.font, 0, false);
    }
    // Block 100 keeps the English texts given at creation; other blocks use strings 16, 3 and 4.
    if (run.LanguageBlock != 100) {
        f.Label1.text = str(run, 16);
        f.cmdYesRemove.text = str(run, 3);
        f.cmdNoRemove.text = str(run, 4);
    }
    return f;
}

// ---- UninstallComplete -------------------------------------------------------------

CompleteForm MakeUninstallComplete(UninstallRun& run, int restartNeeded, const TextMeasure& measure) {
    CompleteForm f;
    f.width = 7335;
    f.height = 1695;
    f.lblProgramUninstalled = control(165, 150, 7095, 240, "", 9.75);
    f.lblProgramUninstalled.white = true;
    f.lblReboot = control(170, 510, 7100, 375,
                          "Some components will not be removed until you next restart your computer.", 9.75);
    f.lblReboot.visible = false;
    f.lblReboot.white = true;
    f.Command1 = control(5280, 1080, 1935, 495, "OK", 11.25);
    f.chkReboot = control(3120, 1320, 2055, 495, "Restart now", 9.75);
    f.chkReboot.visible = false;
    f.Shape1 = control(0, 0, 7490, 975, "", 9.75);
    f.Shape1.white = true;

    SetFormFont(run, f.Command1.font, 11, true);
    SetFormFont(run, f.lblProgramUninstalled.font, 10, false);
    SetFormFont(run, f.lblReboot.font, 10, false);
    SetFormFont(run, f.chkReboot.font, 10, false);
    // With 1 the title is bold; with 2 the restart notice and the checkbox are bold; any other
    // value keeps the fonts set above.
    if (restartNeeded == 1) {
        SetFormFont(run, f.lblProgramUninstalled.font, 10, true);
        SetFormFont(run, f.lblReboot.font, 10, false);
        SetFormFont(run, f.chkReboot.font, 10, false);
    } else if (restartNeeded == 2) {
        SetFormFont(run, f.lblProgramUninstalled.font, 10, false);
        SetFormFont(run, f.lblReboot.font, 10, true);
        SetFormFont(run, f.chkReboot.font, 10, true);
    }
    if (asianBlock(run)) {
        for (FormControl* c : {&f.lblProgramUninstalled, &f.lblReboot, &f.Command1, &f.chkReboot})
            SetAsianFont(run, c->font, 12, false);
        SetAsianFont(run, f.font, 0, false);
    }
    // The inverse of newStyle: without the newer style, the white band goes and the labels sit on
    // the window colour.
    if (run.OsMajor < 6 || icontains(run.UninstallDiagnostics, "FONTXP")) {
        f.Shape1.visible = false;
        f.lblProgramUninstalled.white = f.lblReboot.white = false;
    }

    const std::string dots = "...";
    std::string russian = run.LanguageBlock == 1200 ? LanguageString(1206) : std::string();
    std::size_t at = russian.find(dots);
    // Block 1200 uses string 1206 as a template only when it holds "..." after its first
    // character. For "Program ... removed", where at is 8, the text becomes "Program" + " " + name
    // and version + " " + "removed". The cut at at - 1 drops the character before the dots, and at
    // + 4 skips the dots and the character after them.
    if (run.LanguageBlock == 1200 && at != std::string::npos && at > 0) {
        // The product's name and version go where the text holds "...".
        f.caption = LanguageString(1205);
        std::string after = at + 4 <= russian.size() ? russian.substr(at + 4) : std::string();
        f.lblProgramUninstalled.text = russian.substr(0, at - 1) + " " + nameAndVersion(run) + " " + after;
    } else {
        f.caption = WindowText(run.ProductName) + " " + str(run, 5);
        f.lblProgramUninstalled.text = nameAndVersion(run) + " " + str(run, 6);
    }
    f.Command1.text = str(run, 7);

    if (restartNeeded == 1 || restartNeeded == 2) {
        // The restart layout gives the notice 1315 - 780 = 535 twips of height.
        f.outerHeight = 2455;
        f.lblReboot.place.top = 780;
        f.Command1.place.top = f.chkReboot.place.top = 1420;
        f.Shape1.place.height = 1315;
        // The notice may wrap where the face is substituted by a wider one: it
        // gets the band's height below it, room for two lines.
        f.lblReboot.place.height = f.Shape1.place.height - f.lblReboot.place.top;
        f.lblReboot.visible = f.chkReboot.visible = true;
        // With 1 the "Restart now" box starts unchecked; with 2 it starts checked.
        if (restartNeeded == 1) {
            f.lblReboot.text = "Some components will not be removed until you next restart your computer.";
            f.chkReboot.checked = false;
        } else {
            f.lblReboot.text = "The computer must be restarted to complete uninstallation.";
            f.chkReboot.checked = true;
        }
    }
    // The label wraps its words and takes the height of its text: a long product
    // name moves what lies below it down, and the window grows with it.
    if (measure.heightTwips) {
        // The label only grows, never shrinks. If it measures 480 against its 240, then extra is
        // 240, everything below moves down 240, and the band and the window grow by 240. The
        // window's height is outerHeight when the restart layout set it, and height otherwise.
        FormControl& label = f.lblProgramUninstalled;
        const int extra = measure.heightTwips(label.text, label.font, label.place.width) - label.place.height;
        if (extra > 0) {
            label.place.height += extra;
            for (FormControl* c : {&f.lblReboot, &f.Command1, &f.chkReboot}) c->place.top += extra;
            f.Shape1.place.height += extra;
            (f.outerHeight ? f.outerHeight : f.height) += extra;
        }
    }
    return f;
}

// ---- placing windows -------------------------------------------------------------

void CenterForm(FormWindow& w) {
    // Centres by the outer size, using integer halves of the free space.
    w.moveTo((w.screenWidth() - w.outerWidth()) / 2, (w.screenHeight() - w.outerHeight()) / 2);
}

void ShowFormEx(UninstallRun& run, FormWindow& w, bool bringToFront, bool keepOnTop, bool centre, int showCommand) {
    // Below OS version 5 the form is shown plainly, and the front, topmost, centring and
    // show-command options are ignored.
    if (run.OsMajor < 5) {
        w.showOrdinary();
        return;
    }
    if (centre) CenterForm(w);
    w.showWindow(showCommand);
    if (bringToFront) {
        // Setting topmost on and then off brings the window to the front without keeping it above
        // other windows.
        w.setTopmost(true);
        w.setTopmost(false);
    }
    if (keepOnTop) w.setTopmost(true);
}

}  // namespace unin
