// What the windows below the application need of it: the identifiers of the
// commands every window shares, the two top-level windows as plain toolkit
// windows, and the shared window commands (About, Page Setup). The application
// sets the windows as they come and go and the commands at start-up; a window
// made without the application (a test) finds them null and does nothing.
#pragma once

#include <wx/frame.h>
#include <wx/window.h>

// Identifiers shared by the windows.
enum : int {
    kIdFileHistory1 = 5051,  // recent files 5051..5059
    kIdHelpTopics = 18439,
    kIdPageSetup = 18441,
    kIdAbout = 24561,
    kIdSettings1 = 24567,    // Settings items 24567..24575
    kIdSettingsLast = 24575,
};

inline wxFrame* initframe = nullptr;    // the start-up window while it exists
inline wxWindow* mainwindow = nullptr;  // the main window while it exists

struct AppHooks {
    void (*about)(wxWindow* parent) = nullptr;      // the About box
    void (*pagesetup)(wxWindow* parent) = nullptr;  // the page set-up dialog
};

inline AppHooks apphooks;
