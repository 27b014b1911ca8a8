#include "formats/gui/cciflst.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstring>
#include <string>

#include "core/ui.h"         // msgbox
#include "core/xtal.h"       // kMaxDataSets
#include "formats/gui/cimpgen.h"
#include "formats/importkit.h"  // imppath, shownsets
#include "ui/apphooks.h"  // initframe
#include "ui/guiglobals.h"
#include "ui/widgets.h"
#include "ui/wxui.h"

using namespace cciflstid;

wxBEGIN_EVENT_TABLE(Cciflst, Validialog)
    EVT_LISTBOX_DCLICK(IdBlocks, Cciflst::OnListDClick)
wxEND_EVENT_TABLE()

int Cciflst::Run(wxWindow* parent) {
    chosen_ = 0;
    if (!Create(parent, "Data Sets in Import File", "CIF_LIST")) return 0;
    CreateControls(this);
    list_ = dynamic_cast<wxListBox*>(FindWindow(IdBlocks));
    FillList();
    // The keyboard starts in the list, on its first line: Enter takes the
    // line selected, and OK with none selected says so and stays.
    SetStartField(IdBlocks);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            if (list_ && !list_->IsEmpty() && list_->GetSelection() == wxNOT_FOUND) {
                msgbox("No data set selected - select one, or Cancel", "Message");
                list_->SetFocus();
                return;
            }
            e.Skip();
        },
        kIdOk);
    if (RunModal() != kIdOk) return 0;
    int sel = list_ ? list_->GetSelection() : wxNOT_FOUND;
    chosen_ = sel == wxNOT_FOUND ? 0 : sel + 1;
    return chosen_;
}

void Cciflst::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(addstdbuttons(parent), 0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(new wxStaticText(parent, IdFileName, "Static0", wxDefaultPosition, wxSize(320, -1)), 0,
             wxALIGN_CENTER | wxALL, bordersize);
    const wxString heading = "Select data set, phase or crystal";
    top->Add(new wxStaticText(parent, IdHeading, heading, wxDefaultPosition,
                              wxSize(textwidth(parent, "  " + heading + "xxxx"), -1)),
             0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(new wxListBox(parent, IdBlocks, wxDefaultPosition, wxSize(360, 160), 0, nullptr, wxLB_SINGLE), 0,
             wxALIGN_CENTER | wxALL, bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}

bool Cciflst::FillList() {
    SetItemLabel(IdFileName, wxString::Format("File: %s", wxString::FromUTF8(std::string(imppath, strnlen(imppath, sizeof imppath)))));
    if (!list_) return false;
    list_->Clear();
    for (int i = 1; i <= shownsets.count && i <= kMaxDataSets; ++i) {
        std::string name(shownsets.name(i), strnlen(shownsets.name(i), 31));
        list_->Append(wxString::Format(" %2d   %s", i, wxString::FromUTF8(name)));
    }
    if (!list_->IsEmpty()) list_->SetSelection(0);
    return true;
}

void Cciflst::OnListDClick(wxCommandEvent&) {
    int sel = list_ ? list_->GetSelection() : wxNOT_FOUND;
    chosen_ = sel == wxNOT_FOUND ? 0 : sel + 1;
    EndModal(kIdOk);
}

void registerimportdialogs() {
    registerdialog("IMPGEN", [] {
        Cimpgen dlg;
        return dlg.Run(initframe) ? 1 : 0;
    });
    registerdialog("CIF_LIST", [] {
        Cciflst dlg;
        return dlg.Run(initframe);
    });
}
