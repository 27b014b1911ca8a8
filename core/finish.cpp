#include "core/finish.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/sgservices.h"
#include "core/transform_settings.h"
#include "core/ui.h"
#include "core/textutil.h"  // copytext, squeeze
#include "core/matrix.h"  // inv3

namespace {

// Makes d the space group P 1 of Cartesian atoms as a whole: symbols, number,
// lattice, the one identity line ("X,Y,Z; "), acentric, no operator matrices.
// Unlike the dialogs' P1 default (setp1default, dialogs/symdefault.h) it leaves
// the symmetry choice (table entry, symbol source, kind) as the reader set it.
void setp1cartesian(CrystalDataSet& d) {
    copytext(d.hmsymbol, "P1");
    copytext(d.hallsymbol, "P 1");
    copytext(d.sgnumtext, "1");
    copytext(d.pgschoen, "C1");
    copytext(d.pgsymbol, "1");
    copytext(d.lattice, "P");
    d.sgnumber = 1;
    d.latcode = LatP;
    d.nsymline = 1;
    copytext(d.symline[0], "X,Y,Z; ");
    d.acentric = 1;
    d.invoffset = 0;
    d.nmat = 0;
    d.matvalid = 0;
}

bool diagonal_not_unit(const double m[3][3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(m[i][i] - 1) > postol)) return false;
    return true;
}

// Prepares the transformation from Cartesian to crystal coordinates: the
// fractionalisation matrix is inverted in place, xmat becomes the inverse and
// pretrans its translations. A singular matrix is reported and left as it was.
bool setupcartesian(double mat[3][3], const double tr[3], const char* hmsymbol) {
    if (!inv3(mat)) {
        msgbox("The Cartesian-crystal conversion matrix is singular - no transformation set up",
               "Message");
        return false;
    }
    std::memcpy(xmat, mat, sizeof xmat);
    for (int i = 0; i < 3; ++i) pretrans[i] = tr[i];
    copytext(xtal[1].hmsymbol, hmsymbol);
    // The atoms stay Cartesian in data set 0: its symmetry is P1, whatever the
    // file's group, which the transformed set takes.
    setp1cartesian(xtal[0]);
    xtal[1].symkind = SymFromSymbol;
    return true;
}

}  // namespace

void finishimport(bool useops, ImportHeader h) {
    CrystalDataSet& d = xtal[0];
    reportsymdropped();
    if (natin <= 0) msgbox("No atoms found in import file", "Message");
    else mergedups();

    if (h.cartsym != 0) {
        h.carttext[sizeof h.carttext - 1] = 0;
        msgbox(std::string("This file uses Cartesian symmetry, from the file ") + h.carttext +
                   " - this symmetry will be ignored",
               "Message");
    }
    if (h.nonperiodic[0] || h.nonperiodic[1] || h.nonperiodic[2] || h.molkind == 6)
        msgbox("This structure is drawn by MOLYX as a polymer or molecule - may not be suitable as a crystal",
               "Message");

    d.sgnumber = h.sgnumber;
    d.acentric = h.acentric;
    d.rhombaxes = h.rhombaxes;
    d.latcode = h.latcode;
    d.uniqueaxis = h.uniqueaxis;
    d.pgnumber = h.pgnumber;
    d.invoffset = h.invoffset;
    // The header's texts are copied within their own sizes, terminated.
    std::memset(d.lattice, 0, sizeof d.lattice);
    std::memcpy(d.lattice, h.lattice, sizeof h.lattice);
    d.lattice[sizeof h.lattice] = 0;
    auto copyfield = [](char* dst, std::size_t n, const char* src, std::size_t srcn) {
        std::size_t len = strnlen(src, srcn);
        if (len >= n) len = n - 1;
        std::memcpy(dst, src, len);
        dst[len] = 0;
    };
    copyfield(d.hmsymbol, sizeof d.hmsymbol, h.hmsymbol, sizeof h.hmsymbol);
    copyfield(d.hallsymbol, sizeof d.hallsymbol, h.hallsymbol, sizeof h.hallsymbol);
    copyfield(d.sgnumtext, sizeof d.sgnumtext, h.sgnumtext, sizeof h.sgnumtext);
    copyfield(d.pgschoen, sizeof d.pgschoen, h.pgschoen, sizeof h.pgschoen);
    copyfield(d.pgsymbol, sizeof d.pgsymbol, h.pgsymbol, sizeof h.pgsymbol);
    copyfield(title, sizeof title, h.title, sizeof h.title);

    if (h.cellfound) {
        for (int i = 0; i < 3; ++i) {
            d.cell[i] = h.cell[i];
            d.cell[i + 3] = h.cell[i + 3] * degtorad;
        }
    } else {
        msgbox("Unit-cell not found - Cartesian axes will be used", "Message");
    }
    axesfromcell();
    if (h.axestype > AxesNone) d.axestype = h.axestype;
    if (h.rhombaxes > 0) d.rhombaxes = h.rhombaxes - 1;
    if (d.latcode < LatP) {
        d.lattice[0] = d.hmsymbol[0];
        d.lattice[1] = 0;
        d.latcode = latcodeof(d.lattice);
    }
    // An axis without lattice translations (a molecule's, a slab's) stays so:
    // atoms whole cells apart along it are other atoms, for the merge below
    // and for every expansion of the set.
    for (int c = 0; c < 3; ++c) d.nonperiodic[c] = h.nonperiodic[c] ? 1 : 0;
    if (d.rhombaxes != 0) {
        copytext(d.lattice, "P");
        d.latcode = LatP;
    }

    if (h.hasops && (symsrc == 0 || useops)) {
        d.symkind = SymCustom;
        d.nmat = 0;
        symmats();
        if (!d.hmsymbol[0]) sgfromxyz();
    } else {
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", d.sgnumber);
        int source = -1;
        if (d.hallsymbol[0]) {
            source = 1;
        } else if (d.hmsymbol[0]) {
            squeeze(d.hmsymbol, true, true, false, 16);
            if (d.hmsymbol[0]) source = 0;
        }
        if (source < 0 && d.sgnumber >= 1 && d.sgnumber <= 232) source = 2;
        if (source < 0) {
            msgbox("Insufficient information to assign symmetry - default P1 will be used", "Message");
            // P1 itself: the identity operator, acentric, so that expansion, bonds
            // and patterns have the symmetry they need.
            copytext(d.hmsymbol, "P1");
            copytext(d.hallsymbol, "P 1");
            copytext(d.sgnumtext, "1");
            d.nsymline = 1;
            copytext(d.symline[0], "X,Y,Z; ");
            d.acentric = 1;
            d.invoffset = 0;
            d.matvalid = 0;
        } else {
            d.symsource = source;
            std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", d.sgnumber);
            assignsg(source);
        }
    }

    char headersymbol[sizeof h.hmsymbol + 1];
    copyfield(headersymbol, sizeof headersymbol, h.hmsymbol, sizeof h.hmsymbol);

    // Atoms in Cartesian coordinates on the unit "cell" of 1 x 1 x 1 A: a PDB
    // entry's, an mmCIF file's, any file whose header gives unit Cartesian
    // axes. Their symmetry is P 1, whatever group the file names (it only
    // names the set the conversion would make).
    const bool cartesianatoms = ifmt == FmtPdb || h.axestype == AxesUnitCartesian;
    // Files whose occupancies are per general position: SHELX, DBWS, LHPM,
    // RIETAN and FULLPROF.
    const bool pergeneral =
        ifmt == FmtShelx || ifmt == FmtDbws || ifmt == FmtLhpm || ifmt == FmtRietan || ifmt == FmtFullprof;

    // Atoms that a file lists at symmetry-equivalent positions (many programs
    // list every atom of the cell beside the operators, a refinement lists a
    // methyl group's hydrogens at a third each) are one site. Never along an
    // axis without lattice translations, and not for Cartesian atoms.
    if (natin > 1 && !cartesianatoms) mergeequivalent(pergeneral);

    if (pergeneral) scaleocc();
    if (cartesianatoms && ifmt != FmtPdb) setp1cartesian(d);

    if (ifmt == FmtPdb) {
        // A PDB file's atoms are Cartesian: data set 0 is P1.
        setp1cartesian(d);
        double scale[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) scale[i][j] = pdbscale[3 + i * 3 + j];
        if (diagonal_not_unit(scale) &&
            askbox("Set up transformation matrix for Cartesian-crystal conversion?", "",
                   Buttons::YesNo) == Answer::Yes) {
            if (setupcartesian(scale, pdbscale, headersymbol))
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) pdbscale[3 + i * 3 + j] = scale[i][j];
        }
        return;
    }

    if (ifmt == FmtCif) {
        if (h.hascartmat && diagonal_not_unit(h.cartmat)) {
            if (askbox("This file appears to be an mmCIF file with Cartesian coordinates\n"
                       "Set up transformation matrix for Cartesian-crystal conversion?",
                       "", Buttons::YesNo) == Answer::Yes)
                setupcartesian(h.cartmat, h.carttrans, headersymbol);
            return;
        }
        if (pdbcif) msgbox("This is apparently a PDB/mmCIF file - it will be treated as a molecule", "Message");
    }
}
