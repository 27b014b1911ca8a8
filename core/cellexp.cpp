#include "core/cellexp.h"

#include <algorithm>
#include <numeric>
#include <memory>
#include <new>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "core/sgservices.h"
#include "core/ui.h"
#include "core/xtal.h"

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

bool incell(double v) { return v >= -0.00001 && v < 0.99999; }

// A coordinate on a periodic axis brought into the cell, whatever number of
// cells away it lies: into -0.00001 <= v < 0.99999, so that a value just below
// one comes in at the lower edge. A value that is not finite stays as it is
// and fails the cell test.
double intocell(double v) {
    if (!std::isfinite(v)) return v;
    v -= std::floor(v);
    if (v >= 0.99999) v -= 1;
    return v;
}

// Two positions coincide when, on every axis, the difference d of the
// coordinates or its distance from one cell edge, |1 - d|, is at most 0.001.
// On an axis marked in nonperiodic (when given) there are no lattice
// translations: only the plain difference counts, so that atoms whole cells
// apart along it stay apart.
bool coincide(const double p[3], const double q[3], const int* nonperiodic = nullptr) {
    for (int c = 0; c < 3; ++c) {
        double d = std::fabs(p[c] - q[c]);
        if (!(nonperiodic && nonperiodic[c] ? d <= 0.001 : std::min(d, std::fabs(1 - d)) <= 0.001)) return false;
    }
    return true;
}

// The metric by which two positions of a cell are near (kNearImage): the
// cell's metric tensor and, per axis, the fraction of the axis that
// kNearImage spans across the cell (kNearImage over the distance between the
// lattice planes of that axis), beyond which a difference on that axis alone
// is far. Off (ok false) for Cartesian atoms, a set with an axis without
// lattice translations and a cell without volume.
struct NearMetric {
    bool ok = false;
    double g[3][3] = {};
    double reach[3] = {};
};

NearMetric nearmetric(const CrystalDataSet& d) {
    NearMetric m;
    if (d.cartesian || d.axestype == AxesUnitCartesian || d.nonperiodic[0] || d.nonperiodic[1] || d.nonperiodic[2])
        return m;
    const double* c = d.cell;
    for (int k = 0; k < 3; ++k)
        if (!(std::isfinite(c[k]) && c[k] > 0 && std::isfinite(c[k + 3]))) return m;
    const double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    if (!(det > 0) || !std::isfinite(det)) return m;
    // The diagonal of the inverse metric: the squared reciprocal lengths.
    const double inv[3] = {(g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det,
                           (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det,
                           (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det};
    for (int k = 0; k < 3; ++k) {
        if (!(inv[k] > 0)) return m;
        m.reach[k] = kNearImage * std::sqrt(inv[k]);
    }
    std::memcpy(m.g, g, sizeof g);
    m.ok = true;
    return m;
}

// The difference q - p on every axis brought within half a cell (the
// nearest lattice image of q), for positions of a periodic cell.
void wrapped(const double p[3], const double q[3], double out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = q[c] - p[c] - std::round(q[c] - p[c]);
}

// The squared distance in square angstroms from p to the nearest lattice
// image of q when it lies within kNearImage on every axis alone (the reach),
// else a value beyond kNearImage squared without the metric.
double neardist2(const NearMetric& m, const double p[3], const double q[3]) {
    double d[3];
    wrapped(p, q, d);
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs(d[c]) <= m.reach[c])) return 4 * kNearImage * kNearImage;
    double s = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s += d[r] * m.g[r][c] * d[c];
    return s;
}

bool near(const NearMetric& m, const double p[3], const double q[3]) {
    return m.ok && neardist2(m, p, q) < kNearImage * kNearImage;
}

// Positions of equal coordinates within the coincidence tolerance (0.001 on
// every axis, counted modulo one), built once over a set of positions: a flat
// grid of about one position per bucket over the coordinates folded into one
// cell, the positions stored bucket by bucket (ascending within a bucket) with
// a compact copy of their coordinates. A query looks into a neighbouring
// bucket only on an axis where the tolerance reaches across the bucket's edge.
class PositionIndex {
public:
    // Over n positions whose coordinates at(k) gives (a pointer to three).
    template <class At>
    PositionIndex(std::size_t n, At at) {
        side_ = int(std::clamp(std::cbrt(double(std::max<std::size_t>(n, 1))), 1.0, 500.0));
        const std::size_t nb = std::size_t(side_) * std::size_t(side_) * std::size_t(side_);
        start_.assign(nb + 1, 0);
        std::vector<int> home(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double* x = at(k);
            home[k] = int(bucket(bin(x[0]), bin(x[1]), bin(x[2])));
            ++start_[std::size_t(home[k]) + 1];
        }
        for (std::size_t b = 0; b < nb; ++b) start_[b + 1] += start_[b];
        order_.resize(n);
        coords_.resize(3 * n);
        // Filled from the back of each bucket, the positions taken backwards:
        // ascending within every bucket, without a second array of counters.
        for (std::size_t k = n; k-- > 0;) {
            std::size_t slot = std::size_t(--start_[std::size_t(home[k]) + 1]);
            order_[slot] = int(k);
            std::memcpy(&coords_[3 * slot], at(k), 3 * sizeof(double));
        }
        // start_[b + 1] now holds the beginning of bucket b: shift back.
        for (std::size_t b = 0; b < nb; ++b) start_[b] = start_[b + 1];
        start_[nb] = int(n);
    }
    // Calls visit(position, its coordinates) for the stored positions near p,
    // bucket by bucket, ascending within each; visit returns false to leave
    // that bucket.
    template <class Visit>
    void near(const double p[3], Visit visit) const {
        int around[3][3], count[3];
        const double reach = 0.001 * side_;
        for (int c = 0; c < 3; ++c) {
            double f = std::floor(p[c] * side_);
            double off = std::isfinite(f) ? p[c] * side_ - f : 0.5;
            int b = bin(p[c]);
            count[c] = 0;
            around[c][count[c]++] = b;
            if (side_ < 2) continue;
            if (off <= reach) around[c][count[c]++] = (b + side_ - 1) % side_;
            if (1 - off <= reach) {
                int up = (b + 1) % side_;
                if (count[c] < 2 || around[c][1] != up) around[c][count[c]++] = up;
            }
        }
        for (int x = 0; x < count[0]; ++x)
            for (int y = 0; y < count[1]; ++y)
                for (int z = 0; z < count[2]; ++z) {
                    std::size_t b = bucket(around[0][x], around[1][y], around[2][z]);
                    for (int q = start_[b]; q < start_[b + 1]; ++q)
                        if (!visit(order_[std::size_t(q)], &coords_[3 * std::size_t(q)])) break;
                }
    }

    // Calls visit(position, its coordinates) for the stored positions that
    // may lie within reach[c] of p along every axis c (counted modulo one),
    // bucket by bucket; visit returns false to leave that bucket.
    template <class Visit>
    void within(const double p[3], const double reach[3], Visit visit) const {
        int lo[3], count[3];
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(p[c]) || !(reach[c] * side_ < side_ / 2.0)) {
                lo[c] = 0;
                count[c] = side_;
                continue;
            }
            const double f = std::floor((p[c] - reach[c]) * side_);
            const double t = std::floor((p[c] + reach[c]) * side_);
            count[c] = std::min(side_, int(t - f) + 1);
            lo[c] = bin((f + 0.5) / side_);
        }
        for (int x = 0; x < count[0]; ++x)
            for (int y = 0; y < count[1]; ++y)
                for (int z = 0; z < count[2]; ++z) {
                    std::size_t b = bucket((lo[0] + x) % side_, (lo[1] + y) % side_, (lo[2] + z) % side_);
                    for (int q = start_[b]; q < start_[b + 1]; ++q)
                        if (!visit(order_[std::size_t(q)], &coords_[3 * std::size_t(q)])) break;
                }
    }

private:
    int side_ = 1;
    std::vector<int> start_, order_;
    std::vector<double> coords_;
    int bin(double v) const {
        double f = std::floor(v * side_);
        // Coordinates in the cell, the common case, need no division.
        if (f >= 0 && f < side_) return int(f);
        if (f == -1) return side_ - 1;
        if (!std::isfinite(f)) return 0;
        double r = std::fmod(f, double(side_));
        if (r < 0) r += side_;
        return std::min(side_ - 1, std::max(0, int(r)));
    }
    std::size_t bucket(int x, int y, int z) const {
        return (std::size_t(x) * std::size_t(side_) + std::size_t(y)) * std::size_t(side_) + std::size_t(z);
    }
};


// Two sites hold the same elements: the same occupant types in the same
// order (an unknown type counts by its element symbol, and two occupants
// without either are alike: nothing tells them apart).
bool sameelements(const AtomSite& a, const AtomSite& b) {
    int na = std::clamp(a.nocc, 1, kMaxOcc), nb = std::clamp(b.nocc, 1, kMaxOcc);
    if (na != nb) return false;
    for (int k = 0; k < na; ++k) {
        int ta = k == 0 ? a.type : a.occ[k].type, tb = k == 0 ? b.type : b.occ[k].type;
        if (ta != tb) return false;
        if (ta <= 0 && strncmp(a.occ[k].element, b.occ[k].element, sizeof a.occ[k].element) != 0) return false;
    }
    return true;
}

// Whether every occupant of site b is of an element site a holds (types, or
// element symbols for unknown types, as sameelements compares them).
bool holdselements(const AtomSite& a, const AtomSite& b) {
    const int na = std::clamp(a.nocc, 1, kMaxOcc), nb = std::clamp(b.nocc, 1, kMaxOcc);
    for (int k = 0; k < nb; ++k) {
        const int tb = k == 0 ? b.type : b.occ[k].type;
        bool found = false;
        for (int m = 0; m < na && !found; ++m) {
            const int ta = m == 0 ? a.type : a.occ[m].type;
            found = ta == tb &&
                    (ta > 0 || strncmp(a.occ[m].element, b.occ[k].element, sizeof a.occ[m].element) == 0);
        }
        if (!found) return false;
    }
    return true;
}

// Total occupancy of a site: the sum of its occupants' occupancies.
double occupancy(const AtomSite& a) {
    double s = 0;
    for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) s += a.occ[k].sof;
    return s;
}

}  // namespace

double printedunit(double v) {
    if (!std::isfinite(v)) return 0;
    const double a = std::fabs(v);
    double unit = 1;
    for (int d = 0; d <= 6; ++d, unit /= 10) {
        // The value as the fewest decimals (up to six) give it back: 0.34
        // from a SHELX site factor of 10.34 is 0.33999999999999986.
        const double r = std::round(a / unit) * unit;
        if (std::fabs(r - a) <= 1e-9 * std::max(1.0, a)) return unit;
    }
    return 0;
}

double sumallowance(double unit) { return std::min(unit, 0.01); }

double occslack(const SiteOccupant& o) {
    const double esd = std::isfinite(o.sofesd) && o.sofesd > 0 ? o.sofesd : 0;
    return sumallowance(printedunit(o.sof)) + kEsds * esd;
}

SiteSum sitesum(double sum, double slack) {
    const double over = sum - slack - 1;
    if (!(over > kPartsTolerance + 1e-9)) return SiteSum::One;
    return over <= kPartsTolerance + kOverfillTolerance + 1e-9 ? SiteSum::Overfilled : SiteSum::Copies;
}

bool partsofonesite(double sum, double allowance) { return sum - allowance <= 1 + kPartsTolerance + 1e-9; }

namespace {

// How far the printed occupancies of a site's occupants may lie from the
// values they stand for: each one unit of its last printed digit and three
// of its standard uncertainties.
double allowance(const AtomSite& a) {
    double s = 0;
    for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) s += occslack(a.occ[k]);
    return s;
}

// Whether two atoms carry one label (an atom without one has none to share).
bool samelabel(const AtomSite& a, const AtomSite& b) {
    const std::size_t n = strnlen(a.label, sizeof a.label);
    return n > 0 && n == strnlen(b.label, sizeof b.label) && std::strncmp(a.label, b.label, n) == 0;
}

// Why an atom of a class is a copy of an earlier one.
enum CopyWhy : char { NoCopy = 0, CopyLabel, CopyOccupancy, CopySum };

// Atoms of one orbit, sorted by what they hold. Each atom whose own position
// lies among the positions of an earlier atom (into, as lastinto: -1 for none)
// belongs to that atom's orbit. There, atoms of the same elements are one
// class. Where the listing repeats its whole atoms at their images (grown: a
// whole atom of a class beside its whole first atom), an atom of a class
// that repeats an earlier atom of it is a copy: the same label, or the same
// occupancy. (Elsewhere a label may recur: SHELX residues reuse their atoms'
// names, and two alternatives of one residue may meet on one place.) The
// other atoms are parts: when their occupancies (each times its
// scale, so that occupancies given per general position count as
// occupancies of the site) add up to one or less, within the rounding of the
// printed values and their uncertainties (sitesum), they are parts of one
// site (a methyl group's three hydrogens at a third on a threefold axis,
// printed 0.33 or 0.34; two disorder parts at a half); a little more, an
// overfilled site whose parts stay; clearly above one they repeat one atom
// (a file that lists every atom of the cell at its full occupancy), and the
// first of them stands for the others.
struct OrbitClasses {
    std::vector<int> head;      // first atom of each atom's class (the atom itself for the first)
    std::vector<char> copy;     // by atom: CopyWhy, NoCopy for a part (and every head)
    std::vector<SiteSum> kind;  // by head: how its parts' occupancies stand
    std::vector<double> sum;    // by head: the parts' total occupancy
    std::vector<double> slack;  // by head: the rounding and uncertainty its parts allow
    std::vector<double> rounding;  // by head: the rounding of its parts' printed values alone
};

OrbitClasses orbitclasses(const AtomSite* atoms, int natoms, const std::vector<int>& into,
                          const std::vector<double>& scale) {
    OrbitClasses oc;
    const std::size_t n = std::size_t(std::max(natoms, 0));
    oc.head.resize(n);
    oc.copy.assign(n, NoCopy);
    oc.kind.assign(n, SiteSum::One);
    oc.sum.assign(n, 0);
    oc.slack.assign(n, 0);
    oc.rounding.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j) oc.head[j] = int(j);
    // The class heads of each orbit as a chain from its first atom, in the
    // order they came: an atom joins the first head of its elements, else
    // starts a class. No list per orbit: the cost is that of the atoms met.
    std::vector<int> nexthead(n, -1), lasthead(n, -1);
    auto occof = [&](std::size_t j) { return occupancy(atoms[j]) * scale[j]; };
    auto whole = [&](std::size_t j) { return occof(j) >= 0.99; };
    // A listing repeats its whole atoms at their images (grown) when whole
    // atoms repeat a whole first one of their class in half the classes of
    // whole atoms or more: one atom listed again is a slip of one line, and
    // a grown listing repeats every atom but those of a single position.
    std::vector<char> repeated(n, 0);
    int repeatclasses = 0;
    for (std::size_t j = 0; j < n && j < into.size(); ++j) {
        const int r = into[j];
        if (r < 0 || std::size_t(r) >= j) continue;
        const std::size_t root = std::size_t(r);
        if (lasthead[root] < 0) lasthead[root] = r;
        int found = -1;
        for (int k = r; k >= 0 && found < 0; k = nexthead[std::size_t(k)])
            if (sameelements(atoms[k], atoms[j])) found = k;
        if (found < 0) {
            nexthead[std::size_t(lasthead[root])] = int(j);
            lasthead[root] = int(j);
            found = int(j);
        }
        oc.head[j] = found;
        if (std::size_t(found) != j && whole(j) && whole(std::size_t(found)) && !repeated[std::size_t(found)]) {
            repeated[std::size_t(found)] = 1;
            ++repeatclasses;
        }
    }
    int wholeclasses = 0;
    for (std::size_t j = 0; j < n; ++j) wholeclasses += oc.head[j] == int(j) && whole(j);
    const bool grown = repeatclasses > 0 && 2 * repeatclasses >= wholeclasses;
    // The members of each class met so far, in order: a later atom is a copy
    // of one of them, or a part.
    std::vector<int> nextmember(n, -1), lastmember(n, -1);
    auto add = [&](std::size_t h, std::size_t j) {
        oc.sum[h] += occof(j);
        oc.slack[h] += allowance(atoms[j]) * scale[j];
        for (int k = 0; k < std::clamp(atoms[j].nocc, 1, kMaxOcc); ++k)
            oc.rounding[h] += sumallowance(printedunit(atoms[j].occ[k].sof)) * scale[j];
    };
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t h = std::size_t(oc.head[j]);
        if (h == j) continue;
        if (lastmember[h] < 0) {
            lastmember[h] = int(h);
            add(h, h);
        }
        // A whole atom beside a whole one is a copy by their sum, as in any
        // listing; a partial one by its label or occupancy.
        char why = NoCopy;
        for (int k = int(h); grown && k >= 0 && why == NoCopy; k = nextmember[std::size_t(k)]) {
            if (whole(j) && whole(std::size_t(k))) why = CopySum;
            else if (samelabel(atoms[k], atoms[j])) why = CopyLabel;
            else if (std::fabs(occof(std::size_t(k)) - occof(j)) <= 1e-4) why = CopyOccupancy;
        }
        oc.copy[j] = why;
        if (why != NoCopy) continue;
        nextmember[std::size_t(lastmember[h])] = int(j);
        lastmember[h] = int(j);
        add(h, j);
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (oc.head[j] != int(j) || lastmember[j] < 0) continue;
        oc.kind[j] = sitesum(oc.sum[j], oc.slack[j]);
        if (oc.kind[j] != SiteSum::Copies) continue;
        // The parts repeat one atom: every part after the first is a copy.
        for (int k = nextmember[j]; k >= 0; k = nextmember[std::size_t(k)]) oc.copy[std::size_t(k)] = CopySum;
    }
    return oc;
}

// Whether images of one atom, each of occupancy occ with the slack slack
// (allowance), can hold so many of them near each other that their
// occupancies together exceed one.
bool canexceed(int images, double occ, double slack) {
    return images > 1 && sitesum(images * occ, images * slack) != SiteSum::One;
}

// The positions of one atom near each other (kNearImage) that are one
// position. The atom's positions (n of them, distinct within the coincidence
// tolerance; at(k) their coordinates) were each joined to the first earlier
// position near it that stood alone (seedof[k], -1 for such a seed). A seed
// with the positions that joined it whose occupancies (occ each, with the
// slack of its value) together exceed one is one position: set(seed, xyz)
// moves the seed to their mean and keep[k] is cleared for the others. The
// note says how many went and how far they lay from their seed.
template <class At, class Set>
NearImages collapsenear(const NearMetric& m, const std::vector<int>& seedof, At at, Set set, double occ,
                        double slack, std::vector<char>& keep, int own = -1) {
    NearImages note;
    const int n = int(seedof.size());
    keep.assign(std::size_t(n), 1);
    std::vector<int> size(std::size_t(n), 0);
    for (int k = 0; k < n; ++k) ++size[std::size_t(seedof[std::size_t(k)] >= 0 ? seedof[std::size_t(k)] : k)];
    std::vector<std::array<double, 3>> sum(std::size_t(n), {0, 0, 0});
    for (int k = 0; k < n; ++k) {
        const int s = seedof[std::size_t(k)];
        if (s < 0 || !canexceed(size[std::size_t(s)], occ, slack)) continue;
        keep[std::size_t(k)] = 0;
        ++note.merged;
        note.apart = std::max(note.apart, std::sqrt(neardist2(m, at(s), at(k))));
        double d[3];
        wrapped(at(s), at(k), d);
        for (int c = 0; c < 3; ++c) sum[std::size_t(s)][std::size_t(c)] += d[c];
    }
    for (int s = 0; s < n; ++s) {
        if (seedof[std::size_t(s)] >= 0 || !canexceed(size[std::size_t(s)], occ, slack)) continue;
        double xyz[3];
        for (int c = 0; c < 3; ++c)
            xyz[c] = intocell(at(s)[c] + sum[std::size_t(s)][std::size_t(c)] / size[std::size_t(s)]);
        set(s, xyz);
        // The atom's own place went into this position: it stands there.
        if (own >= 0 && (own == s || seedof[std::size_t(own)] == s)) {
            note.moved = true;
            for (int c = 0; c < 3; ++c) note.at[c] = xyz[c];
        }
    }
    return note;
}

// Finds, for every atom, the earlier atom whose positions hold its own
// position (into: the earliest atom among whose positions its own position,
// brought into the cell, lies; -1 for none). eachposition(visit) calls
// visit(atom index, xyz) for every generated position, atom by atom, and stops
// when visit returns false. The atoms' own positions are indexed (a small
// index), and every generated position looks up the later atoms it holds.
// True when an atom lies on an earlier atom's positions.
// The atoms' own positions, three coordinates each, brought into the cell on
// the periodic axes.
std::vector<double> ownpositions(const CrystalDataSet& d, const AtomSite* atoms, int natoms) {
    std::vector<double> own(3 * std::size_t(std::max(natoms, 0)));
    for (int i = 0; i < natoms; ++i)
        for (int c = 0; c < 3; ++c)
            own[3 * std::size_t(i) + std::size_t(c)] =
                d.nonperiodic[c] ? atoms[i].xyz[c] : intocell(atoms[i].xyz[c]);
    return own;
}

// given: the atoms' own positions (ownpositions), or null to have them made.
// eachposition calls visit(atom, xyz, other) with other true for a position
// that holds an image of the atom by an operation other than the identity.
// Beside a position that coincides with its own, an atom lies on an earlier
// atom's orbit when its own position is near (kNearImage) such an image of
// that atom, the elements of the one among those of the other, and their
// occupancies together exceed one: it is that atom listed again, a little
// off its place (or a part of its site).
template <class EachPosition>
bool findholders(const CrystalDataSet& d, const AtomSite* atoms, int natoms, int npositions,
                 EachPosition eachposition, std::vector<int>& into, const std::vector<double>* given = nullptr) {
    into.assign(std::size_t(std::max(natoms, 0)), -1);
    // Cartesian atoms on the unit cell of 1 A (a molecule): atoms whole
    // angstroms apart are no images of each other.
    if (natoms < 2 || npositions < 2 || d.axestype == AxesUnitCartesian) return false;
    std::vector<double> made;
    if (!given) made = ownpositions(d, atoms, natoms);
    const std::vector<double>& own = given ? *given : made;
    const PositionIndex index(std::size_t(natoms), [&own](std::size_t k) { return &own[3 * k]; });
    const NearMetric metric = nearmetric(d);
    // The atoms' occupancies and their slack, for the near test; made once
    // the first such test is met.
    std::vector<double> occ, slack;
    auto fill = [&]() {
        if (!occ.empty()) return;
        occ.resize(std::size_t(natoms));
        slack.resize(std::size_t(natoms));
        for (int k = 0; k < natoms; ++k) {
            occ[std::size_t(k)] = occupancy(atoms[k]);
            slack[std::size_t(k)] = allowance(atoms[k]);
        }
    };
    // The positions come atom by atom: an atom's positions are looked at once
    // every earlier atom's are, so the earliest holder wins.
    bool any = false;
    eachposition([&](int i, const double* p, bool other) {
        if (into[std::size_t(i)] >= 0) return true;  // its positions are its holder's
        index.near(p, [&](int j, const double* xyz) {
            if (j > i && into[std::size_t(j)] < 0 && coincide(xyz, p, d.nonperiodic)) {
                into[std::size_t(j)] = i;
                any = true;
            }
            return true;
        });
        if (!other || !metric.ok) return true;
        index.within(p, metric.reach, [&](int j, const double* xyz) {
            if (j <= i || into[std::size_t(j)] >= 0 || !near(metric, p, xyz)) return true;
            if (!holdselements(atoms[i], atoms[j]) && !holdselements(atoms[j], atoms[i])) return true;
            fill();
            const double sum = occ[std::size_t(i)] + occ[std::size_t(j)];
            if (sitesum(sum, slack[std::size_t(i)] + slack[std::size_t(j)]) == SiteSum::One) return true;
            into[std::size_t(j)] = i;
            any = true;
            return true;
        });
        return true;
    });
    return any;
}

// Marks the atoms that repeat an earlier atom of their orbit (orbitclasses,
// occupancies as they stand) with no positions of their own (mult 0): an atom
// listed once per position of its orbit is one atom. Parts of one site keep
// their positions, each with its own occupancy, and so does an atom of other
// elements there (another occupant of the same sites). The repeats by atom,
// or empty when there are none.
std::vector<char> droprepeats(const AtomSite* atoms, int natoms, const std::vector<int>& into,
                              std::vector<int>& mult) {
    const OrbitClasses oc = orbitclasses(atoms, natoms, into, std::vector<double>(std::size_t(natoms), 1.0));
    std::vector<char> repeat(std::size_t(natoms), 0);
    bool drop = false;
    for (int j = 0; j < natoms; ++j) {
        if (oc.copy[std::size_t(j)] != NoCopy) {
            repeat[std::size_t(j)] = 1;
            mult[std::size_t(j)] = 0;
            drop = true;
        }
    }
    if (!drop) repeat.clear();
    return repeat;
}

// Finds each atom's holder (findholders) over the expansion's positions and
// drops the positions of the atoms that repeat an earlier atom of their orbit
// (droprepeats).
// other: by position, whether it holds an image of its atom by an operation
// other than the identity.
void dropcopies(const CrystalDataSet& d, const AtomSite* atoms, int natoms, CellSites& cell,
                std::vector<int>& mult, std::vector<int>& into, const std::vector<char>& other) {
    const int n = int(cell.size());
    auto each = [&cell, &other, n](auto visit) {
        for (int p = 0; p < n; ++p)
            if (!visit(cell[std::size_t(p)].source - 1, cell[std::size_t(p)].xyz, other[std::size_t(p)] != 0)) return;
    };
    if (!findholders(d, atoms, natoms, n, each, into)) return;
    const std::vector<char> repeat = droprepeats(atoms, natoms, into, mult);
    if (repeat.empty()) return;
    int kept = 0;
    for (int p = 0; p < n; ++p)
        if (!repeat[std::size_t(cell[std::size_t(p)].source - 1)]) cell[std::size_t(kept++)] = cell[std::size_t(p)];
    cell.resize(std::size_t(kept));
}

}  // namespace

int centrings(int latcode, const double (**vectors)[3]) {
    switch (latcode) {
        case LatP: *vectors = kP; return 1;
        case LatA: *vectors = kA; return 2;
        case LatB: *vectors = kB; return 2;
        case LatC: *vectors = kC; return 2;
        case LatF: *vectors = kF; return 4;
        case LatI: *vectors = kI; return 2;
        case LatR: *vectors = kR; return 3;
        case 8:
        case 9: *vectors = kST; return 3;
        default: *vectors = nullptr; return 0;
    }
}

int genpositions(const CrystalDataSet& d) {
    int n = d.nsymline;
    if (d.acentric == 0) n *= 2;
    if (d.latcode == LatA || d.latcode == LatB || d.latcode == LatC || d.latcode == LatI) n *= 2;
    else if (d.latcode == LatR) n *= 3;
    else if (d.latcode == LatF) n *= 4;
    return n;
}

int latcodeofletter(int letter) {
    static const char order[] = "PABCFIRST";
    const char* at = std::strchr(order, letter);
    return letter && at ? int(at - order) + 1 : 1;
}

int latcodeof(const char* lattice) {
    // A lattice text knows P to R only: S and T are read as P.
    int code = latcodeofletter(lattice ? lattice[0] : 0);
    return code > 7 ? 1 : code;
}

bool symready() { return true; }

double cellvolume(const CrystalDataSet& d, const AtomSite* atoms, int n) {
    double edge[3] = {d.cell[0], d.cell[1], d.cell[2]};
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

namespace {

// The data set whose symmetry and cell an expansion of set uses.
int symmetryset(int set) { return set == 1 ? 1 : 0; }

// The atoms an expansion works on: those of a data set, or a working copy of
// data set 0's atoms (a transformation's), which takes data set 0's symmetry.
struct SetAtoms {
    int set;  // the data set whose symmetry the atoms take
    const AtomSite* atoms;
    int n;
};

SetAtoms atomsof(const Document& doc, int set) {
    const int s = symmetryset(set);
    return {s, doc.inat[s].data(), doc.natoms(s)};
}

}  // namespace

double cellvolume(const Document& doc, int set) {
    const int s = symmetryset(set);
    return cellvolume(doc.xtal[s], doc.inat[s].data(), doc.natoms(s));
}

bool cellvolumeok(const Document& doc, int set) {
    double v = cellvolume(doc, set);
    bool ok = std::isfinite(v) && v >= 0;
    if (!ok)
        msgbox("Unit-cell volume cannot be calculated - the cell constants are inconsistent",
               "Message");
    return ok;
}

namespace {

// Builds the operator matrices of the data set whose symmetry an expansion of
// set takes, when they are not current and it has no Cartesian symmetry.
void readymats(Document& doc, int set) {
    CrystalDataSet& d = doc.xtal[symmetryset(set)];
    if (!d.cartesian && !d.matvalid) {
        d.nmat = 0;
        symmats(d);
    }
}

// Stores the multiplicities of an expansion into the atoms it expanded.
void setmults(AtomList& atoms, const ExpandedCell& cell) {
    for (std::size_t i = 0; i < atoms.size() && i < cell.mult.size(); ++i) atoms[i].mult = cell.mult[i];
}

// Room for every position that natoms atoms can have under the symmetry of d
// (each at most the general positions), up to ten million positions.
std::size_t positionroom(const CrystalDataSet& d, int natoms) {
    return std::size_t(std::min(double(std::max(natoms, 0)) * std::max(genpositions(d), 1), 1e7)) + 50;
}

// Room for every position the atoms of set can have (each at most the general
// positions), so that the expansion never grows the list; beyond ten million
// positions it grows on demand. Reserved, not filled, so that only the records
// the expansion fills are touched. False after the message when there is no
// room.
bool reservecell(const Document& doc, int set, CellSites& cell) {
    try {
        cell.reserve(positionroom(doc.xtal[symmetryset(set)], std::max(doc.natoms(0), doc.natoms(1))));
    } catch (const std::bad_alloc&) {
        msgbox("Unit-cell memory allocation failed", "Message");
        return false;
    }
    return true;
}

// The images of one atom under the operators of d, each sign, operator and
// centring in turn: image(p, v, j, own) for each one in the cell (p its
// position, brought into the cell on the periodic axes; v its vector, turned
// with the operator under vecsym; j the operator, 1-based; own true for the
// identity, the atom's own place), outside(j) for each one outside it. image
// returns false to stop; then so does eachimage.
template <class Image, class Outside>
bool eachimage(const CrystalDataSet& d, const AtomSite& at, bool vecsym, Image image, Outside outside) {
    const double(*cvec)[3] = nullptr;
    const int ncent = centrings(d.latcode, &cvec);
    const int nsign = d.acentric == 1 ? 1 : 2;
    for (int si = 0; si < nsign; ++si) {
        double s = si == 0 ? 1.0 : -1.0;
        for (int j = 1; j <= d.nmat; ++j) {
            int op = j - 1;
            double img[3], v[3] = {0, 0, 0};
            // The identity: no rotation, no translation but whole cells.
            bool identity = si == 0;
            for (int c = 0; c < 3; ++c) {
                double sum = 0, vs = 0;
                for (int k = 0; k < 3; ++k) {
                    sum += d.rotm(op, c, k) * at.xyz[k];
                    vs += d.rotm(op, c, k) * at.vec[k];
                    if (d.rotm(op, c, k) != (c == k ? 1.0 : 0.0)) identity = false;
                }
                if (d.trans[c][op] != std::round(d.trans[c][op])) identity = false;
                img[c] = d.trans[c][op] + s * sum;
                if (at.hasvec) v[c] = vecsym ? s * vs : at.vec[c];
            }
            for (int cv = 0; cv < ncent; ++cv) {
                double p[3];
                bool found = true;
                for (int c = 0; c < 3; ++c) {
                    p[c] = img[c] + cvec[cv][c];
                    if (!d.nonperiodic[c]) {
                        p[c] = intocell(p[c]);
                        if (!incell(p[c])) found = false;
                    }
                }
                if (!found) {
                    outside(j);
                    continue;
                }
                const bool own = identity && cvec[cv][0] == 0 && cvec[cv][1] == 0 && cvec[cv][2] == 0;
                if (!image(p, v, j, own)) return false;
            }
        }
    }
    return true;
}

// The expansion of expandcell, with the symmetry of d (its matrices built);
// into receives, for each atom, the first atom of the orbit it lies on (-1
// for none; empty when the expansion stopped).
void expand(const SetAtoms& from, const CrystalDataSet& d, bool vecsym, ExpandedCell& out,
            std::vector<int>& into) {
    const int natoms = from.n;
    CellSites& cell = out.sites;
    ExpansionNotes* notes = &out.notes;
    into.clear();
    const int nops = std::clamp(d.nmat, 0, kMaxSym);
    out.rot.resize(std::size_t(nops));
    for (int op = 0; op < nops; ++op)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out.rot[std::size_t(op)][std::size_t(3 * r + c)] = d.rotm(op, r, c);
    if (natoms == 0) {
        msgbox("WARNING - no input atoms", "Message");
        return;
    }
    const AtomSite* atoms = from.atoms;
    out.mult.resize(std::size_t(natoms));
    for (int i = 0; i < natoms; ++i) out.mult[std::size_t(i)] = atoms[i].mult;
    const NearMetric metric = nearmetric(d);
    const int most = std::max(genpositions(d), 1);
    // By position of the cell: it holds an image by an operation other than
    // the identity. By position of the atom in hand: the earlier position of
    // that atom near it that it joined (-1 for none).
    std::vector<char> other;
    other.reserve(cell.capacity());
    std::vector<int> seedof;
    std::vector<char> keep;
    bool stopped = false;
    for (int i = 1; i <= natoms && !stopped; ++i) {
        const AtomSite& at = atoms[i - 1];
        int& mult = out.mult[std::size_t(i - 1)];
        mult = 0;
        bool warned = false;
        const std::size_t first = cell.size();  // this atom's positions start here
        const double occ = occupancy(at), slack = allowance(at);
        const bool nearable = metric.ok && canexceed(most, occ, slack);
        seedof.clear();
        int ownslot = -1;  // the position of the atom's own place, among its own
        auto image = [&](const double* p, const double* v, int j, bool own) {
            int dup = -1, seed = -1;
            for (std::size_t q = first; q < cell.size(); ++q) {
                if (coincide(cell[q].xyz, p, d.nonperiodic)) {
                    dup = int(q);
                    break;
                }
                if (nearable && seed < 0 && seedof[q - first] < 0 && near(metric, cell[q].xyz, p)) seed = int(q - first);
            }
            if (own && ownslot < 0) ownslot = dup >= 0 ? int(std::size_t(dup) - first) : int(cell.size() - first);
            if (dup >= 0) {
                if (!own) other[std::size_t(dup)] = 1;
                if (at.hasvec && !warned) {
                    for (int c = 0; c < 3; ++c)
                        if (std::fabs(v[c] - cell[std::size_t(dup)].vec[c]) > 0.001) warned = true;
                    if (warned) {
                        char text[80];
                        std::snprintf(text, sizeof text, "Vector for input atom %d not consistent with symmetry", i);
                        msgbox(text, "Message");
                    }
                }
                return true;
            }
            if (cell.capacity() < cell.size() + 2) {
                // Grows by half its size (at least 50 records), so that a large
                // expansion does not copy the list over and over.
                try {
                    cell.reserve(cell.capacity() + std::max<std::size_t>(50, cell.capacity() / 2));
                } catch (const std::bad_alloc&) {
                    msgbox("New allocation for unit cell failed", "Message");
                    if (notes) notes->full = int(cell.size());
                    return false;
                }
            }
            CellAtom ca{};
            for (int c = 0; c < 3; ++c) {
                ca.xyz[c] = p[c];
                ca.vec[c] = at.hasvec ? v[c] : 0;
            }
            ca.veclen = at.hasvec ? at.veclen : 0;
            ca.source = i;
            ca.symop = j;
            ca.type = at.type;
            ca.hasvec = at.hasvec;
            cell.push_back(ca);
            other.push_back(own ? 0 : 1);
            seedof.push_back(seed);
            ++mult;
            return true;
        };
        auto outside = [&](int j) {
            if (notes) notes->notincell.push_back({i, j});
        };
        stopped = !eachimage(d, at, vecsym, image, outside);
        if (stopped || !nearable || std::all_of(seedof.begin(), seedof.end(), [](int s) { return s < 0; })) continue;
        // Images near each other whose occupancies exceed one: one position,
        // the seed's record (its vector, its operator) at their mean.
        NearImages note = collapsenear(
            metric, seedof, [&](int k) -> const double* { return cell[first + std::size_t(k)].xyz; },
            [&](int k, const double* xyz) {
                for (int c = 0; c < 3; ++c) cell[first + std::size_t(k)].xyz[c] = xyz[c];
                other[first + std::size_t(k)] = 1;
            },
            occ, slack, keep, ownslot);
        if (note.merged == 0) continue;
        std::size_t to = first;
        for (std::size_t k = 0; k < keep.size(); ++k) {
            if (!keep[k]) continue;
            cell[to] = cell[first + k];
            other[to] = other[first + k];
            ++to;
        }
        cell.resize(to);
        other.resize(to);
        mult -= note.merged;
        note.atom = i - 1;
        out.near.push_back(note);
    }
    if (!stopped) {
        dropcopies(d, atoms, natoms, cell, out.mult, into, other);
        // The notes of atoms that repeat an earlier one (no positions now) go.
        std::erase_if(out.near, [&](const NearImages& n) { return out.mult[std::size_t(n.atom)] == 0; });
    }
    if (cell.empty()) msgbox("WARNING - no atoms found in unit cell", "Message");
}

// The expansion of set with the document's matrices when they are current,
// else with matrices built for it alone (not for Cartesian symmetry, which
// carries none), or built in the document when owner (the document itself,
// writable) is given.
void expandset(const Document& doc, const SetAtoms& from, bool vecsym, ExpandedCell& out, std::vector<int>& into,
               Document* owner = nullptr) {
    const int set = from.set;
    const CrystalDataSet& d = doc.xtal[set];
    into.clear();
    if (!reservecell(doc, set, out.sites)) return;
    if (owner) readymats(*owner, set);
    if (d.cartesian) {
        if (!symready()) return;
    } else if (!d.matvalid) {
        auto built = std::make_unique<CrystalDataSet>(d);
        built->nmat = 0;
        symmats(*built);
        expand(from, *built, vecsym, out, into);
        return;
    }
    expand(from, d, vecsym, out, into);
}

// Whether the expansion with the symmetry of d gives each atom its own
// position alone (brought into the cell, when it lies in it): the matrices
// are current and hold the identity alone (one operator of no rotation and no
// translation, a primitive lattice, no inversion).
bool identityonly(const CrystalDataSet& d) {
    if (d.cartesian || !d.matvalid || d.nmat != 1 || d.acentric != 1) return false;
    const double(*cvec)[3] = nullptr;
    if (centrings(d.latcode, &cvec) != 1 || cvec[0][0] != 0 || cvec[0][1] != 0 || cvec[0][2] != 0) return false;
    for (int r = 0; r < 3; ++r) {
        if (d.trans[r][0] != 0) return false;
        for (int c = 0; c < 3; ++c)
            if (d.rotm(0, r, c) != (r == c ? 1.0 : 0.0)) return false;
    }
    return true;
}

// What the expansion under the identity alone (identityonly) gives the merge
// of equivalent atoms, without building the cell: each atom's multiplicity
// (one when its position lies in the cell, none otherwise or when it repeats
// an earlier atom there) and its holder (into). Returns the number of
// positions the cell keeps, or -1 (nothing set) when a coordinate is not
// finite: the identity's products give the coordinates as they stand only
// for finite ones.
int identityholders(const CrystalDataSet& d, const AtomSite* atoms, int natoms, std::vector<int>& mult,
                    std::vector<int>& into) {
    std::vector<double> own(3 * std::size_t(std::max(natoms, 0)));
    std::vector<int> m(std::size_t(std::max(natoms, 0)), 0);
    int n = 0;
    for (int i = 0; i < natoms; ++i) {
        if (i + kRecordsAhead < natoms) __builtin_prefetch(atoms[i + kRecordsAhead].xyz);
        bool found = true;
        for (int c = 0; c < 3; ++c) {
            double v = atoms[i].xyz[c];
            if (!std::isfinite(v)) return -1;
            if (!d.nonperiodic[c]) {
                v = intocell(v);
                if (!incell(v)) found = false;
            }
            own[3 * std::size_t(i) + std::size_t(c)] = v;
        }
        if (found) {
            m[std::size_t(i)] = 1;
            ++n;
        }
    }
    mult = std::move(m);
    auto each = [&](auto visit) {
        for (int i = 0; i < natoms; ++i)
            if (mult[std::size_t(i)] && !visit(i, &own[3 * std::size_t(i)], false)) return;
    };
    // The index holds the same positions that are visited.
    if (!findholders(d, atoms, natoms, n, each, into, &own)) return n;
    for (char r : droprepeats(atoms, natoms, into, mult)) n -= r;
    return n;
}

// What the expansion gives the merge of equivalent atoms, without building
// the cell's records: each atom's multiplicity (its distinct positions in the
// cell; none when it repeats an earlier atom there) and its holder (into),
// from the positions alone. For atoms without vectors: the whole expansion
// checks a vector against the symmetry. Returns the number of positions the
// cell keeps.
int orbitholders(const CrystalDataSet& d, const AtomSite* atoms, int natoms, std::vector<int>& mult,
                 std::vector<int>& into, std::vector<NearImages>& nearnotes) {
    struct Spot {
        double xyz[3];
        int atom;
        bool other;
    };
    std::vector<Spot, BlockAllocator<Spot>> spots;
    spots.reserve(positionroom(d, natoms));
    mult.assign(std::size_t(natoms), 0);
    const NearMetric metric = nearmetric(d);
    const int most = std::max(genpositions(d), 1);
    std::vector<int> seedof;
    std::vector<char> keep;
    for (int i = 0; i < natoms; ++i) {
        const std::size_t first = spots.size();  // this atom's positions start here
        const double occ = occupancy(atoms[i]), slack = allowance(atoms[i]);
        const bool nearable = metric.ok && canexceed(most, occ, slack);
        seedof.clear();
        int ownslot = -1;  // the position of the atom's own place, among its own
        auto image = [&](const double* p, const double*, int, bool own) {
            int seed = -1;
            for (std::size_t q = first; q < spots.size(); ++q) {
                if (coincide(spots[q].xyz, p, d.nonperiodic)) {
                    if (!own) spots[q].other = true;
                    if (own && ownslot < 0) ownslot = int(q - first);
                    return true;
                }
                if (nearable && seed < 0 && seedof[q - first] < 0 && near(metric, spots[q].xyz, p)) seed = int(q - first);
            }
            if (own && ownslot < 0) ownslot = int(spots.size() - first);
            spots.push_back(Spot{{p[0], p[1], p[2]}, i, !own});
            seedof.push_back(seed);
            ++mult[std::size_t(i)];
            return true;
        };
        eachimage(d, atoms[i], false, image, [](int) {});
        if (!nearable || std::all_of(seedof.begin(), seedof.end(), [](int s) { return s < 0; })) continue;
        NearImages note = collapsenear(
            metric, seedof, [&](int k) -> const double* { return spots[first + std::size_t(k)].xyz; },
            [&](int k, const double* xyz) {
                for (int c = 0; c < 3; ++c) spots[first + std::size_t(k)].xyz[c] = xyz[c];
                spots[first + std::size_t(k)].other = true;
            },
            occ, slack, keep, ownslot);
        if (note.merged == 0) continue;
        std::size_t to = first;
        for (std::size_t k = 0; k < keep.size(); ++k)
            if (keep[k]) spots[to++] = spots[first + k];
        spots.resize(to);
        mult[std::size_t(i)] -= note.merged;
        note.atom = i;
        nearnotes.push_back(note);
    }
    int n = int(spots.size());
    auto each = [&spots](auto visit) {
        for (const Spot& s : spots)
            if (!visit(s.atom, s.xyz, s.other)) return;
    };
    if (!findholders(d, atoms, natoms, n, each, into)) return n;
    // A repeat keeps no positions: its multiplicity becomes 0, and the
    // multiplicities add up to the positions kept.
    if (droprepeats(atoms, natoms, into, mult).empty()) return n;
    return std::accumulate(mult.begin(), mult.end(), 0);
}

}  // namespace

double nearestimage(const CrystalDataSet& d, const double from[3], const AtomSite& at, bool self, double reach) {
    const NearMetric m = nearmetric(d);
    if (!m.ok || !d.matvalid || !(reach > 0)) return HUGE_VAL;
    // The fractions of each axis that reach spans across the cell.
    const double scale = reach / kNearImage;
    double best = HUGE_VAL;
    eachimage(d, at, false, [&](const double* p, const double*, int, bool) {
        double w[3];
        wrapped(from, p, w);
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(w[c]) <= m.reach[c] * scale)) return true;
        double s = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s += w[r] * m.g[r][c] * w[c];
        const double dist = std::sqrt(std::max(s, 0.0));
        if (self && dist < 1e-4) return true;
        if (dist < reach) best = std::min(best, dist);
        return true;
    }, [](int) {});
    return best;
}

namespace {

// Moves each atom whose own place the expansion took into one position with
// images of it a little apart (near, moved) onto that position: by the
// difference within half a cell on the periodic axes, so that the atom keeps
// the cell it was listed in.
void standonpositions(AtomSite* atoms, int natoms, const CrystalDataSet& d, const std::vector<NearImages>& near) {
    for (const NearImages& n : near) {
        if (!n.moved || n.atom < 0 || n.atom >= natoms) continue;
        AtomSite& a = atoms[n.atom];
        for (int c = 0; c < 3; ++c) {
            if (d.nonperiodic[c]) continue;
            const double step = n.at[c] - a.xyz[c];
            a.xyz[c] += step - std::round(step);
        }
    }
}

}  // namespace

ExpandedCell expandcell(const Document& doc, int set, bool vecsym) {
    ExpandedCell cell;
    std::vector<int> into;
    cellvolumeok(doc, set);
    expandset(doc, atomsof(doc, set), vecsym, cell, into);
    return cell;
}

ExpandedCell countcell(Document& doc, int set, bool vecsym, bool sayvolume) {
    ExpandedCell cell;
    std::vector<int> into;
    if (sayvolume) cellvolumeok(doc, set);
    expandset(doc, atomsof(doc, set), vecsym, cell, into, &doc);
    setmults(doc.inat[symmetryset(set)], cell);
    return cell;
}

ExpandedCell countwork(Document& doc, AtomList& work, bool vecsym, bool sayvolume) {
    ExpandedCell cell;
    std::vector<int> into;
    if (sayvolume) cellvolumeok(doc, 0);
    expandset(doc, SetAtoms{0, work.data(), int(work.size())}, vecsym, cell, into, &doc);
    setmults(work, cell);
    return cell;
}

void compactatoms(AtomSite* a, int n, const std::vector<int>& newindex) {
    // Each run of atoms that stay moves in one piece.
    int i = 0;
    while (i < n) {
        if (newindex[std::size_t(i)] < 0) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && newindex[std::size_t(end)] == newindex[std::size_t(end - 1)] + 1) ++end;
        const int to = newindex[std::size_t(i)];
        if (to != i) std::move(a + i, a + end, a + to);
        i = end;
    }
}

namespace {

// Moves each site that atoms coinciding with its images join (into: the
// holder of each atom) to the mean of their places, each weighted by its
// occupancy: places coincide within 0.001 of the cell on each axis, and the
// holder's own place alone would make the site move with the order the file
// lists its atoms in. Copies of the holder (oc) weigh nothing.
template <class Classes>
void meanplaces(const CrystalDataSet& d, AtomSite* a, int natin, const std::vector<int>& into, const Classes& oc) {
    std::vector<double> shift(3 * std::size_t(natin), 0.0), weight(std::size_t(natin), 0.0);
    for (int j = 0; j < natin; ++j) {
        const int r = into[std::size_t(j)];
        if (r < 0 || r >= natin || oc.copy[std::size_t(j)] != NoCopy) continue;
        const double w = occupancy(a[j]);
        if (!(w > 0) || !std::isfinite(w)) continue;
        double best[3] = {0, 0, 0}, bestd = HUGE_VAL;
        eachimage(d, a[j], false, [&](const double* p, const double*, int, bool) {
            double diff[3], far = 0;
            for (int c = 0; c < 3; ++c) {
                diff[c] = p[c] - a[r].xyz[c];
                if (!d.nonperiodic[c]) diff[c] -= std::round(diff[c]);
                far = std::max(far, std::fabs(diff[c]));
            }
            if (far <= 0.001 + 1e-12 && far < bestd) {
                bestd = far;
                std::copy(diff, diff + 3, best);
            }
            return true;
        }, [](int) {});
        if (bestd == HUGE_VAL) continue;
        for (int c = 0; c < 3; ++c) shift[3 * std::size_t(r) + std::size_t(c)] += w * best[c];
        weight[std::size_t(r)] += w;
    }
    for (int r = 0; r < natin; ++r) {
        if (weight[std::size_t(r)] <= 0) continue;
        const double own = occupancy(a[r]);
        const double total = weight[std::size_t(r)] + (own > 0 && std::isfinite(own) ? own : 0.0);
        for (int c = 0; c < 3; ++c) a[r].xyz[c] += shift[3 * std::size_t(r) + std::size_t(c)] / total;
    }
}

// One atom repeats none, but its images may be one position: said as for any
// atom (nearnotes), without the messages of an expansion.
void oneatomimages(Document& doc, std::vector<NearImages>& nearnotes) {
    CrystalDataSet& d = doc.xtal[0];
    readymats(doc, 0);
    if (d.cartesian || !d.matvalid || doc.inat[0][0].hasvec) return;
    try {
        std::vector<int> mult, into;
        orbitholders(d, doc.inat[0].data(), 1, mult, into, nearnotes);
        if (!nearnotes.empty()) doc.inat[0][0].mult = mult[0];
        standonpositions(doc.inat[0].data(), 1, d, nearnotes);
    } catch (const std::bad_alloc&) {
        nearnotes.clear();
    }
}

// Each atom's multiplicity (cell.mult, also set in the atoms) and the first
// atom of the orbit it lies on (into, -1 for none). The merge needs of the
// cell only these: under the identity alone each atom's one position is its
// own, and for atoms without vectors the positions alone give both; the
// cell's records are built only for the others. False, said where the cell
// holds nothing, when there is nothing to merge.
bool orbitsof(Document& doc, bool vecsym, ExpandedCell& cell, std::vector<int>& into) {
    const int natin = doc.natoms(0);
    const CrystalDataSet& d = doc.xtal[0];
    const AtomSite* given = doc.inat[0].data();
    const bool vectors = std::any_of(given, given + natin, [](const AtomSite& s) { return s.hasvec != 0; });
    int positions = -1;
    try {
        if (identityonly(d)) positions = identityholders(d, given, natin, cell.mult, into);
        else if (!d.cartesian && d.matvalid && !vectors)
            positions = orbitholders(d, given, natin, cell.mult, into, cell.near);
    } catch (const std::bad_alloc&) {
        msgbox("Unit-cell memory allocation failed", "Message");
        return false;
    }
    if (positions >= 0) {
        setmults(doc.inat[0], cell);
        if (positions == 0) {
            msgbox("WARNING - no atoms found in unit cell", "Message");
            return false;
        }
        return true;
    }
    expandset(doc, atomsof(doc, 0), vecsym, cell, into, &doc);
    setmults(doc.inat[0], cell);
    return !cell.sites.empty();
}

// Occupancies given per general position count as the site's: an atom of
// multiplicity m holds its occupancy times the general positions over m.
std::vector<double> occupancyscales(const CrystalDataSet& d, const std::vector<int>& into, const std::vector<int>& mult,
                                    bool pergeneral) {
    const int natin = int(into.size());
    std::vector<double> scale(std::size_t(natin), 1.0);
    if (!pergeneral) return scale;
    const double general = genpositions(d);
    for (int i = 0; i < natin; ++i) {
        const int r = into[std::size_t(i)] >= 0 ? into[std::size_t(i)] : i;
        const int m = mult[std::size_t(r)];
        if (general > 0 && m > 0) scale[std::size_t(i)] = general / m;
    }
    return scale;
}

// The labels of a merged site's parts, by the site's head (only the heads
// that have parts hold a list: most atoms merge nothing).
struct SiteParts {
    std::vector<std::vector<std::string>> parts;
    std::vector<int> partsof;  // by head: its list in parts, -1 for none
};

// Parts of one site become one atom with their occupancies summed, occupant
// by occupant (the class's atoms hold the same elements in the same order);
// a copy adds nothing and is counted by why (copies). The parts' labels go
// into named when it is given.
void joinparts(AtomSite* a, int natin, const OrbitClasses& oc, int copies[4], SiteParts* named) {
    auto labelof = [&](int i) { return std::string(a[i].label, strnlen(a[i].label, sizeof a[i].label)); };
    for (int i = 0; i < natin; ++i) {
        const int h = oc.head[std::size_t(i)];
        if (h == i) continue;
        if (const char why = oc.copy[std::size_t(i)]; why != NoCopy) {
            ++copies[int(why)];
            continue;
        }
        if (named) {
            int& slot = named->partsof[std::size_t(h)];
            if (slot < 0) {
                slot = int(named->parts.size());
                named->parts.push_back({labelof(h)});
            }
            named->parts[std::size_t(slot)].push_back(labelof(i));
        }
        for (int o = 0; o < std::clamp(a[h].nocc, 1, kMaxOcc); ++o) {
            a[h].occ[o].sof += a[i].occ[o].sof;
            a[h].occ[o].sofesd += a[i].occ[o].sofesd;
        }
    }
}

// Each further class of an orbit (other elements) joins the first atom's site
// (which lies earlier and stays) with its occupants. Returns each atom's new
// index (-1 for those joined or left out) and counts in kept the atoms that
// stay, in full the occupants beyond a site's room.
std::vector<int> joinclasses(AtomSite* a, int natin, const std::vector<int>& into, const OrbitClasses& oc, int& kept,
                             long& full) {
    std::vector<int> newindex(std::size_t(natin), -1);
    for (int i = 0; i < natin; ++i) {
        const int r = into[std::size_t(i)];
        if (r < 0) {
            newindex[std::size_t(i)] = kept++;
            continue;
        }
        if (oc.head[std::size_t(i)] != i) continue;
        AtomSite& site = a[r];
        for (int o = 0; o < std::clamp(a[i].nocc, 1, kMaxOcc); ++o) {
            if (site.nocc < kMaxOcc) site.occ[site.nocc++] = a[i].occ[o];
            else ++full;
        }
    }
    return newindex;
}

// The one message of the merge: merged atoms in all, of which copies (by
// why) were left out.
std::string mergetext(int merged, const int copies[4]) {
    auto atoms = [](int n) { return std::to_string(n) + (n == 1 ? " atom" : " atoms"); };
    const int repeats = copies[CopyLabel] + copies[CopyOccupancy] + copies[CopySum];
    const int joined = merged - repeats;
    // Why the atoms left out are copies: one reason as it stands, several
    // each with its count.
    static const char* const kOne[] = {"", "the same label as an earlier atom",
                                       "the same occupancy, in a listing that repeats its whole atoms",
                                       "occupancies adding up to more than one"};
    static const char* const kCounted[] = {"", "of the same label", "of the same occupancy in a listing that repeats "
                                           "its whole atoms", "with occupancies adding up to more than one"};
    std::string why;
    int kinds = 0;
    for (int k = 1; k < 4; ++k) kinds += copies[k] > 0;
    for (int k = 1; k < 4; ++k) {
        if (copies[k] == 0) continue;
        if (!why.empty()) why += ", ";
        why += kinds == 1 ? std::string(kOne[k]) : std::to_string(copies[k]) + " " + kCounted[k];
    }
    if (repeats == 0)
        return atoms(merged) + (merged == 1 ? " lies" : " lie") + " on symmetry-equivalent positions of earlier atoms and " +
               (merged == 1 ? "was" : "were") + " merged into their sites";
    if (joined == 0)
        return atoms(repeats) + (repeats == 1 ? " repeats an earlier atom" : " repeat earlier atoms") +
               " on symmetry-equivalent positions (" + why + ") and " + (repeats == 1 ? "was" : "were") + " left out";
    return atoms(merged) + " lie on symmetry-equivalent positions of earlier atoms: " + std::to_string(repeats) +
           (repeats == 1 ? " repeats an earlier atom" : " repeat earlier atoms") + " (" + why + ") and " +
           (repeats == 1 ? "was" : "were") + " left out, " + std::to_string(joined) +
           (joined == 1 ? " was merged into its site" : " were merged into their sites");
}

}  // namespace

int mergeequivalent(Document& doc, bool vecsym, bool pergeneral, std::vector<MergedSite>* sites,
                    std::vector<NearImages>* nearnotes) {
    const int natin = doc.natoms(0);
    CrystalDataSet& d = doc.xtal[0];
    if (natin < 2) {
        if (natin == 1 && nearnotes) oneatomimages(doc, *nearnotes);
        return 0;
    }
    // into[i]: the first atom of the orbit that atom i lies on, -1 for none.
    std::vector<int> into;
    ExpandedCell cell;
    cellvolumeok(doc, 0);
    readymats(doc, 0);
    if (!orbitsof(doc, vecsym, cell, into)) return 0;
    AtomSite* a = doc.inat[0].data();
    // The atoms whose images became one position, as the atoms stand now
    // (those that repeat an earlier one, left out below, hold none).
    std::erase_if(cell.near, [&](const NearImages& n) { return cell.mult[std::size_t(n.atom)] == 0; });
    standonpositions(doc.inat[0].data(), natin, d, cell.near);
    if (nearnotes) *nearnotes = cell.near;
    if (into.size() != std::size_t(natin)) return 0;
    int merged = 0;
    for (int i = 0; i < natin; ++i)
        if (into[std::size_t(i)] >= 0) ++merged;
    if (merged == 0) return 0;
    const OrbitClasses oc = orbitclasses(a, natin, into, occupancyscales(d, into, cell.mult, pergeneral));
    if (!d.cartesian && d.matvalid) meanplaces(d, a, natin, into, oc);
    int copies[4] = {0, 0, 0, 0};
    SiteParts named;
    named.partsof.assign(sites ? std::size_t(natin) : 0, -1);
    joinparts(a, natin, oc, copies, sites ? &named : nullptr);
    int kept = 0;
    long full = 0;  // occupants beyond a site's room, said once with their number
    const std::vector<int> newindex = joinclasses(a, natin, into, oc, kept, full);
    if (sites)
        for (int h = 0; h < natin; ++h) {
            const int slot = named.partsof[std::size_t(h)];
            if (slot < 0) continue;
            const int r = into[std::size_t(h)] >= 0 ? into[std::size_t(h)] : h;
            sites->push_back({newindex[std::size_t(r)], std::move(named.parts[std::size_t(slot)]),
                              oc.kind[std::size_t(h)] == SiteSum::Overfilled, oc.slack[std::size_t(h)],
                              oc.rounding[std::size_t(h)]});
        }
    if (nearnotes) {
        std::erase_if(*nearnotes, [&](const NearImages& n) { return newindex[std::size_t(n.atom)] < 0; });
        for (NearImages& n : *nearnotes) n.atom = newindex[std::size_t(n.atom)];
    }
    compactatoms(a, natin, newindex);
    doc.inat[0].resize(std::size_t(kept));
    if (full > 0) limitmsg(kMaxOcc, "occupants of one site", full, "occupant");
    msgbox(mergetext(merged, copies), "Message");
    return merged;
}
