// The pen-plotter dialogs: "Pen Plotter Settings" (Cppset), "Pen Plotter
// Commands" (Cppcomm) and the dormant "Pen Plot" device (Cpenplot), which no
// command opens and which produces no output.
#pragma once

#include <wx/string.h>

#include "ui/validialog.h"

class Cppset : public Validialog {
public:
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);
    void OnGetData(wxCommandEvent& event);
    void OnCommands(wxCommandEvent& event);

private:
    int kind_ = 4, current_ = 4, penmode_ = 0, pen_ = 1, speed_ = 0;
    wxString other_, port_;
    double border_ = 0;
    wxDECLARE_EVENT_TABLE();
};

class Cppcomm : public Validialog {
public:
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);

private:
    wxString cmds_[8];
    int type_ = 0;
    double maxx_ = 0, maxy_ = 0, finx_ = 0, finy_ = 0, units_ = 0;
};

class Cpenplot : public Validialog {
public:
    bool Run(int graphKind, wxWindow* parent, const wxString& title);
    void CreateControls(wxWindow* parent);
    void OnSettings(wxCommandEvent& event);
    void OnUnit(wxCommandEvent& event);

private:
    double dpi() const;
    double shown_[4] = {};
    int prevunit_ = 2, dest_ = 0, outtype_ = 0, orient_ = 0;
    wxDECLARE_EVENT_TABLE();
};
