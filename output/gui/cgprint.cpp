#include "output/gui/cgprint.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/output_state.h"
#include "core/ui.h"
#include "output/gui/devicectl.h"
#include "output/gui/metadc.h"  // screendpi
#include "output/gui/unitbox.h"
#include "output/hooks.h"  // is3dmode, progname
#include "ui/guiglobals.h"

using namespace cgprintid;

wxBEGIN_EVENT_TABLE(Cgprint, Validialog)
    EVT_RADIOBOX(IdUnits, Cgprint::OnUnit)
    EVT_BUTTON(kIdOk, Cgprint::OnOk)
wxEND_EVENT_TABLE()

namespace {

const int frameids[4] = {IdSizeAcross, IdSizeDown, IdOffsetAcross, IdOffsetDown};
double cm() { return outstate.cmperinch > 0 ? outstate.cmperinch : 2.54; }

}  // namespace

bool Cgprint::Run(wxWindow* parent) {
    OutputState& o = outstate;
    // No frame set yet: the dialog offers the size the pattern shows in its
    // window, which the settings take only on OK.
    double sizex = o.prsizex, sizey = o.prsizey;
    if (!(sizex > 0 && sizey > 0)) {
        const wxSize shown = parent ? parent->GetClientSize() : wxSize();
        const double dpi = screendpi();
        if (shown.x > 0 && shown.y > 0 && dpi > 0) {
            sizex = shown.x / dpi;
            sizey = shown.y / dpi;
        }
    }
    unit_ = prevunit_ = o.frameunit == 3 ? 1 : 0;
    const double inches[4] = {sizex, sizey, o.proffx, o.proffy};
    for (int i = 0; i < 4; ++i) frame_[i] = unit_ ? inches[i] * cm() : inches[i];
    outtype_ = o.prframe ? 1 : 0;
    hidden_ = o.prhidden != 0;
    own_ = o.ownpatterns != 0;
    series_ = o.patseries != 0;
    background_ = o.prbackground != 0;
    colour_ = o.prcolour != 0;
    memory_ = o.maxmemkb;
    mode_ = is3dmode() ? 2 : o.praltmode ? 1 : o.prbitmapmode ? 2 : 0;

    if (!Create(parent, "Print Graph", "HIDD_PRINTGRAPH")) return false;
    CreateControls(this);
    AddRadioValidator(IdOutputType, &outtype_);
    AddCheckValidator(IdColour, &colour_);
    AddCheckValidator(IdBackground, &background_);
    for (int i = 0; i < 4; ++i) AddDblValidator(frameids[i], &frame_[i], false, 0, 0);
    AddCheckValidator(IdOwnPatterns, &own_);
    AddCheckValidator(IdHidden, &hidden_);  // no such control: the option is carried
    AddRadioValidator(IdSeries, &series_);
    AddIntValidator(IdMemory, &memory_, true, 0, 32000);
    unitbox->SetSelection(unit_);
    SetTitle(o.printkind == 2 ? "Print Precession Pattern" : "Print Powder Diffraction Pattern");
    if (RunModal() != kIdOk) return false;

    unit_ = unitbox->GetSelection();
    double f = unit_ == 1 ? cm() : 1;
    o.prsizex = frame_[0] / f;
    o.prsizey = frame_[1] / f;
    o.proffx = frame_[2] / f;
    o.proffy = frame_[3] / f;
    o.ownpatterns = own_;
    o.patseries = series_ ? 32 : 0;
    o.prhidden = hidden_;
    o.prframe = outtype_;
    o.frameunit = unit_ == 1 ? 3 : 2;
    o.prbackground = background_;
    o.prcolour = colour_;
    o.praltmode = mode_ == 1;
    o.prbitmapmode = mode_ == 2;
    o.maxmemkb = memory_;
    return true;
}

void Cgprint::OnOk(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    // A frame without area would print an empty page.
    if (outtype_ == 1 && !(frame_[0] > 0 && frame_[1] > 0)) {
        msgbox("Frame size must be greater than zero", "Error");
        return;
    }
    EndModal(kIdOk);
}

void Cgprint::ConvertFrame() {
    TransferDataFromWindow();
    int newunit = unitbox->GetSelection();
    for (double& v : frame_) {
        double inches = prevunit_ == 1 ? v / cm() : v;
        v = newunit == 1 ? inches * cm() : inches;
    }
    prevunit_ = newunit;
    TransferDataToWindow();
}

void Cgprint::OnUnit(wxCommandEvent&) {
    ConvertFrame();
    Refresh();
}

void Cgprint::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    wxString types[] = {"Full page", "Frame"};
    row1->Add(new wxRadioBox(parent, IdOutputType, "Output type", wxDefaultPosition, wxDefaultSize, 2, types, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(new wxCheckBox(parent, IdColour, "Color "), 0, wxALL, bordersize);
    checks->Add(new wxCheckBox(parent, IdBackground, "Background"), 0, wxALL, bordersize);
    row1->Add(checks, 0, wxALL, bordersize);
    row1->Add(buttoncolumn(parent), 0, wxALL, bordersize);
    top->Add(row1, 0, wxALL, bordersize);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxString units[] = {"Inches", "Centimeters"};
    row2->Add(makeunitbox(parent, "Units for frame", 2, units, IdUnits), 0, wxALL, bordersize);
    row2->Add(10, 20);
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, parent, "Frame");
    wxWindow* box = frame->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->Add(new wxStaticText(box, IdStatic, "Size:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdSizeAcross, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdSizeDown, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Offset:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdOffsetAcross, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdOffsetDown, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdSpacer, "  "), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Across"), 0, wxALIGN_CENTER | wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Down"), 0, wxALIGN_CENTER | wxALL, bordersize);
    frame->Add(grid, 0, wxALL, bordersize);
    row2->Add(frame, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    row3->Add(new wxCheckBox(parent, IdOwnPatterns, "Use " + wxString::FromUTF8(progname()) + " b/w patterns:"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    wxString series[] = {"Fine", "Coarse"};
    row3->Add(new wxRadioBox(parent, IdSeries, "Pattern series", wxDefaultPosition, wxDefaultSize, 2, series, 1,
                             wxRA_SPECIFY_ROWS),
              0, wxALL, bordersize);
    top->Add(row3, 0, wxALL, bordersize);
    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    row4->Add(new wxStaticText(parent, IdMemoryLabel, "Maximum memory for bitmap mode (kb) - 0 to use all:"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row4->Add(new wxTextCtrl(parent, IdMemory, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    top->Add(row4, 0, wxALL, bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
