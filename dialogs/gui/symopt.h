// The symmetry entry of the current data set (xtal[iset]): symopt opens the
// space-group dialog or the custom-operator dialog by the set's symkind, and
// the choice dialog Csymdlg ("Symmetry Option") when none is chosen. A user who
// declines every choice gets space group P1.
#pragma once

#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace symoptid {
enum SymoptId : int {
    IdOptions = 6053,
};
}  // namespace symoptid

class Csymdlg : public Validialog {
public:
    // 1 for "Space group from table", 4 for "Custom symmetry (xyz)" on OK; the
    // data set's symkind as it was on Cancel; -1 when the window cannot be
    // created.
    int Run(wxWindow* parent);
    void CreateControls(wxWindow* parent, bool fit = true);

private:
    int selection_ = 0;
};

// Runs the symmetry dialogs until the current data set has a symmetry option.
// The dialogs open over parent, or over the main window when parent is null.
// Cancel or Escape in a dialog that was set up, and Escape on a question,
// stop the command with the data set as it was when it started.
void symopt(wxWindow* parent = nullptr);
