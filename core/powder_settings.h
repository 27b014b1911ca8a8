// The powder settings and the powder reflection lists: program-wide, one
// instance each; the reflection list is built by the space-group library
// (reflection generation, core/sginfo.h) and emptied when a data set gets a new
// space group. Defaults are set by setdefaults.
#pragma once

#include "core/statename.h"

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

// The powder settings: one value (`powsettings`), its members kept under their
// program-wide names as references (`lambda` is `powsettings.lambda`, ...), so
// that the record as a whole can be copied, compared and reset
// (`powsettings = {}`).
struct PowderSettings {
    double lambda[4] = {};
    int nlam = 0;
    double lamwt = 0;
    double thetamax = 0;
    int maxrefl = 0;
    int powout = 0;
    int powgraph = 0;
    int anode = 0;
    double fwhm = 0;
    double tthmax = 0;
    double tthmin = 0;
    double vscale = 0;
    double imax = 0;
    double xlambda = 0;
    double betaint = 0;
    double neulam = 0;
    int radkind = 0;
    double linewid = 0;
    double defb = 0;
    double degin = 0;
    int powfit = 0;
    int powindex = 0;

    bool operator==(const PowderSettings&) const = default;
};

// The one record of powder settings.
inline PowderSettings powsettings;

inline auto& lambda = powsettings.lambda;
inline int& nlam = powsettings.nlam;
inline double& lamwt = powsettings.lamwt;
inline double& thetamax = powsettings.thetamax;
inline int& maxrefl = powsettings.maxrefl;
inline int& powout = powsettings.powout;
inline int& powgraph = powsettings.powgraph;
inline int& anode = powsettings.anode;
inline double& fwhm = powsettings.fwhm;
inline double& tthmax = powsettings.tthmax;
inline double& tthmin = powsettings.tthmin;
inline double& vscale = powsettings.vscale;
inline double& imax = powsettings.imax;
inline double& xlambda = powsettings.xlambda;
inline double& betaint = powsettings.betaint;
inline double& neulam = powsettings.neulam;
inline int& radkind = powsettings.radkind;
inline double& linewid = powsettings.linewid;
inline double& defb = powsettings.defb;
inline double& degin = powsettings.degin;
inline int& powfit = powsettings.powfit;
inline int& powindex = powsettings.powindex;

// The powder reflection lists, built from the settings: reflection counts per
// data set and the reflections.
TESSARO_STATENAME inline int nrefl[2];
// 2-theta (first wavelength, degrees) up to which reflist[set] holds every
// reflection in range; 0 when nothing was left out for the list limit.
TESSARO_STATENAME inline double powcomplete[2];
TESSARO_STATENAME inline Reflection reflist[2][kMaxRefl];
