#include "dialogs/gui/cexpand.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/layers.h"  // expandlayers and its settings
#include "core/xtal.h"  // doc
#include "ui/guiglobals.h"

using namespace cexpandid;

bool Cexpand::Run(wxWindow* parent) {
    atzero_ = layersettings.expandzero != 0;
    factor_ = layersettings.expandfactor;
    axis_ = layersettings.expandaxis;
    tol_ = layersettings.expandtol;
    planes_ = layersettings.expandplanes;
    if (!Create(parent, "Expand Layers", "EXPAND")) return false;
    CreateControls(this);
    AddDblValidator(IdFactor, &factor_, false, -1e10, 1e10);
    AddRadioValidator(IdAxis, &axis_);
    AddIntValidator(IdPlanes, &planes_, false, -65535, 65535);
    AddCheckValidator(IdAtZero, &atzero_);
    AddDblValidator(IdTolerance, &tol_, false, -1e10, 1e10);
    if (RunModal() != kIdOk) return false;
    layersettings.expandzero = atzero_ ? 1 : 0;
    layersettings.expandfactor = factor_;
    layersettings.expandaxis = axis_;
    layersettings.expandtol = tol_;
    layersettings.expandplanes = planes_;
    return expandlayers(doc, layersettings);
}

void Cexpand::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int flags = wxALIGN_CENTER | wxALL;
    top->Add(addstdbuttons(parent), 0, flags, 2);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Expansion factor:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    row->Add(new wxTextCtrl(parent, IdFactor, "IDC_EDITEFAC", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Expand on axis:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    const wxString axes[] = {"a", "b", "c"};
    row->Add(new wxRadioBox(parent, IdAxis, "Axis", wxDefaultPosition, wxDefaultSize, 3, axes, 1,
                            wxRA_SPECIFY_ROWS),
             0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Number of planes:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    row->Add(new wxTextCtrl(parent, IdPlanes, "IDC_EDITNDIV", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    top->Add(new wxCheckBox(parent, IdAtZero, "Expand at zero"), 0, flags, bordersize);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Tolerance:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row->Add(new wxTextCtrl(parent, IdTolerance, "IDC_EDITTOLER", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
