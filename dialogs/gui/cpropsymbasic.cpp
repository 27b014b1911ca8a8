#include "dialogs/gui/cpropsymbasic.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/helpers.h"      // busyon
#include "core/sgservices.h"   // setspacegroup
#include "core/paths.h"  // programfolders
#include "core/xtal.h"
#include "dialogs/fieldtext.h"
#include "dialogs/gui/recordtext.h"
#include "dialogs/halldat.h"
#include "ui/guiglobals.h"

using namespace cpropsymbasicid;

wxBEGIN_EVENT_TABLE(Cpropsymbasic, Validialog)
    EVT_BUTTON(kIdOk, Cpropsymbasic::OnOk)
    EVT_BUTTON(IdSelect, Cpropsymbasic::OnSelect)
    EVT_LISTBOX_DCLICK(IdSettings, Cpropsymbasic::OnSelect)
    EVT_RADIOBUTTON(IdFromHm, Cpropsymbasic::OnSource)
    EVT_RADIOBUTTON(IdFromHall, Cpropsymbasic::OnSource)
    EVT_RADIOBUTTON(IdFromNumber, Cpropsymbasic::OnSource)
    EVT_BUTTON(IdChangeOption, Cpropsymbasic::OnChangeOption)
    EVT_TEXT(IdHmSymbol, Cpropsymbasic::OnNothing)
    EVT_TEXT(IdNumber, Cpropsymbasic::OnNothing)
    EVT_TEXT(IdHallSymbol, Cpropsymbasic::OnNothing)
    EVT_RADIOBOX(IdVolume, Cpropsymbasic::OnNothing)
wxEND_EVENT_TABLE()

namespace {

constexpr int kChangeOption = 16;
const char* const kCaption = " Number   Hermann-Maughin     Hall";

}  // namespace

bool Cpropsymbasic::Run(wxWindow* parent) {
    CrystalDataSet& d = xtal[iset];
    iatsel = 0;
    hmtext_ = recordtext(d.hmsymbol);
    source_ = d.symsource >= SymSourceHM && d.symsource <= SymSourceNumber ? d.symsource : 0;
    halltext_ = recordtext(d.hallsymbol);
    numtext_ = recordtext(d.sgnumtext);
    volsel_ = d.volchoice == 0 ? 1 : 0;
    if (!Create(parent, "Space Group Symmetry", "SPACEGROUP")) return false;
    CreateControls(this);
    AddTextValidator(IdHmSymbol, &hmtext_, 1, 39);
    AddTextValidator(IdNumber, &numtext_, 1, 39);
    AddTextValidator(IdHallSymbol, &halltext_, 1, 39);
    AddRadioValidator(IdVolume, &volsel_);
    list_ = dynamic_cast<wxListBox*>(FindWindow(IdSettings));
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(IdFromHm + source_))) r->SetValue(true);
    // The keyboard starts in the symbol field of the chosen source.
    const int fields[] = {IdHmSymbol, IdHallSymbol, IdNumber};
    SetStartField(fields[source_]);
    LoadHallList();
    // OK sets the space group up (OnOk): a refused symbol keeps the dialog
    // open for another.
    return RunModal() == kIdOk;
}

bool Cpropsymbasic::Apply() {
    CrystalDataSet& d = xtal[iset];
    // A refused symbol leaves the set as it was (its message says why).
    const auto before = std::make_unique<CrystalDataSet>(d);
    d.symsource = source_;
    d.volchoice = 1 - volsel_;
    // The chosen field takes its text, trimmed of blanks around it.
    char* field = source_ == 1 ? d.hallsymbol : source_ == 2 ? d.sgnumtext : d.hmsymbol;
    const std::size_t size = source_ == 2 ? sizeof d.sgnumtext : sizeof d.hmsymbol;
    const wxString& typed = source_ == 1 ? halltext_ : source_ == 2 ? numtext_ : hmtext_;
    std::string text = typed.utf8_string();
    std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b);
    copyfield(field, size, text);
    for (std::size_t n = std::strlen(field); n > 0 && field[n - 1] == ' '; --n) field[n - 1] = 0;
    // The set-up may overwrite the fields of the set: it gets its own copy.
    char symbol[40];
    copyfield(symbol, std::string(field));
    busyon();
    int failed = setspacegroup(d, symbol, source_, d.volchoice, 1);
    busyoff();
    if (failed) {
        d = *before;
        return false;
    }
    d.matvalid = 0;
    d.symkind = SymFromSymbol;
    return true;
}

bool Cpropsymbasic::LoadHallList() {
    if (!list_) return false;
    list_->Clear();
    if (auto* caption = FindWindow(IdListCaption)) {
        caption->SetFont(listfont);
        caption->SetLabel(kCaption);
    }
    std::vector<std::string> entries;
    int sel = 0;
    bool ok = readhalldat(programfolders(), entries, xtal[iset].sgnumtext, &sel);
    wxArrayString items;
    items.reserve(entries.size());
    for (const std::string& e : entries) items.Add(wxString::FromUTF8(e));
    list_->Append(items);
    iatsel = sel >= 0 && sel < int(list_->GetCount()) ? sel : 0;
    if (!list_->IsEmpty()) list_->SetSelection(iatsel);
    return ok;
}

void Cpropsymbasic::OnSelect(wxCommandEvent&) {
    if (!list_) return;
    int sel = list_->GetSelection();
    if (sel < 0 || sel >= int(list_->GetCount())) return;
    iatsel = sel;
    HallColumns c = splithall(list_->GetString(sel).utf8_string());
    numtext_ = wxString::FromUTF8(c.number);
    hmtext_ = wxString::FromUTF8(c.hm);
    halltext_ = wxString::FromUTF8(c.hall);
    TransferDataToWindow();
    Refresh();
}

void Cpropsymbasic::OnOk(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    if (Apply()) {
        EndModal(kIdOk);
        return;
    }
    // The refused symbol stays in its field, selected, to be typed again.
    const int fields[] = {IdHmSymbol, IdHallSymbol, IdNumber};
    if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(fields[source_ >= 0 && source_ <= 2 ? source_ : 0]))) {
        t->SetFocus();
        t->SelectAll();
    }
}

void Cpropsymbasic::OnSource(wxCommandEvent& event) {
    int index = event.GetId() - IdFromHm;
    if (index < 0 || index > 2) return;
    if (index != source_)
        if (auto* old = dynamic_cast<wxRadioButton*>(FindWindow(IdFromHm + source_))) old->SetValue(false);
    if (auto* now = dynamic_cast<wxRadioButton*>(FindWindow(IdFromHm + index))) now->SetValue(true);
    source_ = index;
}

void Cpropsymbasic::OnChangeOption(wxCommandEvent&) {
    xtal[iset].symkind = SymNone;
    EndModal(kChangeOption);
}

void Cpropsymbasic::OnNothing(wxCommandEvent&) {}

void Cpropsymbasic::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 2, 2);
    const struct {
        int radio;
        const char* label;
        int field;
        const char* text;
        int width;
    } rows[] = {
        {IdFromHm, "H-M Symbol:", IdHmSymbol, "IDC_EDIT1", 137},
        {IdFromHall, "Hall Symbol:", IdHallSymbol, "IDC_EDITHALL", 138},
        {IdFromNumber, "Number:", IdNumber, "IDC_EDIT2", 138},
    };
    for (const auto& r : rows) {
        // One group, so that the toolkit shows one button on; OnSource keeps
        // them exclusive as well.
        grid->Add(new wxRadioButton(parent, r.radio, r.label, wxDefaultPosition, wxDefaultSize,
                                    r.radio == IdFromHm ? wxRB_GROUP : 0),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        grid->Add(new wxTextCtrl(parent, r.field, r.text, wxDefaultPosition, wxSize(r.width, -1)),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    }
    top->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
    auto* buttons = addstdbuttons(parent);
    buttons->Add(new wxButton(parent, IdChangeOption, "Change Option", wxDefaultPosition, fillsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    const wxString vols[] = {"Vol I (mono - c assumed)", "Vol A (mono - b assumed)"};
    top->Add(new wxRadioBox(parent, IdVolume, "International Tables Volume  ", wxDefaultPosition,
                            wxDefaultSize, 2, vols, 1, wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(AddCaptionedList(parent, IdListCaption, IdSettings, " Number   Hermann-Maughin     Hall     ", 120),
             0, wxALIGN_CENTER | wxALL, 5);
    top->Add(new wxButton(parent, IdSelect, "Select", wxDefaultPosition, btnsize), 0,
             wxALIGN_CENTER | wxALL, 2);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
