// The document commands that the start-up window's buttons and menus start.
// New, Open, a recent file and Import create the main window, which is not
// part of this build yet: until it is, they tell the user so.
#pragma once

#include <wx/window.h>

// The import format dialog of the start-up window's File menu: the chosen
// FormatCode, or -1 (installed by the program; null gives -1).
using ImportChooser = int (*)(wxWindow* parent);
inline ImportChooser importchooser = nullptr;

void newfile();
void openfile();
// Entry n (0..8) of the recent-file list.
void openrecent(int n);
// Imports a structure file of FormatCode code.
void importfile(int code);
// Creates or retitles the main window for the current document.
void showmain();
