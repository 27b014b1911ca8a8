// The arithmetic that every transformation shares: the new cell from the old
// one and the matrix, positions, vectors and temperature-factor tensors carried
// to the new axes, and the lines and steps of the record of a run. The runs
// themselves are core/transform_atoms.cpp (input atoms) and
// core/transform_cells.cpp (full cells); their listing is written by the caller
// from the record they return (core/transform_listing.h).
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
#include "core/cellcheck.h"    // cellusable
#include "core/cellexp.h"      // ExpandedCell, cellvolume, centrings
#include "core/defs.h"
#include "core/findsymrun.h"   // findsymsearch
#include "core/helpers.h"
#include "core/matrix.h"       // matinv
#include "core/sginfo.h"
#include "core/sgservices.h"
#include "core/tempfactor.h"   // tfconv, reccell
#include "core/textutil.h"     // copytext, datetime
#include "core/transform_detail.h"
#include "core/ui.h"

namespace xfwork {

// Zero lengths become 1 and zero angles 90 degrees in radians, so a data set given no cell can
// still be transformed.
void fixoldcell(CrystalDataSet& d) {
    double* c = d.cell;
    for (int i = 0; i < 3; ++i)
        if (c[i] == 0) c[i] = 1.0;
    for (int i = 3; i < 6; ++i)
        if (c[i] == 0) c[i] = 90 * degtorad;
}

// Checks a patched copy, leaving the caller's data set unchanged.
bool oldcellusable(const CrystalDataSet& d) {
    CrystalDataSet taken = d;
    fixoldcell(taken);
    return cellusable(taken);
}

// Row vector times matrix: p = (x + mattrans)·xmatinv + pretrans, each component folded into the
// cell. With x = (0.5,0,0) and xmatinv = 2·I, the result 1.0 becomes 0.
void tonew(const TransformSettings& xf, const double x[3], double p[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = xf.pretrans[c];
        for (int k = 0; k < 3; ++k) s += (x[k] + xf.mattrans[k]) * xf.xmatinv[k][c];
        p[c] = intocell(s);
    }
}

// Takes only the linear part, with no translation and no folding, so a vector keeps its direction
// and sign.
void vectonew(const TransformSettings& xf, const double v[3], double out[3]) {
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += v[k] * xf.xmatinv[k][c];
        out[c] = s;
    }
}

// The old tensor is converted to twice-beta form. When r is given, it is rotated as r·T·rᵀ by the
// operator that made an image. It is then carried as Mᵀ·T·M with M = xmatinv, and converted back
// to the atom's own type on data set 1's cell. A negative o writes into new atom i.
void newtensor(Document& doc, const TransformSettings& xf, int i, int o, const double (*r)[3]) {
    if (o < 0) o = i;
    AtomSite& out = doc.inat[1][o];
    int type = doc.inat[0][i].tftype;
    const TfValues in = tfconv(doc.xtal[0], doc.inat[0][i], TfBetaTwice);
    double t[3][3] = {{in.ani[0], in.ani[3], in.ani[4]},
                      {in.ani[3], in.ani[1], in.ani[5]},
                      {in.ani[4], in.ani[5], in.ani[2]}};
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
    // The tensor is stored as twice-beta first so that tfconv reads it as that type. The atom's
    // own type is restored after the converted values are written.
    out.tftype = TfBetaTwice;
    const double beta[6] = {tn[0][0], tn[1][1], tn[2][2], tn[0][1], tn[0][2], tn[1][2]};
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = beta[k];
    const TfValues back = tfconv(doc.xtal[1], out, type);
    for (int k = 0; k < 6; ++k) out.tfaniso[k] = back.ani[k];
    out.tftype = type;
}

// Copies exactly 7 bytes (40 in copysymbol) whatever the text length, so from must hold at least
// that many.
void copylabel(char (&to)[7], const char* from) { std::memcpy(to, from, sizeof to); }

void copysymbol(char (&to)[40], const char* from) { std::memcpy(to, from, sizeof to); }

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

// p.source is 1-based into atoms. sourcetype takes the input atom's type over the position's, and
// a given xyz replaces the position's coordinates.
Record::Line positionline(const CellAtom& p, const AtomSite* atoms, bool sourcetype, const double* xyz) {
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

// Stamps the record with the current time, date, file and the listing's number formats.
void startrecord(Record& rec, const Document& doc, const TransformSettings& xf, bool fullcells) {
    rec.fullcells = fullcells;
    rec.begun = true;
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

// Steps go in order: positions not in the cell, then a full-cell note when notes.full is not
// negative, then the position list. An empty cell adds no list.
void noteexpansion(Record& rec, const ExpandedCell& cell, const AtomSite* atoms, bool newcell) {
    const ExpansionNotes& notes = cell.notes;
    for (const auto& [atom, op] : notes.notincell) rec.steps.push_back(Record::NotInCell{atom, op});
    if (notes.full >= 0) rec.steps.push_back(Record::CellFull{false, notes.full});
    if (cell.sites.empty()) return;
    Record::Positions s{newcell, {}};
    s.lines.reserve(cell.sites.size());
    for (const CellAtom& p : cell.sites) s.lines.push_back(positionline(p, atoms, false));
    rec.steps.push_back(std::move(s));
}

}  // namespace xfwork

double intocell(double v) {
    // floor(v + 0.00001) counts values just under a whole number as that number. v = -0.2 gives
    // 0.8, and 0.999995 gives -0.000005.
    double r = v - std::floor(v + 0.00001);
    if (r >= 0.99999) r -= 1;
    if (r < -0.00001) r += 1;
    return r;
}

// Both xmat and xmatinv must be finite. A flattened copy of xmat is then inverted, and a nonzero
// result from matinv or |det| at or below 1e-6 refuses the run.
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

// Old axes in Cartesian form put c along z and b in the yz plane. Row i of n = m·axes is new axis
// i, and lengths and angles come from dot products. With m = 2·I, each length doubles and the
// angles stay.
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

// newcell overwrites fresh.cell before it can be checked, so a saved copy is restored on a
// non-finite or non-positive length, and axesfromcell is then skipped.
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
