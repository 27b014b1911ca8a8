/*
 * Gives the current data set a symmetry option through a loop of dialogs, and defines the two-item
 * choice dialog that the loop falls back on. Each pass reads the set's symkind. Kinds 1 and 11
 * open Cpropsymbasic and kind 4 opens Csymcu. A set still at SymNone gets Csymdlg, and its answer
 * is written to symkind before the next pass. A full copy of the set and iatsel is taken before
 * the first pass, and the leave lambda writes it back.
 */
#include "dialogs/gui/symopt.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include <memory>

#include "core/ui.h"
#include "core/xtal.h"
#include "dialogs/gui/cpropsymbasic.h"
#include "dialogs/gui/csymcu.h"
#include "dialogs/symdefault.h"
#include "ui/apphooks.h"  // mainwindow
#include "ui/guiglobals.h"

using namespace symoptid;

int Csymdlg::Run(wxWindow* parent) {
    const int was = xtal[iset].symkind;
    // Kinds 2 and above preselect the custom item; e.g. symkind 4 gives selection 1, and symkind 1
    // gives 0.
    selection_ = was >= 2 ? 1 : 0;
    if (!Create(parent, "Symmetry Option", "SYMMETRY")) return -1;
    CreateControls(this, true);
    AddRadioValidator(IdOptions, &selection_);
    if (RunModal() != kIdOk) return was;
    // The radio validator has filled selection_ by now: item 0 maps to kind 1 and item 1 to kind
    // 4, the two kinds that symopt dispatches on.
    return selection_ > 0 ? 4 : 1;
}

void Csymdlg::CreateControls(wxWindow* parent, bool fit) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxString items[] = {"Space group from table", "Custom symmetry (xyz)"};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxRadioBox(parent, IdOptions, "Symmetry options", wxDefaultPosition, wxDefaultSize, 2,
                            items, 1, wxRA_SPECIFY_COLS),
             0, wxALIGN_CENTER | wxALL, bordersize);
    top->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, kIdOk, "OK", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    buttons->Add(new wxButton(parent, kIdCancel, "Cancel", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    buttons->Add(new wxButton(parent, kIdHelp, "Help", wxDefaultPosition, btnsize), 0,
                 wxALIGN_CENTER | wxALL, 2);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    parent->SetSizer(top);
    if (fit) {
        top->Fit(parent);
        top->SetSizeHints(parent);
    }
}

void symopt(wxWindow* parent) {
    if (!parent) parent = mainwindow;
    CrystalDataSet& d = xtal[iset];
    // The set as it was: Cancel or Escape at any step gives it back whole.
    const auto before = std::make_unique<CrystalDataSet>(d);
    const int selbefore = iatsel;
    auto leave = [&] {
        d = *before;
        iatsel = selbefore;
    };
    for (;;) {
        // Each dialog lives for one pass; only one exists at a time.
        const int kind = d.symkind;
        bool ran = false, set = false;
        if (kind == 1 || kind == 11) {
            Cpropsymbasic dlg;
            set = dlg.Run(parent);
            ran = true;
        } else if (kind == 4) {
            Csymcu dlg;
            set = dlg.Run(parent);
            ran = true;
        }
        if (set) return;
        // No dialog stored a symmetry. A kind with no dialog of its own (not 1, 11 or 4) returns
        // untouched, since ran is false. A SymNone set goes on to the choice, whether it started
        // that way or a dialog left it so.
        if (d.symkind != SymNone) {
            // Cancelled (or refused) in the dialog: nothing of the command stays.
            if (ran) leave();
            return;
        }
        int choice;
        {
            Csymdlg dlg;
            choice = dlg.Run(parent);
        }
        if (choice > 0) {
            // E.g. choosing the custom item makes symkind 4, so the next pass opens Csymcu.
            d.symkind = choice;
            continue;
        }
        // Yes leaves the loop with P1, No chooses again; Escape stops the
        // command.
        const Answer a = askbox("A symmetry option must be selected - do you want to select space group P1 ?",
                                "", Buttons::YesNo);
        if (a == Answer::Cancel) return leave();
        if (a == Answer::Yes) break;
    }
    // Reached only by Yes on the question.
    setp1default(d);
}
