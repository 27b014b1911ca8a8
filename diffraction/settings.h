// Pattern settings and reflection lists of the powder and precession patterns.
// Program-wide, one instance each; defaults are set by setdefaults.
#pragma once

#include "core/defs.h"
#include "shell/winplace.h"

// One powder reflection.
struct Reflection {
    double d;        // interplanar spacing, angstroms
    double fabs;     // structure-factor modulus
    double phi;      // phase, radians
    double tth[4];   // 2-theta per wavelength, degrees
    double inten[4]; // intensity per wavelength, unnormalised
    int h, k, l;
    int mult;        // multiplicity
};

constexpr int kMaxRefl = 1000;

// Powder settings.
inline double lambda[4];
inline int nlam = 0;
inline double lamwt = 0;
inline double thetamax = 0;
inline int nrefl[2];
inline int maxrefl = 0;
inline int powout = 0;
inline int powgraph = 0;
inline int anode = 0;
inline double fwhm = 0;
inline double tthmax = 0;
inline double tthmin = 0;
inline double vscale = 0;
inline double imax = 0;
inline double xlambda = 0;
inline double betaint = 0;
inline double neulam = 0;
inline int radkind = 0;
inline double linewid = 0;
inline double defb = 0;
inline double degin = 0;
inline int powfit = 0;
inline int powindex = 0;

inline Reflection reflist[2][kMaxRefl];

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
