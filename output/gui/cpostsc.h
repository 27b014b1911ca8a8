// "Direct PostScript Output": destination (printer port or EPS file), full page
// or frame, orientation, colour, background and the EPS screen preview; its
// "Settings..." button opens the PostScript settings. OK writes the page.
#pragma once

#include <wx/string.h>

#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace cpostscid {
enum CpostscId : int {
    IdSpacer = 18462,
    IdDestination = 18468,
    IdOutputType = 18469,
    IdStatic = 18471,
    IdBackground = 18481,
    IdUnits = 18484,
    IdColour = 18485,
    IdOffsetAcross = 18486,
    IdOffsetDown = 18487,
    IdSizeAcross = 18488,
    IdSizeDown = 18489,
    IdOrientation = 18490,
    IdMemory = 18491,
    IdPreview = 18492,
    IdSettings = 18493,
    IdMemoryLabel = 18494,
    Id3dNote = 18495,
};
}  // namespace cpostscid

class wxStaticBoxSizer;

class Cpostsc : public Validialog {
public:
    Cpostsc() = default;
    // True after OK, whatever the writers report; false on Cancel or when the
    // window cannot be created.
    bool Run(int graphKind, wxWindow* parent, const wxString& title);
    void CreateControls(wxWindow* parent);
    void OnSettings(wxCommandEvent& event);
    void OnUnit(wxCommandEvent& event);
    void ConvertFrame();

private:
    // Shows the frame and its unit only while the output type is "Frame".
    void ShowFrameUse(bool frame);

    wxStaticBoxSizer* framebox_ = nullptr;
    wxString title_;
    double shown_[4] = {};   // size across, down, offset across, down in the shown unit
    double inches_[4] = {};
    int prevunit_ = 1;       // 1 dots, 2 inches, 3 centimetres
    bool colour_ = false, background_ = false, preview_ = false;
    int dest_ = 0, outtype_ = 0, orient_ = 0;
    int memory_ = 0;
    wxDECLARE_EVENT_TABLE();
};
