// The data-set chooser "Data Sets in Import File": one line per data set that
// a reader found in a multi-data-set import file.
#pragma once

#include <wx/listbox.h>

#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace cciflstid {
enum CciflstId : int {
    IdBlocks = 18464,
    IdFileName = 18465,
    IdHeading = 18466,
};
}  // namespace cciflstid

class Cciflst : public Validialog {
public:
    // The chosen data set (1-based) on OK or a double click; 0 on Cancel or
    // when the dialog cannot be created. The first line is selected at first;
    // OK with no line selected says so and the dialog stays.
    int Run(wxWindow* parent);
    void CreateControls(wxWindow* parent);
    // The heading "File: <imppath>" and the lines " nn   name", the first
    // one selected.
    bool FillList();
    void OnListDClick(wxCommandEvent& event);

private:
    wxListBox* list_ = nullptr;
    int chosen_ = 0;
    wxDECLARE_EVENT_TABLE();
};

// Registers the import dialogs that the logic code runs by key ("IMPGEN",
// "CIF_LIST"), each with the start-up window as parent.
void registerimportdialogs();
