// The operations of the other subsystems that the main window's commands run:
// the own data file, the structure dialogs, the export dialog and writers, the
// diffraction commands and the pattern windows. The program sets them at start
// (installmainhooks in shell/app/); a command whose hook is empty says that it
// is not available and changes nothing. Tests set fakes.
#pragma once

#include "core/defs.h"      // FileFormat
#include "core/xtal.h"      // Document
#include "formats/options.h"  // ExportOptions

#include <wx/frame.h>
#include <wx/window.h>

#include <string>
#include <vector>

// The Export command of a format (exportfile, formats/export.h): writes data
// set set of d in format code under the export options opts; it asks for its
// file. True when the file was written.
using ExportCommand = bool (*)(Document& d, int set, FileFormat code, const ExportOptions& opts);

struct MainHooks {
    // The own data file: write the document to filepath, read a file into it,
    // and File > Open (1 when a file was read).
    bool (*wrdata)() = nullptr;
    bool (*rddata)(const char* path) = nullptr;
    int (*getdata)() = nullptr;

    // The structure dialogs; each returns true on OK.
    bool (*titleaxes)(wxWindow* parent) = nullptr;              // "Title - Crystal Axes"
    void (*symopt)(wxWindow* parent) = nullptr;                 // symmetry of data set iset
    bool (*inputatom)(int atom, bool newatom, wxWindow* parent) = nullptr;  // atom sites
    bool (*bonds)(wxWindow* parent) = nullptr;      // writes Bonds1.vxd / Bonds2.vxd on OK
    bool (*expand)(wxWindow* parent) = nullptr;     // expands the layers on OK
    // Runs the transformation on OK and gives the path of its listing.
    bool (*transform)(wxWindow* parent, std::string* listing) = nullptr;

    // The export dialog: the chosen data set, or negative on Cancel.
    int (*exportdialog)(int flag, wxWindow* parent) = nullptr;
    // The Export command for a format code, null when the format has no
    // writer.
    ExportCommand (*writer)(int code) = nullptr;

    // Diffraction: the powder command (-1 cancelled, 0 a graph, 1 the listing
    // written), the precession dialog (true on OK), and the pattern windows of
    // data set iset, created and shown over parent.
    int (*powder)(wxWindow* parent) = nullptr;
    bool (*precession)(wxWindow* parent) = nullptr;
    wxFrame* (*powwindow)(wxWindow* parent, const wxString& title, const wxPoint& pos,
                          const wxSize& size) = nullptr;
    wxFrame* (*prewindow)(wxWindow* parent, const wxString& title, const wxPoint& pos,
                          const wxSize& size) = nullptr;
};

inline MainHooks mainhooks;

// The names of the hooks that are still empty.
std::vector<std::string> emptyhooks();
