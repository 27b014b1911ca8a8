// The document commands of the start-up window and the main window: New, Open,
// a recent file and Import, each of which ends by showing the main window
// (showmain), and the save-changes question they ask first. Each is given the
// main window it works on: the window itself when it gives the command, the
// application's main window (null while there is none) otherwise.
#pragma once

#include <wx/window.h>

#include <string>

#include "core/defs.h"  // FileFormat

class MainFrame;

// The import format dialog of the start-up window's File menu: the chosen
// FormatCode, or -1 (installed by the program; null gives -1).
using ImportChooser = int (*)(wxWindow* parent);
inline ImportChooser importchooser = nullptr;

// The save-changes question when the main window main is open and the document is
// modified. False when the command must stop: Cancel, or Yes and the save
// failed or was cancelled.
bool savequestion(MainFrame* main);
// Its text: the question and the file (its path, or its name while it has none).
std::string savequestiontext();
// Lists path among the recent files when it is a file on disk.
void addrecent(const std::string& path);
// Drops the recent files that are no longer on disk.
void prunerecent();
void newfile(MainFrame* main);
void openfile(MainFrame* main);
// Entry n (0..8) of the recent-file list; the file opened moves to its top.
void openrecent(MainFrame* main, int n);
// Opens the data file at path (the command line's): true when it is the
// document now, false after a message that says why not.
bool openpath(MainFrame* main, const std::string& path);
// Imports a structure file of format code.
void importfile(MainFrame* main, FileFormat code);
// Retitles main for the current document, or creates the main window when main
// is null; returns the window shown.
MainFrame* showmain(MainFrame* main);
// The main window's title: the program and the current document's name.
wxString maintitle();
