#include "dialogs/gui/cexpand.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/layers.h"  // expandlayers and its settings
#include "ui/guiglobals.h"

bool Cexpand::Run(wxWindow* parent) {
    atzero_ = expandzero != 0;
    factor_ = expandfactor;
    axis_ = expandaxis;
    tol_ = expandtol;
    planes_ = expandplanes;
    if (!Create(parent, "Expand Layers", "EXPAND")) return false;
    CreateControls(this);
    AddDblValidator(6138, &factor_, false, -1e10, 1e10);
    AddRadioValidator(6053, &axis_);
    AddIntValidator(6139, &planes_, false, -65535, 65535);
    AddCheckValidator(6140, &atzero_);
    AddDblValidator(6141, &tol_, false, -1e10, 1e10);
    if (RunModal() != kIdOk) return false;
    expandzero = atzero_ ? 1 : 0;
    expandfactor = factor_;
    expandaxis = axis_;
    expandtol = tol_;
    expandplanes = planes_;
    return expandlayers();
}

void Cexpand::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int flags = wxALIGN_CENTER | wxALL;
    top->Add(addstdbuttons(parent), 0, flags, 2);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Expansion factor:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    row->Add(new wxTextCtrl(parent, 6138, "IDC_EDITEFAC", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Expand on axis:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    const wxString axes[] = {"a", "b", "c"};
    row->Add(new wxRadioBox(parent, 6053, "IDC_RADIO1", wxDefaultPosition, wxDefaultSize, 3, axes, 1,
                            wxRA_SPECIFY_ROWS),
             0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Number of planes:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    row->Add(new wxTextCtrl(parent, 6139, "IDC_EDITNDIV", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    top->Add(new wxCheckBox(parent, 6140, "Expand at zero"), 0, flags, bordersize);

    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Tolerance:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row->Add(new wxTextCtrl(parent, 6141, "IDC_EDITTOLER", wxDefaultPosition, wxSize(60, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, flags, 2);

    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
