#include "diffraction/gui/cpowder.h"

#include <cstdio>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/powder_settings.h"  // powsettings
#include "core/ui.h"
#include "core/xtal.h"             // doc
#include "ui/apphooks.h"    // mainwindow, initframe
#include "ui/guiglobals.h"  // bordersize, btnsize
#include "ui/wxui.h"        // registerdialog

using namespace cpowderid;

namespace {

wxRadioBox* rowbox(wxWindow* parent, int id, const wxString& label, const wxString& a, const wxString& b) {
    wxString items[2] = {a, b};
    return new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 2, items, 1,
                          wxRA_SPECIFY_ROWS);
}

wxStaticText* text(wxWindow* parent, const wxString& label, int id = wxID_ANY) {
    return new wxStaticText(parent, id, label);
}

wxTextCtrl* field(wxWindow* parent, int id, const wxString& name) {
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

}  // namespace

wxBEGIN_EVENT_TABLE(Cpowder, Validialog)
    EVT_RADIOBUTTON(wxID_ANY, Cpowder::OnRadiation)
    EVT_BUTTON(kIdOk, Cpowder::OnOk)
wxEND_EVENT_TABLE()

Cpowder::Cpowder() = default;

std::string powdersettingsfault(const PowderChoice& c) {
    char text[160] = "";
    if (!(c.tthmin < c.tthmax))
        std::snprintf(text, sizeof text,
                      "The 2 Theta minimum (%g) must be below the 2 Theta maximum (%g).", c.tthmin,
                      c.tthmax);
    else if (c.radkind == 4 && !(c.neulam > 0))
        std::snprintf(text, sizeof text, "The neutron wavelength (%g) must be above 0.", c.neulam);
    else if (c.radkind == 3 && !(c.xlambda > 0))
        std::snprintf(text, sizeof text, "The X-ray wavelength (%g) must be above 0.", c.xlambda);
    return text;
}

void Cpowder::OnOk(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    std::string fault = powdersettingsfault(choice_);
    if (!fault.empty()) {
        msgbox(fault, "Powder Diffraction", MsgIcon::Warning);
        return;
    }
    EndModal(kIdOk);
}

bool Cpowder::Run(wxWindow* parent) {
    choice_ = powderchoice(doc, powsettings);
    if (!Create(parent, "Powder Diffraction", "POWDER")) return false;
    CreateControls(this);
    AddDblValidator(kIdThMin, &choice_.tthmin, false, -1e10, 1e10);
    AddDblValidator(kIdThMax, &choice_.tthmax, false, -1e10, 1e10);
    AddDblValidator(kIdScale, &choice_.vscale, false, -1e10, 1e10);
    AddDblValidator(kIdFwhm, &choice_.fwhm, false, -1e10, 1e10);
    AddDblValidator(kIdBeta, &choice_.betaint, false, -1e10, 1e10);
    AddDblValidator(kIdXLambda, &choice_.xlambda, false, -1e10, 1e10);
    AddDblValidator(kIdNeuLambda, &choice_.neulam, false, -1e10, 1e10);
    AddDblValidator(kIdDefB, &choice_.defb, false, -1e10, 1e10);
    AddDblValidator(kIdLineWidth, &choice_.linewid, false, -1e10, 1e10);
    AddDblValidator(kIdDegIn, &choice_.degin, false, -1e10, 1e10);
    AddChoiceValidator(kIdTube, &choice_.anode);
    AddCheckValidator(kIdIndex, &choice_.powindex);
    AddRadioValidator(kIdOutput, &choice_.powout);
    AddRadioValidator(kIdScaling, &choice_.powfit);
    AddRadioValidator(kIdGraph, &choice_.powgraph);
    AddRadioValidator(kIdWhich, &choice_.set);
    for (int k = 0; k < 5; ++k)
        if (auto* b = dynamic_cast<wxRadioButton*>(FindWindow(kIdRadFirst + k)))
            b->SetValue(k == choice_.radkind);
    SetLabels();
    if (RunModal() != kIdOk) return false;
    return setpowderchoice(doc, powsettings, choice_);
}

void Cpowder::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(rowbox(parent, kIdWhich, "Which atoms", "Original atoms", "Transformed atoms"), 0,
             wxALIGN_CENTER | wxALL, bordersize);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(rowbox(parent, kIdOutput, "Type of output", "Listing", "Graph"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row1->Add(rowbox(parent, kIdGraph, "Type of graph", "Bars", "Curve"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row1->Add(addstdbuttons(parent), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row1, 0, wxALIGN_CENTER | wxALL, bordersize);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    auto* angles = new wxFlexGridSizer(2);
    const struct { const char* label; int id; const char* name; } numbers[] = {
        {"2 Theta minimum: ", kIdThMin, "IDC_EDITTHMIN"},
        {"2 Theta maximum: ", kIdThMax, "IDC_EDITTHMAX"},
        {"Vertical scale factor: ", kIdScale, "IDC_EDITSC"},
        {"FWHM (deg):", kIdFwhm, "IDC_EDITFWHM"}};
    for (const auto& n : numbers) {
        angles->Add(text(parent, n.label), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
        angles->Add(field(parent, n.id, n.name), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    }
    row2->Add(angles, 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    row2->Add(20, 20);

    // The five radiation buttons form one group, the first starting it: GTK
    // cannot switch off a button that stands alone (wxRB_SINGLE), so a lone
    // button once on would stay on. OnRadiation records the kind chosen.
    auto* rad = new wxFlexGridSizer(3);
    auto button = [&](int k, const char* label) {
        rad->Add(new wxRadioButton(parent, kIdRadFirst + k, label, wxDefaultPosition, wxDefaultSize,
                                   k == 0 ? wxRB_GROUP : 0),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    };
    const auto flags = wxALIGN_CENTER_VERTICAL | wxALL;
    button(0, "Ka - average");
    rad->Add(text(parent, "Radiation:"), 0, flags, bordersize);
    wxString tubes[kNumAnodes] = {"Cr 2.29", "Fe 1.94", "Co 1.79", "Ni 1.66", "Cu 1.54", "Mo 0.71", "Ag 0.56"};
    rad->Add(new wxChoice(parent, kIdTube, wxDefaultPosition, wxDefaultSize, kNumAnodes, tubes), 0, flags,
             bordersize);
    button(1, "Ka1/Ka2");
    rad->Add(text(parent, "  "), 0, flags, bordersize);
    rad->Add(text(parent, "  "), 0, flags, bordersize);
    button(2, "Ka/Kb");
    rad->Add(text(parent, "Beta Intensity:"), 0, flags, bordersize);
    rad->Add(field(parent, kIdBeta, "IDC_EDITRELINT"), 0, flags, bordersize);
    button(3, "Specified X-ray    ");
    rad->Add(text(parent, "Wavelength:"), 0, flags, bordersize);
    rad->Add(field(parent, kIdXLambda, "IDC_EDITXLAMB"), 0, flags, bordersize);
    button(4, "Neutrons");
    rad->Add(text(parent, "Wavelength:"), 0, flags, bordersize);
    rad->Add(field(parent, kIdNeuLambda, "IDC_EDITNLAM"), 0, flags, bordersize);
    row2->Add(rad, 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    top->Add(row2, 0, wxALIGN_CENTER | wxALL, bordersize);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    row3->Add(text(parent, "Default temperature factor (B):"), 0, flags, bordersize);
    row3->Add(field(parent, kIdDefB, "IDC_EDITDTF"), 0, flags, bordersize);
    row3->Add(40, 10);
    row3->Add(text(parent, "Line width (in.): ", kIdLineLabel), 0, flags, bordersize);
    row3->Add(field(parent, kIdLineWidth, "IDC_EDITLW"), 0, flags, bordersize);
    top->Add(row3, 0, wxALIGN_CENTER | wxALL, bordersize);

    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    row4->Add(rowbox(parent, kIdScaling, "Scaling", "Fit in window", "Fixed scale - "), 0, flags, bordersize);
    row4->Add(text(parent, "deg./in.", kIdDegLabel), 0, flags, bordersize);
    row4->Add(field(parent, kIdDegIn, "IDC_EDITDEGIN"), 0, flags, bordersize);
    row4->Add(40, 10);
    row4->Add(new wxCheckBox(parent, kIdIndex, "Index graph"), 0, flags, bordersize);
    top->Add(row4, 0, wxALIGN_CENTER | wxALL, bordersize);

    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}

void Cpowder::SetLabels() {
    SetItemLabel(kIdLineLabel, "Line width (in):");
    SetItemLabel(kIdDegLabel, "deg/in");
}

void Cpowder::OnRadiation(wxCommandEvent& event) {
    int k = event.GetId() - kIdRadFirst;
    if (k < 0 || k > 4 || k == choice_.radkind) return;
    if (auto* old = dynamic_cast<wxRadioButton*>(FindWindow(kIdRadFirst + choice_.radkind)))
        old->SetValue(false);
    if (auto* now = dynamic_cast<wxRadioButton*>(FindWindow(kIdRadFirst + k))) now->SetValue(true);
    choice_.radkind = k;
}

void registerpowderdialog() {
    registerdialog("POWDER", [] {
        Cpowder dlg;
        wxWindow* parent = mainwindow ? mainwindow : initframe;
        return dlg.Run(parent) ? 1 : -1;
    });
}
