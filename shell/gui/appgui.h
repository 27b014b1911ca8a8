// The toolkit side of the application's state: the configuration file, the
// recent-file list, the fonts, the two top-level windows and the shared
// window commands (About, Page Setup, the Settings menu).
#pragma once

#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "shell/gui/mainframe.h"  // MainFrame

// Identifiers shared by the windows.
enum : int {
    kIdFileHistory1 = 5051,  // recent files 5051..5059
    kIdHelpTopics = 18439,
    kIdPageSetup = 18441,
    kIdAbout = 24561,
    kIdSettings1 = 24567,    // Settings items 24567..24575
    kIdSettingsLast = 24575,
};

inline wxFileConfig* config = nullptr;       // the configuration file
inline wxFileHistory* filehistory = nullptr; // recent files (9 entries, ids from 5051)
inline wxFont textwxfont;                    // font of the text windows (from textfont)
inline wxString printfile;                   // the file that the next printout prints
inline wxFrame* initframe = nullptr;         // the start-up window while it exists
inline MainFrame* mainframe = nullptr;       // the main window while it exists

// The font of the text windows made afresh from textfont.
wxFont maketextfont();
// The About box.
void showabout(wxWindow* parent);
// The page set-up dialog over paperid and pagemargin.
void pagesetup(wxWindow* parent);
// Appends the two archive items to menu.
void settingsitems(wxMenu* menu);
// Runs Settings item n (0 read the archive, 1 write it).
void settingsmenu(int n);
// Reads or writes the SCRPTR file after the user's confirmation.
void readarchive();
void writearchive();
