// The arithmetic of the transformations: it fills data set 1 of the document it
// is given and the record of what it did; the listing is written from the
// record afterwards (core/transform_listing.cpp).
#include "core/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/build.h"        // axesfromcell
#include "core/cellexp.h"      // alloccell, fillcell, cellvolume, centrings
#include "core/defs.h"
#include "core/findsymrun.h"   // findsymsearch
#include "core/helpers.h"
#include "core/matrix.h"       // matinv
#include "core/savefile.h"
#include "core/sginfo.h"
#include "core/sgservices.h"
#include "core/tempfactor.h"   // tfconv, reccell
#include "core/textutil.h"     // copytext, datetime
#include "core/ui.h"

namespace {

using Record = TransformRecord;

const char* kOpenFailed = "Output file open failed - be sure directory is not write-protected";
const char* kWriteFailed = "Output file write failed - the listing was not saved";

// A zero edge becomes 1 and a zero angle a right angle.
void fixoldcell(CrystalDataSet& d) {
    double* c = d.cell;
    for (int i = 0; i < 3; ++i)
        if (c[i] == 0) c[i] = 1.0;
    for (int i = 3; i < 6; ++i)
        if (c[i] == 0) c[i] = 90 * degtorad;
}

// Old fractional coordinates x to new ones, reduced into the cell.
void tonew(const TransformSettings& xf, const double x[3], double p[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = xf.pretrans[c];
        for (int k = 0; k < 3; ++k) s += (x[k] + xf.mattrans[k]) * xf.xmatinv[k][c];
        p[c] = intocell(s);
    }
}

// A vector carried to the new axes (no translation).
void vectonew(const TransformSettings& xf, const double v[3], double out[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += v[k] * xf.xmatinv[k][c];
        out[c] = s;
    }
}

// Re-expresses the anisotropic temperature factor of input atom i on the new
// axes as new atom o (i itself when not given). The factor goes through beta
// (type 0, whose 12, 13, 23 values are the off-diagonal elements of the
// tensor), a tensor in reciprocal-lattice indices: with h_old = xmatinv h_new
// it becomes beta' = xmatinv^T beta xmatinv. For the image of the atom under
// an old operator of rotation r (old axes) the tensor is r beta r^T first.
// Both data sets' reciprocal cells must be current.
void newtensor(Document& doc, const TransformSettings& xf, int i, int o = -1, const double (*r)[3] = nullptr) {
    if (o < 0) o = i;
    AtomSite& out = doc.inat[1][o];
    int type = doc.inat[0][i].tftype;
    tfconv(doc.xtal[0], doc.inat[0][i], TfBetaTwice);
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
    const auto& m = xf.xmatinv;
    double tm[3][3], tn[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += t[r][k] * m[k][c];
            tm[r][c] = s;
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[k][r] * tm[k][c];
            tn[r][c] = s;
        }
    out.tftype = TfBetaTwice;
    const double beta[6] = {tn[0][0], tn[1][1], tn[2][2], tn[0][1], tn[0][2], tn[1][2]};
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = beta[k];
    tfconv(doc.xtal[1], out, type);
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = cvtani[k];
    out.tftype = type;
}

// ---------------------------------------------------------------- the record

void copylabel(char (&to)[7], const char* from) { std::memcpy(to, from, sizeof to); }

void copysymbol(char (&to)[40], const char* from) { std::memcpy(to, from, sizeof to); }

// An atom as a line of the listing: its label, type, position, merge count
// and vector.
Record::Line atomline(const AtomSite& a) {
    Record::Line l;
    copylabel(l.label, a.label);
    l.type = a.type;
    std::memcpy(l.xyz, a.xyz, sizeof l.xyz);
    l.nmerged = a.nmerged;
    l.hasvec = a.hasvec;
    std::memcpy(l.vec, a.vec, sizeof l.vec);
    l.veclen = a.veclen;
    return l;
}

// A position as a line of the listing, named by its source atom among atoms;
// its type is the position's own, or the source's (sourcetype).
Record::Line positionline(const CellAtom& p, const AtomSite* atoms, bool sourcetype, const double* xyz = nullptr) {
    Record::Line l;
    const AtomSite& src = atoms[p.source - 1];
    copylabel(l.label, src.label);
    l.source = p.source;
    l.type = sourcetype ? src.type : p.type;
    std::memcpy(l.xyz, xyz ? xyz : p.xyz, sizeof l.xyz);
    l.nmerged = p.nmerged;
    l.hasvec = p.hasvec;
    std::memcpy(l.vec, p.vec, sizeof l.vec);
    l.veclen = p.veclen;
    return l;
}

// The head and the number formats of a record.
void startrecord(Record& rec, const Document& doc, const TransformSettings& xf, bool fullcells) {
    rec.fullcells = fullcells;
    datetime(rec.time, rec.date);
    rec.file = doc.state.curfile;
    copytext(rec.numfmt, xf.numfmt);
    copytext(rec.numfmtsp, xf.numfmtsp);
}

Record::OldCell oldcellstep(const CrystalDataSet& d, double volume) {
    Record::OldCell s{};
    std::memcpy(s.cell, d.cell, sizeof s.cell);
    s.volume = volume;
    s.symkind = d.symkind;
    copysymbol(s.symbol, d.hmsymbol);
    return s;
}

Record::Matrix matrixstep(const TransformSettings& xf) {
    Record::Matrix s{};
    std::memcpy(s.mattrans, xf.mattrans, sizeof s.mattrans);
    std::memcpy(s.xmat, xf.xmat, sizeof s.xmat);
    std::memcpy(s.pretrans, xf.pretrans, sizeof s.pretrans);
    return s;
}

Record::NewCell newcellstep(const CrystalDataSet& d, double volume, double ratio) {
    Record::NewCell s{};
    std::memcpy(s.cell, d.cell, sizeof s.cell);
    s.volume = volume;
    s.ratio = ratio;
    return s;
}

// What an expansion met and the positions it made (when it made any).
void noteexpansion(Record& rec, const ExpansionNotes& notes, const Document& doc, bool newcell) {
    for (const auto& [atom, op] : notes.notincell) rec.steps.push_back(Record::NotInCell{atom, op});
    if (notes.full >= 0) rec.steps.push_back(Record::CellFull{false, notes.full});
    if (doc.natcell == 0) return;
    Record::Positions s{newcell, {}};
    s.lines.reserve(std::size_t(doc.natcell));
    const AtomSite* atoms = doc.inat[newcell ? 1 : 2];
    for (int k = 0; k < doc.natcell; ++k) s.lines.push_back(positionline(doc.cellat[k], atoms, false));
    rec.steps.push_back(std::move(s));
}

// The working state of one run: the document, the settings and the record it
// fills, and for full cells the state of the reduction.
struct Run {
    Run(Document& d, const TransformSettings& s, Record& r) : doc(d), xf(s), rec(r) {}
    Document& doc;
    const TransformSettings& xf;
    Record& rec;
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

}  // namespace

double intocell(double v) {
    double r = v - std::floor(v + 0.00001);
    if (r >= 0.99999) r -= 1;
    if (r < -0.00001) r += 1;
    return r;
}

bool xmatusable(const TransformSettings& xf) {
    double a[9];
    bool finite = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[3 * i + j] = xf.xmat[i][j];
            finite = finite && std::isfinite(xf.xmat[i][j]) && std::isfinite(xf.xmatinv[i][j]);
        }
    double det = 0;
    int w1[3], w2[3];
    if (finite && matinv(a, 3, &det, w1, w2) == 0 && std::fabs(det) > 1e-6) return true;
    msgbox("The conversion matrix is singular - no transformation is possible", "Message");
    return false;
}

void newcell(const CrystalDataSet& old, CrystalDataSet& fresh, const double (&m)[3][3]) {
    const double* c = old.cell;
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
    double* out = fresh.cell;
    for (int i = 0; i < 3; ++i) out[i] = std::sqrt(dot(i, i));
    // Rounding may carry a cosine of parallel axes just past 1.
    auto angle = [&](int i, int j) { return std::acos(std::clamp(dot(i, j) / (out[i] * out[j]), -1.0, 1.0)); };
    out[3] = angle(1, 2);
    out[4] = angle(0, 2);
    out[5] = angle(0, 1);
}

void newsetaxes(const CrystalDataSet& old, CrystalDataSet& fresh, const double (&m)[3][3]) {
    double keep[6];
    std::memcpy(keep, fresh.cell, sizeof keep);
    newcell(old, fresh, m);
    bool finite = true;
    for (double v : fresh.cell) finite = finite && std::isfinite(v);
    if (!finite || fresh.cell[0] <= 0 || fresh.cell[1] <= 0 || fresh.cell[2] <= 0) {
        std::memcpy(fresh.cell, keep, sizeof keep);
        return;
    }
    axesfromcell(fresh);
}

namespace {

// True when data set 1 holds data set 0's own operators, so that they are
// written on the old axes.
bool keepsoldgroup(const Document& doc) {
    const CrystalDataSet& o = doc.xtal[0];
    const CrystalDataSet& n = doc.xtal[1];
    if (o.cartesian || n.cartesian || o.nsymline == 0 || o.nsymline != n.nsymline) return false;
    if (o.latcode != n.latcode || o.acentric != n.acentric || o.invoffset != n.invoffset) return false;
    for (int i = 0; i < o.nsymline; ++i)
        if (std::strncmp(o.symline[i], n.symline[i], kSymLineLen) != 0) return false;
    return true;
}

// True when the matrix is the unit matrix and both translations are zero.
bool unchangedaxes(const TransformSettings& xf) {
    for (int i = 0; i < 3; ++i) {
        if (xf.mattrans[i] != 0 || xf.pretrans[i] != 0) return false;
        for (int j = 0; j < 3; ++j)
            if (xf.xmat[i][j] != (i == j ? 1 : 0)) return false;
    }
    return true;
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

// The operators of an old group carried to the new axes (oldgrouponnewaxes),
// and what kept the others out.
struct NewAxesOps {
    std::vector<SeitzMx> ops;
    bool misfit = false;    // some operator does not fit the new cell
    bool nogroup = false;   // nothing beyond P 1 can be written
    // Why: a rotation that does not map the new cell onto itself (or a line
    // that would not read back), a translation finer than twelfths, or more
    // operator lines than a data set holds.
    bool rotation = false, fine = false, toomany = false;
};

// Every operator of o's group, with its inversion, centring and the old
// lattice translations inside the new cell, carried by xf's matrix and
// translations onto the new axes (at most limit of them); operators equal
// modulo the new cell's lattice are one. Those kept read back as themselves
// from their lines and form a group.
NewAxesOps opsonnewaxes(const CrystalDataSet& o, const TransformSettings& xf, int limit) {
    NewAxesOps r;
    // p_new = A (x_old + mattrans) + pretrans with A = xmatinv^T, x_old = B (p_new - pretrans) - mattrans.
    double a[3][3], b[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = xf.xmatinv[j][i];
            b[i][j] = xf.xmat[j][i];
        }
    // A larger new cell holds several old cells: the old lattice translations
    // that are no translations of the new lattice belong to the group too.
    std::vector<std::array<int, 3>> lattice;  // in twelfths of the new axes
    int reach = 1;
    for (const auto& row : xf.xmat)
        for (double v : row)
            if (std::isfinite(v)) reach = std::max(reach, int(std::min(std::fabs(v), 12.0)));
    for (int i = -reach; i <= reach && !r.nogroup; ++i)
        for (int j = -reach; j <= reach && !r.nogroup; ++j)
            for (int l = -reach; l <= reach && !r.nogroup; ++l) {
                std::array<int, 3> v{};
                for (int c = 0; c < 3; ++c) {
                    double t = 12 * (i * xf.xmatinv[0][c] + j * xf.xmatinv[1][c] + l * xf.xmatinv[2][c]);
                    if (!std::isfinite(t) || std::fabs(t - std::round(t)) > 1e-4) r.nogroup = r.fine = true;
                    int rem = int(std::fmod(std::round(t), 12.0));
                    v[c] = rem < 0 ? rem + 12 : rem;
                }
                if (std::find(lattice.begin(), lattice.end(), v) == lattice.end()) lattice.push_back(v);
                if (int(lattice.size()) > limit) r.nogroup = r.toomany = true;
            }
    const double(*cvec)[3] = nullptr;
    int ncent = centrings(o.latcode, &cvec);
    int nsign = o.acentric == 1 ? 1 : 2;
    std::vector<SeitzMx>& ops = r.ops;
    for (int si = 0; si < nsign && !r.nogroup; ++si) {
        double s = si == 0 ? 1.0 : -1.0;
        for (int op = 0; op < o.nmat && !r.nogroup; ++op)
            for (int cv = 0; cv < ncent && !r.nogroup; ++cv) {
                double rot[3][3], ar[3][3], t[3];
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) rot[i][j] = s * o.rotm(op, i, j);
                    t[i] = o.trans[i][op] + cvec[cv][i];
                }
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        ar[i][j] = 0;
                        for (int k = 0; k < 3; ++k) ar[i][j] += a[i][k] * rot[k][j];
                    }
                SeitzMx m{};
                double rn[3][3];
                bool fits = true;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        double v = 0;
                        for (int k = 0; k < 3; ++k) v += ar[i][k] * b[k][j];
                        if (!std::isfinite(v) || std::fabs(v - std::round(v)) > 1e-6) fits = false, r.rotation = true;
                        rn[i][j] = std::isfinite(v) ? std::round(v) : 0;
                        m.Rot[3 * i + j] = int(std::clamp(rn[i][j], -9.0, 9.0));
                    }
                // t_new = A (t + mattrans - R mattrans) + pretrans - R_new pretrans
                for (int i = 0; i < 3 && fits; ++i) {
                    double v = xf.pretrans[i];
                    for (int k = 0; k < 3; ++k) {
                        double rs = 0;
                        for (int l = 0; l < 3; ++l) rs += rot[k][l] * xf.mattrans[l];
                        v += a[i][k] * (t[k] + xf.mattrans[k] - rs) - rn[i][k] * xf.pretrans[k];
                    }
                    double twelfths = v * 12;
                    if (!std::isfinite(twelfths) || std::fabs(twelfths - std::round(twelfths)) > 1e-4) {
                        fits = false;
                        r.fine = true;
                        break;
                    }
                    int tr = int(std::fmod(std::round(twelfths), 12.0));
                    m.Tr[i] = tr < 0 ? tr + 12 : tr;
                }
                if (!fits) {
                    r.misfit = true;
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
                        r.nogroup = r.toomany = true;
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
            r.misfit = r.rotation = true;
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
    for (bool changed = r.misfit; changed;) {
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
    return r;
}

// Data set 0's group applied to the new cell's fractions as it stands would
// put atoms where the new cell has none (an F-centred group on its primitive
// cell gives four times the atoms). When data set 1 keeps that group, its
// operators are rewritten on the new axes (opsonnewaxes).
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
// one message says which limit it met. The old operators never act on the
// new fractions. Data set 0's matrices must be current. True when the group
// was trimmed (a subgroup or P 1): its operators then make fewer atoms from
// one atom than the old group did. What the listing reports goes to rec.
bool oldgrouponnewaxes(Document& doc, const TransformSettings& xf, Record& rec) {
    const CrystalDataSet& o = doc.xtal[0];
    if (!o.matvalid) return false;
    const int limit = std::min(maxsym, kMaxSym);
    const NewAxesOps found = opsonnewaxes(o, xf, limit);
    const std::vector<SeitzMx>& ops = found.ops;
    const bool misfit = found.misfit, nogroup = found.nogroup;
    CrystalDataSet& n = doc.xtal[1];
    const std::string oldname = o.hmsymbol;
    // What kept the old group from the new cell, as the message and the
    // listing say it: the first of a rotation that does not fit, a translation
    // finer than twelfths, and more lines than a set holds.
    std::string why, listwhy;
    if (found.rotation) {
        why = "The old space group does not fit the new cell";
        listwhy = "Old symmetry does not fit the new axes";
    } else if (found.fine) {
        why = "The old space group needs translations finer than 1/12 on the new axes";
        listwhy = "Old symmetry needs translations finer than 1/12 on the new axes";
    } else {
        why = "The old space group needs more than " + std::to_string(limit) + " operator lines on the new axes";
        listwhy = "Old symmetry needs more than " + std::to_string(limit) + " operator lines on the new axes";
    }
    Record::OldGroup step{Record::OldGroup::P1, int(ops.size()), {}, listwhy, nogroup || misfit};
    if (nogroup || ops.size() <= 1) {
        // P 1: the new cell's positions are all unique atoms.
        settabulated(n, &TabSgName[0]);
        if (nogroup || misfit) {
            msgbox(why + " - the new cell gets space group P1", "Message");
            rec.steps.push_back(step);
        }
        return nogroup || misfit;
    }
    SgInfo sg;
    const bool held = groupofops(ops, &sg);
    SgErrMsg.clear();
    if (held && sg.TableRow && settabulated(n, sg.TableRow) == 0) {
        step.kind = Record::OldGroup::Table;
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
        step.kind = Record::OldGroup::Lines;
        step.nops = n.nsymline;
    }
    FreeSgInfo(&sg);
    if (misfit) msgbox(why + " - the new cell keeps the subgroup that fits: " + n.hmsymbol, "Message");
    copysymbol(step.symbol, n.hmsymbol);
    rec.steps.push_back(step);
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

// The positions in one cell of data set d that its symmetry makes of x.
std::vector<std::array<double, 3>> neworbit(const CrystalDataSet& d, const double x[3]) {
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
// until the new cell holds what the old cells held. The record names each.
void completeinput(Document& doc, const TransformSettings& xf, Record& rec) {
    struct Image {
        double xyz[3], vec[3];
        int op;  // the old operator that made it (0-based)
    };
    const int natin = doc.natin;
    CrystalDataSet& o = doc.xtal[0];
    doc.cellat.reset();
    doc.natcell = doc.maxatcell = 0;
    alloccell(doc, 0);
    if (doc.cellat) fillcell(doc, 0, xf.vecsym != 0);
    // Old lattice translations up to the widest reach of a new axis.
    int m = 1;
    for (const auto& row : xf.xmat) {
        double reach = 0;
        for (double e : row) reach += std::isfinite(e) ? std::fabs(e) : 0;
        m = std::max(m, int(std::min(std::ceil(reach), 12.0)));
    }
    std::vector<std::vector<Image>> images(static_cast<std::size_t>(natin));
    for (int k = 0; k < doc.natcell; ++k) {
        const CellAtom& p = doc.cellat[k];
        if (p.source < 1 || p.source > natin) continue;
        std::vector<Image>& list = images[std::size_t(p.source - 1)];
        for (int i = -m; i <= m; ++i)
            for (int j = -m; j <= m; ++j)
                for (int l = -m; l <= m; ++l) {
                    Image im{};
                    const double x[3] = {p.xyz[0] + i, p.xyz[1] + j, p.xyz[2] + l};
                    tonew(xf, x, im.xyz);
                    bool seen = false;
                    for (const Image& q : list) seen = seen || samecellpos(q.xyz, im.xyz);
                    if (seen) continue;
                    if (p.hasvec) vectonew(xf, p.vec, im.vec);
                    im.op = std::clamp(p.symop - 1, 0, std::max(o.nmat - 1, 0));
                    list.push_back(im);
                }
    }
    doc.cellat.reset();
    doc.natcell = doc.maxatcell = 0;
    CrystalDataSet& d = doc.xtal[1];
    if (!d.matvalid) {
        d.nmat = 0;
        symmats(d);
    }
    Record::Added added;
    for (int i = 0; i < natin; ++i) {
        const std::vector<Image>& list = images[std::size_t(i)];
        std::vector<char> held(list.size(), 0);
        auto hold = [&](const double x[3]) {
            for (const auto& y : neworbit(d, x))
                for (std::size_t k = 0; k < list.size(); ++k)
                    if (!held[k] && samecellpos(list[k].xyz, y.data())) held[k] = 1;
        };
        hold(doc.inat[1][i].xyz);
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (held[k]) continue;
            if (doc.natnew >= doc.maxatnew) {
                if (!doc.inat[1].grow(&doc.maxatnew, doc.maxatnew + std::max(10, doc.maxatnew / 2))) {
                    msgbox("New input (inat[1]) memory allocation failed", "Message");
                    if (!added.atoms.empty()) rec.steps.push_back(std::move(added));
                    return;
                }
            }
            const int n = doc.natnew++;
            AtomSite& at = doc.inat[1][n];
            at = doc.inat[1][i];
            for (int c = 0; c < 3; ++c) {
                at.xyz[c] = list[k].xyz[c];
                if (at.hasvec) at.vec[c] = list[k].vec[c];
            }
            const int t = doc.inat[0][i].tftype;
            if (t >= 0 && t != 6 && t != 7 && t != 10) {
                double r[3][3];
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) r[a][b] = o.rotm(list[k].op, a, b);
                newtensor(doc, xf, i, n, r);
            }
            Record::Added::Atom line{n + 1, {}, i + 1, {at.xyz[0], at.xyz[1], at.xyz[2]}};
            copylabel(line.label, at.label);
            added.atoms.push_back(line);
            hold(at.xyz);
        }
    }
    if (!added.atoms.empty()) rec.steps.push_back(std::move(added));
}

}  // namespace

TransformRecord transatoms(Document& doc, const TransformSettings& xf, const char* listname) {
    Record rec;
    if (!xmatusable(xf)) return rec;
    CrystalDataSet& old = doc.xtal[0];
    CrystalDataSet& fresh = doc.xtal[1];
    old.nonperiodic[0] = old.nonperiodic[1] = old.nonperiodic[2] = 0;
    fresh.nonperiodic[0] = fresh.nonperiodic[1] = fresh.nonperiodic[2] = 0;
    doc.trlisting = 1;
    const int natin = doc.natin;
    doc.iset = 1;
    doc.inat[1].reset(static_cast<AtomSite*>(std::calloc(std::size_t(natin) + 10, sizeof(AtomSite))));
    doc.natnew = 0;
    if (!doc.inat[1]) {
        doc.maxatnew = 0;
        msgbox("New input (inat[1]) memory allocation failed", "Message");
        return rec;
    }
    doc.maxatnew = natin + 10;
    fixoldcell(old);
    SaveFile out(listname);
    std::FILE* f = out.stream();
    if (!f) {
        msgbox(kOpenFailed, "Message");
        return rec;
    }
    startrecord(rec, doc, xf, false);
    double vold = cellvolume(doc, 0);
    rec.steps.push_back(oldcellstep(old, vold));
    rec.steps.push_back(matrixstep(xf));
    newcell(old, fresh, xf.xmat);
    double vnew = cellvolume(doc, 1);
    rec.steps.push_back(newcellstep(fresh, vnew, vnew / vold));
    {
        Record::InputSymmetry s{fresh.symkind, {}};
        copysymbol(s.symbol, fresh.hmsymbol);
        rec.steps.push_back(s);
    }
    if (!symmetrygiven(fresh)) {
        // Nothing to expand the new atoms with: the calculations on the new
        // cell say so again until a group is chosen.
        msgbox("No symmetry was given for the new cell - its atoms are the input atoms only", "Message");
        rec.steps.push_back(Record::NoSymmetry{});
    }
    // A kept old group is written on the new axes, as in the full-cell run: its
    // operators never act on the new fractions as they stand.
    bool trimmed = false;
    if (!unchangedaxes(xf) && keepsoldgroup(doc)) {
        if (!old.matvalid) symmats(old);
        trimmed = oldgrouponnewaxes(doc, xf, rec);
    }
    // The old set's reciprocal cell, for the conversion to beta, and the new set's.
    reccell(old);
    reccell(fresh);

    for (int i = 0; i < natin; ++i) {
        const AtomSite& in = doc.inat[0][i];
        AtomSite& at = doc.inat[1][i];
        at = in;
        tonew(xf, in.xyz, at.xyz);
        if (in.hasvec) vectonew(xf, in.vec, at.vec);
        int t = in.tftype;
        if (t >= 0 && t != 6 && t != 7 && t != 10) newtensor(doc, xf, i);
    }
    doc.natnew = natin;
    // A trimmed group makes fewer atoms from each atom than the old one did:
    // the atoms that the operators it lacks made come in as atoms of their own.
    if (trimmed) completeinput(doc, xf, rec);

    Record::NewInput list;
    for (int n = 0; n < doc.natnew; ++n) list.lines.push_back(atomline(doc.inat[1][n]));
    rec.steps.push_back(std::move(list));
    writelisting(f, rec);
    if (!out.commit()) msgbox(kWriteFailed, "Message");
    return rec;
}

namespace {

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
bool keptapart(const Document& doc, int a, int b) {
    const AtomSite* work = doc.inat[2];
    if (a < 1 || b < 1 || !work) return false;
    const AtomSite& x = work[a - 1];
    const AtomSite& y = work[b - 1];
    if (a == b) return 2 * siteocc(x) <= 1.01;
    return x.type == y.type;
}

bool isapart(const Run& run, int a, int b) {
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    return std::find(run.apart.begin(), run.apart.end(), key) != run.apart.end();
}

void noteapart(Run& run, int a, int b) {
    if (!isapart(run, a, b)) run.apart.push_back({std::min(a, b), std::max(a, b)});
}

// Releases the working arrays of a full-cell run.
void releasework(Document& doc) {
    doc.inat[2].reset();
    doc.cellat.reset();
    doc.natcell = doc.maxatcell = 0;
    doc.newcellat.reset();
    doc.natnewcell = doc.maxnewcellat = 0;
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
bool roomfornew(Run& run) {
    Document& doc = run.doc;
    if (doc.maxnewcellat > doc.natnewcell + 1) return true;
    // Grows by half its size (at least 50 records): a large cell is not copied
    // over and over.
    if (!doc.newcellat.grow(&doc.maxnewcellat, doc.maxnewcellat + std::max(50, doc.maxnewcellat / 2))) {
        msgbox("New allocation for new unit cell failed", "Message");
        run.rec.steps.push_back(Record::CellFull{true, doc.natnewcell});
        return false;
    }
    return true;
}

// Two positions of different types on one place: kept is the position kept
// (its position now), other the one met at q.
void noteclash(Run& run, bool oldlattice, const CellAtom& kept, const CellAtom& other, const double q[3]) {
    const AtomSite* work = run.doc.inat[2];
    Record::Clash s{oldlattice, positionline(kept, work, false), positionline(other, work, false, q)};
    run.rec.steps.push_back(s);
}

// Pass 1: every old-cell position carried into the new cell; coinciding ones
// are merged, except positions that lie within the tolerance of each other
// without being one position and stay apart (keptapart). Two atoms of one
// element on one position are merged and noted. False when the run must end.
bool carryold(Run& run) {
    Document& doc = run.doc;
    for (int fi = 0; fi < doc.natcell; ++fi) {
        const CellAtom& from = doc.cellat[fi];
        double p[3], v[3] = {0, 0, 0};
        tonew(run.xf, from.xyz, p);
        bool hasvec = doc.inat[2][from.source - 1].hasvec != 0;
        if (hasvec) vectonew(run.xf, from.vec, v);
        int match = -1;
        double q[3];
        for (int k = 0; k < doc.natnewcell && match < 0; ++k) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d;
                wrapdist(p[c], doc.newcellat[k].xyz[c], &d, &q[c]);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (!near || (!same && keptapart(doc, from.source, doc.newcellat[k].source))) continue;
            match = k;
        }
        if (match >= 0) {
            CellAtom& k = doc.newcellat[match];
            if (k.type != from.type)
                noteclash(run, false, k, from, q);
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
        if (!roomfornew(run)) return false;
        CellAtom& add = doc.newcellat[doc.natnewcell++];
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
void listmerged(Run& run) {
    if (run.merged.empty()) return;
    const AtomSite* work = run.doc.inat[2];
    Record::Merged s;
    std::vector<int> gone;
    for (const auto& [keep, drop] : run.merged) {
        Record::Merged::Pair p{};
        copylabel(p.keep, work[keep - 1].label);
        copylabel(p.drop, work[drop - 1].label);
        p.keepocc = siteocc(work[keep - 1]);
        p.dropocc = siteocc(work[drop - 1]);
        s.pairs.push_back(p);
        if (std::find(gone.begin(), gone.end(), drop) == gone.end()) gone.push_back(drop);
    }
    run.rec.steps.push_back(std::move(s));
    const int n = int(gone.size());
    msgbox(std::to_string(n) + (n == 1 ? " atom lies" : " atoms lie") +
               " on the position of another atom of its element in the new cell and " +
               (n == 1 ? "was" : "were") + " merged into it - the listing names them",
           "Message");
}

// Pass 2: the new cell completed by the old lattice translations. False when
// the run must end.
bool completenew(Run& run, double ratio) {
    Document& doc = run.doc;
    const TransformSettings& xf = run.xf;
    const int noldcell = run.rec.noldcell;
    // Old lattice translations from -m to m along each old axis (m kept within
    // the range of an int whatever the entries are).
    double big = 1;
    for (auto& row : xf.xmat)
        for (double e : row) big = std::max(big, std::min(std::trunc(std::fabs(e)), 1000.0));
    int m = int(big);
    bool adding = true;  // a No to the question stops adding positions
    bool asked = false;
    for (int fi = 0; fi < doc.natnewcell; ++fi) {
        for (int i = -m; i <= m; ++i)
            for (int j = -m; j <= m; ++j)
                for (int l = -m; l <= m; ++l) {
                    double t[3];
                    for (int c = 0; c < 3; ++c)
                        t[c] = intocell(doc.newcellat[fi].xyz[c] + i * xf.xmatinv[0][c] + j * xf.xmatinv[1][c] +
                                        l * xf.xmatinv[2][c]);
                    // The first position within the tolerance, from position
                    // start on.
                    auto nearfrom = [&](int start) {
                        const int n = doc.natnewcell;
                        const CellAtom* cells = doc.newcellat;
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
                            same = std::fabs(t[c] - doc.newcellat[match].xyz[c]) <= run.same[c];
                        if (same || !keptapart(doc, doc.newcellat[fi].source, doc.newcellat[match].source)) break;
                        match = nearfrom(match + 1);
                    }
                    if (match >= 0) {
                        CellAtom& k = doc.newcellat[match];
                        if (k.type != doc.newcellat[fi].type) noteclash(run, true, k, doc.newcellat[fi], t);
                        int n = k.nmerged;
                        for (int c = 0; c < 3; ++c) k.xyz[c] = intocell((n * k.xyz[c] + t[c]) / (n + 1));
                        continue;
                    }
                    if (!adding) continue;
                    // Asked once per transformation: a Yes lets every further
                    // position in without asking again.
                    if (!asked && noldcell > 0 && 1.5 * ratio < double((doc.natnewcell + 1) / noldcell)) {
                        asked = true;
                        Answer a = askbox("Atom ratio greater than 1.5 times volume ratio\nYes to continue",
                                          "Possible matrix error", Buttons::YesNoCancel, MsgIcon::Error);
                        if (a == Answer::Cancel) {
                            run.rec.stopped = true;
                            return false;
                        }
                        if (a != Answer::Yes) {
                            adding = false;
                            continue;
                        }
                    }
                    if (!roomfornew(run)) return false;
                    CellAtom& add = doc.newcellat[doc.natnewcell];
                    add = doc.newcellat[fi];
                    for (int c = 0; c < 3; ++c) add.xyz[c] = t[c];
                    add.nmerged = 1;
                    ++doc.natnewcell;
                }
    }
    run.ngen = doc.natnewcell;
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
void mergepartners(Run& run) {
    Document& doc = run.doc;
    const int natin = doc.natin;
    AtomSite* work = doc.inat[2];
    if (doc.natcell < 2 || !work) return;
    const double* c = doc.xtal[0].cell;
    const double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    auto partial = [](const AtomSite& a) { return siteocc(a) < 1 - 1e-6; };
    std::vector<int> cand;  // positions whose atom is partial
    for (int k = 0; k < doc.natcell; ++k) {
        int s = doc.cellat[k].source;
        if (s >= 1 && s <= natin && partial(work[s - 1])) cand.push_back(k);
    }
    if (cand.size() < 2) return;
    std::vector<double> occ0(std::size_t(natin) + 1, 0.0);  // each atom's own occupancy
    for (int i = 1; i <= natin; ++i) occ0[std::size_t(i)] = siteocc(work[i - 1]);
    std::vector<int> into(std::size_t(natin) + 1, 0);  // the atom each one joined, 0 none
    auto root = [&](int s) {
        while (into[std::size_t(s)]) s = into[std::size_t(s)];
        return s;
    };
    Record::Partners listed;
    for (std::size_t pi = 0; pi < cand.size(); ++pi)
        for (std::size_t qi = pi + 1; qi < cand.size(); ++qi) {
            const CellAtom& p = doc.cellat[cand[pi]];
            const CellAtom& q = doc.cellat[cand[qi]];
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
            if (!(dist <= run.xf.xftol)) continue;
            int keep = std::min(a, b), drop = std::max(a, b);
            AtomSite& ks = work[keep - 1];
            const AtomSite& ds = work[drop - 1];
            if (siteocc(ks) + siteocc(ds) > 1 + 1e-3 || ks.nocc + ds.nocc > kMaxOcc) continue;
            Record::Partners::Pair pair{};
            copylabel(pair.keep, ks.label);
            copylabel(pair.drop, ds.label);
            pair.keepocc = siteocc(ks);
            pair.dropocc = siteocc(ds);
            pair.distance = dist;
            listed.pairs.push_back(pair);
            for (int k = 0; k < ds.nocc; ++k) ks.occ[ks.nocc++] = ds.occ[k];
            into[std::size_t(drop)] = keep;
        }
    if (listed.pairs.empty()) return;
    // Each partner's position nearest the site's own, as a step from it.
    std::vector<std::array<double, 3>> step(std::size_t(natin) + 1, {0, 0, 0});
    std::vector<double> weight(std::size_t(natin) + 1, 0.0);
    for (int s = 1; s <= natin; ++s) {
        if (!into[std::size_t(s)]) continue;
        const int k = root(s);
        double own[3];
        for (int c = 0; c < 3; ++c) own[c] = intocell(work[k - 1].xyz[c]);
        double best = -1, bestd[3] = {0, 0, 0};
        for (int p = 0; p < doc.natcell; ++p) {
            if (doc.cellat[p].source != s) continue;
            double d[3], d2 = 0;
            for (int c = 0; c < 3; ++c) {
                d[c] = doc.cellat[p].xyz[c] - own[c];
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
    for (int k = 1; k <= natin; ++k) {
        if (into[std::size_t(k)] || weight[std::size_t(k)] <= 0) continue;
        const double total = occ0[std::size_t(k)] + weight[std::size_t(k)];
        double shift[3], d2 = 0;
        for (int c = 0; c < 3; ++c) shift[c] = total > 0 ? step[std::size_t(k)][std::size_t(c)] / total : 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d2 += g[i][j] * shift[i] * shift[j];
        AtomSite& site = work[k - 1];
        for (int c = 0; c < 3; ++c) site.xyz[c] += shift[c];
        Record::Partners::Moved moved{};
        copylabel(moved.label, site.label);
        moved.distance = std::sqrt(std::max(d2, 0.0));
        std::memcpy(moved.xyz, site.xyz, sizeof moved.xyz);
        listed.moved.push_back(moved);
    }
    const bool anymoved = !listed.moved.empty();
    run.rec.steps.push_back(std::move(listed));
    // The old cell again, with the sites where they now are.
    if (anymoved) fillcell(doc, 2, run.xf.vecsym != 0);
    int n = 0;
    for (int k = 0; k < doc.natcell; ++k) {
        int s = doc.cellat[k].source;
        if (s >= 1 && s <= natin && into[std::size_t(s)]) continue;
        doc.cellat[n++] = doc.cellat[k];
    }
    doc.natcell = n;
    run.rec.noldcell = n;
}

// Tries unique atom matches for candidate u of a position of working-copy
// atom src, within the tolerances tol (run.tol or run.same); returns the
// matching unique atom or -1, and q the candidate moved next to it. Beyond one
// position (tol not run.same), a unique atom made from an atom kept apart from
// src (keptapart) is no match.
int uniquematch(const Run& run, const double u[3], double q[3], const double tol[3], int src) {
    const Document& doc = run.doc;
    for (int g = 0; g < doc.natnew; ++g) {
        bool same = true;
        for (int c = 0; c < 3 && same; ++c) {
            double d;
            wrapdist(u[c], doc.inat[1][g].xyz[c], &d, &q[c]);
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
void findapart(Run& run) {
    const Document& doc = run.doc;
    const CellAtom* cells = doc.newcellat;
    run.apart.clear();
    for (int a = 0; a < doc.natnewcell; ++a)
        for (int b = a + 1; b < doc.natnewcell; ++b) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d, q;
                wrapdist(cells[a].xyz[c], cells[b].xyz[c], &d, &q);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (near && !same && keptapart(doc, cells[a].source, cells[b].source))
                noteapart(run, cells[a].source, cells[b].source);
        }
}

// Reduces the new-cell positions to symmetry-unique atoms with data set 1's
// symmetry. A position joins a unique atom that one of its images meets as
// one position first (so that the images of a partial atom beside a symmetry
// element find each other exactly), else one within the tolerance.
void reducenew(Run& run) {
    Document& doc = run.doc;
    const CrystalDataSet& d = doc.xtal[1];
    const bool vecsym = run.xf.vecsym != 0;
    const double(*cvec)[3] = nullptr;
    int ncent = centrings(d.latcode, &cvec);
    int nsign = d.acentric == 0 ? 2 : 1;
    static const int shifts[] = {0, 1, -1, 2, -2};
    run.usource.clear();
    for (int fi = 0; fi < doc.natnewcell; ++fi) {
        const CellAtom& pos = doc.newcellat[fi];
        double last[3] = {pos.xyz[0], pos.xyz[1], pos.xyz[2]};
        double lastv[3] = {pos.vec[0], pos.vec[1], pos.vec[2]};
        bool done = false;
        // Every image of the position inside the cell, with its vector, in
        // the order of signs, operators and centrings; visit returns true to
        // stop. Images that no shift brings inside are noted when asked.
        auto images = [&](bool notemissing, auto visit) {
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
                            if (notemissing) run.rec.steps.push_back(Record::NotInCell{fi + 1, j});
                            continue;
                        }
                        if (visit(u, v)) return;
                    }
                }
            }
        };
        auto join = [&](int g, const double q[3]) {
            AtomSite& at = doc.inat[1][g];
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
        AtomSite& at = doc.inat[1][doc.natnew];
        at = doc.inat[2][pos.source - 1];
        for (int c = 0; c < 3; ++c) {
            at.xyz[c] = last[c];
            if (pos.hasvec) at.vec[c] = lastv[c];
        }
        at.hasvec = pos.hasvec;
        at.veclen = pos.veclen;
        at.nmerged = 1;
        ++doc.natnew;
        run.usource.push_back(pos.source);
        // The atom keeps its temperature factor: none stays none, so that the
        // default B applies to both sets, and an isotropic value stays as it
        // is. An anisotropic one becomes its equivalent isotropic B, worked out
        // on the old cell in which its tensor is given (the working copy holds
        // the input atoms in their order until a recycling replaces it by
        // isotropic new atoms).
        int t = at.tftype;
        if (t >= 0 && t != 6 && t != 7 && t != 10 && pos.source - 1 < doc.natin) {
            reccell(doc.xtal[0]);
            tfconv(doc.xtal[0], doc.inat[0][pos.source - 1], TfIsoB);
            reccell(doc.xtal[1]);
            at.tfiso = cvtiso;
            at.tfaniso[0] = cvtiso;
            at.tftype = TfIsoB;
        }
    }
}

// The symmetry cycles: reduction (or FINDSYM), expansion with the new
// symmetry, and recycling on the user's request.
void symmetrycycles(Run& run) {
    Document& doc = run.doc;
    for (int cycle = 1;; ++cycle) {
        CrystalDataSet& d = doc.xtal[1];
        if (d.cartesian) {
            if (!symready()) return;
        } else if (!d.matvalid) {
            d.nmat = 0;
            symmats(d);
        }
        doc.inat[1].reset(static_cast<AtomSite*>(std::calloc(std::size_t(std::max(doc.natnewcell, 1)), sizeof(AtomSite))));
        doc.natnew = 0;
        if (!doc.inat[1]) {
            doc.maxatnew = 0;
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        doc.maxatnew = doc.natnewcell;
        if (run.xf.newsymopt == 1) {
            FindsymLog log;
            const bool found = findsymsearch(doc, run.xf.findsymtol, log);
            if (log.read) {
                Record::Findsym s{std::move(log.lines), log.found, {}};
                copytext(s.group, log.group.c_str());
                run.rec.steps.push_back(std::move(s));
            }
            if (!found) return;
        } else {
            reccell(d);
            findapart(run);
            reducenew(run);
        }
        axesfromcell(d);
        if (doc.natcell == 0) {
            msgbox("WARNING - no atoms found", "Message");
        } else {
            Record::Unique s{run.anyvec, {}};
            for (int n = 0; n < doc.natnew; ++n) s.lines.push_back(atomline(doc.inat[1][n]));
            run.rec.steps.push_back(std::move(s));
        }
        doc.cellat.reset();
        doc.natcell = doc.maxatcell = 0;
        alloccell(doc, 1);
        if (doc.cellat) {
            ExpansionNotes notes;
            fillcell(doc, 1, run.xf.vecsym != 0, &notes);
            noteexpansion(run.rec, notes, doc, true);
        }
        if (doc.natcell == run.ngen) return;
        char text[200];
        std::snprintf(text, sizeof text,
                      "Original atoms in new unit cell: %d - generated atoms in new unit cell: %d - recycle "
                      "to refine special positions?",
                      run.ngen, doc.natcell);
        const Answer a = askbox(text, "", Buttons::YesNo);
        // Escape stops the whole run.
        if (a == Answer::Cancel) run.rec.stopped = true;
        if (a != Answer::Yes) return;
        int cap = doc.natcell + 50;
        auto* fresh = static_cast<CellAtom*>(std::calloc(std::size_t(cap), sizeof(CellAtom)));
        if (!fresh) {
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        if (doc.natcell) std::memcpy(fresh, doc.cellat, sizeof(CellAtom) * std::size_t(doc.natcell));
        doc.newcellat.reset(fresh);
        doc.maxnewcellat = cap;
        doc.natnewcell = doc.natcell;
        auto* work = static_cast<AtomSite*>(std::calloc(std::size_t(doc.natnew) + 10, sizeof(AtomSite)));
        if (!work) {
            msgbox("New input (inat[2]) allocation failed", "Message");
            return;
        }
        if (doc.natnew) std::memcpy(work, doc.inat[1], sizeof(AtomSite) * std::size_t(doc.natnew));
        doc.inat[2].reset(work);
        run.rec.steps.push_back(Record::Recycling{cycle});
    }
}

// The full-cell run after the working copy is made and the listing opened.
void fullcells(Run& run) {
    Document& doc = run.doc;
    const TransformSettings& xf = run.xf;
    Record& rec = run.rec;
    CrystalDataSet& old = doc.xtal[0];
    CrystalDataSet& fresh = doc.xtal[1];
    const int natin = doc.natin;
    double vold = cellvolume(doc, 0);
    rec.steps.push_back(Record::Tolerance{xf.xftol});
    rec.steps.push_back(oldcellstep(old, vold));
    rec.steps.push_back(Record::PreSymmetry{{xf.posttrans[0], xf.posttrans[1], xf.posttrans[2]}});
    rec.steps.push_back(matrixstep(xf));

    // The old cell, from the working copy shifted by the pre-symmetry translation.
    if (xf.posttrans[0] != 0 || xf.posttrans[1] != 0 || xf.posttrans[2] != 0)
        for (int i = 0; i < natin; ++i)
            for (int c = 0; c < 3; ++c) doc.inat[2][i].xyz[c] += xf.posttrans[c];
    doc.natcell = doc.maxatcell = 0;
    alloccell(doc, 2);
    if (doc.cellat) {
        ExpansionNotes notes;
        fillcell(doc, 2, xf.vecsym != 0, &notes);
        noteexpansion(rec, notes, doc, false);
        if (doc.natcell > 0) rec.noldcell = doc.natcell;
    }
    mergepartners(run);
    for (int k = 0; k < doc.natcell; ++k) run.anyvec = run.anyvec || doc.cellat[k].hasvec;

    // A new cell for which no symmetry was given (the transformation right
    // after an import) is reduced with P 1: every position is an atom.
    if (xf.newsymopt == 0 && !symmetrygiven(fresh)) {
        settabulated(fresh, &TabSgName[0]);
        msgbox("No symmetry was given for the new cell - the new cell gets space group P1", "Message");
    }

    // The new cell.
    double vprev = cellvolume(doc, 1);
    int want = std::isfinite(vprev) && vprev > 0 ? int(std::min(vprev / 8, 1e7)) + 50 : 50;
    doc.newcellat.reset();
    doc.maxnewcellat = 0;
    doc.natnewcell = 0;
    bool ok = doc.newcellat.grow(&doc.maxnewcellat, want);
    if (!ok) msgbox("New cell memory allocation failed", "Message");
    if (ok) {
        newcell(old, fresh, xf.xmat);
        double vnew = cellvolume(doc, 1);
        double ratio = vnew / vold;
        Record::NewSymmetry sym{xf.newsymopt, fresh.symkind, {}};
        copysymbol(sym.symbol, fresh.hmsymbol);
        rec.steps.push_back(sym);
        rec.steps.push_back(newcellstep(fresh, vnew, ratio));
        for (int c = 0; c < 3; ++c) {
            run.tol[c] = xf.xftol / fresh.cell[c];
            run.same[c] = std::min(run.tol[c], 0.01 / fresh.cell[c]);
        }
        ok = carryold(run) && completenew(run, ratio);
        if (ok) listmerged(run);
    }
    if (ok) {
        Record::NewCellList list{run.anyvec, {}};
        for (int n = 0; n < doc.natnewcell; ++n)
            list.lines.push_back(positionline(doc.newcellat[n], doc.inat[2], true));
        rec.steps.push_back(std::move(list));
        if (xf.newsymopt == 0 && !unchangedaxes(xf) && keepsoldgroup(doc)) oldgrouponnewaxes(doc, xf, rec);
        symmetrycycles(run);
    }
}

}  // namespace

TransformRecord transcell(Document& doc, TransformSettings& xf, const char* listname) {
    Record rec;
    if (!xmatusable(xf)) return rec;
    releasework(doc);
    doc.inat[1].reset();
    doc.natnew = doc.maxatnew = 0;
    for (CrystalDataSet& d : doc.xtal) d.nonperiodic[0] = d.nonperiodic[1] = d.nonperiodic[2] = 0;
    doc.trlisting = 1;
    doc.iset = 1;
    const int natin = doc.natin;
    doc.inat[2].reset(static_cast<AtomSite*>(std::calloc(std::size_t(natin) + 10, sizeof(AtomSite))));
    if (!doc.inat[2]) {
        msgbox("New input (inat[2]) memory allocation failed", "Message");
        return rec;
    }
    if (natin) std::memcpy(doc.inat[2], doc.inat[0], sizeof(AtomSite) * std::size_t(natin));
    fixoldcell(doc.xtal[0]);
    SaveFile out(listname);
    std::FILE* f = out.stream();
    if (!f) {
        msgbox(kOpenFailed, "Message");
        releasework(doc);
        return rec;
    }
    if (xf.xftol < 0.00001) xf.xftol = 0.00001;
    startrecord(rec, doc, xf, true);
    Run run{doc, xf, rec};
    fullcells(run);
    if (rec.stopped) {
        // The old listing stays; the caller gives the document back.
        out.discard();
        releasework(doc);
        return rec;
    }
    writelisting(f, rec);
    if (!out.commit()) msgbox(kWriteFailed, "Message");
    releasework(doc);
    return rec;
}
