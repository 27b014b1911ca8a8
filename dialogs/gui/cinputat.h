// The atom-site dialog "Input Atom Data": label, type number, coordinates,
// temperature factor, vector and site occupants of the input atoms of data
// set 0, one atom at a time, with Last and Next stepping through the array
// (Next on the last atom appends one). The atom array is written on each
// confirmed step and by OK.
#pragma once

#include "core/xtal.h"  // AtomSite
#include "ui/validialog.h"

// The control ids of the dialog's layout.
namespace cinputatid {
enum CinputatId : int {
    IdOccupants = 6002,
    IdOccupantsCaption = 6003,
    IdHeading = 6008,
    IdCoef11 = 6010,
    IdCoef22 = 6011,
    IdCoef33 = 6012,
    IdCoef12 = 6013,
    IdCoef13 = 6014,
    IdCoef23 = 6015,
    IdAddOccupant = 6018,
    IdLabel = 6079,
    IdType = 6080,
    IdX = 6081,
    IdY = 6082,
    IdZ = 6083,
    IdLast = 6084,
    IdNext = 6085,
    IdEditOccupant = 6086,
    IdDeleteOccupant = 6087,
    IdOrtepType = 6088,
    IdVector = 6089,
    IdVectorX = 6090,
    IdVectorY = 6091,
    IdVectorZ = 6092,
    IdVectorLength = 6093,
    IdSpacer = 6156,
};
}  // namespace cinputatid

class wxListBox;
class wxCommandEvent;

class Cinputat : public Validialog {
public:
    // Shows input atom atom (0-based); newatom is true when the caller has
    // just appended it. True on OK; false on Cancel (an appended atom on show
    // is dropped), when the window cannot be created, and for an index outside
    // the array (no dialog is shown then). OK and Yes to the save question
    // refuse an atom that names no element. Cancel, and No to the save
    // question, give the atom on show back as it was shown, its occupant
    // edits included; atoms saved on the way stay saved.
    bool Run(int atom, bool newatom, wxWindow* parent);
    void CreateControls(wxWindow* parent);
    void LoadAtom();
    // Writes the fields into the atom (and its first occupant).
    bool StoreAtom();
    // Reads the fields; true when they differ from the stored atom.
    bool IsChanged();
    void UpdateTitle();

    void OnOccupantDClick(wxCommandEvent& event);
    void OnLast(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnAddOccupant(wxCommandEvent& event);
    void OnDeleteOccupant(wxCommandEvent& event);
    void OnEditOccupant(wxCommandEvent& event);

private:
    // Reads the fields into the members before a step; a field that does not
    // hold a valid value is reported and the step is refused.
    bool ReadForStep();
    // Reloads the fields from the atom now shown.
    void ShowAtom();
    // Whether the atom as the fields would store it names an element (a type
    // number of one, or an element symbol in its first occupant or label);
    // when not, says so and puts the keyboard in the type field.
    bool NamesElement();

    wxListBox* list_ = nullptr;
    wxString label_;
    int type_ = 0;
    double xyz_[3] = {};
    double coef_[6] = {};
    int ortep_ = -1;
    bool hasvec_ = false;
    double veclen_ = 0;
    double vec_[3] = {};
    int atom_ = 0;
    int newcount_ = 0;
    bool pending_ = false;
    bool occedited_ = false;  // an occupant was edited, added or deleted
    int delindex_ = -1;
    // The atom on show as it was shown or last stored: what Cancel and No give
    // back (the occupant dialogs write into the atom at once).
    AtomSite kept_{};
    wxDECLARE_EVENT_TABLE();
};
