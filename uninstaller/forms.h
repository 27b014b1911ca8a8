// What the uninstaller's windows show and how they answer: texts, visible
// controls, fonts, glyphs and sizes, made from the language block and the run's
// state. The Win32 windows (win32/forms_win32.cpp) draw these descriptions and
// report the buttons; the native tests read them as tables.
//
// Places and sizes are in twips (15 a pixel at 96 DPI). A form's width and
// height are its client size at design; outerWidth and outerHeight, when not 0,
// are outer sizes set at load time. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uninstaller/language.h"   // ControlFont

namespace unin {

struct UninstallRun;   // uninstaller/run.h

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
};

struct FormControl {
    Place place;
    std::string text;
    bool visible = true;
    ControlFont font;
    bool white = false;     // white background; else the window's colour
    bool checked = false;   // check boxes
};

// The glyph a window draws: the resource's type name and id (none: id 0).
struct Glyph {
    std::string type;
    int id = 0;
};

struct FormFrame {
    std::string caption;
    int width = 0, height = 0;             // client size at design
    int outerWidth = 0, outerHeight = 0;   // outer size set at load (0: the design's)
    ControlFont font;                      // the window's own font
};

// Text measures in a control's font, supplied by the window system: the height
// of a word-wrapped text at a width (twips), and a one-line text's width (pixels).
struct TextMeasure {
    std::function<int(const std::string& text, const ControlFont& font, int widthTwips)> heightTwips;
    std::function<int(const std::string& text, const ControlFont& font)> widthPixels;
};

// ---- the confirmation window UninstQuestion ----

struct QuestionForm : FormFrame {
    FormControl Picture1, lblUninstallTitle, cmdUninstallYes, cmdUninstallNo, Shape1;
    Glyph glyph;
};
// The design, then the load handler's glyph (step 10), fonts (step 11) and texts (step 14).
QuestionForm MakeUninstQuestion(UninstallRun& run);
// The wait state of the sequence: the title shows the wait text, the buttons go.
void QuestionWaitState(UninstallRun& run, QuestionForm& form);

// What a close request of the confirmation window does.
enum class CloseAnswer { Refuse, EndProgram };
// The close box is refused while ended processes are awaited and while the
// uninstall sequence runs (closing would stop the removal half-way); any other
// close request (Windows shutting down) ends the program.
CloseAnswer QuestionCloseRequest(UninstallRun& run, bool closeBox);
// No, and a close request that ends the program: the definition file hidden and
// read-only again (No only), the self-deletion rule, LeaveProgram(0).
[[noreturn]] void QuestionNo(UninstallRun& run);
[[noreturn]] void QuestionEnd(UninstallRun& run);
// Yes: the uninstall sequence (SequenceRunning meanwhile); the program ends after it.
[[noreturn]] void QuestionYes(UninstallRun& run);

// ---- Notice2 ----

struct Notice2Form : FormFrame {
    FormControl Picture1, Label1, Command1;
    Glyph glyph;
};
// caption empty: the window's own ("Notice" in the block's language).
Notice2Form MakeNotice2(UninstallRun& run, const std::string& caption, const std::string& message,
                        const TextMeasure& measure);

// ---- SysBackupFiles ----

struct SysBackupForm : FormFrame {
    FormControl Label1, Label2, cmdRestore, cmdNoRestore;
};
SysBackupForm MakeSysBackupFiles(UninstallRun& run);

// ---- UninstallRemainingFiles and UninstallRemainConfirm ----

inline constexpr int MaxRemainingListLines = 32001;
inline constexpr const char* RemainingSampleLine =
    "C:\\My Folder\\My Subfolder is really fairly long\\My 2nd subfolder is almost as long\\My file.exe";

struct RemainingFilesForm : FormFrame {
    FormControl lblRemainingTitle, List1, Command1, Command2;
    std::vector<std::string> items;   // List1's lines
    int horizontalExtent = 0;         // List1's scroll range (pixels)
};
// The found entries are FoundFileList's first count (paths of the ANSI code page).
RemainingFilesForm MakeRemainingFiles(UninstallRun& run, const std::vector<std::string>& found, int count,
                                      const TextMeasure& measure);
// lstAddHScroll: the widest entry in the window's font (pixels).
int ListScrollExtent(const std::vector<std::string>& items, const ControlFont& font, const TextMeasure& measure);

struct RemainConfirmForm : FormFrame {
    FormControl Picture1, Label1, cmdNoRemove, cmdYesRemove, Shape1;
    Glyph glyph;
};
RemainConfirmForm MakeRemainConfirm(UninstallRun& run);

// ---- UninstallComplete ----

struct CompleteForm : FormFrame {
    FormControl lblProgramUninstalled, lblReboot, Command1, chkReboot, Shape1;
};
CompleteForm MakeUninstallComplete(UninstallRun& run, int restartNeeded, const TextMeasure& measure = {});

// ---- placing windows ----

// A window as CenterForm and ShowFormEx see it (twips).
class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual int outerWidth() = 0;
    virtual int outerHeight() = 0;
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;
    virtual void moveTo(int left, int top) = 0;
    virtual void showOrdinary() = 0;              // the usual display
    virtual void showWindow(int showCommand) = 0;
    virtual void setTopmost(bool topmost) = 0;    // HWND_TOPMOST or HWND_NOTOPMOST, not moved or sized
};
void CenterForm(FormWindow& window);
void ShowFormEx(UninstallRun& run, FormWindow& window, bool bringToFront, bool keepOnTop, bool centre, int showCommand);

}  // namespace unin
