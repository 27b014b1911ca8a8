// The choices among alternatives: disorder groups, alternate locations and
// models, with their notes.
#include "formats/alternatives.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

// Groups and labels named in a note, at most.
constexpr std::size_t kNamedGroups = 10;

using Place = std::array<double, 3>;

bool finite(const Place& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Whether two fractional places are one, within 0.001 on each axis and
// modulo whole cells.
bool coincide(const Place& p, const Place& q) {
    for (std::size_t c = 0; c < 3; ++c) {
        double d = std::fabs(p[c] - q[c]);
        d -= std::floor(d);
        if (!(std::min(d, 1 - d) <= 0.001)) return false;
    }
    return true;
}

// The distances of a cell: usable when the file gives the cell's edges
// (before its atoms); without them no place lies beside another.
class Metric {
public:
    explicit Metric(const double cell[6]) : cell_(cell) {
        usable_ = cell[0] > 0.01 && cell[1] > 0.01 && cell[2] > 0.01 && std::isfinite(cell[0] * cell[1] * cell[2]);
        if (!usable_) return;
        const double rad = 3.14159265358979323846 / 180;
        const double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad), cg = std::cos(cell[5] * rad),
                     sg = std::sin(cell[5] * rad);
        const double v = std::sqrt(std::max(0.0, 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg));
        orth_[0][0] = cell[0], orth_[0][1] = cell[1] * cg, orth_[0][2] = cell[2] * cb;
        orth_[1][1] = cell[1] * sg, orth_[1][2] = sg != 0 ? cell[2] * (ca - cb * cg) / sg : 0;
        orth_[2][2] = sg != 0 ? cell[2] * v / sg : 0;
    }
    bool usable() const { return usable_; }
    double edge(int c) const { return cell_[c]; }
    // The distance in angstroms between two places, the lattice translations
    // taken into account (the nearest of the images one cell around).
    double distance(const Place& p, const Place& q) const {
        double f[3];
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = p[c] - q[c];
            f[c] = d - std::round(d);
        }
        double best = HUGE_VAL;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k) {
                    const double g[3] = {f[0] + i, f[1] + j, f[2] + k};
                    double d2 = 0;
                    for (int r = 0; r < 3; ++r) {
                        const double x = orth_[r][0] * g[0] + orth_[r][1] * g[1] + orth_[r][2] * g[2];
                        d2 += x * x;
                    }
                    best = std::min(best, d2);
                }
        return std::sqrt(best);
    }

private:
    const double* cell_;
    bool usable_ = false;
    double orth_[3][3] = {};
};

// The sets of alternatives of one assembly, as its groups are taken in
// ascending order: each set's first group (the one read), its elements and
// its occupancy so far. The places of the sets' atoms lie on a grid of 0.001
// (modulo one), where a place is looked for in its own and the neighbouring
// cells, and with their elements on a coarse grid of cells about kBeside
// wide; the sets by occupancy. All keep the work near the atoms', however
// many groups a file lists.
class Sets {
public:
    explicit Sets(const Metric& metric) : metric_(metric) {
        if (metric.usable())
            for (int c = 0; c < 3; ++c)
                coarsen_[c] = std::clamp((long long)std::floor(metric.edge(c) / DisorderGroups::kBeside), 1LL, 200LL);
    }

    // The set (the first of several) with an atom where one of places lies;
    // -1 for none.
    int atplace(const std::vector<Place>& places) const {
        int joined = -1;
        for (const Place& p : places) {
            if (!finite(p)) continue;
            const long long c[3] = {cellof(p[0]), cellof(p[1]), cellof(p[2])};
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dz = -1; dz <= 1; ++dz) {
                        const auto at = grid_.find(key(c[0] + dx, c[1] + dy, c[2] + dz));
                        if (at == grid_.end()) continue;
                        for (const auto& [set, q] : at->second)
                            if ((joined < 0 || set < joined) && coincide(p, q)) joined = set;
                    }
        }
        return joined;
    }

    // The sets other than self with an atom within kBeside of an atom of
    // these places of its element, ascending.
    std::vector<int> beside(const std::vector<Place>& places, const std::vector<int>& element, int self) const {
        std::set<int> found;
        for (std::size_t k = 0; k < places.size(); ++k) {
            const Place& p = places[k];
            if (!finite(p)) continue;
            const long long c[3] = {coarsecell(p[0], 0), coarsecell(p[1], 1), coarsecell(p[2], 2)};
            std::set<long long> seen;
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dz = -1; dz <= 1; ++dz) {
                        const long long ck = coarsekey(c[0] + dx, c[1] + dy, c[2] + dz);
                        if (!seen.insert(ck).second) continue;
                        const auto at = coarse_.find(ck);
                        if (at == coarse_.end()) continue;
                        for (const Placed& q : at->second)
                            if (q.set != self && q.element == element[k] && !found.count(q.set) &&
                                metric_.distance(p, q.xyz) <= DisorderGroups::kBeside)
                                found.insert(q.set);
                    }
        }
        return {found.begin(), found.end()};
    }

    long first(int set) const { return first_[std::size_t(set)]; }

    // A new set whose first group is group; its index.
    int start(long group) {
        first_.push_back(group);
        return int(first_.size()) - 1;
    }

    // The places of a group of the set, with their elements.
    void place(int set, const std::vector<Place>& places, const std::vector<int>& element) {
        for (std::size_t k = 0; k < places.size(); ++k) {
            const Place& p = places[k];
            if (!finite(p)) continue;
            grid_[key(cellof(p[0]), cellof(p[1]), cellof(p[2]))].push_back({set, p});
            coarse_[coarsekey(coarsecell(p[0], 0), coarsecell(p[1], 1), coarsecell(p[2], 2))].push_back(
                {set, element[k], p});
        }
    }

private:
    struct Placed {
        int set;
        int element;
        Place xyz;
    };
    static constexpr long long kCells = 1000;
    static long long cellof(double v) {
        long long c = (long long)std::floor((v - std::floor(v)) * kCells);
        return std::clamp(c, 0LL, kCells - 1);
    }
    static long long key(long long x, long long y, long long z) {
        auto wrap = [](long long c) { return (c % kCells + kCells) % kCells; };
        return (wrap(x) * kCells + wrap(y)) * kCells + wrap(z);
    }
    long long coarsecell(double v, int c) const {
        long long k = (long long)std::floor((v - std::floor(v)) * double(coarsen_[c]));
        return std::clamp(k, 0LL, coarsen_[c] - 1);
    }
    long long coarsekey(long long x, long long y, long long z) const {
        auto wrap = [](long long v, long long n) { return (v % n + n) % n; };
        return (wrap(x, coarsen_[0]) * 256 + wrap(y, coarsen_[1])) * 256 + wrap(z, coarsen_[2]);
    }

    const Metric& metric_;
    long long coarsen_[3] = {1, 1, 1};
    std::vector<long> first_;  // each set's first group, which is read
    std::unordered_map<long long, std::vector<std::pair<int, Place>>> grid_;
    std::unordered_map<long long, std::vector<Placed>> coarse_;
};

// A group's occupancy: the median of its atoms'. An atom whose occupancy is
// unknown (not finite) takes that of the nearest atom of its group in the
// list that gives one, the one before it first: the atoms of one site are
// listed together, with one occupancy. A group none of whose atoms gives one
// counts as a whole group (1).
double median(const std::vector<double>& occupancy) {
    std::vector<double> filled;
    for (std::size_t i = 0; i < occupancy.size(); ++i) {
        double o = occupancy[i];
        for (std::size_t d = 1; !std::isfinite(o) && (d <= i || i + d < occupancy.size()); ++d) {
            if (d <= i && std::isfinite(occupancy[i - d])) o = occupancy[i - d];
            else if (i + d < occupancy.size() && std::isfinite(occupancy[i + d])) o = occupancy[i + d];
        }
        filled.push_back(std::isfinite(o) ? o : 1.0);
    }
    std::sort(filled.begin(), filled.end());
    return filled[filled.size() / 2];
}

// The elements, sorted, once each.
std::vector<int> distinct(std::vector<int> elements) {
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    return elements;
}

// The overlap of two sets' atoms: for each atom the distance to the nearest
// atom of its element of the other set, averaged over the atoms of both sets
// (angstroms; those without a partner within kBeside count as kBeside).
// Alternatives of one site lie over each other, so that their atoms are
// nearer than those of a neighbouring set, which shares at most a bond or two
// with it.
double overlap(const Metric& metric, const std::vector<Place>& pxyz, const std::vector<int>& pel,
               const std::vector<Place>& pimg, const std::vector<int>& pimgel, const std::vector<Place>& qxyz,
               const std::vector<int>& qel, const std::vector<Place>& qimg, const std::vector<int>& qimgel) {
    // Each atom of one set against every symmetry image of the other's.
    auto oneway = [&metric](const std::vector<Place>& axyz, const std::vector<int>& ael,
                            const std::vector<Place>& bxyz, const std::vector<int>& bel, double& sum, int& n) {
        for (std::size_t i = 0; i < axyz.size(); ++i) {
            if (!finite(axyz[i])) continue;
            double nearest = DisorderGroups::kBeside;
            for (std::size_t j = 0; j < bxyz.size(); ++j)
                if (bel[j] == ael[i] && finite(bxyz[j])) nearest = std::min(nearest, metric.distance(axyz[i], bxyz[j]));
            sum += nearest;
            ++n;
        }
    };
    double sum = 0;
    int n = 0;
    oneway(pxyz, pel, qimg, qimgel, sum, n);
    oneway(qxyz, qel, pimg, pimgel, sum, n);
    return n > 0 ? sum / n : DisorderGroups::kBeside;
}

// The places of the atoms with every image the operations give (the atoms'
// own first; an image on a place already listed for its atom once), with
// their elements. Without operations, the places themselves.
void images(const std::vector<Place>& xyz, const std::vector<int>& element,
            const std::vector<DisorderGroups::Operation>& ops, std::vector<Place>& out, std::vector<int>& outel) {
    for (std::size_t k = 0; k < xyz.size(); ++k) {
        const Place& p = xyz[k];
        if (!finite(p)) continue;
        const std::size_t first = out.size();
        out.push_back(p);
        outel.push_back(element[k]);
        for (const DisorderGroups::Operation& m : ops) {
            Place q;
            for (std::size_t r = 0; r < 3; ++r) q[r] = m[3 * r] * p[0] + m[3 * r + 1] * p[1] + m[3 * r + 2] * p[2] + m[9 + r];
            if (!finite(q) || std::any_of(out.begin() + std::ptrdiff_t(first), out.end(),
                                          [&q](const Place& o) { return coincide(o, q); }))
                continue;
            out.push_back(q);
            outel.push_back(element[k]);
        }
    }
}

}  // namespace

void DisorderGroups::add(const Key& key, const std::array<double, 3>& xyz, double occupancy, int element) {
    Members& g = groups_[key];
    g.xyz.push_back(xyz);
    g.occupancy.push_back(occupancy);
    g.element.push_back(element);
}

void DisorderGroups::choose(const double cell[6], const std::vector<Operation>& ops) {
    const Metric metric(cell);
    verdict_.clear();
    untold_.clear();
    // Each assembly on its own: its groups in ascending order.
    for (auto from = groups_.begin(); from != groups_.end();) {
        auto to = from;
        while (to != groups_.end() && to->first.first == from->first.first) ++to;
        // A group none of whose atoms gives its place (or its occupancy)
        // cannot be told to lie over another or to complete it.
        if (std::next(from) != to)
            for (auto it = from; it != to; ++it) {
                const Members& g = it->second;
                if (std::none_of(g.xyz.begin(), g.xyz.end(), [](const Place& p) { return finite(p); }) ||
                    std::none_of(g.occupancy.begin(), g.occupancy.end(), [](double o) { return std::isfinite(o); }))
                    untold_.push_back(it->first);
            }
        Sets here(metric);
        // First the groups with an atom where an atom of an earlier set sits
        // join that set; every other group starts a set of its own. The atoms
        // of each set, its groups and its occupancy are kept for the pairing.
        struct SetOf {
            std::vector<Place> xyz;
            std::vector<int> element;
            std::vector<Place> img;  // the atoms' places with their symmetry images
            std::vector<int> imgel;
            std::vector<long> groups;
            double occ = 0;
            std::vector<int> elements;  // of its first group, sorted, once each
        };
        std::vector<SetOf> sets;
        for (auto it = from; it != to; ++it) {
            const auto& [key, g] = *it;
            const double occ = median(g.occupancy);
            int joined = here.atplace(g.xyz);
            Verdict v;
            if (joined >= 0) {
                v.keep = false;
                v.of = here.first(joined);
            } else {
                joined = here.start(key.second);
                sets.push_back({{}, {}, {}, {}, {}, 0, distinct(g.element)});
            }
            SetOf& s = sets[std::size_t(joined)];
            const std::size_t before = s.img.size();
            images(g.xyz, g.element, ops, s.img, s.imgel);
            here.place(joined, std::vector<Place>(s.img.begin() + std::ptrdiff_t(before), s.img.end()),
                       std::vector<int>(s.imgel.begin() + std::ptrdiff_t(before), s.imgel.end()));
            s.xyz.insert(s.xyz.end(), g.xyz.begin(), g.xyz.end());
            s.element.insert(s.element.end(), g.element.begin(), g.element.end());
            s.groups.push_back(key.second);
            s.occ += occ;
            verdict_[key] = v;
        }
        // Then two sets of the same elements beside each other whose
        // occupancies add up to one (within 0.02) are alternatives of one
        // site: the pairs that overlap most are taken first, whatever the
        // groups' numbers, so that of two neighbouring sets numbered across
        // each other (1 and 3 on one site, 2 and 4 on the next) each keeps
        // its own alternative. Of each pair the set of the lower group is
        // read.
        if (metric.usable()) {
            struct Pair {
                double overlap;
                int keep, leave;
            };
            std::vector<Pair> pairs;
            for (std::size_t s = 0; s < sets.size(); ++s) {
                const SetOf& a = sets[s];
                for (int t : here.beside(a.xyz, a.element, int(s))) {
                    const SetOf& b = sets[std::size_t(t)];
                    if (std::size_t(t) <= s || b.elements != a.elements || !(std::fabs(a.occ + b.occ - 1) <= 0.02 + 1e-12))
                        continue;
                    // Quantised to 0.0001 A, so that equal distances worked
                    // in another order tie, and ties go by the groups.
                    const double o =
                        std::round(overlap(metric, a.xyz, a.element, a.img, a.imgel, b.xyz, b.element, b.img, b.imgel) *
                                   1e4) /
                        1e4;
                    pairs.push_back({o, int(s), t});
                }
            }
            std::sort(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) {
                if (p.overlap != q.overlap) return p.overlap < q.overlap;
                if (p.keep != q.keep) return p.keep < q.keep;
                return p.leave < q.leave;
            });
            std::vector<char> paired(sets.size(), 0);
            for (const Pair& p : pairs) {
                if (paired[std::size_t(p.keep)] || paired[std::size_t(p.leave)]) continue;
                paired[std::size_t(p.keep)] = paired[std::size_t(p.leave)] = 1;
                const long read = sets[std::size_t(p.keep)].groups.front();
                for (long g : sets[std::size_t(p.leave)].groups)
                    verdict_[{from->first.first, g}] = Verdict{false, read, Why::Occupancy};
            }
        }
        from = to;
    }
    groups_.clear();
}

bool DisorderGroups::keep(const Key& key) {
    const auto found = verdict_.find(key);
    if (found == verdict_.end() || found->second.keep) return true;
    if (std::none_of(left_.begin(), left_.end(), [&key](const auto& l) { return l.first == key; }))
        left_.push_back(*found);
    ++leftatoms_;
    return false;
}

std::string DisorderGroups::note() const {
    if (leftatoms_ <= 0) return {};
    // Each group left out with the group read that it is an alternative of,
    // and why.
    auto why = [](Why w) {
        return w == Why::Place ? "at the same places" : "the same elements beside it, occupancies adding up to one";
    };
    std::string text = std::to_string(leftatoms_) + (leftatoms_ == 1 ? " atom" : " atoms");
    if (left_.size() == 1) {
        const auto& [key, v] = left_.front();
        text += " of disorder group " + std::to_string(key.second) +
                (key.first.empty() ? std::string() : " of assembly " + key.first) +
                " not imported - an alternative of group " + std::to_string(v.of) + ", which is read (" + why(v.why) +
                ")";
        return text;
    }
    std::vector<std::pair<Key, Verdict>> left = left_;
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    text += " of disorder groups not imported - each an alternative of a group that is read:";
    std::string assembly = "\x1f";
    std::size_t named = 0;
    for (const auto& [key, v] : left) {
        // A long list is cut after the first groups.
        if (named++ == kNamedGroups) {
            text += " ...;";
            break;
        }
        text += ' ';
        if (key.first != assembly && !key.first.empty()) text += "assembly " + key.first + ": ";
        assembly = key.first;
        text += "group " + std::to_string(key.second) + " of group " + std::to_string(v.of) + " (" + why(v.why) + ");";
    }
    text.pop_back();
    return text;
}

// ---------------------------------------------------------------- alternate locations

bool AltLocations::other(const std::string& residue, std::string_view name, std::string_view atom) {
    auto [it, added] = residues_.emplace(residue, std::string(name));
    atom_ = residue;
    atom_ += '\x1f';
    atom_ += atom;
    if ((!added && it->second != name) || atoms_.count(atom_)) {
        ++left_;
        return true;
    }
    return false;
}

void AltLocations::met(std::string_view letter) {
    if (first_.empty()) first_ = std::string(letter);
}

void AltLocations::taken(std::string_view letter) {
    atoms_.insert(atom_);
    // Mostly one letter, or a few: looked up in turn.
    for (auto& [l, n] : read_)
        if (l == letter) {
            ++n;
            return;
        }
    read_.emplace_back(std::string(letter), 1);
}

std::string AltLocations::note() const {
    // Atoms without a residue number keep every location: said apart from
    // the locations chosen, so that the note says what was imported.
    const std::string unnumbered = std::to_string(unnumbered_) + (unnumbered_ == 1 ? " atom" : " atoms");
    if (first_.empty())
        return unnumbered_ > 0
                   ? "Atoms in alternate locations found without residue numbers - every location kept (" + unnumbered + ")"
                   : std::string();
    std::string text = "Atoms in alternate locations found - ";
    if (read_.size() <= 1) {
        text += "accepted only those designated '" + (read_.empty() ? first_ : read_.front().first) + "'";
    } else {
        // Several letters read: each named with the atoms read in it, so
        // that no atom read in B is said to be read in A.
        text += "accepted the first location given of each atom:";
        for (std::size_t k = 0; k < read_.size(); ++k) {
            if (k == kNamedGroups) {
                text += ", ...";
                break;
            }
            text += k ? ", '" : " '";
            text += read_[k].first;
            text += "' for " + std::to_string(read_[k].second);
            text += read_[k].second == 1 ? " atom" : " atoms";
        }
    }
    if (left_ > 0) text += "; " + std::to_string(left_) + (left_ == 1 ? " atom" : " atoms") + " not imported";
    if (unnumbered_ > 0) text += "; of atoms without a residue number every location kept (" + unnumbered + ")";
    return text;
}

// ---------------------------------------------------------------- repeated atoms

void RepeatedAtoms::add(std::string_view atom, std::string_view coordinates, double occupancy, std::size_t index) {
    std::string key(atom);
    key += '\x1f';
    key += coordinates;
    Records& r = seen_[std::move(key)];
    r.occupancy += std::isfinite(occupancy) ? occupancy : 1.0;
    r.index.push_back(index);
}

std::vector<std::size_t> RepeatedAtoms::copies() {
    std::vector<std::size_t> drop;
    for (const auto& [key, r] : seen_)
        // Above one by more than the rounding of printed occupancies.
        if (r.index.size() > 1 && r.occupancy > 1.01) drop.insert(drop.end(), r.index.begin() + 1, r.index.end());
    std::sort(drop.begin(), drop.end());
    repeats_ += long(drop.size());
    return drop;
}

std::string RepeatedAtoms::note() const {
    if (repeats_ <= 0) return {};
    return std::to_string(repeats_) +
           (repeats_ == 1 ? " atom record repeats an earlier one" : " atom records repeat earlier ones") +
           " (the same name, residue and coordinates, occupancies adding up to more than one) and " +
           (repeats_ == 1 ? "was" : "were") + " left out";
}

// ---------------------------------------------------------------- models

void Models::open(const std::string& number) {
    endempty();
    if (leading_ && atoms_) {
        // The first model goes on: the atoms read so far came before it.
        first_ = number;
    } else {
        atoms_ = false;
        number_ = number;
        open_ = true;
    }
    leading_ = false;
}

void Models::endempty() {
    // A model opened and ended before any model gave atoms: the model read
    // is not the file's first, which the note says.
    if (open_ && !atoms_ && count_ == 0 && emptyfirst_ == 0) {
        emptyfirst_ = 1;
        emptynumber_ = number_;
    } else if (open_ && !atoms_ && count_ == 0) {
        ++emptyfirst_;
    }
}

void Models::close() {
    endempty();
    open_ = false;
    leading_ = false;
    atoms_ = false;
    number_.clear();
}

bool Models::numbered(std::string_view number) {
    if (!numbered_) {
        numbered_ = true;
        first_ = last_ = std::string(number);
        numbers_.insert(first_);
        return true;
    }
    if (number != last_) {
        last_ = std::string(number);
        numbers_.insert(last_);
    }
    return number == first_;
}

std::string Models::note() const {
    std::string empty;
    if (emptyfirst_ > 0 && count_ > 0)
        empty = (emptynumber_.empty() ? std::string("The first model") : "Model " + emptynumber_) +
                (emptyfirst_ > 1 ? " and the " + std::to_string(emptyfirst_ - 1) + " after it hold" : " holds") +
                " no atoms - the atoms of " + (first_.empty() ? std::string("the next model") : "model " + first_) +
                " were read";
    if (count() <= 1) return empty;
    return (empty.empty() ? empty : empty + "\n") + "The file holds " + std::to_string(count()) + " models - only the atoms of " +
           (first_.empty() ? std::string("the first model") : "model " + first_) + " were read";
}
