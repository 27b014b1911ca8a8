// The powder settings and the powder reflection lists: program-wide, one
// instance each; the reflection list is built by the space-group library
// (reflection generation, core/sginfo.h) and emptied when a data set gets a new
// space group. Defaults are set by setdefaults.
#pragma once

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
// 2-theta (first wavelength, degrees) up to which reflist[set] holds every
// reflection in range; 0 when nothing was left out for the list limit.
inline double powcomplete[2];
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
