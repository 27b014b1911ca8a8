// The merge of partners in a full-cell run: partial atoms of one site closer
// than the tolerance become occupants of one site at their occupancy-weighted
// mean position.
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
#include "core/cellexp.h"      // countcell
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

void mergepartners(Run& run) {
    Document& doc = run.doc;
    const int natin = int(run.work.size());
    AtomSite* work = run.work.data();
    CellSites& cell = run.cell.sites;
    if (cell.size() < 2 || run.work.empty()) return;
    const double* c = doc.xtal[0].cell;
    const double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    auto partial = [](const AtomSite& a) { return siteocc(a) < 1 - 1e-6; };
    std::vector<int> cand;  // positions whose atom is partial
    for (int k = 0; k < int(cell.size()); ++k) {
        int s = cell[std::size_t(k)].source;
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
            const CellAtom& p = cell[std::size_t(cand[pi])];
            const CellAtom& q = cell[std::size_t(cand[qi])];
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
        for (const CellAtom& at : cell) {
            if (at.source != s) continue;
            double d[3], d2 = 0;
            for (int c = 0; c < 3; ++c) {
                d[c] = at.xyz[c] - own[c];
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
    if (anymoved) run.cell = countwork(doc, run.work, run.xf.vecsym != 0, false);
    std::size_t n = 0;
    for (std::size_t k = 0; k < cell.size(); ++k) {
        int s = cell[k].source;
        if (s >= 1 && s <= natin && into[std::size_t(s)]) continue;
        cell[n++] = cell[k];
    }
    cell.resize(n);
    run.rec.noldcell = int(n);
}

}  // namespace xfwork
