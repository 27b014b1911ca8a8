// Pattern settings of the powder and precession patterns. Program-wide, one
// instance each; defaults are set by setdefaults. The powder settings and the
// reflection list record, which the space-group library returns, are in the core.
#pragma once

#include "core/statename.h"

#include "core/defs.h"             // FontRec
#include "core/powder_settings.h"  // powder settings, Reflection, ReflectionList
#include "core/winplace.h"         // WinPlace

// The precession settings: one value (`presettings`), its members kept under
// their program-wide names as references (`prfact` is `presettings.prfact`, ...),
// so that the record as a whole can be copied, compared and reset.
struct PrecessionSettings {
    double prfact = 0;
    double prfilm = 0;
    double prlam = 0;
    double prangle = 0;
    double prifac = 0;
    int prfitwin = 0;
    int praxis[3] = {};
    int prlevel = 0;
    int prrad = 0;
    int prgrid = 0;
    int prlp = 0;
    int prext = 0;
    int lastpat = 0;

    bool operator==(const PrecessionSettings&) const = default;
};

// The one record of precession settings.
inline PrecessionSettings presettings;

inline double& prfact = presettings.prfact;
inline double& prfilm = presettings.prfilm;
inline double& prlam = presettings.prlam;
inline double& prangle = presettings.prangle;
inline double& prifac = presettings.prifac;
inline int& prfitwin = presettings.prfitwin;
inline auto& praxis = presettings.praxis;
inline int& prlevel = presettings.prlevel;
inline int& prrad = presettings.prrad;
inline int& prgrid = presettings.prgrid;
inline int& prlp = presettings.prlp;
inline int& prext = presettings.prext;
inline int& lastpat = presettings.lastpat;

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

// The pattern labels: the PostScript font name and size factor and the label
// font of the drawings. One value (`labelsettings`), its members kept under
// their program-wide names as references (`diffont` is
// `labelsettings.diffont`, ...); the drawings take it as a parameter.
struct LabelSettings {
    char psfontname[64] = {};
    double psfontfac = 0;
    FontRec diffont = {};
};

// The one record of label settings.
inline LabelSettings labelsettings;

inline auto& psfontname = labelsettings.psfontname;
inline double& psfontfac = labelsettings.psfontfac;
inline FontRec& diffont = labelsettings.diffont;

// Pattern window placements: [0] original atoms, [1] transformed atoms.
TESSARO_STATENAME inline WinPlace powplace[2];
TESSARO_STATENAME inline WinPlace preplace[2];
