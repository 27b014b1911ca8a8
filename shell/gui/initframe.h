// The start-up window: shown while no document is open. Its buttons and menus
// start a new document, open or import one, quit, and show help; its event
// table also holds the program-wide About, Page Setup and Settings commands.
#pragma once

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "core/defs.h"  // FileFormat

enum : int {
    kIdNew = 18436,
    kIdQuit = 18437,
    kIdOpen = 18438,
    kIdImportFile = 18440,
    kIdRecentMenu = 18443,
    kIdQuitButton = 18456,
    kIdNewButton = 18457,
    kIdOpenButton = 18458,
    kIdImportButton = 18459,
    kIdHelpButton = 18460,
    kIdImportChoice = 18472,
};

class InitPanel : public wxPanel {
public:
    InitPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              const wxString& name);
    wxChoice* choice() const { return choice_; }
    // The client size that shows every control and the whole picture.
    wxSize needed() const { return needed_; }

private:
    wxChoice* choice_ = nullptr;
    wxSize needed_;
};

class InitFrame : public wxFrame {
public:
    InitFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size);

    // Makes panel the window's panel and grows the window to show all of it.
    void SetPanel(InitPanel* panel);
    InitPanel* panel() const { return panel_; }
    // Starts the import of FormatCode code.
    void ImportFormat(FileFormat code);

    void OnNew(wxCommandEvent&);
    void OnOpen(wxCommandEvent&);
    void OnFileHistory(wxCommandEvent& event);
    void OnImportFile(wxCommandEvent&);
    void OnImportButton(wxCommandEvent&);
    void OnPageSetup(wxCommandEvent&);
    void OnQuit(wxCommandEvent&);
    void OnHelp(wxCommandEvent&);
    void OnPanelHelp(wxCommandEvent&);
    void OnAbout(wxCommandEvent&);
    void OnSettings(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    InitPanel* panel_ = nullptr;
    wxMenu* recent_ = nullptr;
    wxDECLARE_EVENT_TABLE();
};
