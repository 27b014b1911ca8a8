// The old group rewritten on the new axes: the table's setting when the new
// operators make one, else custom lines named after the old group, or the
// operators that can be kept when not all of them fit the new cell.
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
#include "core/cellexp.h"      // centrings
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

namespace {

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

}  // namespace

namespace xfwork {

bool keepsoldgroup(const Document& doc) {
    const CrystalDataSet& o = doc.xtal[0];
    const CrystalDataSet& n = doc.xtal[1];
    if (o.cartesian || n.cartesian || o.nsymline == 0 || o.nsymline != n.nsymline) return false;
    if (o.latcode != n.latcode || o.acentric != n.acentric || o.invoffset != n.invoffset) return false;
    for (int i = 0; i < o.nsymline; ++i)
        if (std::strncmp(o.symline[i], n.symline[i], kSymLineLen) != 0) return false;
    return true;
}

bool unchangedaxes(const TransformSettings& xf) {
    for (int i = 0; i < 3; ++i) {
        if (xf.mattrans[i] != 0 || xf.pretrans[i] != 0) return false;
        for (int j = 0; j < 3; ++j)
            if (xf.xmat[i][j] != (i == j ? 1 : 0)) return false;
    }
    return true;
}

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
    // A group the library cannot hold falls back to the operator lines below;
    // its error text (in sg.Error) is not shown.
    const bool held = groupofops(ops, &sg);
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

}  // namespace xfwork
