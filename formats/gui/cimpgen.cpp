#include "formats/gui/cimpgen.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>
#include <string>

#include "core/defs.h"      // ifmt, fmtname, fmtext
#include "formats/importkit.h"  // setimpext
#include "core/import_options.h"  // symsrc, typsrc
#include "ui/guiglobals.h"

using namespace cimpgenid;

bool Cimpgen::Run(wxWindow* parent) {
    if (symsrc > 1) symsrc = 1;
    if (symsrc < 0) symsrc = 0;
    if (ifmt < 0 || ifmt >= kNumFormats) return false;
    ext_ = wxString::FromUTF8(std::string(fmtext[ifmt], strnlen(fmtext[ifmt], sizeof fmtext[ifmt])));
    sym_ = symsrc;
    typ_ = typsrc ? 1 : 0;
    if (!Create(parent, "Import File", "IMPGEN")) return false;
    CreateControls(this);
    AddTextValidator(IdExtension, &ext_, 0, 4);
    AddRadioValidator(IdSymmetrySource, &sym_);
    AddRadioValidator(IdTypeSource, &typ_);
    SetItemLabel(IdTitle, wxString::Format("Import %s file",
                                        wxString::FromUTF8(formatname(ifmt))));
    if (RunModal() != kIdOk) return false;
    setimpext(fmtext, ifmt, ext_.utf8_string().c_str());
    symsrc = sym_;
    typsrc = typ_;
    return true;
}

void Cimpgen::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(addstdbuttons(parent), 0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(new wxStaticText(parent, IdTitle, "Import file"), 0, wxALIGN_CENTER | wxALL, bordersize);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, IdExtensionLabel, "File extension: "), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row->Add(new wxTextCtrl(parent, IdExtension, wxString(), wxDefaultPosition, wxSize(45, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row, 0, wxALIGN_CENTER | wxALL, bordersize);
    const wxString symmetry[] = {"Positions as xyz", "Symbol (Hall, H-M, number)"};
    top->Add(new wxRadioBox(parent, IdSymmetrySource, "Symmetry source", wxDefaultPosition, wxDefaultSize, 2, symmetry),
             0, wxALIGN_CENTER | wxALL, bordersize);
    const wxString types[] = {"Label", "Type"};
    top->Add(new wxRadioBox(parent, IdTypeSource, "Atom type numbers from:", wxDefaultPosition, wxDefaultSize, 2, types),
             0, wxALIGN_CENTER | wxALL, bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
