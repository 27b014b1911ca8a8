#include "diffraction/gui/cprecess.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/paths.h"            // programfolders
#include "core/ui.h"               // msgbox
#include "core/xtal.h"             // doc
#include "diffraction/scatfac.h"   // loadscat, sayunscattered
#include "diffraction/settings.h"  // presettings, powsettings
#include "ui/guiglobals.h"  // bordersize

using namespace cprecessid;

namespace {

wxRadioBox* rowbox(wxWindow* parent, int id, const wxString& label, const wxString& a, const wxString& b) {
    wxString items[2] = {a, b};
    return new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 2, items, 1, wxRA_SPECIFY_ROWS);
}

wxTextCtrl* field(wxWindow* parent, int id, const wxString& name) {
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
}

}  // namespace

wxBEGIN_EVENT_TABLE(Cprecess, Validialog)
    EVT_BUTTON(kIdOk, Cprecess::OnOK)
wxEND_EVENT_TABLE()

Cprecess::Cprecess() = default;

bool Cprecess::Run(wxWindow* parent) {
    choice_ = precessionchoice(doc, presettings, powsettings);
    if (!Create(parent, "Precession Pattern", "PRECESSION")) return false;
    CreateControls(this);
    AddRadioValidator(kIdWhich, &choice_.set);
    AddDblValidator(kIdAngle, &choice_.angle, false, -1e10, 1e10);
    AddDblValidator(kIdFilm, &choice_.film, false, -1e10, 1e10);
    AddChoiceValidator(kIdElement, &choice_.element);
    AddDblValidator(kIdIntensity, &choice_.ifac, false, -1e10, 1e10);
    AddChoiceValidator(kIdHorizontal, &choice_.hor);
    AddChoiceValidator(kIdOther, &choice_.other);
    AddIntValidator(kIdLevel, &choice_.level, true, 0, 100);
    AddCheckValidator(kIdGrid, &choice_.grid);
    AddCheckValidator(kIdLp, &choice_.lp);
    AddCheckValidator(kIdExt, &choice_.ext);
    AddRadioValidator(kIdScaling, &choice_.scaling);
    AddDblValidator(kIdFactor, &choice_.fact, false, -1e10, 1e10);
    AddDblValidator(kIdDefB, &choice_.defb, false, -1e10, 1e10);
    if (RunModal() != kIdOk) return false;
    if (!setprecessionchoice(doc, presettings, powsettings, choice_)) return false;
    // The pattern needs the whole scattering-factor table: without it no
    // window opens (said once here, not at every repaint, as are the atoms
    // that the table gives no factor).
    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPrecessionScatRows);
    if (!table) return false;
    sayunscattered(doc, choice_.set == 1 ? 1 : 0, *table);
    return true;
}

void Cprecess::CreateControls(wxWindow* parent) {
    const auto flags = wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(rowbox(parent, kIdWhich, "Which atoms", "Original atoms", "Transformed atoms"), 0, wxALIGN_CENTER | wxALL,
             bordersize);
    auto labelled = [&](const char* label, wxWindow* control) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (label) row->Add(new wxStaticText(parent, wxID_ANY, label), 0, flags, bordersize);
        row->Add(control, 0, flags, bordersize);
        top->Add(row, 0, wxALIGN_CENTER | wxALL, bordersize);
    };
    labelled("Precession angle:", field(parent, kIdAngle, "IDC_EDITANG"));
    top->Add(addstdbuttons(parent), 0, wxALIGN_CENTER | wxALL, bordersize);
    labelled("Crystal-film (mm):", field(parent, kIdFilm, "IDC_EDITXTLF"));
    wxString elements[kNumPrElements] = {"Cr 2.29", "Fe 1.94", "Co 1.79", "Ni 1.66", "Cu 1.54", "Mo 0.71", "Ag 0.56"};
    labelled("Radiation", new wxChoice(parent, kIdElement, wxDefaultPosition, wxDefaultSize, kNumPrElements, elements));
    labelled("Intensity factor:", field(parent, kIdIntensity, "IDC_EDITINTF"));
    wxString axes[3] = {"a*", "b*", "c*"};
    labelled("Horizontal axis:", new wxChoice(parent, kIdHorizontal, wxDefaultPosition, wxDefaultSize, 3, axes));
    labelled("Other axis:", new wxChoice(parent, kIdOther, wxDefaultPosition, wxDefaultSize, 3, axes));
    labelled("Level:", field(parent, kIdLevel, "IDC_EDIT2"));
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    checks->Add(new wxCheckBox(parent, kIdGrid, "Show grid"), 0, flags, bordersize);
    checks->Add(new wxCheckBox(parent, kIdLp, "Do Lorentz-polarization "), 0, flags, bordersize);
    checks->Add(new wxCheckBox(parent, kIdExt, "Show extinctions"), 0, flags, bordersize);
    top->Add(checks, 0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(rowbox(parent, kIdScaling, "Scaling", "Fit in window", "Fixed factor:"), 0, wxALIGN_CENTER | wxALL,
             bordersize);
    labelled(nullptr, field(parent, kIdFactor, "IDC_EDITFACT"));
    labelled("Default temperature factor (B):", field(parent, kIdDefB, "IDC_EDITDTF"));
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}

void Cprecess::OnOK(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    if (choice_.hor == choice_.other) {
        msgbox("Axes must be different", "Message");
        return;
    }
    EndModal(kIdOk);
}

bool runprecess(wxWindow* parent) {
    Cprecess dlg;
    return dlg.Run(parent);
}
