#include "output/gui/cpostsc.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/output_state.h"
#include "core/xtal.h"  // doc.title
#include "output/frameunit.h"
#include "output/gui/cpsset.h"
#include "output/gui/devicectl.h"
#include "output/gui/rasterdc.h"
#include "output/gui/unitbox.h"
#include "output/hooks.h"  // is3dmode
#include "output/outjob.h"
#include "output/psdevice.h"
#include "ui/fitcontent.h"  // growtocontent
#include "ui/guiglobals.h"

using namespace cpostscid;

wxBEGIN_EVENT_TABLE(Cpostsc, Validialog)
    EVT_BUTTON(IdSettings, Cpostsc::OnSettings)
    EVT_RADIOBOX(IdUnits, Cpostsc::OnUnit)
wxEND_EVENT_TABLE()

namespace {

const int frameids[4] = {IdSizeAcross, IdSizeDown, IdOffsetAcross, IdOffsetDown};

void fixdpi() {
    if (outstate.psdpi < 50) outstate.psdpi = 300;
}

}  // namespace

bool Cpostsc::Run(int graphKind, wxWindow* parent, const wxString& title) {
    OutputState& o = outstate;
    title_ = title;
    fixdpi();
    int fu = o.frameunit >= 1 && o.frameunit <= 3 ? o.frameunit : 2;
    const double inches[4] = {o.pssizex, o.pssizey, o.psoffx, o.psoffy};
    for (int i = 0; i < 4; ++i) {
        inches_[i] = inches[i];
        shown_[i] = frameshown(outstate, inches[i], fu, o.psdpi);
    }
    prevunit_ = fu;
    colour_ = !o.psbw;
    preview_ = o.ps3d != 0;
    background_ = o.psbackground != 0;
    memory_ = o.maxmemkb;
    outtype_ = o.psframe ? 1 : 0;
    if (o.psdest == 2) o.psdest = 0;
    dest_ = o.psdest ? 1 : 0;
    orient_ = o.psportrait ? 0 : 1;

    if (!Create(parent, "PostScript Output", "STR_OUTPUT_POSTSCRIPT")) return false;
    CreateControls(this);
    AddCheckValidator(IdPreview, &preview_);
    AddCheckValidator(IdColour, &colour_);
    AddCheckValidator(IdBackground, &background_);
    AddRadioValidator(IdDestination, &dest_);
    AddRadioValidator(IdOutputType, &outtype_);
    AddRadioValidator(IdOrientation, &orient_);
    for (int i = 0; i < 4; ++i) AddDblValidator(frameids[i], &shown_[i], false, 0, 0);
    AddIntValidator(IdMemory, &memory_, false, 0, 0);
    unitbox->SetSelection(fu - 1);
    // The frame is taken only with "Frame": with "Full page" the frame and its
    // unit are not shown, so that what is shown agrees with what is chosen.
    ShowFrameUse(outtype_ == 1);
    Bind(
        wxEVT_RADIOBOX, [this](wxCommandEvent& e) { ShowFrameUse(e.GetInt() == 1); }, IdOutputType);
    SetTitle("Direct PostScript Output - " + title_);
    if (!is3dmode()) {
        for (int id : {IdMemoryLabel, Id3dNote, IdMemory})
            if (wxWindow* w = FindWindow(id)) w->Hide();
        Layout();
    }
    if (RunModal() != kIdOk) return false;

    fixdpi();
    int unit = unitbox->GetSelection() + 1;
    double dots[4];
    for (int i = 0; i < 4; ++i) dots[i] = frameshown(outstate, frameinches(outstate, shown_[i], unit, o.psdpi), 1, o.psdpi);
    o.pssizex = dots[0] / o.psdpi;
    o.pssizey = dots[1] / o.psdpi;
    o.psoffx = dots[2] / o.psdpi;
    o.psoffy = dots[3] / o.psdpi;
    o.frameunit = unit;
    o.psbw = !colour_;
    o.ps3d = preview_;
    o.maxmemkb = memory_;
    o.psframe = outtype_;
    o.psportrait = orient_ == 0;
    o.psdest = dest_;
    o.psbackground = background_;
    usebitmaprenderer();
    // The EPS file carries the document's title.
    setouttitle(o, doc.title.c_str());
    OutputJob job(o);
    psdevice(job, graphKind, psbox(o, outtype_ == 1, o.psportrait != 0, dots[0], dots[1], dots[2], dots[3]));
    return true;
}

void Cpostsc::ConvertFrame() {
    TransferDataFromWindow();
    int newunit = unitbox->GetSelection() + 1;
    fixdpi();
    for (int i = 0; i < 4; ++i) {
        inches_[i] = frameinches(outstate, shown_[i], prevunit_, outstate.psdpi);
        shown_[i] = frameshown(outstate, inches_[i], newunit, outstate.psdpi);
    }
    prevunit_ = newunit;
    memory_ = outstate.maxmemkb;
    TransferDataToWindow();
}

void Cpostsc::ShowFrameUse(bool frame) {
    // Hidden, not disabled: a validated field must stay enabled to be read.
    if (framebox_) framebox_->ShowItems(frame);
    if (unitbox) unitbox->Show(frame);
    Layout();
    growtocontent(this);
}

void Cpostsc::OnUnit(wxCommandEvent&) {
    ConvertFrame();
    Refresh();
}

void Cpostsc::OnSettings(wxCommandEvent&) {
    Cpsset dlg;
    dlg.Run(this);
}

void Cpostsc::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(new wxCheckBox(parent, IdPreview, "Screen Preview"), 0, wxALL, bordersize);
    checks->Add(20, 10);
    checks->Add(new wxCheckBox(parent, IdColour, "Color"), 0, wxALL, bordersize);
    checks->Add(new wxCheckBox(parent, IdBackground, "Background (color only)"), 0, wxALL, bordersize);
    row1->Add(checks, 0, wxALL, bordersize);
    wxString dests[] = {"Printer", "File"};
    row1->Add(new wxRadioBox(parent, IdDestination, "Destination", wxDefaultPosition, wxDefaultSize, 2, dests, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    wxString types[] = {"Full page", "Frame"};
    row1->Add(new wxRadioBox(parent, IdOutputType, "Output type", wxDefaultPosition, wxDefaultSize, 2, types, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    wxString orients[] = {"Portrait", "Landscape"};
    row1->Add(new wxRadioBox(parent, IdOrientation, "Orientation", wxDefaultPosition, wxDefaultSize, 2, orients, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    wxBoxSizer* buttons = buttoncolumn(parent);
    buttons->Add(new wxButton(parent, IdSettings, "Settings..."), 0, wxALL, 2);
    row1->Add(buttons, 0, wxALL, bordersize);
    top->Add(row1, 0, wxALL, bordersize);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxString units[] = {"Dots", "Inches", "Centimeters"};
    row2->Add(makeunitbox(parent, "Units for frame", 3, units), 0, wxALL, bordersize);
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, parent, "Frame");
    framebox_ = frame;
    wxWindow* box = frame->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->Add(new wxStaticText(box, IdSpacer, "  "), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Across"), 0, wxALIGN_CENTER | wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Down"), 0, wxALIGN_CENTER | wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Size:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdSizeAcross, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdSizeDown, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, IdStatic, "Offset:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdOffsetAcross, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    grid->Add(new wxTextCtrl(box, IdOffsetDown, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    frame->Add(grid, 0, wxALL, bordersize);
    row2->Add(frame, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);

    auto* mem = new wxBoxSizer(wxHORIZONTAL);
    mem->Add(new wxStaticText(parent, IdMemoryLabel, "Maximum memory (kb) - 0 to use all:"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    mem->Add(new wxTextCtrl(parent, IdMemory, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    top->Add(mem, 0, wxALL, bordersize);
    top->Add(new wxStaticText(parent, Id3dNote, "3D Mode - file will be a bitmap - background always included"), 0,
             wxALL, bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
