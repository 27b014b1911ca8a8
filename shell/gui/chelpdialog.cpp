#include "shell/gui/chelpdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/gui/guiglobals.h"

Chelpdialog::Chelpdialog() = default;

bool Chelpdialog::Run(wxWindow* parent, const wxString& message, const std::string& helpkey) {
    if (!Create(parent, wxString(), helpkey)) return false;
    CreateControls(this, message);
    Centre(wxBOTH);
    return RunModal() == kIdOk;
}

void Chelpdialog::CreateControls(wxWindow* parent, const wxString& message) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, kIdHelp, "Help", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    buttons->Add(new wxButton(parent, kIdCancel, "Cancel", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    buttons->Add(new wxButton(parent, kIdOk, "OK", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, 18462, message, wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL),
             0, wxALIGN_CENTER | wxALL, 5);
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    parent->SetAutoLayout(true);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
