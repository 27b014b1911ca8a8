// The "Precession Pattern" dialog: the precession settings, the layer and the
// data set; on OK the wavelength of the chosen element is set.
#pragma once

#include "diffraction/prspec.h"
#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace cprecessid {
enum : int {
    kIdWhich = 6054,
    kIdAngle = 6122,
    kIdFilm = 6123,
    kIdElement = 6115,
    kIdIntensity = 6126,
    kIdHorizontal = 6051,
    kIdOther = 6125,
    kIdLevel = 6011,
    kIdGrid = 6127,
    kIdLp = 6128,
    kIdExt = 6129,
    kIdScaling = 6053,
    kIdFactor = 6124,
    kIdDefB = 6118,
};
}  // namespace cprecessid

class Cprecess : public Validialog {
public:
    Cprecess();
    // Runs the dialog under parent. True when OK was accepted, the settings
    // are stored (setprecessionchoice) and SCATFAC.DAT reads whole.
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
