// The main window of an open document: its menus (one table of texts, ids and
// help texts), the file commands Save, Save As, Close and Exit, the Import and
// Export submenus, the Input and Diffraction commands, and the nine output
// windows it owns (listings and pattern windows) with the Window menu that
// raises them.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>

#include "core/defs.h"  // FileFormat
#include "core/winplace.h"

class MainPanel;

enum : int {
    kIdMainNew = 18814,
    kIdMainSave = 18815,
    kIdMainSaveAs = 18816,
    kIdMainClose = 18817,
    kIdTitleAxes = 18818,
    kIdSymmetry = 18819,
    kIdBonds = 18820,
    kIdMainExit = 18821,
    kIdMainOpen = 18822,
    kIdMainHelp = 18823,
    kIdNewToOld = 18794,
    kIdMainSubmenu = 18852,   // the recent-file and the Import submenus
    kIdMainPageSetup = 18853,
    kIdDiffractionFont = 18865,
    kIdPowder = 18866,
    kIdPrecession = 18867,
    kIdExportMenu = 18868,
    // The Window menu, one item per window.
    kIdWindowMain = 18804,
    kIdWindowTransformed = 18805,
    kIdWindowPowderText0 = 18806,
    kIdWindowPowderText1 = 18807,
    kIdWindowBonds0 = 18808,
    kIdWindowBonds1 = 18809,
    kIdWindowPowder0 = 18810,
    kIdWindowPowder1 = 18811,
    kIdWindowPrecession0 = 18812,
    kIdWindowPrecession1 = 18813,
};

// The Import submenu, one item per format.
enum : int {
    kIdImportFree = 18825,
    kIdImportFdat = 18826,
    kIdImportShelx = 18827,
    kIdImportCif = 18828,
    kIdImportDbws = 18829,
    kIdImportLhpm = 18830,
    kIdImportIcsdRetrieve = 18831,
    kIdImportIcsdCanSnd = 18832,
    kIdImportIcsdOriginal = 18833,
    kIdImportOrtep = 18834,
    kIdImportRietan = 18835,
    kIdImportGsas = 18836,
    kIdImportAmc = 18837,
    kIdImportFullprof = 18838,
    kIdImportXtlview = 18839,
    kIdImportPdb = 18840,
    kIdImportMolyx = 18841,
    kIdImportIcsdFindit = 18843,
    kIdImportOnx = 18845,
    kIdImportRavel = 18846,
    kIdImportWien2k = 18847,
};

// The Export submenu, one item per format.
enum : int {
    kIdExportFree = 18869,
    kIdExportIcsdRetrieve = 18870,
    kIdExportShelx = 18871,
    kIdExportCif = 18872,
    kIdExportLhpm = 18873,
    kIdExportDbws = 18874,
    kIdExportGsas = 18875,
    kIdExportIcsdCanSnd = 18876,
    kIdExportFdat = 18877,
    kIdExportIcsdOriginal = 18878,
    kIdExportOrtep = 18879,
    kIdExportRietan = 18880,
    kIdExportFullprof = 18881,
    kIdExportRavel = 18882,
};

// The code of an Export item whose format has no writer.
constexpr int kNoWriter = -1;

// The output windows a main window owns, by index.
enum OutputWindow : int {
    OutPowderText0 = 0,  // powder listing, original atoms
    OutPowderText1 = 1,  // powder listing, transformed atoms
    OutTransformed = 2,  // "Transformed Data" listing
    OutBonds0 = 3,       // bonds and angles listing, original atoms
    OutBonds1 = 4,
    OutPowder0 = 5,      // powder pattern, original atoms
    OutPowder1 = 6,
    OutPrecession0 = 7,  // precession pattern, original atoms
    OutPrecession1 = 8,
    kNumOutWindows = 9,
};

// One item of the Import submenu: text, menu id and format.
struct ImportItem {
    const char* text;
    int id;
    FileFormat code;
};
// One item of the Export submenu: text, menu id, FormatCode (-1: no writer),
// whether the export dialog may derive a space-group symbol, and whether the
// refinement-format note is shown.
struct ExportItem {
    const char* text;
    int id;
    int code;
    bool symoffer;
    bool note;
};
constexpr int kNumImportItems = 21;
constexpr int kNumExportItems = 14;
extern const ImportItem kImportItems[kNumImportItems];
extern const ExportItem kExportItems[kNumExportItems];

// The note shown before a refinement-program format is written.
extern const char* const kRefinementNote;

class MainFrame : public wxFrame {
public:
    // Builds the panel and the menus and hides the start-up window.
    MainFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size);
    // Destroys the output windows, shows the start-up window again and clears
    // mainframe.
    ~MainFrame() override;

    MainPanel* panel() const { return panel_; }

    // Writes the document to filepath (Save As when there is none yet). True
    // when it was written; a failed write keeps the document modified.
    bool SaveFile();
    // Asks for a file and writes the document there. True when it was written;
    // on Cancel or failure the old name stays.
    bool SaveAs();
    // Opens or reloads a listing in output window index.
    void ShowListing(int index, const wxString& path, const wxString& title, WinPlace* place,
                     wxWindow* parent);
    // Raises output window index when it is open.
    void RaiseOutput(int index);
    // Closes every output window: the document they show has been replaced.
    void CloseOutputs();
    // Closes the pattern windows of data set `set` (both sets for -1): their
    // peaks belong to data that has just been replaced.
    void ClosePatterns(int set = -1);

    void OnSave(wxCommandEvent&);
    void OnSaveAs(wxCommandEvent&);
    void OnClose(wxCommandEvent&);
    void OnExit(wxCommandEvent&);
    void OnCloseWindow(wxCloseEvent& event);
    void OnHelp(wxCommandEvent&);
    void OnDiffractionFont(wxCommandEvent&);
    void OnWindow(wxCommandEvent& event);
    void OnUpdateWindow(wxUpdateUIEvent& event);
    void OnTitleAxes(wxCommandEvent&);
    void OnSymmetry(wxCommandEvent&);
    void OnNewToOld(wxCommandEvent&);
    void OnBonds(wxCommandEvent& event);
    void OnPowder(wxCommandEvent&);
    void OnPrecession(wxCommandEvent&);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);

    // The output windows; a pointer is read only while its flag is true.
    wxFrame* outwin[kNumOutWindows] = {};
    bool outopen[kNumOutWindows] = {};

private:
    // Opens (or repaints) pattern window index over this frame.
    void ShowPattern(int index, const wxString& title, WinPlace* place,
                     wxFrame* (*make)(wxWindow*, const wxString&, const wxPoint&, const wxSize&));

    MainPanel* panel_ = nullptr;
    wxMenu* recent_ = nullptr;
};

// Appends the ten Window items to a menu (the main, text and pattern windows').
void windowmenu(wxMenu* menu);
// Whether Window item id is enabled: the main window always, an output
// window's item while the main window exists and that window is open.
bool windowitemenabled(int id);
// Runs Window item id: raises the main window or the open output window.
void windowcommand(int id);
// The output window index of Window item id; -1 for the main window's item.
int windowindex(int id);
