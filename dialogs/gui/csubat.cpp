#include "dialogs/gui/csubat.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/build.h"  // occupanttype
#include "core/xtal.h"
#include "dialogs/fieldtext.h"
#include "dialogs/gui/recordtext.h"
#include "ui/guiglobals.h"

using namespace csubatid;

bool Csubat::Run(int atom, int occ, wxWindow* parent) {
    if (atom < 0 || atom >= natoms(0)) return false;
    if (occ < 0 || occ >= kMaxOcc || occ >= inat[0][atom].nocc) return false;
    atom_ = atom;
    occ_ = occ;
    const SiteOccupant& o = inat[0][atom].occ[occ];
    charge_ = o.charge;
    element_ = recordtext(o.element);
    scatno_ = o.scatno;
    label_ = recordtext(o.label);
    sof_ = o.sof;
    type_ = o.type;
    if (!Create(parent, "Atom Sharing a Site", "SUBAT")) return false;
    CreateControls(this);
    AddDblValidator(IdCharge, &charge_, false, -1e10, 1e10);
    AddTextValidator(IdElement, &element_, 0, 7);
    AddIntValidator(IdScatteringNo, &scatno_, false, -65535, 65535);
    AddTextValidator(IdLabel, &label_, 0, 7);
    AddDblValidator(IdOccupancy, &sof_, false, -1e10, 1e10);
    AddIntValidator(IdType, &type_, false, -65535, 65535);
    SetItemLabel(IdHeading, wxString::Format("Site occupant no. %d", occ + 1));
    if (RunModal() != kIdOk) return false;
    AtomSite& a = inat[0][atom_];
    SiteOccupant& w = a.occ[occ_];
    w.charge = charge_;
    copyfield(w.element, element_.utf8_string());
    w.scatno = scatno_;
    copyfield(w.label, label_.utf8_string());
    w.sof = sof_;
    w.type = type_;
    occupanttype(w);
    if (occ_ == 0) {
        a.type = w.type;
        copyfield(a.label, w.label);
    }
    return true;
}

void Csubat::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(parent, IdHeading, "Static0", wxDefaultPosition, wxSize(220, -1)), 0,
             wxALIGN_CENTER | wxALL, bordersize);
    auto* grid = new wxFlexGridSizer(2, 2, 2);
    const struct {
        int id;
        const char* label;
        const char* text;
    } fields[] = {
        {IdLabel, "Label:", "IDC_EDITLBL"},         {IdType, "Type:", "IDC_EDITTYP"},
        {IdElement, "Element: ", "IDC_EDITELEM"},     {IdOccupancy, "Site occupancy:", "IDC_EDITSOF"},
        {IdCharge, "Charge: ", "IDC_EDITCHARGE"},    {IdScatteringNo, "Scattering no.:", "IDC_EDITISCT"},
    };
    for (const auto& f : fields) {
        grid->Add(new wxStaticText(parent, wxID_ANY, f.label), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
        grid->Add(new wxTextCtrl(parent, f.id, f.text, wxDefaultPosition, wxSize(50, -1)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    }
    top->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
    // This dialog's button row runs OK, Cancel, Help.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(parent, kIdOk, "OK", wxDefaultPosition, btnsize), 0, wxALIGN_CENTER | wxALL, 2);
    row->Add(new wxButton(parent, kIdCancel, "Cancel", wxDefaultPosition, btnsize), 0,
             wxALIGN_CENTER | wxALL, 2);
    row->Add(new wxButton(parent, kIdHelp, "Help", wxDefaultPosition, btnsize), 0,
             wxALIGN_CENTER | wxALL, 2);
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
