// The "Precession Pattern" dialog: the precession settings, the layer and the
// data set; on OK the wavelength of the chosen element is set.
#pragma once

#include "diffraction/prspec.h"
#include "ui/validialog.h"

class Cprecess : public Validialog {
public:
    Cprecess();
    // Runs the dialog under parent. True when OK was accepted and the settings
    // are stored (setprecessionchoice).
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);
    // Refuses equal axes ("Axes must be different") and keeps the dialog open.
    void OnOK(wxCommandEvent& event);

private:
    PrecessionChoice choice_{};
    wxDECLARE_EVENT_TABLE();
};

// Creates, runs and destroys the dialog (the main window's Precession command).
bool runprecess(wxWindow* parent);
