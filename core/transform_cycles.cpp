// The symmetry cycles of a full-cell run: the new cell's positions reduced to
// symmetry-unique atoms with the chosen group (or the one FINDSYM finds),
// expanded again with it, and reduced anew on the user's request.
#include "core/transform.h"

#include <algorithm>
#include <new>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/build.h"        // axesfromcell
#include "core/cellexp.h"      // countcell, centrings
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

using namespace xfwork;

// Tries unique atom matches for candidate u of a position of working-copy
// atom src, within the tolerances tol (run.tol or run.same); returns the
// matching unique atom or -1, and q the candidate moved next to it. Beyond one
// position (tol not run.same), a unique atom made from an atom kept apart from
// src (keptapart) is no match.
int uniquematch(const Run& run, const double u[3], double q[3], const double tol[3], int src) {
    const Document& doc = run.doc;
    for (int g = 0; g < doc.natoms(1); ++g) {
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
    const CellAtom* cells = run.newcell.data();
    const int n = int(run.newcell.size());
    run.apart.clear();
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d, q;
                wrapdist(cells[a].xyz[c], cells[b].xyz[c], &d, &q);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (near && !same && keptapart(run.work, cells[a].source, cells[b].source))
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
    for (int fi = 0; fi < int(run.newcell.size()); ++fi) {
        const CellAtom& pos = run.newcell[std::size_t(fi)];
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
        doc.inat[1].push_back(run.work[std::size_t(pos.source - 1)]);
        AtomSite& at = doc.inat[1].back();
        for (int c = 0; c < 3; ++c) {
            at.xyz[c] = last[c];
            if (pos.hasvec) at.vec[c] = lastv[c];
        }
        at.hasvec = pos.hasvec;
        at.veclen = pos.veclen;
        at.nmerged = 1;
        run.usource.push_back(pos.source);
        // The atom keeps its temperature factor: none stays none, so that the
        // default B applies to both sets, and an isotropic value stays as it
        // is. An anisotropic one becomes its equivalent isotropic B, worked out
        // on the old cell in which its tensor is given (the working copy holds
        // the input atoms in their order until a recycling replaces it by
        // isotropic new atoms).
        int t = at.tftype;
        if (anisotropic(t) && pos.source - 1 < doc.natoms(0)) {
            reccell(doc.xtal[0]);
            const double b = tfconv(doc.xtal[0], doc.inat[0][pos.source - 1], TfIsoB).iso;
            reccell(doc.xtal[1]);
            at.tfiso = b;
            at.tfaniso[0] = b;
            at.tftype = TfIsoB;
        }
    }
}

}  // namespace

namespace xfwork {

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
        // At most one unique atom for each new-cell position.
        const int natnewcell = int(run.newcell.size());
        try {
            AtomList fresh;
            fresh.reserve(std::size_t(std::max(natnewcell, 1)));
            doc.inat[1] = std::move(fresh);
        } catch (const std::bad_alloc&) {
            doc.inat[1] = AtomList();
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        if (run.xf.newsymopt == 1) {
            FindsymLog log;
            const bool found = findsymsearch(doc, run.work, run.newcell, run.xf.findsymtol, log);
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
        if (run.cell.sites.empty()) {
            msgbox("WARNING - no atoms found", "Message");
        } else {
            Record::Unique s{run.anyvec, {}};
            for (const AtomSite& a : doc.inat[1]) s.lines.push_back(atomline(a));
            run.rec.steps.push_back(std::move(s));
        }
        run.cell = countcell(doc, 1, run.xf.vecsym != 0);
        noteexpansion(run.rec, run.cell, doc.inat[1].data(), true);
        const int ncell = run.cell.count();
        if (ncell == run.ngen) return;
        char text[200];
        std::snprintf(text, sizeof text,
                      "Original atoms in new unit cell: %d - generated atoms in new unit cell: %d - recycle "
                      "to refine special positions?",
                      run.ngen, ncell);
        const Answer a = askbox(text, "", Buttons::YesNo);
        // Escape stops the whole run.
        if (a == Answer::Cancel) run.rec.stopped = true;
        if (a != Answer::Yes) return;
        // The positions of this cycle are the new cell of the next.
        try {
            CellSites fresh;
            fresh.reserve(std::size_t(ncell) + 50);
            fresh.assign(run.cell.sites.begin(), run.cell.sites.end());
            run.newcell = std::move(fresh);
        } catch (const std::bad_alloc&) {
            msgbox("New cell memory allocation failed", "Message");
            return;
        }
        // The unique atoms are the working copy of the next cycle.
        try {
            run.work = doc.inat[1];
        } catch (const std::bad_alloc&) {
            msgbox("New input (inat[2]) allocation failed", "Message");
            return;
        }
        run.rec.steps.push_back(Record::Recycling{cycle});
    }
}

}  // namespace xfwork
