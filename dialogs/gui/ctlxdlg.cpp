#include "dialogs/gui/ctlxdlg.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/defs.h"  // degtorad
#include "core/xtal.h"
#include "dialogs/gui/recordtext.h"
#include "dialogs/titleaxes.h"
#include "ui/guiglobals.h"

using namespace ctlxdlgid;

wxBEGIN_EVENT_TABLE(Ctlxdlg, Validialog)
    EVT_CHOICE(IdAxes, Ctlxdlg::OnAxesChoice)
wxEND_EVENT_TABLE()

bool Ctlxdlg::Run(wxWindow* parent) {
    const CrystalDataSet& d = xtal[0];
    choice_ = axeschoice(d.axestype, d.rhombaxes);
    a_ = d.cell[0];
    b_ = d.cell[1];
    c_ = d.cell[2];
    alpha_ = d.cell[3] / degtorad;
    beta_ = d.cell[4] / degtorad;
    gamma_ = d.cell[5] / degtorad;
    title_ = recordtext(title.c_str());
    if (!Create(parent, "Title - Crystal Axes", "TITLEAXES")) return false;
    CreateControls(this);
    EnableCellFields();
    AddTextValidator(IdTitle, &title_, 0, 79);
    AddDblValidator(IdA, &a_, true, 0.1, 1000);
    AddDblValidator(IdB, &b_, true, 0.1, 1000);
    AddDblValidator(IdC, &c_, true, 0.1, 1000);
    AddDblValidator(IdAlpha, &alpha_, true, 0.1, 180);
    AddDblValidator(IdBeta, &beta_, true, 0.1, 180);
    AddDblValidator(IdGamma, &gamma_, true, 0.1, 180);
    AddChoiceValidator(IdAxes, &choice_);
    if (RunModal() != kIdOk) return false;
    const double cell[6] = {a_, b_, c_, alpha_, beta_, gamma_};
    storetitleaxes(choice_, cell, title_.utf8_string());
    return true;
}

void Ctlxdlg::EnableCellFields() {
    TransferDataFromWindow();
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(IdAxes)))
        if (choice->GetSelection() >= 0) choice_ = choice->GetSelection();
    const bool* shown = kAxesEntries[choice_ >= 0 && choice_ < kNumAxesEntries ? choice_ : 0].shown;
    for (int i = 0; i < 6; ++i) {
        if (wxWindow* f = FindWindow(IdA + i)) f->Show(shown[i]);
        if (wxWindow* l = FindWindow(IdALabel + i)) l->Show(shown[i]);
    }
    Refresh();
}

void Ctlxdlg::OnAxesChoice(wxCommandEvent&) { EnableCellFields(); }

void Ctlxdlg::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int flags = wxALIGN_CENTER | wxALL;
    top->Add(new wxStaticText(parent, wxID_ANY, "Title (80 chrs):"), 0, flags, bordersize);
    top->Add(addstdbuttons(parent), 0, flags, 2);
    top->Add(new wxTextCtrl(parent, IdTitle, "IDC_EDITTITLE", wxDefaultPosition, wxSize(300, 40),
                            wxTE_MULTILINE),
             0, flags, bordersize);
    top->Add(new wxStaticText(parent, wxID_ANY, "Structure axes:"), 0, flags, bordersize);
    wxArrayString entries;
    for (const AxesEntry& e : kAxesEntries) entries.Add(e.text);
    // The selection is set by the validator; an axes type from a file that the
    // list does not hold opens on the first entry.
    top->Add(new wxChoice(parent, IdAxes, wxDefaultPosition, wxSize(143, -1), entries), 0, flags,
             bordersize);
    auto* grid = new wxFlexGridSizer(6, 2, 2);
    const char* labels[] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
    const char* texts[] = {"IDC_EDITA", "IDC_EDITB", "IDC_EDITC",
                           "IDC_EDITAL", "IDC_EDITBE", "IDC_EDITGA"};
    for (int i = 0; i < 6; ++i) {
        grid->Add(new wxStaticText(parent, IdALabel + i, labels[i]), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
        grid->Add(new wxTextCtrl(parent, IdA + i, texts[i], wxDefaultPosition, wxSize(53, -1)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
    }
    top->Add(grid, 0, flags, 5);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
