// The one interface through which logic code talks to the user: message boxes,
// questions, the busy cursor, beeps, the file chooser and the few dialogs that
// logic code runs itself. The GUI installs its wxWidgets implementation at
// start-up; tests install a scripted one (core/testing/scripted_ui.h).
//
// Without an installed implementation a silent one is used: messages are
// written to standard error, questions get their default answer (Cancel/No),
// file choice and dialogs are cancelled.
#pragma once

#include <string>

enum class MsgIcon { None, Info, Warning, Error, Question };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

enum class Answer { Ok, Cancel, Yes, No };

// File chooser request, filled by the caller of getfname.
struct FileRequest {
    int mode = 0;          // 0 open an existing file, otherwise write a file
    std::string title;     // dialog title
    std::string ext;       // extension without its dot
    std::string typname;   // plain name of the file type
    std::string startdir;  // folder the dialog starts in
    std::string deffile;   // default file name (save mode)
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // A report with an OK button.
    virtual void message(const std::string& text, const std::string& caption, MsgIcon icon) = 0;
    // A question; the answer is one of the buttons offered.
    virtual Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
                       MsgIcon icon) = 0;
    // Hourglass on (true) or arrow (false) on the main window; calls need not pair.
    virtual void busy(bool on) = 0;
    // The information beep (info true) or the plain default beep.
    virtual void beep(bool info) = 0;
    // The file dialog: true with the chosen full path in path, false on cancel.
    virtual bool choosefile(const FileRequest& req, std::string& path) = 0;
    // Runs the modal dialog named by its key ("IMPGEN", "CCIFLST", ...) over the
    // program-wide settings it edits. Returns the dialog's result: 1 OK or a
    // choice, 0 or -1 cancel (as the calling operation defines it).
    virtual int rundialog(const std::string& key) = 0;
};

// The installed implementation (a silent one until something is installed).
UserInterface& ui();
// Installs ui (nullptr restores the silent one); returns the previous one.
UserInterface* setui(UserInterface* next);

// Short forms used throughout the logic code.
void msgbox(const std::string& text, const std::string& caption, MsgIcon icon = MsgIcon::None);
Answer askbox(const std::string& text, const std::string& caption, Buttons buttons,
              MsgIcon icon = MsgIcon::Question);
// The message of a command that this build of the program does not offer yet;
// appname is the program's name the message gives (AppGlobals::appname).
void notavailable(const std::string& what, const std::string& appname);
