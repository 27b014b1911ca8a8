// The "input atoms only" run: one new atom per input atom, and with a trimmed
// old group the atoms that its missing operators made.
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
#include "core/cellexp.h"      // countcell, cellvolume, centrings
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

using namespace xfwork;

namespace {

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
    const int natin = doc.natoms(0);
    CrystalDataSet& o = doc.xtal[0];
    const ExpandedCell cell = countcell(doc, 0, xf.vecsym != 0);
    // Old lattice translations up to the widest reach of a new axis.
    int m = 1;
    for (const auto& row : xf.xmat) {
        double reach = 0;
        for (double e : row) reach += std::isfinite(e) ? std::fabs(e) : 0;
        m = std::max(m, int(std::min(std::ceil(reach), 12.0)));
    }
    std::vector<std::vector<Image>> images(static_cast<std::size_t>(natin));
    for (const CellAtom& p : cell.sites) {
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
            const int n = doc.natoms(1);
            try {
                doc.inat[1].push_back(doc.inat[1][std::size_t(i)]);
            } catch (const std::bad_alloc&) {
                msgbox("New input (inat[1]) memory allocation failed", "Message");
                if (!added.atoms.empty()) rec.steps.push_back(std::move(added));
                return;
            }
            AtomSite& at = doc.inat[1].back();
            for (int c = 0; c < 3; ++c) {
                at.xyz[c] = list[k].xyz[c];
                if (at.hasvec) at.vec[c] = list[k].vec[c];
            }
            const int t = doc.inat[0][i].tftype;
            if (anisotropic(t)) {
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

TransformRecord transatoms(Document& doc, const TransformSettings& xf) {
    Record rec;
    if (!xmatusable(xf) || !oldcellusable(doc.xtal[0])) return rec;
    CrystalDataSet& old = doc.xtal[0];
    CrystalDataSet& fresh = doc.xtal[1];
    old.nonperiodic[0] = old.nonperiodic[1] = old.nonperiodic[2] = 0;
    fresh.nonperiodic[0] = fresh.nonperiodic[1] = fresh.nonperiodic[2] = 0;
    doc.trlisting = 1;
    const int natin = doc.natoms(0);
    doc.iset = 1;
    try {
        AtomList fresh;
        fresh.reserve(std::size_t(natin) + 10);
        doc.inat[1] = std::move(fresh);
    } catch (const std::bad_alloc&) {
        doc.inat[1] = AtomList();
        msgbox("New input (inat[1]) memory allocation failed", "Message");
        return rec;
    }
    fixoldcell(old);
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

    doc.inat[1].resize(std::size_t(natin));
    for (int i = 0; i < natin; ++i) {
        const AtomSite& in = doc.inat[0][i];
        AtomSite& at = doc.inat[1][i];
        at = in;
        tonew(xf, in.xyz, at.xyz);
        if (in.hasvec) vectonew(xf, in.vec, at.vec);
        int t = in.tftype;
        if (anisotropic(t)) newtensor(doc, xf, i);
    }
    // A trimmed group makes fewer atoms from each atom than the old one did:
    // the atoms that the operators it lacks made come in as atoms of their own.
    if (trimmed) completeinput(doc, xf, rec);

    Record::NewInput list;
    for (const AtomSite& a : doc.inat[1]) list.lines.push_back(atomline(a));
    rec.steps.push_back(std::move(list));
    return rec;
}
