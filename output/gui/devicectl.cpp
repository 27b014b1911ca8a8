#include "output/gui/devicectl.h"

#include <wx/button.h>
#include <wx/radiobox.h>

#include "output/gui/unitbox.h"
#include "ui/guiglobals.h"
#include "ui/validialog.h"  // kIdOk, kIdCancel, kIdHelp

wxBoxSizer* buttoncolumn(wxWindow* parent) {
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(parent, kIdOk, "OK", wxDefaultPosition, btnsize), 0, wxALL, 2);
    buttons->Add(new wxButton(parent, kIdCancel, "Cancel", wxDefaultPosition, btnsize), 0, wxALL, 2);
    buttons->Add(new wxButton(parent, kIdHelp, "Help", wxDefaultPosition, btnsize), 0, wxALL, 2);
    return buttons;
}

wxRadioBox* makeunitbox(wxWindow* parent, const wxString& label, int n, const wxString* items, int id) {
    unitbox = new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, n, items, 1, wxRA_SPECIFY_COLS);
    return unitbox;
}
