#include "uninstaller/forms.h"

#include <algorithm>
#include <cstdlib>

#include "uninstaller/definition.h"   // ProductName, ProductVersion, UninstallDiagnostics
#include "uninstaller/platform.h"
#include "uninstaller/programs.h"     // EndingProcesses
#include "uninstaller/start.h"        // Seams, LeaveProgram, ApplySelfDeletionRule
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {

FormControl control(int left, int top, int width, int height, const std::string& text, double size,
                    bool bold = false) {
    FormControl c;
    c.place = {left, top, width, height};
    c.text = text;
    c.font.size = size;
    c.font.bold = bold;
    return c;
}

std::string str(int k) { return LanguageString(LanguageBlock + k); }
bool asianBlock() { return LanguageBlock >= 800 && LanguageBlock <= 1200; }
bool newStyle() { return OsMajor > 5 && !icontains(UninstallDiagnostics, "FONTXP"); }
// The product's name and version as a window text.
std::string nameAndVersion() { return WindowText(ProductName + ProductVersion); }

}  // namespace

// ---- UninstQuestion ------------------------------------------------------------

QuestionForm MakeUninstQuestion() {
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
    if (newStyle()) {
        f.glyph = {"WIN7QUESTION", 2};
    } else {
        f.Shape1.visible = false;
        f.Picture1.white = f.lblUninstallTitle.white = false;
        f.glyph = {"XPQUESTION", 4};
    }
    SetFormFont(f.lblUninstallTitle.font, 10, false);
    SetFormFont(f.cmdUninstallYes.font, 10, true);
    SetFormFont(f.cmdUninstallNo.font, 10, true);
    if (asianBlock()) {
        SetAsianFont(f.lblUninstallTitle.font, 12, true);
        if (!AsianFontFailed) {
            SetAsianFont(f.cmdUninstallYes.font, 12, false);
            SetAsianFont(f.cmdUninstallNo.font, 12, false);
            SetAsianFont(f.font, 0, false);
        }
    }

    f.caption = str(1) + " " + nameAndVersion();
    if (LanguageBlock == 100)
        f.lblUninstallTitle.text = "Are you sure you want to remove " + nameAndVersion() + " from your computer?";
    else
        f.lblUninstallTitle.text = str(2);
    f.cmdUninstallYes.text = str(3);
    f.cmdUninstallNo.text = str(4);
    return f;
}

void QuestionWaitState(QuestionForm& f) {
    f.lblUninstallTitle.text = str(19);
    f.cmdUninstallNo.visible = false;
    f.cmdUninstallYes.visible = false;
}

CloseAnswer QuestionCloseRequest(bool closeBox) {
    if (closeBox && (EndingProcesses || SequenceRunning)) return CloseAnswer::Refuse;
    return CloseAnswer::EndProgram;
}

void QuestionNo() {
    Platform& pf = platform();
    const std::string& def = UninstQuestion.UninstallSettingsFile;
    std::uint32_t a = pf.fileAttributes(def);
    if (a != INVALID_ATTRIBUTES) pf.setFileAttributes(def, (a & ~ATTR_NORMAL) | ATTR_HIDDEN | ATTR_READONLY);
    QuestionEnd();
}

void QuestionEnd() {
    ApplySelfDeletionRule();
    LeaveProgram(0);
}

void QuestionYes() {
    // While the removal runs, the close box is refused.
    SequenceRunning = true;
    if (Seams.runSequence) Seams.runSequence();
    SequenceRunning = false;
    LeaveProgram(0);
}

// ---- Notice2 -------------------------------------------------------------------

Notice2Form MakeNotice2(const std::string& caption, const std::string& message, const TextMeasure& measure) {
    Notice2Form f;
    f.width = 7860;
    f.height = 3690;
    f.Picture1 = control(240, 240, 720, 720, "", 9.75);
    f.Label1 = control(1080, 240, 5400, 255, "", 11.25);
    f.Command1 = control(2880, 2760, 2052, 612, "&OK", 12, true);
    f.Command1.visible = false;
    f.glyph = newStyle() ? Glyph{"WIN7INFO", 3} : Glyph{"XPINFO", 5};
    SetFormFont(f.Command1.font, 12, false);
    SetFormFont(f.Label1.font, 11, false);
    if (asianBlock()) {
        SetAsianFont(f.Label1.font, 12, false);
        SetAsianFont(f.Command1.font, 12, false);
        SetAsianFont(f.font, 0, false);
    }
    f.caption = caption.empty() ? str(8) : caption;
    f.Command1.text = str(7);
    f.Label1.text = message;
    // The label sizes itself to its wrapped text; the button goes below it.
    f.Label1.place.height = measure.heightTwips(message, f.Label1.font, f.Label1.place.width);
    f.Command1.place.top = f.Label1.place.top + f.Label1.place.height + 200;
    f.Command1.visible = true;
    f.outerHeight = f.Command1.place.top + f.Command1.place.height + 600;
    if (CharacterCount(message) > 40) {
        f.Label1.place.width = 6612;
        f.Label1.place.height = measure.heightTwips(message, f.Label1.font, f.Label1.place.width);
    }
    f.outerWidth = f.Label1.place.left + f.Label1.place.width + 200;
    f.Command1.place.left = f.outerWidth / 2 - f.Command1.place.width / 2;
    return f;
}

// ---- SysBackupFiles --------------------------------------------------------------

SysBackupForm MakeSysBackupFiles() {
    SysBackupForm f;
    f.width = 8625;
    f.height = 3045;
    f.Label1 = control(120, 120, 8415, 1335, LanguageString(109), 9.75);
    f.Label2 = control(120, 1440, 8355, 780, LanguageString(110), 9.75, true);
    f.cmdRestore = control(120, 2280, 2892, 612, "Restore OLD system files", 9.75);
    f.cmdNoRestore = control(3240, 2280, 5292, 615, "DO NOT RESTORE OLD SYSTEM FILES!", 9.75, true);
    for (FormControl* c : {&f.Label1, &f.Label2, &f.cmdNoRestore, &f.cmdRestore}) SetFormFont(c->font, 10, false);
    if (asianBlock()) {
        // A taller layout for the taller faces.
        f.outerHeight = 4275;
        f.cmdRestore.place.top = f.cmdNoRestore.place.top = 3120;
        f.Label2.place.top = 2160;
        f.Label1.place.height = 1935;
        for (FormControl* c : {&f.Label1, &f.Label2, &f.cmdNoRestore, &f.cmdRestore}) SetAsianFont(c->font, 12, false);
        SetAsianFont(f.font, 0, false);
    }
    f.caption = nameAndVersion() + " " + str(1);
    f.Label1.text = str(9);
    f.Label2.text = str(10);
    f.cmdRestore.text = str(11);
    f.cmdNoRestore.text = str(12);
    return f;
}

// ---- UninstallRemainingFiles -----------------------------------------------------

int ListScrollExtent(const std::vector<std::string>& items, const ControlFont& font, const TextMeasure& measure) {
    int widest = 0;
    for (const std::string& item : items) widest = std::max(widest, measure.widthPixels(item, font));
    return widest;
}

RemainingFilesForm MakeRemainingFiles(const std::vector<std::string>& found, int count,
                                      const TextMeasure& measure) {
    RemainingFilesForm f;
    f.width = 8310;
    f.height = 4935;
    f.font.face = "MS Sans Serif";
    f.lblRemainingTitle = control(120, 120, 8052, 1815, "", 9.75);
    f.List1 = control(120, 1980, 8052, 1980, "", 9.75);
    f.Command1 = control(150, 4095, 2532, 705, "Remove Files", 11.25);
    f.Command2 = control(3465, 4095, 4692, 705, "Do NOT Remove Files", 11.25, true);
    SetFormFont(f.lblRemainingTitle.font, 10, false);
    SetFormFont(f.Command1.font, 11, false);
    SetFormFont(f.Command2.font, 11, false);
    if (asianBlock()) {
        for (FormControl* c : {&f.lblRemainingTitle, &f.Command1, &f.Command2}) SetAsianFont(c->font, 12, false);
        SetAsianFont(f.List1.font, 0, false);
        SetAsianFont(f.font, 0, false);
    }
    f.caption = nameAndVersion() + " " + str(1);
    if (LanguageBlock == 100) {
        f.lblRemainingTitle.text =
            "Some files and/or folders that were not added by " + WindowText(ProductName) +
            " exist in the folder where it was installed.  Below is the list of those files/folders.  If you "
            "would like to delete these and remove the installation folder from your computer, click the "
            "\"Remove Files\" button.  If you do this, you will lose all of these files and folders "
            "permanently! If you do NOT want to delete these, you are not sure if you want to delete them, or "
            "you do not understand these instructions, click the \"Do Not Remove Files\" button.";
    } else {
        f.lblRemainingTitle.text = str(13);
        f.Command1.text = str(14);
        f.Command2.text = str(15);
        f.List1.place.top = 1480;
        f.List1.place.height = 2460;
        f.lblRemainingTitle.place.height = 1480 - 120 - 60;
    }
    if (icontains(UninstallDiagnostics, "REM"))
        for (int i = 0; i < 30; ++i) f.items.push_back(RemainingSampleLine);
    int n = std::min<int>(count, int(found.size()));
    for (int i = 0; i < n && int(f.items.size()) < MaxRemainingListLines; ++i)
        if (!found[std::size_t(i)].empty()) f.items.push_back(WindowText(found[std::size_t(i)]));
    f.horizontalExtent = ListScrollExtent(f.items, f.font, measure);
    return f;
}

RemainConfirmForm MakeRemainConfirm() {
    RemainConfirmForm f;
    f.width = 8220;
    f.height = 1845;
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
    if (newStyle()) {
        f.glyph = {"WIN7QUESTION", 2};
    } else {
        f.glyph = {"XPQUESTION", 4};
        f.Shape1.visible = false;
        f.Picture1.white = f.Label1.white = false;
    }
    SetFormFont(f.Label1.font, 10, false);
    SetFormFont(f.cmdNoRemove.font, 10, true);
    SetFormFont(f.cmdYesRemove.font, 10, true);
    if (asianBlock()) {
        for (FormControl* c : {&f.Label1, &f.cmdNoRemove, &f.cmdYesRemove}) SetAsianFont(c->font, 12, false);
        SetAsianFont(f.font, 0, false);
    }
    if (LanguageBlock != 100) {
        f.Label1.text = str(16);
        f.cmdYesRemove.text = str(3);
        f.cmdNoRemove.text = str(4);
    }
    return f;
}

// ---- UninstallComplete -------------------------------------------------------------

CompleteForm MakeUninstallComplete(int restartNeeded, const TextMeasure& measure) {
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

    SetFormFont(f.Command1.font, 11, true);
    SetFormFont(f.lblProgramUninstalled.font, 10, false);
    SetFormFont(f.lblReboot.font, 10, false);
    SetFormFont(f.chkReboot.font, 10, false);
    if (restartNeeded == 1) {
        SetFormFont(f.lblProgramUninstalled.font, 10, true);
        SetFormFont(f.lblReboot.font, 10, false);
        SetFormFont(f.chkReboot.font, 10, false);
    } else if (restartNeeded == 2) {
        SetFormFont(f.lblProgramUninstalled.font, 10, false);
        SetFormFont(f.lblReboot.font, 10, true);
        SetFormFont(f.chkReboot.font, 10, true);
    }
    if (asianBlock()) {
        for (FormControl* c : {&f.lblProgramUninstalled, &f.lblReboot, &f.Command1, &f.chkReboot})
            SetAsianFont(c->font, 12, false);
        SetAsianFont(f.font, 0, false);
    }
    if (OsMajor < 6 || icontains(UninstallDiagnostics, "FONTXP")) {
        f.Shape1.visible = false;
        f.lblProgramUninstalled.white = f.lblReboot.white = false;
    }

    const std::string dots = "...";
    std::string russian = LanguageBlock == 1200 ? LanguageString(1206) : std::string();
    std::size_t at = russian.find(dots);
    if (LanguageBlock == 1200 && at != std::string::npos && at > 0) {
        // The product's name and version go where the text holds "...".
        f.caption = LanguageString(1205);
        std::string after = at + 4 <= russian.size() ? russian.substr(at + 4) : std::string();
        f.lblProgramUninstalled.text = russian.substr(0, at - 1) + " " + nameAndVersion() + " " + after;
    } else {
        f.caption = WindowText(ProductName) + " " + str(5);
        f.lblProgramUninstalled.text = nameAndVersion() + " " + str(6);
    }
    f.Command1.text = str(7);

    if (restartNeeded == 1 || restartNeeded == 2) {
        f.outerHeight = 2455;
        f.lblReboot.place.top = 780;
        f.Command1.place.top = f.chkReboot.place.top = 1420;
        f.Shape1.place.height = 1315;
        // The notice may wrap where the face is substituted by a wider one: it
        // gets the band's height below it, room for two lines.
        f.lblReboot.place.height = f.Shape1.place.height - f.lblReboot.place.top;
        f.lblReboot.visible = f.chkReboot.visible = true;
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
    w.moveTo((w.screenWidth() - w.outerWidth()) / 2, (w.screenHeight() - w.outerHeight()) / 2);
}

void ShowFormEx(FormWindow& w, bool bringToFront, bool keepOnTop, bool centre, int showCommand) {
    if (OsMajor < 5) {
        w.showOrdinary();
        return;
    }
    if (centre) CenterForm(w);
    w.showWindow(showCommand);
    if (bringToFront) {
        w.setTopmost(true);
        w.setTopmost(false);
    }
    if (keepOnTop) w.setTopmost(true);
}

}  // namespace unin
