// Pattern settings of the powder and precession patterns. Program-wide, one
// instance each; defaults are set by setdefaults. The powder settings and the
// reflection lists, which the space-group library fills, are in the core.
#pragma once

#include "core/defs.h"             // FontRec
#include "core/powder_settings.h"  // powder settings, Reflection, reflist
#include "core/winplace.h"         // WinPlace

// Precession settings.
inline double prfact = 0;
inline double prfilm = 0;
inline double prlam = 0;
inline double prangle = 0;
inline double prifac = 0;
inline int prfitwin = 0;
inline int praxis[3];
inline int prlevel = 0;
inline int prrad = 0;
inline int prgrid = 0;
inline int prlp = 0;
inline int prext = 0;
inline int lastpat = 0;

// True when the three precession axes (horizontal, other in-plane, normal)
// name a, b and c once each. Settings read from a file may hold anything, and
// the drawing indexes its (h, k, l) by them.
inline bool praxesvalid(const int axes[3]) {
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (axes[i] < 0 || axes[i] > 2 || seen[axes[i]]) return false;
        seen[axes[i]] = true;
    }
    return true;
}

// Pattern labels.
inline char psfontname[64];
inline double psfontfac = 0;
inline FontRec diffont;

// Pattern window placements: [0] original atoms, [1] transformed atoms.
inline WinPlace powplace[2];
inline WinPlace preplace[2];

// Wavelengths with which each data set's reflection list was calculated:
// pownlam[set] of them in powlam[set] (set by powcalc; the pattern drawing uses
// them, not the current settings).
inline int pownlam[2];
inline double powlam[2][2];
