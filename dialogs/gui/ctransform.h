// The dialog "Transform": the transformation settings (conversion matrix,
// translations, symmetry of the new cell, apply mode, tolerances, decimals and
// the HKL index columns), its buttons for the matrix and the symmetry, and the
// start of the transformation on OK.
#pragma once

#include <string>

#include "ui/validialog.h"
#include "core/xtal.h"  // CrystalDataSet

// The control ids of the dialog's layout.
namespace ctransformid {
enum CtransformId : int {
    IdStatic = 6001,
    IdCellSymmetry = 6007,
    IdFindsymLabel = 6008,
    IdFindsymTolerance = 6010,
    IdDecimals = 6013,
    IdColumnH = 6014,
    IdColumnK = 6015,
    IdColumnL = 6021,
    IdMatrix = 6031,
    IdPreTrans0 = 6040,
    IdPreTrans1 = 6041,
    IdPreTrans2 = 6042,
    IdMatrixTrans = 6043,
    IdTolerance = 6046,
    IdPostTrans = 6047,
    IdClear = 6050,
    IdStandard = 6051,
    IdTransformHkl = 6052,
    IdApplyTo = 6053,
    IdSymmetry = 6054,
    IdVectorSymmetry = 6055,
    IdVectorLabel = 6056,
    IdInvert = 6155,
};
}  // namespace ctransformid

class wxCommandEvent;

class CTransform : public Validialog {
public:
    // True when the dialog ended with Transform and the transformation was
    // started; false, storing nothing, on Cancel or when the window cannot be
    // created (Cancel also gives back data set 1 and the settings that its
    // buttons changed meanwhile).
    bool Run(wxWindow* parent);
    void CreateControls(wxWindow* parent, bool fit);
    // Settings to the working copies; the standard-matrix selection to none.
    void LoadSettings();
    // Working copies to the settings, with the index columns checked, the
    // number formats rebuilt and, for "No symmetry", data set 1 set to P1.
    void StoreSettings();
    // Derives xmatinv and the listing name and runs the apply mode; false when
    // the user stopped the run at its question (the document is then given
    // back as it was before the run).
    bool DoTransform();
    void SetSymmetryLabel();

    void OnSymmetry(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnStandardMatrix(wxCommandEvent& event);
    void OnInvertMatrix(wxCommandEvent& event);
    void OnTransformHkl(wxCommandEvent& event);
    // The translation-only run (apply mode 0).
    int TranslateOnly(const char* listname);

private:
    // After Clear, a standard matrix and Invert: every field shows its stored
    // value again.
    void Reload();

    double mat_[3][3] = {};
    double pretrans_[3] = {};   // post-matrix translation
    double mattrans_[3] = {};   // pre-matrix translation
    double tol_ = 0;
    double posttrans_[3] = {};  // pre-symmetry translation
    int stdsel_ = -1;
    int mode_ = 0;
    bool vecsym_ = false;
    int col1_ = 1, col2_ = 2, col3_ = 3;
    int decimals_ = 6;
    int symchoice_ = 1;
    double findsymtol_ = 0;
    wxDECLARE_EVENT_TABLE();
};

// The listing a transformation writes: the document's file with the listing
// extension, or, before it has one, its name in the program folder.
std::string transformlisting();

// The second item of the symmetry choice: data set 1's specified symmetry, or
// a text that says none is specified.
wxString symmetrylabel(const CrystalDataSet& d);
