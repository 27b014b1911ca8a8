// The powder settings (program-wide, one instance; defaults are set by
// setdefaults) and the record of a calculated powder reflection list, which the
// space-group library's reflection generation (core/sginfo.h) returns.
#pragma once

#include <vector>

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

// A calculated powder reflection list of one data set: the reflections by
// descending spacing, the angle up to which it is complete and the wavelengths
// it was calculated with (the pattern drawing and its read-out take these, not
// the current settings). The calculation returns it; the windows keep the last
// one of each data set.
struct ReflectionList {
    std::vector<Reflection> refl;
    // 2-theta (first wavelength, degrees) up to which refl holds every
    // reflection in range; 0 when nothing was left out for the list limit.
    double complete = 0;
    // The wavelengths: nlam (0 before any calculation, else 1 or 2) of lambda.
    int nlam = 0;
    double lambda[2] = {0, 0};

    int count() const { return int(refl.size()); }
};

// The last calculated list of each data set (0 original, 1 transformed atoms).
struct PowderLists {
    ReflectionList set[2];

    ReflectionList& operator[](int s) { return set[s == 1 ? 1 : 0]; }
    const ReflectionList& operator[](int s) const { return set[s == 1 ? 1 : 0]; }
    // Both lists emptied (a new document).
    void clear() { set[0] = set[1] = ReflectionList{}; }
};
