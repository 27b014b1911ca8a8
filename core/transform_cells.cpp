// The "full unit cells" run: every position of the old cell carried into the
// new cell (pass 1), the new cell completed by the old lattice translations
// (pass 2), partners merged (core/transform_partners.cpp) and the result
// reduced with a symmetry (core/transform_cycles.cpp); the rules by which two
// positions stay apart or are one.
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

namespace xfwork {

double siteocc(const AtomSite& a) {
    double s = 0;
    for (int k = 0; k < std::clamp(a.nocc, 0, kMaxOcc); ++k) s += a.occ[k].sof;
    return s;
}

bool keptapart(const AtomList& work, int a, int b) {
    if (a < 1 || b < 1 || a > int(work.size()) || b > int(work.size())) return false;
    const AtomSite& x = work[std::size_t(a - 1)];
    const AtomSite& y = work[std::size_t(b - 1)];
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

void wrapdist(double p, double y, double* d, double* q) {
    *d = std::fabs(p - y);
    *q = p;
    if (*d > 0.5) {
        *d = 1 - *d;
        *q = p <= 0.5 ? p + 1 : p - 1;
    }
}

}  // namespace xfwork

using namespace xfwork;

namespace {

// Room for one more new-cell position; false after the messages.
bool roomfornew(Run& run) {
    CellSites& cell = run.newcell;
    if (cell.capacity() > cell.size() + 1) return true;
    // Grows by half its size (at least 50 records): a large cell is not copied
    // over and over.
    try {
        cell.reserve(cell.capacity() + std::max<std::size_t>(50, cell.capacity() / 2));
    } catch (const std::bad_alloc&) {
        msgbox("New allocation for new unit cell failed", "Message");
        run.rec.steps.push_back(Record::CellFull{true, int(cell.size())});
        return false;
    }
    return true;
}

// Two positions of different types on one place: kept is the position kept
// (its position now), other the one met at q.
void noteclash(Run& run, bool oldlattice, const CellAtom& kept, const CellAtom& other, const double q[3]) {
    const AtomSite* work = run.work.data();
    Record::Clash s{oldlattice, positionline(kept, work, false), positionline(other, work, false, q)};
    run.rec.steps.push_back(s);
}

// Pass 1: every old-cell position carried into the new cell; coinciding ones
// are merged, except positions that lie within the tolerance of each other
// without being one position and stay apart (keptapart). Two atoms of one
// element on one position are merged and noted. False when the run must end.
bool carryold(Run& run) {
    CellSites& cell = run.newcell;
    const CellSites& old = run.cell.sites;
    for (int fi = 0; fi < int(old.size()); ++fi) {
        const CellAtom& from = old[std::size_t(fi)];
        double p[3], v[3] = {0, 0, 0};
        tonew(run.xf, from.xyz, p);
        bool hasvec = run.work[std::size_t(from.source - 1)].hasvec != 0;
        if (hasvec) vectonew(run.xf, from.vec, v);
        int match = -1;
        double q[3];
        for (int k = 0; k < int(cell.size()) && match < 0; ++k) {
            bool near = true, same = true;
            for (int c = 0; c < 3 && near; ++c) {
                double d;
                wrapdist(p[c], cell[std::size_t(k)].xyz[c], &d, &q[c]);
                near = d <= run.tol[c];
                same = same && d <= run.same[c];
            }
            if (!near || (!same && keptapart(run.work, from.source, cell[std::size_t(k)].source))) continue;
            match = k;
        }
        if (match >= 0) {
            CellAtom& k = cell[std::size_t(match)];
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
        cell.push_back(from);
        CellAtom& add = cell.back();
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
    const AtomSite* work = run.work.data();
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
    CellSites& cell = run.newcell;
    for (int fi = 0; fi < int(cell.size()); ++fi) {
        for (int i = -m; i <= m; ++i)
            for (int j = -m; j <= m; ++j)
                for (int l = -m; l <= m; ++l) {
                    double t[3];
                    for (int c = 0; c < 3; ++c)
                        t[c] = intocell(cell[std::size_t(fi)].xyz[c] + i * xf.xmatinv[0][c] + j * xf.xmatinv[1][c] +
                                        l * xf.xmatinv[2][c]);
                    // The first position within the tolerance, from position
                    // start on.
                    auto nearfrom = [&](int start) {
                        const int n = int(cell.size());
                        const CellAtom* cells = cell.data();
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
                            same = std::fabs(t[c] - cell[std::size_t(match)].xyz[c]) <= run.same[c];
                        if (same || !keptapart(run.work, cell[std::size_t(fi)].source, cell[std::size_t(match)].source))
                            break;
                        match = nearfrom(match + 1);
                    }
                    if (match >= 0) {
                        CellAtom& k = cell[std::size_t(match)];
                        if (k.type != cell[std::size_t(fi)].type) noteclash(run, true, k, cell[std::size_t(fi)], t);
                        int n = k.nmerged;
                        for (int c = 0; c < 3; ++c) k.xyz[c] = intocell((n * k.xyz[c] + t[c]) / (n + 1));
                        continue;
                    }
                    if (!adding) continue;
                    // Asked once per transformation: a Yes lets every further
                    // position in without asking again.
                    if (!asked && noldcell > 0 && 1.5 * ratio < double((int(cell.size()) + 1) / noldcell)) {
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
                    // Room was made: the position copied stays where it is.
                    cell.push_back(cell[std::size_t(fi)]);
                    CellAtom& add = cell.back();
                    for (int c = 0; c < 3; ++c) add.xyz[c] = t[c];
                    add.nmerged = 1;
                }
    }
    run.ngen = int(cell.size());
    return true;
}

// The full-cell run after the working copy is made and the listing opened.
void fullcells(Run& run) {
    Document& doc = run.doc;
    const TransformSettings& xf = run.xf;
    Record& rec = run.rec;
    CrystalDataSet& old = doc.xtal[0];
    CrystalDataSet& fresh = doc.xtal[1];
    double vold = cellvolume(doc, 0);
    rec.steps.push_back(Record::Tolerance{xf.xftol});
    rec.steps.push_back(oldcellstep(old, vold));
    rec.steps.push_back(Record::PreSymmetry{{xf.posttrans[0], xf.posttrans[1], xf.posttrans[2]}});
    rec.steps.push_back(matrixstep(xf));

    // The old cell, from the working copy shifted by the pre-symmetry translation.
    if (xf.posttrans[0] != 0 || xf.posttrans[1] != 0 || xf.posttrans[2] != 0)
        for (AtomSite& a : run.work)
            for (int c = 0; c < 3; ++c) a.xyz[c] += xf.posttrans[c];
    run.cell = countwork(doc, run.work, xf.vecsym != 0);
    noteexpansion(rec, run.cell, run.work.data(), false);
    if (!run.cell.sites.empty()) rec.noldcell = run.cell.count();
    mergepartners(run);
    for (const CellAtom& p : run.cell.sites) run.anyvec = run.anyvec || p.hasvec;

    // A new cell for which no symmetry was given (the transformation right
    // after an import) is reduced with P 1: every position is an atom.
    if (xf.newsymopt == 0 && !symmetrygiven(fresh)) {
        settabulated(fresh, &TabSgName[0]);
        msgbox("No symmetry was given for the new cell - the new cell gets space group P1", "Message");
    }

    // The new cell.
    double vprev = cellvolume(doc, 1);
    int want = std::isfinite(vprev) && vprev > 0 ? int(std::min(vprev / 8, 1e7)) + 50 : 50;
    run.newcell.clear();
    bool ok = true;
    try {
        run.newcell.reserve(std::size_t(want));
    } catch (const std::bad_alloc&) {
        ok = false;
        msgbox("New cell memory allocation failed", "Message");
    }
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
        for (const CellAtom& p : run.newcell) list.lines.push_back(positionline(p, run.work.data(), true));
        rec.steps.push_back(std::move(list));
        if (xf.newsymopt == 0 && !unchangedaxes(xf) && keepsoldgroup(doc)) oldgrouponnewaxes(doc, xf, rec);
        symmetrycycles(run);
    }
}

}  // namespace

TransformRecord transcell(Document& doc, TransformSettings& xf) {
    Record rec;
    if (!xmatusable(xf) || !oldcellusable(doc.xtal[0])) return rec;
    doc.inat[1] = AtomList();
    for (CrystalDataSet& d : doc.xtal) d.nonperiodic[0] = d.nonperiodic[1] = d.nonperiodic[2] = 0;
    doc.trlisting = 1;
    doc.iset = 1;
    Run run{doc, xf, rec};
    try {
        run.work = doc.inat[0];
    } catch (const std::bad_alloc&) {
        msgbox("New input (inat[2]) memory allocation failed", "Message");
        return rec;
    }
    fixoldcell(doc.xtal[0]);
    if (xf.xftol < 0.00001) xf.xftol = 0.00001;
    startrecord(rec, doc, xf, true);
    fullcells(run);
    // A run the user stopped at one of its questions: the caller gives the
    // document back and writes no listing.
    return rec;
}
