#include "core/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/findsymrun.h"
#include "core/helpers.h"
#include "core/savefile.h"
#include "core/sginfo.h"
#include "core/sgservices.h"
#include "core/tempfactor.h"
#include "core/transform_settings.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "core/textutil.h"  // copytext, datetime
#include "core/matrix.h"  // matinv
#include "core/transform_listing.h"

using namespace translist;

namespace {

const char* kOpenFailed = "Output file open failed - be sure directory is not write-protected";
const char* kWriteFailed = "Output file write failed - the listing was not saved";

// A zero edge becomes 1 and a zero angle a right angle in data set 0.
void fixoldcell() {
    double* c = xtal[0].cell;
    for (int i = 0; i < 3; ++i)
        if (c[i] == 0) c[i] = 1.0;
    for (int i = 3; i < 6; ++i)
        if (c[i] == 0) c[i] = 90 * degtorad;
}

// Old fractional coordinates x to new ones, reduced into the cell.
void tonew(const double x[3], double p[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = pretrans[c];
        for (int k = 0; k < 3; ++k) s += (x[k] + mattrans[k]) * xmatinv[k][c];
        p[c] = intocell(s);
    }
}

// A vector carried to the new axes (no translation).
void vectonew(const double v[3], double out[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += v[k] * xmatinv[k][c];
        out[c] = s;
    }
}

// Re-expresses the anisotropic temperature factor of input atom i on the new
// axes as new atom o (i itself when not given). The factor goes through beta
// (type 0, whose 12, 13, 23 values are the off-diagonal elements of the
// tensor), a tensor in reciprocal-lattice indices: with h_old = xmatinv h_new
// it becomes beta' = xmatinv^T beta xmatinv. For the image of the atom under
// an old operator of rotation r (old axes) the tensor is r beta r^T first.
void newtensor(int i, int o = -1, const double (*r)[3] = nullptr) {
    if (o < 0) o = i;
    AtomSite& out = inat[1][o];
    int type = inat[0][i].tftype;
    iset = 0;
    tfconv(xtal[0], inat[0][i], TfBetaTwice);
    double t[3][3] = {{cvtani[0], cvtani[3], cvtani[4]},
                      {cvtani[3], cvtani[1], cvtani[5]},
                      {cvtani[4], cvtani[5], cvtani[2]}};
    if (r) {
        double rt[3][3];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double v = 0;
                for (int k = 0; k < 3; ++k) v += r[a][k] * t[k][b];
                rt[a][b] = v;
            }
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                double v = 0;
                for (int k = 0; k < 3; ++k) v += rt[a][k] * r[b][k];
                t[a][b] = v;
            }
    }
    double tm[3][3], tn[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += t[r][k] * xmatinv[k][c];
            tm[r][c] = s;
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += xmatinv[k][r] * tm[k][c];
            tn[r][c] = s;
        }
    out.tftype = TfBetaTwice;
    const double beta[6] = {tn[0][0], tn[1][1], tn[2][2], tn[0][1], tn[0][2], tn[1][2]};
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = beta[k];
    iset = 1;
    tfconv(xtal[1], inat[1][o], type);
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = cvtani[k];
    out.tftype = type;
}

}  // namespace

double intocell(double v) {
    double r = v - std::floor(v + 0.00001);
    if (r >= 0.99999) r -= 1;
    if (r < -0.00001) r += 1;
    return r;
}

bool xmatusable() {
    double a[9];
    bool finite = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[3 * i + j] = xmat[i][j];
            finite = finite && std::isfinite(xmat[i][j]) && std::isfinite(xmatinv[i][j]);
        }
    double det = 0;
    int w1[3], w2[3];
    if (finite && matinv(a, 3, &det, w1, w2) == 0 && std::fabs(det) > 1e-6) return true;
    msgbox("The conversion matrix is singular - no transformation is possible", "Message");
    return false;
}

void newcell(const double (&m)[3][3]) {
    const double* c = xtal[0].cell;
    double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]), sa = std::sin(c[3]);
    double vp = std::sqrt(1 + 2 * ca * cb * cg - ca * ca - cb * cb - cg * cg);
    const double axes[3][3] = {{c[0] * vp / sa, c[0] * (cg - ca * cb) / sa, c[0] * cb},
                               {0, c[1] * sa, c[1] * ca},
                               {0, 0, c[2]}};
    double n[3][3];
    for (int i = 0; i < 3; ++i)
        for (int d = 0; d < 3; ++d) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[i][k] * axes[k][d];
            n[i][d] = s;
        }
    auto dot = [&](int i, int j) { return n[i][0] * n[j][0] + n[i][1] * n[j][1] + n[i][2] * n[j][2]; };
    double* out = xtal[1].cell;
    for (int i = 0; i < 3; ++i) out[i] = std::sqrt(dot(i, i));
    // Rounding may carry a cosine of parallel axes just past 1.
    auto angle = [&](int i, int j) { return std::acos(std::clamp(dot(i, j) / (out[i] * out[j]), -1.0, 1.0)); };
    out[3] = angle(1, 2);
    out[4] = angle(0, 2);
    out[5] = angle(0, 1);
}

void newsetaxes(const double (&m)[3][3]) {
    double keep[6];
    std::memcpy(keep, xtal[1].cell, sizeof keep);
    newcell(m);
    bool finite = true;
    for (double v : xtal[1].cell) finite = finite && std::isfinite(v);
    if (!finite || xtal[1].cell[0] <= 0 || xtal[1].cell[1] <= 0 || xtal[1].cell[2] <= 0) {
        std::memcpy(xtal[1].cell, keep, sizeof keep);
        return;
    }
    int was = iset;
    iset = 1;
    axesfromcell(xtal[iset]);
    iset = was;
}

namespace {
bool keepsoldgroup();
bool unchangedaxes();
bool oldgrouponnewaxes(std::FILE* f);
void completeinput(std::FILE* f);
}  // namespace

void transatoms(const char* listname) {
    if (!xmatusable()) return;
    xtal[0].nonperiodic[0] = xtal[0].nonperiodic[1] = xtal[0].nonperiodic[2] = 0;
    xtal[1].nonperiodic[0] = xtal[1].nonperiodic[1] = xtal[1].nonperiodic[2] = 0;
    trlisting = 1;
    iset = 0;
    inat[1].reset(static_cast<AtomSite*>(std::calloc(std::size_t(natin) + 10, sizeof(AtomSite))));
    natnew = 0;
    if (!inat[1]) {
        maxatnew = 0;
        msgbox("New input (inat[1]) memory allocation failed", "Message");
        iset = 1;
        return;
    }
    maxatnew = natin + 10;
    fixoldcell();
    SaveFile out(listname);
    std::FILE* f = out.stream();
    if (!f) {
        msgbox(kOpenFailed, "Message");
        iset = 1;
        return;
    }
    ftrans = f;
    double vold = cellvolume(doc, 0);
    writehead(f, "\nTransforming input atoms only\n");
    writeoldcell(f, vold);
    writematrix(f);
    newcell();
    iset = 1;
    double vnew = cellvolume(doc, 1);
    writenewcell(f, vnew, vnew / vold);
    writenewsymmetry(f);
    if (!symmetrygiven(xtal[1])) {
        // Nothing to expand the new atoms with: the calculations on the new
        // cell say so again until a group is chosen.
        msgbox("No symmetry was given for the new cell - its atoms are the input atoms only", "Message");
        std::fputs(" New Symmetry - none given\n", f);
    }
    // A kept old group is written on the new axes, as in the full-cell run: its
    // operators never act on the new fractions as they stand.
    bool trimmed = false;
    if (!unchangedaxes() && keepsoldgroup()) {
        iset = 0;
        if (!xtal[0].matvalid) symmats(xtal[0]);
        trimmed = oldgrouponnewaxes(f);
        iset = 1;
    }
    // The old set's reciprocal cell first, for the conversion to beta; the new
    // set's last, so that the reciprocal metric left behind is data set 1's.
    iset = 0;
    reccell(xtal[0]);
    iset = 1;
    reccell(xtal[1]);

    for (int i = 0; i < natin; ++i) {
        const AtomSite& in = inat[0][i];
        AtomSite& out = inat[1][i];
        out = in;
        tonew(in.xyz, out.xyz);
        if (in.hasvec) vectonew(in.vec, out.vec);
        int t = in.tftype;
        if (t >= 0 && t != 6 && t != 7 && t != 10) newtensor(i);
    }
    natnew = natin;
    iset = 1;
    // A trimmed group makes fewer atoms from each atom than the old one did:
    // the atoms that the operators it lacks made come in as atoms of their own.
    if (trimmed) completeinput(f);
    iset = 1;

    listnewinput(f);
    ftrans = nullptr;
    if (!out.commit()) msgbox(kWriteFailed, "Message");
}

namespace {

// The working state of one full-cell run.
struct CellRun {
    std::FILE* f = nullptr;
    double tol[3] = {0, 0, 0};
    // One position: within 0.01 A (and the tolerance) on every axis.
    double same[3] = {0, 0, 0};
    int ngen = 0;
    bool anyvec = false;
    // Pairs of working-copy atoms (numbers from 1, the smaller first) whose
    // positions lie within the tolerance yet stay apart: images of one partial
    // atom about a symmetry element, or atoms of one element whose
    // occupancies add up to more than one.
    std::vector<std::pair<int, int>> apart;
    // Pairs of atoms of one element whose positions coincided and were merged
    // into the first: what went is listed and said once.
    std::vector<std::pair<int, int>> merged;
    // For each unique atom of the reduction, the working-copy atom it came from.
    std::vector<int> usource;
};

// Total occupancy of a site.
double siteocc(const AtomSite& a) {
    double s = 0;
    for (int k = 0; k < std::clamp(a.nocc, 0, kMaxOcc); ++k) s += a.occ[k].sof;
    return s;
}

// Two positions of working-copy atoms a and b (numbers from 1) that lie within
// the tolerance of each other but are not one position: they stay apart when
// they are images of one atom whose occupancy is at most a half (a partial
// atom beside a symmetry element: each image holds its own part), or belong
// to two atoms of one element (disorder partners adding up to more than one,
// a second atom beside the first). Two atoms of other elements are a clash of
// positions, merged as such.
bool keptapart(int a, int b) {
    if (a < 1 || b < 1 || !inat[2]) return false;
    const AtomSite& x = inat[2][a - 1];
    const AtomSite& y = inat[2][b - 1];
    if (a == b) return 2 * siteocc(x) <= 1.01;
    return x.type == y.type;
}

bool isapart(const CellRun& run, int a, int b) {
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    return std::find(run.apart.begin(), run.apart.end(), key) != run.apart.end();
}

void noteapart(CellRun& run, int a, int b) {
    if (!isapart(run, a, b)) run.apart.push_back({std::min(a, b), std::max(a, b)});
}

// Releases the working arrays of a full-cell run.
void releasework() {
    inat[2].reset();
    cellat.reset();
    natcell = maxatcell = 0;
    newcellat.reset();
    natnewcell = maxnewcellat = 0;
}

// Distance of p from y on one axis across the cell boundary: d is the distance,
// q is p moved by one cell towards y when the short way crosses the boundary.
void wrapdist(double p, double y, double* d, double* q) {
    *d = std::fabs(p - y);
    *q = p;
    if (*d > 0.5) {
        *d = 1 - *d;
        *q = p <= 0.5 ? p + 1 : p - 1;
    }
}


// Room for one more new-cell position; false after the messages.
bool roomfornew(std::FILE* f) {
    if (maxnewcellat > natnewcell + 1) return true;
    // Grows by half its size (at least 50 records): a large cell is not copied
    // over and over.
    if (!newcellat.grow(&maxnewcellat, maxnewcellat + std::max(50, maxnewcellat / 2))) {
        msgbox("New allocation for new unit cell failed", "Message");
        std::fprintf(f, "New allocation for new unit cell failed: %d \n", natnewcell);
        return false;
    }
    return true;
}

// Pass 1: every old-cell position carried into the new cell; coinciding ones
// are merged, except positions that lie within the tolerance of each other
// without being one position and stay apart (keptapart). Two atoms of one
// element on one position are merged and noted. False when the run must end.
bool carryold(CellRun& run) {
    for (int fi = 0; fi < natcell; ++fi) {
        const CellAtom& from = cellat[fi];
        double p[3], v[3] = {0, 0, 0};
        tonew(from.xyz, p);
        bool hasvec = inat[2][from.source - 1].hasvec != 0;
        if (hasvec) vectonew(from.vec, v);
        int match = -1;
        double q[3];
        for (int k = 0; k < natnewcell && match < 0; ++k) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d;
                wrapdist(p[c], newcellat[k].xyz[c], &d, &q[c]);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (!near || (!same && keptapart(from.source, newcellat[k].source))) continue;
            match = k;
        }
        if (match >= 0) {
            CellAtom& k = newcellat[match];
            if (k.type != from.type)
                writeclash(run.f, "\nCoincident atoms are different types (new lattice vectors)\n", k,
                           from, q);
            else if (k.source != from.source) {
                const std::pair<int, int> key{k.source, from.source};
                if (std::find(run.merged.begin(), run.merged.end(), key) == run.merged.end())
                    run.merged.push_back(key);
            }
            if (hasvec) {
                bool differs = false;
                for (int c = 0; c < 3; ++c) differs = differs || std::fabs(k.vec[c] - v[c]) > 0.001;
                if (differs) {
                    char text[80];
                    std::snprintf(text, sizeof text, "Vector for new atom %d not consistent with symmetry",
                                  fi + 1);
                    msgbox(text, "Message");
                }
            }
            int n = k.nmerged;
            for (int c = 0; c < 3; ++c) k.xyz[c] = intocell((n * k.xyz[c] + q[c]) / (n + 1));
            k.nmerged = n + 1;
            continue;
        }
        if (!roomfornew(run.f)) return false;
        CellAtom& add = newcellat[natnewcell++];
        add = from;
        for (int c = 0; c < 3; ++c) {
            add.xyz[c] = p[c];
            if (from.hasvec) add.vec[c] = v[c];
        }
        add.nmerged = 1;
    }
    return true;
}

// Atoms of one element whose positions coincided in the new cell (within
// 0.01 A) were merged into the first: the listing names each pair, one
// message says how many atoms went.
void listmerged(const CellRun& run) {
    if (run.merged.empty()) return;
    std::fputs("\n Atoms of one element on one position, merged into the first:\n", run.f);
    std::vector<int> gone;
    for (const auto& [keep, drop] : run.merged) {
        std::fprintf(run.f, "    %-6.6s %8.4f  <-  %-6.6s %8.4f\n", inat[2][keep - 1].label,
                     siteocc(inat[2][keep - 1]), inat[2][drop - 1].label, siteocc(inat[2][drop - 1]));
        if (std::find(gone.begin(), gone.end(), drop) == gone.end()) gone.push_back(drop);
    }
    const int n = int(gone.size());
    msgbox(std::to_string(n) + (n == 1 ? " atom lies" : " atoms lie") +
               " on the position of another atom of its element in the new cell and " +
               (n == 1 ? "was" : "were") + " merged into it - the listing names them",
           "Message");
}

// Pass 2: the new cell completed by the old lattice translations. False when
// the run must end.
bool completenew(CellRun& run, double ratio) {
    // Old lattice translations from -m to m along each old axis (m kept within
    // the range of an int whatever the entries are).
    double big = 1;
    for (auto& row : xmat)
        for (double e : row) big = std::max(big, std::min(std::trunc(std::fabs(e)), 1000.0));
    int m = int(big);
    bool adding = true;  // a No to the question stops adding positions
    bool asked = false;
    for (int fi = 0; fi < natnewcell; ++fi) {
        for (int i = -m; i <= m; ++i)
            for (int j = -m; j <= m; ++j)
                for (int l = -m; l <= m; ++l) {
                    double t[3];
                    for (int c = 0; c < 3; ++c)
                        t[c] = intocell(newcellat[fi].xyz[c] + i * xmatinv[0][c] + j * xmatinv[1][c] +
                                        l * xmatinv[2][c]);
                    // The first position within the tolerance, from position
                    // start on.
                    auto nearfrom = [&](int start) {
                        const int n = natnewcell;
                        const CellAtom* cells = newcellat;
                        const double tol[3] = {run.tol[0], run.tol[1], run.tol[2]};
                        const double x[3] = {t[0], t[1], t[2]};
                        for (int k = start; k < n; ++k) {
                            bool same = true;
                            for (int c = 0; c < 3 && same; ++c) same = std::fabs(x[c] - cells[k].xyz[c]) <= tol[c];
                            if (same) return k;
                        }
                        return -1;
                    };
                    // A position kept apart from this one is passed over.
                    int match = nearfrom(0);
                    while (match >= 0) {
                        bool same = true;
                        for (int c = 0; c < 3 && same; ++c)
                            same = std::fabs(t[c] - newcellat[match].xyz[c]) <= run.same[c];
                        if (same || !keptapart(newcellat[fi].source, newcellat[match].source)) break;
                        match = nearfrom(match + 1);
                    }
                    if (match >= 0) {
                        CellAtom& k = newcellat[match];
                        if (k.type != newcellat[fi].type)
                            writeclash(run.f, "\nCoincident atoms are different types (old lattice vectors)\n",
                                       k, newcellat[fi], t);
                        int n = k.nmerged;
                        for (int c = 0; c < 3; ++c) k.xyz[c] = intocell((n * k.xyz[c] + t[c]) / (n + 1));
                        continue;
                    }
                    if (!adding) continue;
                    // Asked once per transformation: a Yes lets every further
                    // position in without asking again.
                    if (!asked && noldcell > 0 && 1.5 * ratio < double((natnewcell + 1) / noldcell)) {
                        asked = true;
                        Answer a = askbox("Atom ratio greater than 1.5 times volume ratio\nYes to continue",
                                          "Possible matrix error", Buttons::YesNoCancel, MsgIcon::Error);
                        if (a == Answer::Cancel) return false;
                        if (a != Answer::Yes) {
                            adding = false;
                            continue;
                        }
                    }
                    if (!roomfornew(run.f)) return false;
                    CellAtom& add = newcellat[natnewcell];
                    add = newcellat[fi];
                    for (int c = 0; c < 3; ++c) add.xyz[c] = t[c];
                    add.nmerged = 1;
                    ++natnewcell;
                }
    }
    run.ngen = natnewcell;
    return true;
}

// True when data set 1 holds data set 0's own operators, so that they are
// written on the old axes.
bool keepsoldgroup() {
    const CrystalDataSet& o = xtal[0];
    const CrystalDataSet& n = xtal[1];
    if (o.cartesian || n.cartesian || o.nsymline == 0 || o.nsymline != n.nsymline) return false;
    if (o.latcode != n.latcode || o.acentric != n.acentric || o.invoffset != n.invoffset) return false;
    for (int i = 0; i < o.nsymline; ++i)
        if (std::strncmp(o.symline[i], n.symline[i], kSymLineLen) != 0) return false;
    return true;
}

// True when the matrix is the unit matrix and both translations are zero.
bool unchangedaxes() {
    for (int i = 0; i < 3; ++i) {
        if (mattrans[i] != 0 || pretrans[i] != 0) return false;
        for (int j = 0; j < 3; ++j)
            if (xmat[i][j] != (i == j ? 1 : 0)) return false;
    }
    return true;
}

// Disorder partners: two partial atoms of the working copy whose positions in
// the old cell lie closer than the coincidence tolerance (xftol, in angstroms)
// become occupants of one site, as the import consolidates duplicate atoms,
// when their occupancies add up to at most a full site and the site has room
// for the occupants. The site (the first atom's) moves to the mean of the
// partners' positions weighted by their occupancies, and the old cell is
// expanded again without the partners that joined it. The listing names every
// pair merged and every site moved. Partners adding up to more than one stay
// apart (keptapart).
void mergepartners(std::FILE* f) {
    if (natcell < 2 || !inat[2]) return;
    const double* c = xtal[0].cell;
    const double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    auto partial = [](const AtomSite& a) { return siteocc(a) < 1 - 1e-6; };
    std::vector<int> cand;  // positions whose atom is partial
    for (int k = 0; k < natcell; ++k) {
        int s = cellat[k].source;
        if (s >= 1 && s <= natin && partial(inat[2][s - 1])) cand.push_back(k);
    }
    if (cand.size() < 2) return;
    std::vector<double> occ0(std::size_t(natin) + 1, 0.0);  // each atom's own occupancy
    for (int i = 1; i <= natin; ++i) occ0[std::size_t(i)] = siteocc(inat[2][i - 1]);
    std::vector<int> into(std::size_t(natin) + 1, 0);  // the atom each one joined, 0 none
    auto root = [&](int s) {
        while (into[std::size_t(s)]) s = into[std::size_t(s)];
        return s;
    };
    bool headed = false;
    for (std::size_t pi = 0; pi < cand.size(); ++pi)
        for (std::size_t qi = pi + 1; qi < cand.size(); ++qi) {
            const CellAtom& p = cellat[cand[pi]];
            const CellAtom& q = cellat[cand[qi]];
            int a = root(p.source), b = root(q.source);
            if (a == b) continue;
            double d[3];
            for (int k = 0; k < 3; ++k) {
                d[k] = p.xyz[k] - q.xyz[k];
                d[k] -= std::round(d[k]);
            }
            double d2 = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) d2 += g[i][j] * d[i] * d[j];
            double dist = std::sqrt(std::max(d2, 0.0));
            if (!(dist <= xftol)) continue;
            int keep = std::min(a, b), drop = std::max(a, b);
            AtomSite& ks = inat[2][keep - 1];
            const AtomSite& ds = inat[2][drop - 1];
            if (siteocc(ks) + siteocc(ds) > 1 + 1e-3 || ks.nocc + ds.nocc > kMaxOcc) continue;
            if (!headed) {
                std::fputs("\n Partial atoms closer than the tolerance, kept as occupants of one site:\n", f);
                headed = true;
            }
            std::fprintf(f, "    %-6.6s %8.4f  +  %-6.6s %8.4f  = %8.4f   (%.4f A apart)\n", ks.label, siteocc(ks),
                         ds.label, siteocc(ds), siteocc(ks) + siteocc(ds), dist);
            for (int k = 0; k < ds.nocc; ++k) ks.occ[ks.nocc++] = ds.occ[k];
            into[std::size_t(drop)] = keep;
        }
    if (!headed) return;
    // Each partner's position nearest the site's own, as a step from it.
    std::vector<std::array<double, 3>> step(std::size_t(natin) + 1, {0, 0, 0});
    std::vector<double> weight(std::size_t(natin) + 1, 0.0);
    for (int s = 1; s <= natin; ++s) {
        if (!into[std::size_t(s)]) continue;
        const int k = root(s);
        double own[3];
        for (int c = 0; c < 3; ++c) own[c] = intocell(inat[2][k - 1].xyz[c]);
        double best = -1, bestd[3] = {0, 0, 0};
        for (int p = 0; p < natcell; ++p) {
            if (cellat[p].source != s) continue;
            double d[3], d2 = 0;
            for (int c = 0; c < 3; ++c) {
                d[c] = cellat[p].xyz[c] - own[c];
                d[c] -= std::round(d[c]);
            }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) d2 += g[i][j] * d[i] * d[j];
            if (best < 0 || d2 < best) {
                best = d2;
                std::memcpy(bestd, d, sizeof bestd);
            }
        }
        if (best < 0) continue;
        for (int c = 0; c < 3; ++c) step[std::size_t(k)][std::size_t(c)] += occ0[std::size_t(s)] * bestd[c];
        weight[std::size_t(k)] += occ0[std::size_t(s)];
    }
    bool moved = false;
    for (int k = 1; k <= natin; ++k) {
        if (into[std::size_t(k)] || weight[std::size_t(k)] <= 0) continue;
        const double total = occ0[std::size_t(k)] + weight[std::size_t(k)];
        double shift[3], d2 = 0;
        for (int c = 0; c < 3; ++c) shift[c] = total > 0 ? step[std::size_t(k)][std::size_t(c)] / total : 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d2 += g[i][j] * shift[i] * shift[j];
        AtomSite& site = inat[2][k - 1];
        for (int c = 0; c < 3; ++c) site.xyz[c] += shift[c];
        std::fprintf(f, "    %-6.6s site at the occupancy-weighted mean of its occupants (moved %.4f A):", site.label,
                     std::sqrt(std::max(d2, 0.0)));
        for (int c = 0; c < 3; ++c) std::fprintf(f, numfmt, site.xyz[c]);
        std::fputs("\n", f);
        moved = true;
    }
    // The old cell again, with the sites where they now are.
    if (moved) {
        fillcell(doc, 2, vecsym != 0);
    }
    int n = 0;
    for (int k = 0; k < natcell; ++k) {
        int s = cellat[k].source;
        if (s >= 1 && s <= natin && into[std::size_t(s)]) continue;
        cellat[n++] = cellat[k];
    }
    natcell = n;
    noldcell = n;
}

// The group that a list of operators makes (every operator listed, lattice P),
// built silently into sg; false when the library cannot hold it.
bool groupofops(const std::vector<SeitzMx>& ops, SgInfo* sg) {
    if (AllocSgInfoLists(sg, kMaxSym) != 0) return false;
    ClearSgInfo(sg);
    for (const SeitzMx& m : ops)
        if (Add2ListSeitzMx(sg, &m) < 0) return false;
    return CompleteSgInfo(sg, 1) == 0;
}

// Data set 0's group applied to the new cell's fractions as it stands would
// put atoms where the new cell has none (an F-centred group on its primitive
// cell gives four times the atoms). When data set 1 keeps that group, its
// operators are rewritten on the new axes: every operator, with its inversion,
// centring and the old lattice translations inside the new cell, is carried by
// the matrix and the translations, and operators equal modulo the new cell's
// lattice become one line.
//
// The set's name then names what its lines hold: a group that is one of the
// table's settings takes that setting (its Hall symbol as the symbol source);
// any other stays custom lines on a primitive lattice, named after the old
// group, and the calculations take its group from the lines.
//
// An operator that the matrix does not carry into a whole-number rotation
// does not map the new cell onto itself, and one whose translation on the new
// axes is not in twelfths cannot be written as a line: the set keeps the
// operators that can (they form a subgroup), or P 1 when the old lattice's
// translations themselves cannot be written or the lines would not fit a set;
// one message says which limit it met. The old operators never act
// on the new fractions. Data set 0's matrices must be current. True when the
// group was trimmed (a subgroup or P 1): its operators then make fewer atoms
// from one atom than the old group did.
bool oldgrouponnewaxes(std::FILE* f) {
    const CrystalDataSet& o = xtal[0];
    if (!o.matvalid) return false;
    // p_new = A (x_old + mattrans) + pretrans with A = xmatinv^T, x_old = B (p_new - pretrans) - mattrans.
    double a[3][3], b[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = xmatinv[j][i];
            b[i][j] = xmat[j][i];
        }
    const int limit = std::min(maxsym, kMaxSym);
    bool misfit = false;  // some operator does not fit the new cell
    bool nogroup = false; // nothing beyond P 1 can be written
    // Why: a rotation that does not map the new cell onto itself (or a line
    // that would not read back), a translation finer than twelfths, or more
    // operator lines than a data set holds.
    bool rotation = false, fine = false, toomany = false;
    // A larger new cell holds several old cells: the old lattice translations
    // that are no translations of the new lattice belong to the group too.
    std::vector<std::array<int, 3>> lattice;  // in twelfths of the new axes
    int reach = 1;
    for (const auto& row : xmat)
        for (double v : row)
            if (std::isfinite(v)) reach = std::max(reach, int(std::min(std::fabs(v), 12.0)));
    for (int i = -reach; i <= reach && !nogroup; ++i)
        for (int j = -reach; j <= reach && !nogroup; ++j)
            for (int l = -reach; l <= reach && !nogroup; ++l) {
                std::array<int, 3> v{};
                for (int c = 0; c < 3; ++c) {
                    double t = 12 * (i * xmatinv[0][c] + j * xmatinv[1][c] + l * xmatinv[2][c]);
                    if (!std::isfinite(t) || std::fabs(t - std::round(t)) > 1e-4) nogroup = fine = true;
                    int r = int(std::fmod(std::round(t), 12.0));
                    v[c] = r < 0 ? r + 12 : r;
                }
                if (std::find(lattice.begin(), lattice.end(), v) == lattice.end()) lattice.push_back(v);
                if (int(lattice.size()) > limit) nogroup = toomany = true;
            }
    const double(*cvec)[3] = nullptr;
    int ncent = centrings(o.latcode, &cvec);
    int nsign = o.acentric == 1 ? 1 : 2;
    std::vector<SeitzMx> ops;
    for (int si = 0; si < nsign && !nogroup; ++si) {
        double s = si == 0 ? 1.0 : -1.0;
        for (int op = 0; op < o.nmat && !nogroup; ++op)
            for (int cv = 0; cv < ncent && !nogroup; ++cv) {
                double r[3][3], ar[3][3], t[3];
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) r[i][j] = s * o.rotm(op, i, j);
                    t[i] = o.trans[i][op] + cvec[cv][i];
                }
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        ar[i][j] = 0;
                        for (int k = 0; k < 3; ++k) ar[i][j] += a[i][k] * r[k][j];
                    }
                SeitzMx m{};
                double rn[3][3];
                bool fits = true;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        double v = 0;
                        for (int k = 0; k < 3; ++k) v += ar[i][k] * b[k][j];
                        if (!std::isfinite(v) || std::fabs(v - std::round(v)) > 1e-6) fits = false, rotation = true;
                        rn[i][j] = std::isfinite(v) ? std::round(v) : 0;
                        m.Rot[3 * i + j] = int(std::clamp(rn[i][j], -9.0, 9.0));
                    }
                // t_new = A (t + mattrans - R mattrans) + pretrans - R_new pretrans
                for (int i = 0; i < 3 && fits; ++i) {
                    double v = pretrans[i];
                    for (int k = 0; k < 3; ++k) {
                        double rs = 0;
                        for (int l = 0; l < 3; ++l) rs += r[k][l] * mattrans[l];
                        v += a[i][k] * (t[k] + mattrans[k] - rs) - rn[i][k] * pretrans[k];
                    }
                    double twelfths = v * 12;
                    if (!std::isfinite(twelfths) || std::fabs(twelfths - std::round(twelfths)) > 1e-4) {
                        fits = false;
                        fine = true;
                        break;
                    }
                    int tr = int(std::fmod(std::round(twelfths), 12.0));
                    m.Tr[i] = tr < 0 ? tr + 12 : tr;
                }
                if (!fits) {
                    misfit = true;
                    continue;
                }
                for (const auto& shift : lattice) {
                    SeitzMx mt = m;
                    for (int i = 0; i < 3; ++i) mt.Tr[i] = (m.Tr[i] + shift[i]) % 12;
                    bool seen = false;
                    for (const SeitzMx& q : ops)
                        seen = seen || (std::memcmp(q.Rot, mt.Rot, sizeof mt.Rot) == 0 &&
                                        std::memcmp(q.Tr, mt.Tr, sizeof mt.Tr) == 0);
                    if (seen) continue;
                    if (int(ops.size()) >= limit) {
                        nogroup = toomany = true;
                        break;
                    }
                    ops.push_back(mt);
                }
            }
    }
    // Every operator becomes a line that reads back as itself (a rotation such
    // as X,3*X-Y,Z on oblique new axes does not); the operators kept must still
    // form a group, so an operator whose product with another kept one is no
    // longer kept goes too.
    std::vector<SeitzMx> kept;
    for (const SeitzMx& m : ops) {
        const char* xyz = RTMx2XYZ(&m, 1, 12, 0, 1, 0, ",", nullptr, 0);
        SeitzMx back;
        if (xyz && ParseSymXYZ(xyz, &back, 12) == 0 && std::memcmp(back.Rot, m.Rot, sizeof m.Rot) == 0 &&
            std::memcmp(back.Tr, m.Tr, sizeof m.Tr) == 0)
            kept.push_back(m);
        else
            misfit = rotation = true;
    }
    auto isunit = [](const SeitzMx& m) {
        static const int unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return std::memcmp(m.Rot, unit, sizeof unit) == 0 && m.Tr[0] == 0 && m.Tr[1] == 0 && m.Tr[2] == 0;
    };
    auto has = [&](const SeitzMx& m) {
        for (const SeitzMx& q : kept)
            if (std::memcmp(q.Rot, m.Rot, sizeof m.Rot) == 0 && std::memcmp(q.Tr, m.Tr, sizeof m.Tr) == 0)
                return true;
        return false;
    };
    for (bool changed = misfit; changed;) {
        changed = false;
        for (std::size_t i = 0; i < kept.size() && !changed; ++i)
            for (std::size_t j = 0; j < kept.size() && !changed && !isunit(kept[i]); ++j) {
                SeitzMx ab;
                SeitzMxMultiply(&kept[i], &kept[j], &ab);
                if (!has(ab)) {
                    kept.erase(kept.begin() + std::ptrdiff_t(i));
                    changed = true;
                }
            }
    }
    ops = kept;
    CrystalDataSet& n = xtal[1];
    const std::string oldname = o.hmsymbol;
    // What kept the old group from the new cell, as the message and the
    // listing say it: the first of a rotation that does not fit, a translation
    // finer than twelfths, and more lines than a set holds.
    std::string why, listwhy;
    if (rotation) {
        why = "The old space group does not fit the new cell";
        listwhy = "Old symmetry does not fit the new axes";
    } else if (fine) {
        why = "The old space group needs translations finer than 1/12 on the new axes";
        listwhy = "Old symmetry needs translations finer than 1/12 on the new axes";
    } else {
        why = "The old space group needs more than " + std::to_string(limit) + " operator lines on the new axes";
        listwhy = "Old symmetry needs more than " + std::to_string(limit) + " operator lines on the new axes";
    }
    int was = iset;
    iset = 1;
    if (nogroup || ops.size() <= 1) {
        // P 1: the new cell's positions are all unique atoms.
        settabulated(xtal[1], &TabSgName[0]);
        if (nogroup || misfit) {
            msgbox(why + " - the new cell gets space group P1", "Message");
            std::fprintf(f, "\n %s: space group P1\n", listwhy.c_str());
        }
        iset = was;
        return nogroup || misfit;
    }
    SgInfo sg;
    const bool held = groupofops(ops, &sg);
    SgErrMsg.clear();
    if (held && sg.TableRow && settabulated(xtal[1], sg.TableRow) == 0) {
        std::fprintf(f, "\n Old symmetry on the new axes: %d operators, space group %s\n", int(ops.size()),
                     n.hmsymbol);
    } else {
        for (std::size_t k = 0; k < ops.size(); ++k) {
            const char* xyz = RTMx2XYZ(&ops[k], 1, 12, 0, 1, 0, ",", nullptr, 0);
            std::snprintf(n.symline[k], kSymLineLen, "%s; ", xyz ? xyz : "X,Y,Z");
        }
        n.nsymline = int(ops.size());
        copytext(n.lattice, "P");
        n.latcode = LatP;
        n.acentric = 1;
        n.invoffset = 0;
        n.symkind = SymCustom;
        n.symsource = SymSourceHM;
        n.matvalid = 0;
        n.nmat = 0;
        n.pgfound = held ? sg.PointGroupCode : 0;
        // A name that no symbol lookup takes for a group of the table: the
        // calculations read the group from the lines.
        std::string name = misfit ? "Subgroup of " + oldname : oldname + " (new axes)";
        copytext(n.hmsymbol, name.c_str());
        copytext(n.hallsymbol, held ? sg.HallSymbol : "");
        if (misfit) {
            n.sgnumber = 0;
            n.sgnumtext[0] = 0;
        } else {
            n.sgnumber = o.sgnumber;
            std::snprintf(n.sgnumtext, sizeof n.sgnumtext, "%d", o.sgnumber);
        }
        std::fprintf(f, "\n Old symmetry on the new axes: %d operators\n", n.nsymline);
    }
    FreeSgInfo(&sg);
    if (misfit) {
        msgbox(why + " - the new cell keeps the subgroup that fits: " + n.hmsymbol, "Message");
        std::fprintf(f, " %s: subgroup %s\n", listwhy.c_str(), n.hmsymbol);
    }
    iset = was;
    return misfit;
}


// Two positions in one cell within 0.001 on every axis, counted modulo one.
bool samecellpos(const double p[3], const double q[3]) {
    for (int c = 0; c < 3; ++c) {
        double d = std::fabs(p[c] - q[c]);
        if (!(std::min(d, std::fabs(1 - d)) <= 0.001)) return false;
    }
    return true;
}

// The positions in one cell of data set 1 that its symmetry makes of x.
std::vector<std::array<double, 3>> neworbit(const double x[3]) {
    CrystalDataSet& d = xtal[1];
    std::vector<std::array<double, 3>> out;
    const double(*cvec)[3] = nullptr;
    const int ncent = centrings(d.latcode, &cvec);
    const int nsign = d.acentric == 1 ? 1 : 2;
    for (int si = 0; si < nsign; ++si)
        for (int op = 0; op < d.nmat; ++op)
            for (int cv = 0; cv < ncent; ++cv) {
                std::array<double, 3> p{};
                for (int c = 0; c < 3; ++c) {
                    double v = d.trans[c][op] + cvec[cv][c];
                    for (int k = 0; k < 3; ++k) v += (si == 0 ? 1 : -1) * d.rotm(op, c, k) * x[k];
                    p[std::size_t(c)] = intocell(v);
                }
                bool seen = false;
                for (const auto& q : out) seen = seen || samecellpos(q.data(), p.data());
                if (!seen) out.push_back(p);
            }
    return out;
}

// The input-atoms run with a trimmed group: each input atom's images under
// the old group (every position of its orbit in the old cell, with the old
// lattice translations that fall inside the new cell) are carried to the new
// axes, and every image that the new atom's own orbit under data set 1's
// group does not hold starts a further atom there (a copy of the atom with its
// temperature factor and vector carried by the operator that made the image),
// until the new cell holds what the old cells held. The listing names each.
void completeinput(std::FILE* f) {
    struct Image {
        double xyz[3], vec[3];
        int op;  // the old operator that made it (0-based)
    };
    iset = 0;
    CrystalDataSet& o = xtal[0];
    cellat.reset();
    natcell = maxatcell = 0;
    alloccell(doc, 0);
    if (cellat) fillcell(doc, 0, vecsym != 0);
    // Old lattice translations up to the widest reach of a new axis.
    int m = 1;
    for (const auto& row : xmat) {
        double reach = 0;
        for (double e : row) reach += std::isfinite(e) ? std::fabs(e) : 0;
        m = std::max(m, int(std::min(std::ceil(reach), 12.0)));
    }
    std::vector<std::vector<Image>> images(static_cast<std::size_t>(natin));
    for (int k = 0; k < natcell; ++k) {
        const CellAtom& p = cellat[k];
        if (p.source < 1 || p.source > natin) continue;
        std::vector<Image>& list = images[std::size_t(p.source - 1)];
        for (int i = -m; i <= m; ++i)
            for (int j = -m; j <= m; ++j)
                for (int l = -m; l <= m; ++l) {
                    Image im{};
                    const double x[3] = {p.xyz[0] + i, p.xyz[1] + j, p.xyz[2] + l};
                    tonew(x, im.xyz);
                    bool seen = false;
                    for (const Image& q : list) seen = seen || samecellpos(q.xyz, im.xyz);
                    if (seen) continue;
                    if (p.hasvec) vectonew(p.vec, im.vec);
                    im.op = std::clamp(p.symop - 1, 0, std::max(o.nmat - 1, 0));
                    list.push_back(im);
                }
    }
    cellat.reset();
    natcell = maxatcell = 0;
    iset = 1;
    CrystalDataSet& d = xtal[1];
    if (!d.matvalid) {
        d.nmat = 0;
        symmats(d);
    }
    int added = 0;
    for (int i = 0; i < natin; ++i) {
        const std::vector<Image>& list = images[std::size_t(i)];
        std::vector<char> held(list.size(), 0);
        auto hold = [&](const double x[3]) {
            for (const auto& y : neworbit(x))
                for (std::size_t k = 0; k < list.size(); ++k)
                    if (!held[k] && samecellpos(list[k].xyz, y.data())) held[k] = 1;
        };
        hold(inat[1][i].xyz);
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (held[k]) continue;
            if (natnew >= maxatnew) {
                if (!inat[1].grow(&maxatnew, maxatnew + std::max(10, maxatnew / 2))) {
                    msgbox("New input (inat[1]) memory allocation failed", "Message");
                    return;
                }
            }
            const int n = natnew++;
            AtomSite& at = inat[1][n];
            at = inat[1][i];
            for (int c = 0; c < 3; ++c) {
                at.xyz[c] = list[k].xyz[c];
                if (at.hasvec) at.vec[c] = list[k].vec[c];
            }
            const int t = inat[0][i].tftype;
            if (t >= 0 && t != 6 && t != 7 && t != 10) {
                double r[3][3];
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) r[a][b] = o.rotm(list[k].op, a, b);
                newtensor(i, n, r);
                iset = 1;
            }
            if (added++ == 0)
                std::fputs("\n Atoms made by operators of the old group that the new cell's group lacks:\n", f);
            std::fprintf(f, "    %4d  %6.6s  from input atom %d  ", n + 1, at.label, i + 1);
            for (int c = 0; c < 3; ++c) std::fprintf(f, numfmt, at.xyz[c]);
            std::fputs("\n", f);
            hold(at.xyz);
        }
    }
}

// Tries unique atom matches for candidate u of a position of working-copy
// atom src, within the tolerances tol (run.tol or run.same); returns the
// matching unique atom or -1, and q the candidate moved next to it. Beyond one
// position (tol not run.same), a unique atom made from an atom kept apart from
// src (keptapart) is no match.
int uniquematch(const CellRun& run, const double u[3], double q[3], const double tol[3], int src) {
    for (int g = 0; g < natnew; ++g) {
        bool same = true;
        for (int c = 0; c < 3 && same; ++c) {
            double d;
            wrapdist(u[c], inat[1][g].xyz[c], &d, &q[c]);
            same = d <= tol[c];
        }
        if (same && !(tol != run.same && std::size_t(g) < run.usource.size() &&
                      isapart(run, src, run.usource[std::size_t(g)])))
            return g;
    }
    return -1;
}

// The pairs of working-copy atoms whose new-cell positions lie within the
// tolerance of each other without being one position, and that stay apart.
void findapart(CellRun& run) {
    run.apart.clear();
    for (int a = 0; a < natnewcell; ++a)
        for (int b = a + 1; b < natnewcell; ++b) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d, q;
                wrapdist(newcellat[a].xyz[c], newcellat[b].xyz[c], &d, &q);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (near && !same && keptapart(newcellat[a].source, newcellat[b].source))
                noteapart(run, newcellat[a].source, newcellat[b].source);
        }
}

// Reduces the new-cell positions to symmetry-unique atoms with data set 1's
// symmetry. A position joins a unique atom that one of its images meets as
// one position first (so that the images of a partial atom beside a symmetry
// element find each other exactly), else one within the tolerance.
void reducenew(CellRun& run) {
    const CrystalDataSet& d = xtal[1];
    const double(*cvec)[3] = nullptr;
    int ncent = centrings(d.latcode, &cvec);
    int nsign = d.acentric == 0 ? 2 : 1;
    static const int shifts[] = {0, 1, -1, 2, -2};
    run.usource.clear();
    for (int fi = 0; fi < natnewcell; ++fi) {
        const CellAtom& pos = newcellat[fi];
        double last[3] = {pos.xyz[0], pos.xyz[1], pos.xyz[2]};
        double lastv[3] = {pos.vec[0], pos.vec[1], pos.vec[2]};
        bool done = false;
        // Every image of the position inside the cell, with its vector, in
        // the order of signs, operators and centrings; visit returns true to
        // stop. Images that no shift brings inside are listed when asked.
        auto images = [&](bool listmissing, auto visit) {
            for (int si = 0; si < nsign; ++si) {
                double s = si == 0 ? 1.0 : -1.0;
                for (int j = 1; j <= d.nmat; ++j) {
                    int op = j - 1;
                    double img[3], v[3];
                    for (int c = 0; c < 3; ++c) {
                        double sx = 0, sv = 0;
                        for (int k = 0; k < 3; ++k) {
                            sx += d.rotm(op, c, k) * pos.xyz[k];
                            sv += d.rotm(op, c, k) * pos.vec[k];
                        }
                        img[c] = s * sx + d.trans[c][op];
                        v[c] = vecsym ? s * sv : pos.vec[c];
                    }
                    for (int cv = 0; cv < ncent; ++cv) {
                        double u[3];
                        bool inside = false;
                        for (int sx : shifts) {
                            for (int sy : shifts) {
                                for (int sz : shifts) {
                                    const int sh[3] = {sx, sy, sz};
                                    inside = true;
                                    for (int c = 0; c < 3; ++c) {
                                        u[c] = img[c] + cvec[cv][c] + sh[c];
                                        inside = inside && u[c] >= -0.00001 && u[c] < 0.99999;
                                    }
                                    if (inside) break;
                                }
                                if (inside) break;
                            }
                            if (inside) break;
                        }
                        if (!inside) {
                            if (listmissing) std::fprintf(run.f, "   Atom %d Sym. elem. %d  not in cell\n", fi + 1, j);
                            continue;
                        }
                        if (visit(u, v)) return;
                    }
                }
            }
        };
        auto join = [&](int g, const double q[3]) {
            AtomSite& at = inat[1][g];
            int n = at.nmerged;
            for (int c = 0; c < 3; ++c) at.xyz[c] = intocell((n * at.xyz[c] + q[c]) / (n + 1));
            at.nmerged = n + 1;
            done = true;
        };
        // Only positions kept apart can meet a unique atom within the
        // tolerance before they meet their own: without any, one pass does.
        if (!run.apart.empty())
            images(false, [&](const double u[3], const double*) {
                double q[3];
                int g = uniquematch(run, u, q, run.same, pos.source);
                if (g >= 0) join(g, q);
                return done;
            });
        if (!done)
            images(true, [&](const double u[3], const double v[3]) {
                for (int c = 0; c < 3; ++c) {
                    last[c] = u[c];
                    lastv[c] = v[c];
                }
                double q[3];
                int g = uniquematch(run, u, q, run.tol, pos.source);
                if (g >= 0) {
                    join(g, q);
                    return true;
                }
                if (uniquematch(run, pos.xyz, q, run.tol, pos.source) >= 0) {
                    msgbox("****  Initial atom already in list", "Message");
                    done = true;
                }
                return done;
            });
        if (done) continue;
        AtomSite& at = inat[1][natnew];
        at = inat[2][pos.source - 1];
        for (int c = 0; c < 3; ++c) {
            at.xyz[c] = last[c];
            if (pos.hasvec) at.vec[c] = lastv[c];
        }
        at.hasvec = pos.hasvec;
        at.veclen = pos.veclen;
        at.nmerged = 1;
        ++natnew;
        run.usource.push_back(pos.source);
        // The atom keeps its temperature factor: none stays none, so that the
        // default B applies to both sets, and an isotropic value stays as it
        // is. An anisotropic one becomes its equivalent isotropic B, worked out
        // on the old cell in which its tensor is given (the working copy holds
        // the input atoms in their order until a recycling replaces it by
        // isotropic new atoms).
        int t = at.tftype;
        if (t >= 0 && t != 6 && t != 7 && t != 10 && pos.source - 1 < natin) {
            iset = 0;
            reccell(xtal[0]);
            tfconv(xtal[0], inat[0][pos.source - 1], TfIsoB);
            iset = 1;
            reccell(xtal[1]);
            at.tfiso = cvtiso;
            at.tfaniso[0] = cvtiso;
            at.tftype = TfIsoB;
        }
    }
}


// The symmetry cycles: reduction (or FINDSYM), expansion with the new
// symmetry, and recycling on the user's request.
void symmetrycycles(CellRun& run) {
    for (int cycle = 1;; ++cycle) {
        iset = 1;
        CrystalDataSet& d = xtal[1];
        if (d.cartesian) {
            if (!symready()) return;
        } else if (!d.matvalid) {
            d.nmat = 0;
            symmats(d);
        }
        inat[1].reset(static_cast<AtomSite*>(std::calloc(std::size_t(std::max(natnewcell, 1)), sizeof(AtomSite))));
        natnew = 0;
        if (!inat[1]) {
            maxatnew = 0;
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        maxatnew = natnewcell;
        if (newsymopt == 1) {
            if (!findsymsearch()) return;
            iset = 1;
        } else {
            reccell(xtal[iset]);
            findapart(run);
            reducenew(run);
        }
        axesfromcell(xtal[iset]);
        if (natcell == 0)
            msgbox("WARNING - no atoms found", "Message");
        else
            listunique(run.f, run.anyvec);
        cellat.reset();
        natcell = maxatcell = 0;
        alloccell(doc, 1);
        if (cellat) {
            ExpansionNotes notes;
            fillcell(doc, 1, vecsym != 0, &notes);
            listexpansion(run.f, true, notes, cellat, natcell, inat[1]);
        }
        if (natcell == run.ngen) return;
        char text[200];
        std::snprintf(text, sizeof text,
                      "Original atoms in new unit cell: %d - generated atoms in new unit cell: %d - recycle "
                      "to refine special positions?",
                      run.ngen, natcell);
        if (askbox(text, "", Buttons::YesNo) != Answer::Yes) return;
        int cap = natcell + 50;
        auto* fresh = static_cast<CellAtom*>(std::calloc(std::size_t(cap), sizeof(CellAtom)));
        if (!fresh) {
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        if (natcell) std::memcpy(fresh, cellat, sizeof(CellAtom) * std::size_t(natcell));
        newcellat.reset(fresh);
        maxnewcellat = cap;
        natnewcell = natcell;
        auto* work = static_cast<AtomSite*>(std::calloc(std::size_t(natnew) + 10, sizeof(AtomSite)));
        if (!work) {
            msgbox("New input (inat[2]) allocation failed", "Message");
            return;
        }
        if (natnew) std::memcpy(work, inat[1], sizeof(AtomSite) * std::size_t(natnew));
        inat[2].reset(work);
        std::fprintf(run.f, "\n ***\tRecycling - cycle no. %d\n", cycle);
    }
}

}  // namespace

void transcell(const char* listname) {
    if (!xmatusable()) return;
    releasework();
    inat[1].reset();
    natnew = maxatnew = 0;
    for (int s = 0; s < 2; ++s) xtal[s].nonperiodic[0] = xtal[s].nonperiodic[1] = xtal[s].nonperiodic[2] = 0;
    trlisting = 1;
    iset = 0;
    inat[2].reset(static_cast<AtomSite*>(std::calloc(std::size_t(natin) + 10, sizeof(AtomSite))));
    if (!inat[2]) {
        msgbox("New input (inat[2]) memory allocation failed", "Message");
        iset = 1;
        return;
    }
    if (natin) std::memcpy(inat[2], inat[0], sizeof(AtomSite) * std::size_t(natin));
    fixoldcell();
    CellRun run;
    SaveFile out(listname);
    run.f = out.stream();
    if (!run.f) {
        msgbox(kOpenFailed, "Message");
        releasework();
        iset = 1;
        return;
    }
    ftrans = run.f;
    if (xftol < 0.00001) xftol = 0.00001;
    double vold = cellvolume(doc, 0);
    writehead(run.f, "\nTransforming all atoms in unit cells\n");
    std::fprintf(run.f, "\n Tolerance: %g \n", xftol);
    writeoldcell(run.f, vold);
    std::fprintf(run.f, "\n Pre-symmetry translations: %8.3f  %8.3f  %8.3f\n", posttrans[0], posttrans[1],
                 posttrans[2]);
    writematrix(run.f);

    // The old cell, from the working copy shifted by the pre-symmetry translation.
    if (posttrans[0] != 0 || posttrans[1] != 0 || posttrans[2] != 0)
        for (int i = 0; i < natin; ++i)
            for (int c = 0; c < 3; ++c) inat[2][i].xyz[c] += posttrans[c];
    natcell = maxatcell = 0;
    alloccell(doc, 2);
    if (cellat) {
        ExpansionNotes notes;
        fillcell(doc, 2, vecsym != 0, &notes);
        listexpansion(run.f, false, notes, cellat, natcell, inat[2]);
        if (natcell > 0) noldcell = natcell;
    }
    mergepartners(run.f);
    for (int k = 0; k < natcell; ++k) run.anyvec = run.anyvec || cellat[k].hasvec;

    // A new cell for which no symmetry was given (the transformation right
    // after an import) is reduced with P 1: every position is an atom.
    if (newsymopt == 0 && !symmetrygiven(xtal[1])) {
        iset = 1;
        settabulated(xtal[1], &TabSgName[0]);
        msgbox("No symmetry was given for the new cell - the new cell gets space group P1", "Message");
        iset = 0;
    }

    // The new cell.
    iset = 1;
    double vprev = cellvolume(doc, 1);
    int want = std::isfinite(vprev) && vprev > 0 ? int(std::min(vprev / 8, 1e7)) + 50 : 50;
    newcellat.reset();
    maxnewcellat = 0;
    natnewcell = 0;
    bool ok = newcellat.grow(&maxnewcellat, want);
    if (!ok) msgbox("New cell memory allocation failed", "Message");
    if (ok) {
        newcell();
        double vnew = cellvolume(doc, 1);
        double ratio = vnew / vold;
        if (newsymopt == -1)
            std::fputs("\n New Symmetry - None - space group P1\n", run.f);
        else if (newsymopt == 0 && xtal[1].symkind == SymFromSymbol)
            std::fprintf(run.f, "\n New Symmetry - Space group: %s\n", xtal[1].hmsymbol);
        else if (newsymopt == 0 && xtal[1].symkind == SymCustom)
            std::fprintf(run.f, "\n New Symmetry - Custom: %s\n", xtal[1].hmsymbol);
        writenewcell(run.f, vnew, ratio);
        for (int c = 0; c < 3; ++c) {
            run.tol[c] = xftol / xtal[1].cell[c];
            run.same[c] = std::min(run.tol[c], 0.01 / xtal[1].cell[c]);
        }
        ok = carryold(run) && completenew(run, ratio);
        if (ok) listmerged(run);
    }
    if (ok) {
        listnewcell(run.f, run.anyvec);
        if (newsymopt == 0 && !unchangedaxes() && keepsoldgroup()) oldgrouponnewaxes(run.f);
        symmetrycycles(run);
    }
    ftrans = nullptr;
    if (!out.commit()) msgbox(kWriteFailed, "Message");
    releasework();
    iset = 1;
}
