// The main window's client area: the file path, title, symmetry and cell of
// data set 0, the list of input atoms with the selected atom's details, and the
// buttons of the structure commands. UpdateFields copies the document into the
// panel, StoreFields the panel back into the document.
#pragma once

#include <wx/listbox.h>

#include "ui/validialog.h"

class MainFrame;

enum : int {
    kIdCellLabel = 6001,
    kIdAtomList = 6002,
    kIdAtomCaption = 6003,
    kIdTfLine = 6004,
    kIdVecLine = 6005,
    kIdTransform = 6006,
    kIdSymButton = 6007,
    kIdSymLabel = 6008,
    kIdCellA = 6010,  // a b c alpha beta gamma: 6010..6015
    kIdEdit = 6016,
    kIdDelete = 6017,
    kIdAdd = 6018,
    kIdBondsButton = 6019,
    kIdPanelHelp = 6020,
    kIdTitle = 6021,
    kIdFileLabel = 6022,
    kIdNewToOldButton = 6023,
    kIdExpand = 6024,
};

class MainPanel : public Valipanel {
public:
    // owner: the main window whose listings and pattern windows the panel's
    // commands show and close (null: a panel alone, which shows none of them).
    MainPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              const wxString& name, MainFrame* owner = nullptr);

    // Document to panel: lists every input atom and makes data set 0 current.
    void UpdateFields();
    // Panel to document (data set 0's cell and the title): afterwards the
    // document holds what every field shows. A field that shows the document's
    // value keeps it whole; any other text is taken. False, storing nothing,
    // when a typed text is refused (not a number, an edge or angle that makes
    // no cell): its message is shown and it keeps the focus and its text.
    bool StoreFields();
    // The "File:" line: the document's file path.
    void ShowFileName();
    // Lists the input atoms first .. last - 1.
    void FillAtomList(int first, int last);
    // The detail lines of the selected atom iatsel.
    void ShowSelectedAtom();
    // The selected row as an atom index (firstrow added); -1 without selection.
    int SelectedAtom() const;

    void OnListSelect(wxCommandEvent&);
    void OnListDClick(wxCommandEvent& event);
    // A text change of the title or a cell field: the document is modified.
    void OnCellText(wxCommandEvent&);
    void OnSymmetry(wxCommandEvent&);
    void OnNewToOld(wxCommandEvent& event);
    void OnBonds(wxCommandEvent&);
    void OnTransform(wxCommandEvent&);
    void OnAdd(wxCommandEvent&);
    void OnDelete(wxCommandEvent&);
    void OnEdit(wxCommandEvent&);
    void OnExpand(wxCommandEvent&);
    void OnHelp(wxCommandEvent&);

    wxListBox* atomlist() const { return atomlist_; }
    int nrows() const { return nrows_; }
    int firstrow() const { return firstrow_; }
    double cellvals[6] = {};
    wxString titletext;

private:
    MainFrame* owner_;
    wxListBox* atomlist_ = nullptr;
    int nrows_ = 0;
    int firstrow_ = 0;
    int lastrow_ = 0;
    int pagesize_ = 2000;
    // True while the panel writes the document into its fields.
    bool showing_ = false;
    wxDECLARE_EVENT_TABLE();
};
