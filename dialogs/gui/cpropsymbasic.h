// The space-group dialog "Space Group Symmetry": the space group of the current
// data set from a Hermann-Mauguin symbol, a Hall symbol or a number, typed or
// taken from the list read from HALL.DAT.
#pragma once

#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace cpropsymbasicid {
enum CpropsymbasicId : int {
    IdListCaption = 6008,
    IdHmSymbol = 6010,
    IdNumber = 6011,
    IdVolume = 6026,
    IdChangeOption = 6059,
    IdHallSymbol = 6062,
    IdSettings = 6063,
    IdSelect = 6065,
    IdFromHm = 6158,
    IdFromHall = 6159,
    IdFromNumber = 6160,
};
}  // namespace cpropsymbasicid

class wxListBox;
class wxCommandEvent;

class Cpropsymbasic : public Validialog {
public:
    // True when the space group was set from the chosen field; false on
    // Cancel, on "Change Option" and when the window cannot be created; the
    // data set then stays as it was, but for symkind 0 after "Change Option".
    // A symbol that is refused (its message has been shown) leaves the set as
    // it was and the dialog open, with the symbol selected in its field to be
    // typed again.
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);
    // Fills the list from HALL.DAT and selects the set's current group; false
    // (after a message) when the file cannot be opened.
    bool LoadHallList();

    // OK: sets the space group up from the chosen field and ends the dialog,
    // or keeps it open when the symbol is refused.
    void OnOk(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnSource(wxCommandEvent& event);
    void OnChangeOption(wxCommandEvent& event);
    void OnNothing(wxCommandEvent& event);

private:
    // Sets the space group of the current set up from the chosen field; false,
    // with the set as it was, when the symbol is refused.
    bool Apply();

    wxListBox* list_ = nullptr;
    wxString hmtext_;
    wxString numtext_;
    wxString halltext_;
    int source_ = 0;  // 0 Hermann-Mauguin, 1 Hall, 2 number
    int volsel_ = 0;  // 1 - volchoice
    wxDECLARE_EVENT_TABLE();
};
