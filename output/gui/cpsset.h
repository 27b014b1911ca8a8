// "PostScript Settings": printer port, resolution, page size and margins, the
// kind of transfer function and of EPS preview. Its "Set Custom Function..."
// button opens the transfer table (Ctransfer).
#pragma once

#include "ui/validialog.h"

class Cpsset : public Validialog {
public:
    Cpsset() = default;
    // True after OK, which stores the settings (the port cut to 4 characters);
    // Cancel changes nothing.
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);
    void OnSetCustom(wxCommandEvent& event);

private:
    wxString port_;
    double dpi_ = 0, marginx_ = 0, marginy_ = 0, pagew_ = 0, pageh_ = 0;
    int transfer_ = 0, preview_ = 0;
    wxDECLARE_EVENT_TABLE();
};
