// The text of the "Transformed Data" listing: its head, the old and new cells, the
// matrix and translations, the clashes met while filling the new cell and the atom
// lists. The arithmetic that fills the new data set is core/transform.cpp.
#include "core/transform_listing.h"

#include <cstdio>

#include "core/defs.h"
#include "core/document.h"
#include "core/textutil.h"  // datetime
#include "core/transform.h"
#include "core/transform_settings.h"
#include "core/xtal.h"

namespace {

void writecell(std::FILE* f, const double* c, double volume) {
    std::fprintf(f, " a = %f, b = %f, c = %f\n alpha = %f, beta = %f, gamma = %f\n", c[0], c[1], c[2],
                 c[3] / degtorad, c[4] / degtorad, c[5] / degtorad);
    std::fprintf(f, " volume = %f", volume);
}

const char* sourcelabel(int source) { return inat[2][source - 1].label; }

}  // namespace

void writehead(std::FILE* f, const char* modeline) {
    char date[9] = "", time[9] = "";
    datetime(time, date);
    std::fprintf(f, "%s %s  Date: %12s  Time: %12s", listnames.verstext.c_str(), listnames.verdate.c_str(), date,
                 time);
    std::fprintf(f, "\nFile: %s\n", docstate.curfile.c_str());
    std::fputs(modeline, f);
}

namespace translist {

void writeoldcell(std::FILE* f, double vold) {
    std::fputs("\n Old unit cell parameters:\n\n", f);
    writecell(f, xtal[0].cell, vold);
    std::fputs("\n", f);
    if (xtal[0].symkind == SymFromSymbol)
        std::fprintf(f, " Old Symmetry - Space group: %s\n", xtal[0].hmsymbol);
    else if (xtal[0].symkind == SymCustom)
        std::fprintf(f, " Old Symmetry - Custom: %s\n", xtal[0].hmsymbol);
}

void writematrix(std::FILE* f) {
    std::fprintf(f, "\n Pre-matrix translations: %8.3f  %8.3f  %8.3f\n", mattrans[0], mattrans[1],
                 mattrans[2]);
    std::fputs("\n Conversion matrix:\n\n", f);
    for (int i = 0; i < 3; ++i) std::fprintf(f, " %8.3f  %8.3f  %8.3f\n", xmat[i][0], xmat[i][1], xmat[i][2]);
    std::fprintf(f, "\n Post-matrix translations: %8.3f  %8.3f  %8.3f\n", pretrans[0], pretrans[1],
                 pretrans[2]);
}

void writenewcell(std::FILE* f, double vnew, double ratio) {
    std::fputs("\n New unit cell parameters:\n\n", f);
    writecell(f, xtal[1].cell, vnew);
    std::fprintf(f, ", vol. ratio = %6.2f\n", ratio);
}

void writenewsymmetry(std::FILE* f) {
    if (xtal[1].symkind == SymFromSymbol)
        std::fprintf(f, " New Symmetry - Space group: %s\n", xtal[1].hmsymbol);
    else if (xtal[1].symkind == SymCustom)
        std::fprintf(f, " New Symmetry - Custom: %s\n", xtal[1].hmsymbol);
}

void listnewinput(std::FILE* f) {
    std::fputs("\n Symmetry-unique atoms in new unit cell (crystal coordinates)\n"
               "                  Type               Coordinates \n\n",
               f);
    for (int n = 0; n < natnew; ++n) {
        const AtomSite& a = inat[1][n];
        std::fprintf(f, "    %4d  %6.6s  %4d", n + 1, a.label, a.type);
        std::fputs("  ", f);
        for (int c = 0; c < 3; ++c) std::fprintf(f, numfmt, a.xyz[c]);
        std::fputs("\n", f);
    }
}

void listexpansion(std::FILE* f, bool newcell, const ExpansionNotes& notes, const CellAtom* cell, int ncell,
                   const AtomSite* atoms) {
    for (const auto& [atom, op] : notes.notincell) std::fprintf(f, "   Atom %d Sym. elem. %d  not in cell\n", atom, op);
    if (notes.full >= 0) std::fprintf(f, "New allocation for unit cell failed: %d \n", notes.full);
    if (ncell == 0) return;
    std::fputs(newcell ? "\n All atoms in new unit cell (crystal coordinates)\n"
                       : "\n All atoms in old unit cell (crystal coordinates)\n",
               f);
    std::fputs("              Input   Type           Coordinates", f);
    bool anyvec = false;
    for (int k = 0; k < ncell; ++k) anyvec = anyvec || cell[k].hasvec;
    if (anyvec) std::fputs("               Vector         Length", f);
    std::fputs("\n\n", f);
    for (int k = 0; k < ncell; ++k) {
        const CellAtom& ca = cell[k];
        const AtomSite& src = atoms[ca.source - 1];
        std::fprintf(f, " %4d %6.6s  %4d  %4d", k + 1, src.label, ca.source, ca.type);
        std::fputs("  ", f);
        for (int c = 0; c < 3; ++c) std::fprintf(f, numfmt, ca.xyz[c]);
        if (ca.hasvec)
            std::fprintf(f, " %7.3f %7.3f %7.3f   %g", ca.vec[0], ca.vec[1], ca.vec[2], ca.veclen);
        std::fputs("\n", f);
    }
}

void writeclash(std::FILE* f, const char* heading, const CellAtom& k, const CellAtom& other,
                const double q[3]) {
    std::fputs(heading, f);
    std::fprintf(f, "    Old atom: %-6.6s  %3d", sourcelabel(k.source), k.type);
    for (int c = 0; c < 3; ++c) std::fprintf(f, numfmtsp, k.xyz[c]);
    std::fputs("\n", f);
    std::fprintf(f, "    New atom: %-6.6s  %3d", sourcelabel(other.source), other.type);
    for (int c = 0; c < 3; ++c) std::fprintf(f, numfmtsp, q[c]);
    std::fputs("\n", f);
}

void listnewcell(std::FILE* f, bool anyvec) {
    std::fputs("\n All atoms in new unit cell (crystal coordinates)\n"
               "            Input  Type          Coordinates         No. Avd.",
               f);
    if (anyvec) std::fputs("      Vector         Length", f);
    std::fputs("\n\n", f);
    for (int n = 0; n < natnewcell; ++n) {
        const CellAtom& a = newcellat[n];
        const AtomSite& src = inat[2][a.source - 1];
        std::fprintf(f, " %4d  %6.6s %3d %3d", n + 1, src.label, a.source, src.type);
        std::fputs("  ", f);
        for (int c = 0; c < 3; ++c) std::fprintf(f, numfmtsp, a.xyz[c]);
        std::fprintf(f, "%3d", a.nmerged);
        if (a.hasvec) std::fprintf(f, " %7.3f %7.3f %7.3f   %g", a.vec[0], a.vec[1], a.vec[2], a.veclen);
        std::fputs("\n", f);
    }
}

void listunique(std::FILE* f, bool anyvec) {
    std::fputs("\n Symmetry-unique atoms in new unit cell (crystal coordinates)\n"
               "               Type              Coordinates      No. avd.",
               f);
    if (anyvec) std::fputs("      Vector        Length", f);
    std::fputs("\n\n", f);
    for (int n = 0; n < natnew; ++n) {
        const AtomSite& a = inat[1][n];
        std::fprintf(f, " %4d  %6.6s  %4d", n + 1, a.label, a.type);
        std::fputs("  ", f);
        for (int c = 0; c < 3; ++c) std::fprintf(f, numfmt, a.xyz[c]);
        std::fprintf(f, "  %3d", a.nmerged);
        if (a.hasvec) std::fprintf(f, " %7.3f %7.3f %7.3f   %g", a.vec[0], a.vec[1], a.vec[2], a.veclen);
        std::fputs("\n", f);
    }
}

}  // namespace translist
