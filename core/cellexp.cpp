#include "core/cellexp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/helpers.h"
#include "core/sgservices.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "core/transform_settings.h"

namespace {

const double kThird = 1.0 / 3, kTwoThirds = 2.0 / 3;
const double kP[][3] = {{0, 0, 0}};
const double kA[][3] = {{0, 0, 0}, {0, 0.5, 0.5}};
const double kB[][3] = {{0, 0, 0}, {0.5, 0, 0.5}};
const double kC[][3] = {{0, 0, 0}, {0.5, 0.5, 0}};
const double kF[][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
const double kI[][3] = {{0, 0, 0}, {0.5, 0.5, 0.5}};
const double kR[][3] = {{0, 0, 0}, {kThird, kTwoThirds, kTwoThirds}, {kTwoThirds, kThird, kThird}};
const double kST[][3] = {{0, 0, 0}, {kThird, kThird, kTwoThirds}, {kTwoThirds, kTwoThirds, kThird}};

const int kShifts[] = {0, 1, -1, 2, -2};

bool incell(double v) { return v >= -0.00001 && v < 0.99999; }

}  // namespace

int centrings(int latcode, const double (**vectors)[3]) {
    switch (latcode) {
        case 1: *vectors = kP; return 1;
        case 2: *vectors = kA; return 2;
        case 3: *vectors = kB; return 2;
        case 4: *vectors = kC; return 2;
        case 5: *vectors = kF; return 4;
        case 6: *vectors = kI; return 2;
        case 7: *vectors = kR; return 3;
        case 8:
        case 9: *vectors = kST; return 3;
        default: *vectors = nullptr; return 0;
    }
}

int genpositions(const CrystalDataSet& d) {
    int n = d.nsymline;
    if (d.acentric == 0) n *= 2;
    if (d.latcode == 2 || d.latcode == 3 || d.latcode == 4 || d.latcode == 6) n *= 2;
    else if (d.latcode == 7) n *= 3;
    else if (d.latcode == 5) n *= 4;
    return n;
}

int latcodeof(const char* lattice) {
    switch (lattice ? lattice[0] : 0) {
        case 'P': return 1;
        case 'A': return 2;
        case 'B': return 3;
        case 'C': return 4;
        case 'F': return 5;
        case 'I': return 6;
        case 'R': return 7;
        default: return 1;
    }
}

bool symready() { return true; }

double cellvolume() {
    const CrystalDataSet& d = xtal[iset];
    double edge[3] = {d.cell[0], d.cell[1], d.cell[2]};
    const AtomSite* atoms = inat[iset];
    int n = natoms(iset);
    for (int ax = 0; ax < 3; ++ax) {
        if (!d.nonperiodic[ax]) continue;
        double extent = 0;
        for (int i = 0; i < n && atoms; ++i) extent = std::max(extent, std::fabs(atoms[i].xyz[ax]));
        edge[ax] *= extent;
    }
    double ca = std::cos(d.cell[3]), cb = std::cos(d.cell[4]), cg = std::cos(d.cell[5]);
    return edge[0] * edge[1] * edge[2] *
           std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

bool alloccell() {
    std::free(cellat);
    cellat = nullptr;
    maxatcell = 0;
    double v = cellvolume();
    bool ok = std::isfinite(v) && v >= 0;
    if (!ok)
        msgbox("Unit-cell volume cannot be calculated - the cell constants are inconsistent",
               "Message");
    // A huge cell is sized like a cell of ten million positions; the block
    // grows on demand anyway.
    double per8 = ok ? std::min(v / 8, 1e7) : 0;
    int n = int(per8);
    if (n < natin) n = natin;
    n += 50;
    cellat = static_cast<CellAtom*>(std::malloc(sizeof(CellAtom) * std::size_t(n)));
    if (!cellat) {
        msgbox("Unit-cell memory allocation failed", "Message");
        return false;
    }
    maxatcell = n;
    return ok;
}

void fillcell(int set, int* natoms, int* ncell) {
    CrystalDataSet& d = xtal[iset];
    if (d.cartesian) {
        if (!symready()) return;
    } else if (!d.matvalid) {
        d.nmat = 0;
        symmats();
    }
    *ncell = 0;
    if (*natoms == 0) {
        msgbox("WARNING - no input atoms", "Message");
        return;
    }
    const double(*cvec)[3] = nullptr;
    int ncent = centrings(d.latcode, &cvec);
    int nsign = d.acentric == 1 ? 1 : 2;
    AtomSite* atoms = inat[set];
    bool stopped = false;
    for (int i = 1; i <= *natoms && !stopped; ++i) {
        AtomSite& at = atoms[i - 1];
        at.mult = 0;
        bool warned = false;
        int first = *ncell;  // this atom's positions start here
        for (int si = 0; si < nsign && !stopped; ++si) {
            double s = si == 0 ? 1.0 : -1.0;
            for (int j = 1; j <= d.nmat && !stopped; ++j) {
                int op = j - 1;
                double img[3], v[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c) {
                    double sum = 0, vs = 0;
                    for (int k = 0; k < 3; ++k) {
                        sum += d.rotm(op, c, k) * at.xyz[k];
                        vs += d.rotm(op, c, k) * at.vec[k];
                    }
                    img[c] = d.trans[c][op] + s * sum;
                    if (at.hasvec) v[c] = vecsym ? s * vs : at.vec[c];
                }
                for (int cv = 0; cv < ncent && !stopped; ++cv) {
                    double p[3];
                    bool found = false;
                    for (int sx : kShifts) {
                        if (d.nonperiodic[0] && sx) continue;
                        for (int sy : kShifts) {
                            if (d.nonperiodic[1] && sy) continue;
                            for (int sz : kShifts) {
                                if (d.nonperiodic[2] && sz) continue;
                                const int sh[3] = {sx, sy, sz};
                                bool in = true;
                                for (int c = 0; c < 3; ++c) {
                                    p[c] = img[c] + cvec[cv][c] + sh[c];
                                    if (!d.nonperiodic[c] && !incell(p[c])) in = false;
                                }
                                if (in) {
                                    found = true;
                                    break;
                                }
                            }
                            if (found) break;
                        }
                        if (found) break;
                    }
                    if (!found) {
                        if (trlisting && ftrans)
                            std::fprintf(ftrans, "   Atom %d Sym. elem. %d  not in cell\n", i, j);
                        continue;
                    }
                    int dup = -1;
                    for (int q = first; q < *ncell; ++q) {
                        bool same = true;
                        for (int c = 0; c < 3 && same; ++c) {
                            double diff = std::fabs(cellat[q].xyz[c] - p[c]);
                            if (std::min(diff, 1 - diff) > 0.001) same = false;
                        }
                        if (same) {
                            dup = q;
                            break;
                        }
                    }
                    if (dup >= 0) {
                        if (at.hasvec && !warned) {
                            for (int c = 0; c < 3; ++c)
                                if (std::fabs(v[c] - cellat[dup].vec[c]) > 0.001) warned = true;
                            if (warned) {
                                char text[80];
                                std::snprintf(text, sizeof text,
                                              "Vector for input atom %d not consistent with symmetry", i);
                                msgbox(text, "Message");
                            }
                        }
                        continue;
                    }
                    if (maxatcell < *ncell + 2) {
                        // Grows by half its size (at least 50 records), so that a large
                        // expansion does not copy the block over and over.
                        CellAtom* grown =
                            malgen(cellat, &maxatcell, maxatcell + std::max(50, maxatcell / 2));
                        if (!grown) {
                            msgbox("New allocation for unit cell failed", "Message");
                            if (trlisting && ftrans)
                                std::fprintf(ftrans, "New allocation for unit cell failed: %d \n", *ncell);
                            stopped = true;
                            break;
                        }
                        cellat = grown;
                    }
                    CellAtom& ca = cellat[*ncell];
                    ca = CellAtom{};
                    for (int c = 0; c < 3; ++c) {
                        ca.xyz[c] = p[c];
                        ca.vec[c] = at.hasvec ? v[c] : 0;
                    }
                    ca.veclen = at.hasvec ? at.veclen : 0;
                    ca.source = i;
                    ca.symop = j;
                    ca.type = at.type;
                    ca.hasvec = at.hasvec;
                    ++at.mult;
                    ++*ncell;
                }
            }
        }
    }
    if (*ncell == 0) {
        msgbox("WARNING - no atoms found in unit cell", "Message");
        return;
    }
    if (trlisting && ftrans) {
        std::fputs(set == 1 ? "\n All atoms in new unit cell (crystal coordinates)\n"
                            : "\n All atoms in old unit cell (crystal coordinates)\n",
                   ftrans);
        std::fputs("              Input   Type           Coordinates", ftrans);
        bool anyvec = false;
        for (int k = 0; k < *ncell; ++k) anyvec = anyvec || cellat[k].hasvec;
        if (anyvec) std::fputs("               Vector         Length", ftrans);
        std::fputs("\n\n", ftrans);
        for (int k = 0; k < *ncell; ++k) {
            const CellAtom& ca = cellat[k];
            const AtomSite& src = atoms[ca.source - 1];
            std::fprintf(ftrans, " %4d %6.6s  %4d  %4d", k + 1, src.label, ca.source, ca.type);
            std::fputs("  ", ftrans);
            for (int c = 0; c < 3; ++c) std::fprintf(ftrans, numfmt, ca.xyz[c]);
            if (ca.hasvec)
                std::fprintf(ftrans, " %7.3f %7.3f %7.3f   %g", ca.vec[0], ca.vec[1], ca.vec[2],
                             ca.veclen);
            std::fputs("\n", ftrans);
        }
        if (set != 1) noldcell = *ncell;
    }
}
