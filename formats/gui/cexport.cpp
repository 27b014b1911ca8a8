#include "formats/gui/cexport.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/defs.h"  // ifmt
#include "core/ui.h"
#include "core/xtal.h"  // natoms(0), natoms(1)
#include "ui/guiglobals.h"

using namespace cexportid;

int Cexport::Run(int flag, wxWindow* parent) {
    if (natoms(0) <= 0 && natoms(1) <= 0) {
        msgbox(kNothingToExport, "Message");
        return -1;
    }
    choice_ = exportstart(doc, exportoptions);
    nomult_ = choice_.nomult;
    flag_ = flag;
    if (!Create(parent, "Export Data File", "EXPORT")) return -1;
    CreateControls(this);
    AddRadioValidator(IdSet, &choice_.set);
    AddRadioValidator(IdConvertMode, &choice_.mode);
    AddRadioValidator(IdAnisoPreference, &choice_.anipref);
    AddRadioValidator(IdIsoPreference, &choice_.isopref);
    AddCheckValidator(IdNoMultiples, &nomult_);
    // Only a data set that holds atoms is offered.
    if (auto* sets = dynamic_cast<wxRadioBox*>(FindWindow(IdSet))) {
        sets->Enable(0, natoms(0) > 0);
        sets->Enable(1, natoms(1) > 0);
    }
    SetItemLabel(IdNote, wxString::FromUTF8(exportnote(ifmt)));
    if (RunModal() != kIdOk) return -1;
    choice_.nomult = nomult_;
    return exportfinish(doc, choice_, flag_, exportoptions);
}

void Cexport::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString sets[] = {"Original data", "Transformed data"};
    row->Add(new wxRadioBox(parent, IdSet, "Export:", wxDefaultPosition, wxDefaultSize, 2, sets, 1,
                            wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    row->Add(100, 20, 0, wxALIGN_CENTER | wxALL, bordersize);
    row->Add(addstdbuttons(parent), 0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(row, 0, wxALIGN_CENTER | wxALL, bordersize);

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, parent, "Temperature factors");
    const wxString modes[] = {"Keep current form", "Convert iso/iso aniso/aniso",
                              "Convert all to iso", "Convert all to aniso"};
    box->Add(new wxRadioBox(box->GetStaticBox(), IdConvertMode, "Convert mode", wxDefaultPosition,
                            wxDefaultSize, 4, modes, 1, wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    box->Add(20, 10, 0, wxALIGN_CENTER | wxALL, bordersize);
    const wxString ani[] = {"Prefer aniso U", "Prefer aniso beta"};
    box->Add(new wxRadioBox(box->GetStaticBox(), IdAnisoPreference, "Aniso preference", wxDefaultPosition,
                            wxDefaultSize, 2, ani, 1, wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    box->Add(10, 10, 0, wxALIGN_CENTER | wxALL, bordersize);
    const wxString iso[] = {"Prefer iso U", "Prefer iso B"};
    box->Add(new wxRadioBox(box->GetStaticBox(), IdIsoPreference, "Iso preference", wxDefaultPosition,
                            wxDefaultSize, 2, iso, 1, wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(box, 0, wxALIGN_CENTER | wxALL, bordersize);

    top->Add(new wxCheckBox(parent, IdNoMultiples, "Remove multiple occupancies"), 0,
             wxALIGN_CENTER | wxALL, bordersize);
    top->Add(new wxStaticText(parent, IdNote, "", wxDefaultPosition, wxSize(400, -1)), 0,
             wxALIGN_CENTER | wxALL, bordersize);

    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
