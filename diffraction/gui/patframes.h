// The pattern windows: powframe shows the powder pattern of a data set with
// the 2-theta, d-spacing and intensity under the pointer in its status bar;
// preframe shows the precession pattern and the data of a clicked reflection.
// Both repaint the pattern on every paint from the document, the settings and
// what the window keeps (its data set; the precession window's scattering
// factors, read when it opens), writing neither the document, the current data
// set nor the output state, and offer printing and export of it to the output
// devices.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>

#include <optional>

#include "core/powder_settings.h"  // PowderLists
#include "core/winplace.h"
#include "diffraction/powspec.h"  // PowderLayout
#include "diffraction/prspec.h"   // PrecessionLayout
#include "diffraction/scatfac.h"  // ScatteringTable

class PatternCanvas;

class wxDC;
class wxPrintout;

// Menu commands of the pattern windows.
enum : int {
    kIdPatClose = 18817,
    kIdPatPrint = 18795,
    kIdPatPageSetup = 18853,
    kIdPatPostScript = 18864,
    kIdPatRaster = 18863,
    kIdPatMetafile = 18862,
    kIdPatHelpTopics = 18823,
};

// What the pattern windows need of the program around them, set at start-up:
// the Window menu's items, and the output devices of their File menu (each
// runs its modal dialog for a picture kind and produces the output). A device
// left null says that it is not available.
struct PatternHooks {
    void (*windowmenu)(wxMenu* menu) = nullptr;
    // The print-graph options (true on OK) and the one-page printout.
    bool (*printgraph)(wxWindow* parent) = nullptr;
    wxPrintout* (*printout)() = nullptr;
    bool (*postscript)(int kind, wxWindow* parent, const wxString& title) = nullptr;
    bool (*raster)(int kind, wxWindow* parent, const wxString& title) = nullptr;
    bool (*metafile)(int kind, wxWindow* parent, const wxString& title) = nullptr;
};
inline PatternHooks patternhooks;

// The last calculated powder reflection list of each data set, which the powder
// windows draw and read out (the Powder Diffraction command replaces a set's
// list; a new document empties both).
inline PowderLists powderlists;

// The part both windows share: the data set, the placement record, the open
// flag of the window that owns them, the menus and the output commands.
class PatternFrame : public wxFrame {
public:
    // kind: 1 powder, 2 precession. The data set is iset's; place is the
    // placement record of that set, written when the window is destroyed. A
    // precession window reads SCATFAC.DAT here (a failure said once until the
    // file reads whole) and draws nothing without it.
    PatternFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                 int kind, WinPlace* place);
    ~PatternFrame() override;

    int set() const { return set_; }
    // The flag that says this window exists: set now, cleared when it is destroyed.
    void setopenflag(bool* flag);
    // Paints the pattern on dc as a paint does: nothing while an output is
    // busy; else a white background and the drawing of the window's data set
    // in colour at the device's resolution. The program-wide output state and
    // current data set stay as they are. True when the pattern was drawn.
    bool paint(wxDC& dc);
    // The canvas the paints draw on: null (the default) draws on the paint's
    // device context; a test hands one to record what a paint draws.
    void paintcanvas(PatternCanvas* canvas) { canvas_ = canvas; }
    // The scales (powder) or the geometry (precession) of the last screen
    // drawing, which the read-outs take.
    const PowderLayout& powlayout() const { return powlayout_; }
    const PrecessionLayout& prlayout() const { return prlayout_; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPostScript(wxCommandEvent& event);
    void OnRaster(wxCommandEvent& event);
    void OnMetafile(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);

protected:
    const int kind_;
    const int set_;
    PowderLayout powlayout_;
    PrecessionLayout prlayout_;
    // The precession pattern's scattering factors (none in a powder window).
    std::optional<ScatteringTable> table_;

private:
    const wxString subject() const;
    PatternCanvas* canvas_ = nullptr;
    WinPlace* place_;
    bool* openflag_ = nullptr;
    wxDECLARE_EVENT_TABLE();
};

class powframe : public PatternFrame {
public:
    powframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style = wxDEFAULT_FRAME_STYLE);
    // The read-out of the pointer at (x, y) in the status bar.
    void ShowReading(int x, int y);
    void OnMotion(wxMouseEvent& event);
    void OnClick(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class preframe : public PatternFrame {
public:
    preframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style = wxDEFAULT_FRAME_STYLE);
    // The "Reflection Data" box of the reflection at (x, y); nothing off a reflection.
    void ShowReflection(int x, int y);
    void OnClick(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// The pattern windows as the main window makes them: created over parent at
// the given place and shown.
wxFrame* makepowframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size);
wxFrame* makepreframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size);
