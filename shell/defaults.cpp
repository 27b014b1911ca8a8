#include "shell/defaults.h"

#include <cstring>

#include "core/bonds.h"
#include "core/defs.h"         // listfontsize
#include "core/import_options.h"
#include "core/helpers.h"
#include "core/powder_settings.h"
#include "core/tempfactor.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "diffraction/settings.h"
#include "formats/options.h"
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // unitmat

namespace {

const char* const kShelxKeywords[] = {
    "ZERR", "SFAC", "DISP", "UNIT", "L.S.", "ACTA", "OMIT", "ANIS", "WGHT", "DFIX", "EXTI", "CONF",
    "FMAP", "PLAN", "HFIX", "EQIV", "RTAB", "MPLA", "FVAR", "LAUE", "REM",  "MORE", "TIME", "EADP",
    "RESI", "MOVE", "AFIX", "LIST", "SIZE", "TEMP", "WPDB", "BOND", "SPEC", "DELU", "CHIV", "SAME",
    "SAMU", "BIND", "FREE", "PART", "SUMP", "SWAT", "BASF", "FRAG", "FEND", "GRID", "MOLE", "TWIN",
    "MERG", "SHEL", "CGLS", "DAMP", "SLIM", "FLAT", "BLOC", "SIMU", "ISOR", "SADI", "CONN", "BUMP",
    "DEFS", "FACE", "EMPI", "HOPE", "DMAT", "SKIP", "$H"};
constexpr int kNumShelxKeywords = int(sizeof kShelxKeywords / sizeof kShelxKeywords[0]);
static_assert(kNumShelxKeywords == 67);

}  // namespace

void setdefaults() {
    char keywords[kNumShelxKeywords][5];
    for (int i = 0; i < kNumShelxKeywords; ++i) copytext(keywords[i], kShelxKeywords[i]);

    cleardata(doc);
    ndecimals = 6;
    copytext(numfmt, "%10.6f");
    copytext(numfmtsp, " %10.6f");
    copytext(psfontname, "Times-Roman");
    psfontfac = 1.0;
    hklcols[0] = 1;
    hklcols[1] = 2;
    hklcols[2] = 3;
    xfmplace = mainplace;
    bondsplace[0] = bondsplace[1] = mainplace;
    powtextplace[0] = powtextplace[1] = mainplace;
    powplace[0] = powplace[1] = mainplace;
    preplace[0] = preplace[1] = mainplace;
    importoptions = ImportOptions{};
    importoptions.nshxcmds = kNumShelxKeywords;
    std::memcpy(importoptions.shxcmds, keywords, sizeof keywords);
    vecsym = 0;
    prlp = 1;
    xftol = 0.4;
    // A transformation that changes nothing until the user enters another.
    unitmat(xmat);
    bondsettings.bondangles = 0;
    bondsettings.bondmax = 2.6;
    bondsettings.ligmax = 3.6;
    bondsettings.anglemax = 2.6;
    exportoptions = ExportOptions{};
    bondsettings.bondsel = 0;
    iset = 0;
    newsymopt = 0;
    findsymtol = 0.00002;
    diffont = textfont;
    copytext(diffont.face, "Times New Roman");
    listfontsize = 9;
    prangle = 30;
    prfact = 1.0;
    prfilm = 60;
    prrad = 5;
    prfitwin = 1;
    praxis[0] = 0;
    praxis[1] = 1;
    praxis[2] = 2;
    prlevel = 0;
    powout = 1;
    anode = 4;
    powgraph = 1;
    fwhm = 0.2;
    tthmax = 60;
    tthmin = 0;
    vscale = 1.0;
    lambda[0] = 1.5418;
    radkind = 0;
    xlambda = 1.075;
    betaint = 0.2;
    prifac = 1.0;
    prgrid = 1;
    linewid = 0;
    defb = 2.0;
    powfit = 0;
    degin = 8.0;
    xfmode = 2;
    prext = 0;
    powindex = 1;
}

