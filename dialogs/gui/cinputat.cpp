#include "dialogs/gui/cinputat.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/build.h"    // occupanttype
#include "core/elements.h" // elementno, iselementcode, labelelement
#include "core/helpers.h"  // limitmsg
#include "core/ui.h"
#include "core/xtal.h"
#include "dialogs/fieldtext.h"
#include "dialogs/gui/csubat.h"
#include "dialogs/gui/recordtext.h"
#include "ui/guiglobals.h"
#include "core/textutil.h"  // copytext

using namespace cinputatid;

wxBEGIN_EVENT_TABLE(Cinputat, Validialog)
    EVT_LISTBOX_DCLICK(IdOccupants, Cinputat::OnOccupantDClick)
    EVT_BUTTON(IdLast, Cinputat::OnLast)
    EVT_BUTTON(IdNext, Cinputat::OnNext)
    EVT_BUTTON(IdAddOccupant, Cinputat::OnAddOccupant)
    EVT_BUTTON(IdDeleteOccupant, Cinputat::OnDeleteOccupant)
    EVT_BUTTON(IdEditOccupant, Cinputat::OnEditOccupant)
wxEND_EVENT_TABLE()

namespace {

constexpr double kTol = 5e-6;
constexpr std::size_t kAtomLabelLen = 6;

AtomSite& atomat(int i) { return inat[0][i]; }
bool isotropic(int tftype) { return tftype == TfIsoB || tftype == TfIsoU; }
bool differs(double a, double b) { return std::fabs(a - b) > kTol; }
// Occupants of a site that may be shown (a count from a file is not trusted).
int occupants(const AtomSite& a) { return std::clamp(a.nocc, 0, kMaxOcc); }

}  // namespace

bool Cinputat::Run(int atom, bool newatom, wxWindow* parent) {
    if (atom < 0 || atom >= natoms(0)) return false;
    atom_ = atom;
    newcount_ = newatom ? 1 : 0;
    pending_ = newatom;
    LoadAtom();
    if (!Create(parent, "Input Atom Data", "INPUTAT")) return false;
    CreateControls(this);
    list_ = dynamic_cast<wxListBox*>(FindWindow(IdOccupants));
    if (list_) list_->SetFont(listfont);
    if (wxWindow* caption = FindWindow(IdOccupantsCaption)) caption->SetFont(listfont);
    AddTextValidator(IdLabel, &label_, 0, int(kAtomLabelLen));
    AddIntValidator(IdType, &type_, false, -65535, 65535);
    for (int i = 0; i < 3; ++i) AddDblValidator(IdX + i, &xyz_[i], false, -1e10, 1e10);
    for (int i = 0; i < 6; ++i) AddDblValidator(IdCoef11 + i, &coef_[i], false, -1e10, 1e10);
    AddIntValidator(IdOrtepType, &ortep_, true, -1, 20);
    AddCheckValidator(IdVector, &hasvec_);
    AddDblValidator(IdVectorLength, &veclen_, false, -1e10, 1e10);
    for (int i = 0; i < 3; ++i) AddDblValidator(IdVectorX + i, &vec_[i], false, -1e10, 1e10);
    UpdateTitle();
    // OK stores the atom on show: only one that names an element.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            // A field that does not hold a valid value is reported once, here.
            if (!Validate() || !TransferDataFromWindow() || !NamesElement()) return;
            e.Skip();
        },
        kIdOk);
    if (RunModal() == kIdOk) {
        // OK on an atom shown and left as it was changes nothing of it (a
        // store would write the isotropic factor over the first anisotropic
        // value, an edit of the document without a word).
        if (newcount_ || pending_ || occedited_ || IsChanged()) StoreAtom();
        return true;
    }
    // Cancel drops the appended atom on show, or gives the atom on show back
    // as it was shown, its occupants included.
    if (newcount_)
        inat[0].pop_back();
    else
        atomat(atom_) = kept_;
    return false;
}

void Cinputat::LoadAtom() {
    const AtomSite& a = atomat(atom_);
    kept_ = a;
    label_ = recordtext(a.label);
    type_ = a.type;
    for (int i = 0; i < 3; ++i) xyz_[i] = a.xyz[i];
    ortep_ = a.tftype;
    for (int i = 0; i < 6; ++i) coef_[i] = a.tfaniso[i];
    if (isotropic(a.tftype)) coef_[0] = a.tfiso;
    hasvec_ = a.hasvec != 0;
    veclen_ = hasvec_ ? a.veclen : 0;
    for (int i = 0; i < 3; ++i) vec_[i] = hasvec_ ? a.vec[i] : 0;
}

bool Cinputat::StoreAtom() {
    AtomSite& a = atomat(atom_);
    copyfield(a.label, kAtomLabelLen + 1, label_.utf8_string());
    a.type = type_;
    for (int i = 0; i < 3; ++i) a.xyz[i] = xyz_[i];
    for (int i = 0; i < 6; ++i) a.tfaniso[i] = coef_[i];
    a.tftype = ortep_;
    if (a.nocc < 1) {
        SiteOccupant& o = a.occ[0];
        o.sof = 1.0;
        o.orig = atom_ + 1;
        o.charge = 0;
        o.scatno = 0;
        copytext(o.element, "*");
        a.nocc = 1;
    }
    a.occ[0].type = a.type;
    copyfield(a.occ[0].label, std::string(a.label));
    // An unknown type follows the first occupant's element symbol or label.
    a.type = occupanttype(a.occ[0]);
    if (isotropic(a.tftype)) a.tfiso = coef_[0];
    if (hasvec_) {
        a.hasvec = 1;
        a.veclen = veclen_;
        for (int i = 0; i < 3; ++i) a.vec[i] = vec_[i];
    } else {
        a.hasvec = 0;
    }
    kept_ = a;
    return true;
}

bool Cinputat::NamesElement() {
    const AtomSite& a = atomat(atom_);
    const char* element = a.nocc >= 1 ? a.occ[0].element : "";
    const std::string label = fitbytes(label_.utf8_string(), kAtomLabelLen);
    if (iselementcode(type_) || elementno(element) > 0 || labelelement(label.c_str()) > 0) return true;
    msgbox("The atom names no element - give its type number (1 to 118, 119 for T, 120 for D), a label that "
           "begins with an element symbol, or a site occupant with an element",
           "Message");
    if (auto* type = dynamic_cast<wxTextCtrl*>(FindWindow(IdType))) {
        type->SetFocus();
        type->SelectAll();
    }
    return false;
}

bool Cinputat::IsChanged() {
    TransferDataFromWindow();
    const AtomSite& a = atomat(atom_);
    for (int i = 0; i < 3; ++i)
        if (differs(xyz_[i], a.xyz[i])) return true;
    if (type_ != a.type || ortep_ != a.tftype) return true;
    // The label as it would be stored.
    if (fitbytes(label_.utf8_string(), kAtomLabelLen) != a.label) return true;
    if (differs(coef_[0], isotropic(a.tftype) ? a.tfiso : a.tfaniso[0])) return true;
    for (int i = 1; i < 6; ++i)
        if (differs(coef_[i], a.tfaniso[i])) return true;
    if (hasvec_ != (a.hasvec != 0)) return true;
    if (hasvec_) {
        if (differs(veclen_, a.veclen)) return true;
        for (int i = 0; i < 3; ++i)
            if (differs(vec_[i], a.vec[i])) return true;
    }
    return false;
}

void Cinputat::UpdateTitle() {
    SetItemLabel(IdNext, atom_ < natoms(0) - 1 ? "Next" : "New");
    SetItemLabel(IdHeading, wxString::Format("%s input atom (site) no. %d", newcount_ ? "Add" : "Revise",
                                        atom_ + 1));
    if (!list_) return;
    list_->Clear();
    const AtomSite& a = atomat(atom_);
    for (int i = 0; i < occupants(a); ++i) {
        const SiteOccupant& o = a.occ[i];
        list_->Append(wxString::Format("%5d %5d %-6s  %-2s    %4.1f  %6.3f    %2d", i + 1, o.orig,
                                       recordtext(o.label), recordtext(o.element), o.charge, o.sof,
                                       o.scatno));
    }
    if (!list_->IsEmpty()) list_->SetSelection(0);
}

bool Cinputat::ReadForStep() {
    // Validate reports the first field that does not hold a valid value.
    return Validate() && TransferDataFromWindow();
}

void Cinputat::ShowAtom() {
    LoadAtom();
    TransferDataToWindow();
    UpdateTitle();
    Refresh();
}

void Cinputat::OnLast(wxCommandEvent&) {
    if (atom_ == 0) return;
    if (!ReadForStep()) return;
    if (IsChanged() || pending_) {
        const Answer a = askbox("Save changes to current atom ?", "", Buttons::YesNo);
        // Escape stops the step: the atom stays on show as it was typed.
        if (a == Answer::Cancel) return;
        if (a == Answer::Yes) {
            TransferDataFromWindow();
            if (!NamesElement()) return;
            StoreAtom();
        } else if (newcount_) {
            inat[0].pop_back();  // the appended atom on show is dropped
        } else {
            atomat(atom_) = kept_;  // No: the atom as it was shown
        }
    }
    pending_ = false;
    newcount_ = 0;
    --atom_;
    --iatsel;
    ShowAtom();
}

void Cinputat::OnNext(wxCommandEvent&) {
    if (!ReadForStep()) return;
    bool appended = false;
    if (atom_ >= natoms(0) - 1) {
        try {
            inat[0].emplace_back();
        } catch (const std::bad_alloc&) {
            msgbox("New allocation for input atoms failed", "Message");
            return;
        }
        ++newcount_;
        appended = true;
        inat[0].back().tftype = TfNone;
    }
    if (IsChanged() || pending_) {
        const Answer a = askbox("Save changes to current atom ?", "", Buttons::YesNo);
        // Escape, and an atom without an element, stop the step: the atom
        // stays on show and no new one is appended.
        if (a == Answer::Cancel || (a == Answer::Yes && !NamesElement())) {
            if (appended) {
                inat[0].pop_back();
                --newcount_;
            }
            return;
        }
        if (a == Answer::Yes)
            StoreAtom();
        else
            atomat(atom_) = kept_;  // No: the atom as it was shown
    }
    pending_ = false;
    ++atom_;
    ++iatsel;
    if (newcount_) pending_ = true;
    ShowAtom();
    // A new atom is typed in from its label on.
    if (pending_) {
        if (auto* label = dynamic_cast<wxTextCtrl*>(FindWindow(IdLabel))) {
            label->SetFocus();
            label->SelectAll();
        }
    }
}

void Cinputat::OnEditOccupant(wxCommandEvent&) {
    TransferDataFromWindow();
    if (!list_) return;
    int sel = list_->GetSelection();
    if (sel < 0 || sel >= int(list_->GetCount()) || sel >= occupants(atomat(atom_))) return;
    {
        Csubat dlg;
        if (dlg.Run(atom_, sel, this)) occedited_ = true;
    }
    UpdateTitle();
    Refresh();
    if (sel < int(list_->GetCount())) list_->SetSelection(sel);
}

void Cinputat::OnOccupantDClick(wxCommandEvent& event) { OnEditOccupant(event); }

void Cinputat::OnAddOccupant(wxCommandEvent&) {
    TransferDataFromWindow();
    AtomSite& a = atomat(atom_);
    if (a.nocc >= kMaxOcc) {
        limitmsg(kMaxOcc, "site occupants");
        return;
    }
    if (a.nocc < 0) a.nocc = 0;
    ++a.nocc;
    bool ok;
    {
        Csubat dlg;
        ok = dlg.Run(atom_, a.nocc - 1, this);
    }
    AtomSite& now = atomat(atom_);
    if (!ok) {
        --now.nocc;
        return;
    }
    occedited_ = true;
    UpdateTitle();
    Refresh();
    if (list_ && !list_->IsEmpty()) list_->SetSelection(int(list_->GetCount()) - 1);
}

void Cinputat::OnDeleteOccupant(wxCommandEvent&) {
    if (!list_) return;
    delindex_ = list_->GetSelection();
    AtomSite& a = atomat(atom_);
    if (delindex_ < 0 || delindex_ >= int(list_->GetCount()) || delindex_ >= occupants(a)) return;
    Answer answer = askbox(
        wxString::Format("Delete site occupant number %d ?", delindex_ + 1).utf8_string(), "",
        Buttons::YesNo);
    // Escape stops the command: nothing of the atom changes.
    if (answer == Answer::Cancel) return;
    if (answer == Answer::Yes) {
        occedited_ = true;
        TransferDataFromWindow();
        const int n = occupants(a);
        for (int i = delindex_; i < n - 1; ++i) a.occ[i] = a.occ[i + 1];
        a.nocc = n - 1;
        if (delindex_ >= a.nocc && a.nocc > 0) list_->SetSelection(a.nocc - 1);
        UpdateTitle();
        Refresh();
    }
    if (delindex_ == 0) {
        a.type = a.occ[0].type;
        copyfield(a.label, kAtomLabelLen + 1, std::string(a.occ[0].label));
    }
}

void Cinputat::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int flags = wxALIGN_CENTER | wxALL;
    auto text = [parent](int id, const char* initial, int width) {
        return new wxTextCtrl(parent, id, initial, wxDefaultPosition, wxSize(width, -1));
    };
    auto label = [parent](const char* t) { return new wxStaticText(parent, wxID_ANY, t); };
    auto button = [parent](int id, const char* t) {
        return new wxButton(parent, id, t, wxDefaultPosition, btnsize);
    };

    top->Add(new wxStaticText(parent, IdHeading, "Static0", wxDefaultPosition, wxSize(360, -1)), 0,
             flags, bordersize);
    top->Add(addstdbuttons(parent), 0, flags, 2);

    auto* atomrow = new wxBoxSizer(wxHORIZONTAL);
    atomrow->Add(label("Label:"), 0, flags, 2);
    atomrow->Add(text(IdLabel, "IDC_EDITLBL", 42), 0, flags, 2);
    atomrow->Add(label("Type:"), 0, flags, 2);
    atomrow->Add(text(IdType, "IDC_EDITTYP", 53), 0, flags, 2);
    const char* axes[] = {"x:", "y:", "z:"};
    const char* coords[] = {"IDC_EDITX", "IDC_EDITY", "IDC_EDITZ"};
    for (int i = 0; i < 3; ++i) {
        atomrow->Add(label(axes[i]), 0, flags, 2);
        atomrow->Add(text(IdX + i, coords[i], 54), 0, flags, 2);
    }
    atomrow->Add(button(IdLast, "Last"), 0, flags, 2);
    atomrow->Add(button(IdNext, "Next"), 0, flags, 2);
    top->Add(atomrow, 0, flags, 5);

    top->Add(label("Site occupants"), 0, flags, 2);
    auto* occrow = new wxBoxSizer(wxHORIZONTAL);
    occrow->Add(AddCaptionedList(parent, IdOccupantsCaption, IdOccupants,
                                 " No.  Orig. Label  Elem    Chrg    SOF     Sc no. ", 100),
                0, flags, 2);
    auto* occbuttons = new wxBoxSizer(wxVERTICAL);
    occbuttons->Add(button(IdEditOccupant, "Edit"), 0, flags, 2);
    occbuttons->Add(button(IdDeleteOccupant, "Delete"), 0, flags, 2);
    occbuttons->Add(button(IdAddOccupant, "Add"), 0, flags, 2);
    occrow->Add(occbuttons, 0, flags, 2);
    top->Add(occrow, 0, flags, 5);

    auto* vecgrid = new wxFlexGridSizer(5, 2, 2);
    vecgrid->Add(new wxStaticText(parent, IdSpacer, ""), 0, flags, 2);
    for (const char* t : {"x:", "y:", "z:", "Length:"}) vecgrid->Add(label(t), 0, flags, 2);
    vecgrid->Add(new wxCheckBox(parent, IdVector, "Vector", wxDefaultPosition, wxSize(80, -1)), 0,
                 flags, 2);
    vecgrid->Add(text(IdVectorX, "IDC_EDITVX", 50), 0, flags, 2);
    vecgrid->Add(text(IdVectorY, "IDC_EDITVY", 50), 0, flags, 2);
    vecgrid->Add(text(IdVectorZ, "IDC_EDITVZ", 50), 0, flags, 2);
    vecgrid->Add(text(IdVectorLength, "IDC_EDITVL", 50), 0, flags, 2);
    top->Add(vecgrid, 0, flags, 5);

    auto* tfbox = new wxStaticBoxSizer(wxVERTICAL, parent, "Temperature factors");
    wxWindow* box = tfbox->GetStaticBox();
    auto boxtext = [box](int id, const char* initial, int width) {
        return new wxTextCtrl(box, id, initial, wxDefaultPosition, wxSize(width, -1));
    };
    auto boxlabel = [box](const char* t, int width = -1) {
        return new wxStaticText(box, wxID_ANY, t, wxDefaultPosition, wxSize(width, -1));
    };
    auto* ortrow = new wxBoxSizer(wxHORIZONTAL);
    ortrow->Add(boxlabel("ORTEP type:"), 0, flags, 2);
    ortrow->Add(boxtext(IdOrtepType, "IDC_EDITORT", 42), 0, flags, 2);
    tfbox->Add(ortrow, 0, flags, 2);
    auto* keyrow = new wxBoxSizer(wxHORIZONTAL);
    for (const char* t : {"0 = aniso beta", "6 = iso B", "8 = aniso U", "10 = iso U"})
        keyrow->Add(boxlabel(t, 80), 0, flags, 2);
    tfbox->Add(keyrow, 0, flags, 2);
    tfbox->Add(boxlabel("-1 = no temp. factor"), 0, flags, 2);
    auto* coefgrid = new wxFlexGridSizer(4, 2, 2);
    const struct {
        const char* name;
        int id;
        const char* initial;
    } coefs[] = {{"(11)", IdCoef11, "IDC_EDIT1"}, {"(12)", IdCoef12, "IDC_EDIT4"},
                 {"(22)", IdCoef22, "IDC_EDIT2"}, {"(13)", IdCoef13, "IDC_EDIT5"},
                 {"(33)", IdCoef33, "IDC_EDIT3"}, {"(23)", IdCoef23, "IDC_EDIT6"}};
    for (const auto& c : coefs) {
        coefgrid->Add(boxlabel(c.name), 0, flags, 2);
        coefgrid->Add(boxtext(c.id, c.initial, 60), 0, flags, 2);
    }
    tfbox->Add(coefgrid, 0, flags, 2);
    top->Add(tfbox, 0, flags, 5);

    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
