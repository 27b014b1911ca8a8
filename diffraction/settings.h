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
