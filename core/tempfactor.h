// Temperature-factor conversion between the ORTEP types and the reciprocal cell
// that the conversion needs.
//
// ORTEP types: -1 none; 0 beta (cross terms twice), 1 beta (once), 2 and 3 as 0
// and 1 with base 2; 4 B_ij (twice), 5 B_ij (once); 6 isotropic B; 7 isotropic
// rms amplitude; 8 U_ij (twice), 9 U_ij (once); 10 isotropic U.
#pragma once

#include "core/constants.h"  // kEightPiSq

struct AtomSite;
struct CrystalDataSet;

// The temperature-factor choices of the export options that the conversion
// reads (edited by the export dialog, kept in the settings archive; the whole
// record is ExportOptions, formats/options.h).
struct TfOptions {
    int tfanipref = 0;  // aniso form: 0 U, 1 beta
    int tfisopref = 0;  // iso form: 0 U, 1 B
    int tfmode = 0;     // 0 keep current form, 1 convert iso/iso aniso/aniso, 2 all iso, 3 all aniso

    bool operator==(const TfOptions&) const = default;
};

// A converted temperature factor: its ORTEP type (-1 when the atom has none),
// and the isotropic value or the six anisotropic values in the order 11, 22,
// 33, 12, 13, 23 (the other form's values are zero).
struct TfValues {
    int type = -1;
    double iso = 0;
    double ani[6] = {0, 0, 0, 0, 0, 0};
};

// Converts the temperature factor of atom `at` of data set d to the ORTEP
// type `target` (negative: chosen by the options opts, -2 preferring the aniso
// form under "Keep current form") and returns the values and the resulting
// type. Needs d's recip (reccell) for the beta types and for converting
// between isotropic and anisotropic forms.
TfValues tfconv(const CrystalDataSet& d, const AtomSite& at, int target, const TfOptions& opts);
// The same for a fixed ORTEP type (target 0 to 10), which no option changes.
TfValues tfconv(const CrystalDataSet& d, const AtomSite& at, int target);

// Computes d.recip from d's cell: a*, b*, c*, cos alpha*, cos beta*,
// cos gamma*, a*^2, b*^2, c*^2, a*b*, a*c*, b*c*.
void reccell(CrystalDataSet& d);
// The same values of a cell (edges, angles in radians) into r, for a
// calculation that leaves the data set as it is.
void reccell(const double cell[6], double r[12]);
