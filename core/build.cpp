#include "core/build.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/bonds.h"
#include "core/cellexp.h"
#include "core/constants.h"  // kProgDegree
#include "core/defs.h"
#include "core/helpers.h"
#include "core/sgservices.h"
#include "core/ui.h"
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // metric, qdist
#include "core/elements.h"  // elementno, elementsymbol

namespace {
// Operator lines that addsymline refused since the set was reset: a file with
// thousands of them gets one warning, not one per line.
int symdropped = 0;
// Atoms given their label's first letter's element by addinat since the set
// was reset.
std::vector<std::pair<std::string, int>> byfirstletter;
// Labels of the atoms whose element addinat took from the label (the file
// names none) since the set was reset.
std::set<std::string> bylabel;
}  // namespace

void resetset(Document& doc, int mode) {
    symdropped = 0;
    byfirstletter.clear();
    bylabel.clear();
    doc.iset = 0;
    doc.pdbcif = false;
    CrystalDataSet& d = doc.xtal[0];
    d.symkind = SymNone;
    d.acentric = 1;
    copytext(d.lattice, "P");
    d.latcode = LatP;
    d.rhombaxes = 0;
    d.cell[0] = d.cell[1] = d.cell[2] = 1.0;
    d.cell[3] = d.cell[4] = d.cell[5] = 90.0 * degtorad;
    d.axestype = AxesNone;
    d.uniqueaxis = 0;
    d.symsource = SymSourceHM;
    doc.inat[0].clear();
    d.nsymline = 0;
    d.matvalid = 0;  // the lines changed: matrices are rebuilt before use
    if (mode >= 1) d.symkind = SymCustom;
    if (mode >= 2) {
        d.nsymline = 1;
        copytext(d.symline[0], "X,Y,Z; ");
    }
}

bool allocinat(Document& d, int n) {
    try {
        d.inat[0].reserve(std::size_t(std::max(n, 0)));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool addinat(Document& d, const AtomSite& atom, const char* labeltext, const char* typetext,
             const ImportOptions& opts) {
    AtomList& atoms = d.inat[0];
    const int natin = int(atoms.size());
    try {
        // Copied once, into its place, and completed there.
        atoms.push_back(atom);
    } catch (const std::exception&) {
        return false;
    }
    AtomSite& a = atoms.back();
    if (a.type < 1 || !a.occ[0].element[0]) {
        const int number = atomelement(a, labeltext, typetext, opts.typsrc);
        // Where the file names no element and the label (or the type symbol
        // read as one) gives it by its first letter alone, that is noted.
        if (number > 0 && !iselementcode(a.type) && !namedelement(a.occ[0].element) && !namedelement(typetext)) {
            const char* from = opts.typsrc && typetext && typetext[0] && labelelement(typetext) ? typetext : labeltext;
            if (firstletteronly(from)) byfirstletter.emplace_back(std::string(a.label, strnlen(a.label, sizeof a.label)), number);
            if (from == labeltext) bylabel.insert(std::string(a.label, strnlen(a.label, sizeof a.label)));
        }
        if (a.type < 1) a.type = number;
        // A symbol that is no element leaves the element empty rather than
        // taking the symbol of an earlier atom.
        if (!a.occ[0].element[0] && number > 0) copytext(a.occ[0].element, elementsymbol(number));
    }
    if (a.nocc < 1) a.nocc = 1;
    a.occ[0].type = a.type;
    a.occ[0].orig = natin + 1;
    // The pattern calculations find the element through the scattering
    // number: its record in the scattering-factor table (none for an element
    // the table does not hold). A type number beyond the element codes is
    // taken as a scattering number as it stands.
    if (a.occ[0].scatno == 0) a.occ[0].scatno = typescatno(a.type);
    return true;
}

int atomelement(const AtomSite& a, const char* labeltext, const char* typetext, int typesource) {
    // What the file names: the atom's type number, or an element symbol (with
    // or without its charge) as the atom's element or type symbol.
    if (iselementcode(a.type)) return a.type;
    if (int n = namedelement(a.occ[0].element)) return n;
    if (int n = namedelement(typetext)) return n;
    // Nothing the file names: the type symbol read as a label when the import
    // options say so, else (or when it names none) the label.
    if (typesource && typetext && typetext[0])
        if (int n = labelelement(typetext)) return n;
    return labelelement(labeltext);
}

int occupanttype(SiteOccupant& occ) {
    if (occ.type > 0) return occ.type;
    int number = namedelement(occ.element);
    if (number <= 0) number = elementno(occ.element);
    if (number <= 0) number = labelelement(occ.label);
    if (number > 0) occ.type = number;
    return occ.type;
}

void addsymline(CrystalDataSet& d, const char* text) {
    if (d.nsymline >= maxsym) {
        ++symdropped;
        return;
    }
    copytext(d.symline[d.nsymline++], text);
    d.matvalid = 0;
}

int symlinesdropped() { return symdropped; }

const std::vector<std::pair<std::string, int>>& firstletterlabels() { return byfirstletter; }

bool elementfromlabel(const char* label, std::size_t size) { return bylabel.count(std::string(label, strnlen(label, size))) > 0; }

void reportsymdropped() {
    if (symdropped <= 0) return;
    msgbox("More than " + std::to_string(maxsym) + " symmetry lines - " + std::to_string(symdropped) +
               " lines ignored",
           "Message");
    symdropped = 0;
}

bool addsymmat(CrystalDataSet& d, const double m[3][4]) {
    static const char* const kPlus[] = {"+X", "+Y", "+Z"};
    static const char* const kMinus[] = {"-X", "-Y", "-Z"};
    int rot[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = m[r][c];
            if (!(std::fabs(v) <= 1.000001)) return false;
            rot[r][c] = int(std::lround(v));
            if (std::fabs(v - rot[r][c]) > 1e-6) return false;
        }
    const int det = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                    rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                    rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
    if (det != 1 && det != -1) return false;
    std::string line;
    for (int r = 0; r < 3; ++r) {
        // The translation in twelfths, whole cells left out: -1/2 is 1/2.
        const double t = m[r][3];
        if (!std::isfinite(t)) return false;
        const double twelfths = (t - std::floor(t)) * 12;
        const double n = std::round(twelfths);
        if (std::fabs(twelfths - n) > 0.12) return false;
        const int q = int(n) % 12;
        if (q != 0) {
            const int g = std::gcd(q, 12);
            line += std::to_string(q / g) + "/" + std::to_string(12 / g);
        }
        for (int c = 0; c < 3; ++c) {
            if (rot[r][c] == 1) line += kPlus[c];
            else if (rot[r][c] == -1) line += kMinus[c];
        }
        line += r < 2 ? "," : "; ";
    }
    addsymline(d, line.c_str());
    return true;
}

std::string symmattext(const double m[3][4]) {
    std::string s;
    for (int r = 0; r < 3; ++r) {
        if (r) s += " / ";
        for (int c = 0; c < 4; ++c) {
            char b[32];
            std::snprintf(b, sizeof b, "%s%.6g", c ? " " : "", m[r][c]);
            s += b;
        }
    }
    return s;
}

void setvector(Document& d, bool setvalues, double x, double y, double z, double length, int hasvec, int n) {
    if (n < 0 || n >= d.natoms(0)) return;
    AtomSite& a = d.inat[0][n];
    a.hasvec = hasvec;
    if (setvalues) {
        a.vec[0] = x;
        a.vec[1] = y;
        a.vec[2] = z;
        a.veclen = length;
    }
}

void completecell(ImportHeader* h) {
    double* c = h->cell;
    switch (h->axestype) {
        case AxesMonoclinic:
            h->uniqueaxis = 0;
            if (std::fabs(c[3] - 90) > 0.0001) {
                c[4] = c[3];
                c[3] = 90;
                h->uniqueaxis = 1;
            } else if (std::fabs(c[5] - 90) > 0.0001) {
                c[4] = c[5];
                c[5] = 90;
                h->uniqueaxis = 2;
            }
            break;
        case AxesTrigonal:
            c[1] = c[0];
            if (h->rhombaxes != 0) {
                c[2] = c[0];
                c[4] = c[3];
                c[5] = c[3];
            } else {
                c[5] = 120;
            }
            break;
        case AxesTetragonal: c[1] = c[0]; break;
        case AxesHexagonal:
            c[1] = c[0];
            c[5] = 120;
            break;
        case AxesCubic: c[1] = c[2] = c[0]; break;
        default: break;
    }
}

void veclengths(Document& d) {
    double metricg[3][3];
    metric(d.xtal[0].cell, metricg);
    for (AtomSite& a : d.inat[0]) {
        double q = qdist(a.vec, metricg);
        a.veclen = std::fabs(q) > 0.0002 ? std::sqrt(q) : q;
    }
}

void settfbylabel(Document& d, const char label[8], const double values[6], int mult, int tftype, bool bymult) {
    if (!settfof(d, label, values, mult, tftype, bymult)) msgbox(kTfLabelUnknown, "Message");
}

namespace {
// strncmp(a, b, n) == 0, written out: the thermal values of a file are looked
// up atom by atom over the whole list, and this loop is several times quicker
// than the library call (above all under the sanitizers, which check each call).
bool sameprefix(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}
}  // namespace

int tfatom(const Document& d, const char label[8], int mult, bool bymult) {
    const int natin = d.natoms(0);
    const AtomSite* const atoms = d.inat[0].data();
    if (!bymult) {
        // Compared within the atom's own seven bytes, which need not be terminated.
        const std::size_t n = sizeof atoms[0].label;
        for (int i = 0; i < natin; ++i) {
            const char* own = atoms[i].label;
            if (sameprefix(own, label, n) && (std::memchr(own, 0, n) || label[n] == 0)) return i;
        }
        return -1;
    }
    for (int n : {2, 1})
        for (int i = 0; i < natin; ++i)
            if (sameprefix(atoms[i].label, label, std::size_t(n)) && atoms[i].mult == mult) return i;
    return -1;
}

void dropinat(Document& d, std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    AtomList& atoms = d.inat[0];
    std::size_t to = 0, next = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (next < indices.size() && indices[next] == int(i)) {
            ++next;
            continue;
        }
        AtomSite& a = atoms[i];
        // The occupants that came from this atom follow it to its new place.
        for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k)
            if (a.occ[k].orig == int(i) + 1) a.occ[k].orig = int(to) + 1;
        if (to != i) atoms[to] = std::move(a);
        ++to;
    }
    atoms.erase(atoms.begin() + long(to), atoms.end());
}

bool settfof(Document& d, const char label[8], const double values[6], int mult, int tftype, bool bymult) {
    const int at = tfatom(d, label, mult, bymult);
    if (at < 0) return false;
    AtomSite* const found = d.inat[0].data() + at;
    found->tftype = tftype;
    if (tftype == TfIsoB || tftype == TfIsoRms || tftype == TfIsoU) found->tfiso = values[0];
    for (int i = 0; i < 6; ++i) found->tfaniso[i] = values[i];
    return true;
}

bool shxignored(const ImportOptions& options, const char* text) {
    for (int i = 0; i < options.nshxcmds; ++i) {
        const char* cmd = options.shxcmds[i];
        std::size_t n = strnlen(cmd, sizeof options.shxcmds[i]);
        if (n == 0) continue;
        // Entries shorter than four characters ("REM", "$H") match their own length
        // followed by anything; a full entry matches the first four characters.
        if (strncasecmp(text, cmd, n) == 0) return true;
    }
    return false;
}

bool shxignore(ImportOptions& options, const char* text) {
    if (options.nshxcmds >= kMaxShxCmds) return false;
    char entry[5] = "";
    std::strncpy(entry, text, 4);
    copytext(options.shxcmds[options.nshxcmds++], entry);
    return true;
}

bool adddataset(DataSetNames& names, const char* name, int n) {
    if (n < 1) return false;
    if (n > maxdsets) {
        msgbox("More than 100 data sets: remainder ignored", "Message");
        return false;
    }
    char cut[32];
    copytext(cut, name);
    if (names.slots.size() < std::size_t(n)) names.slots.resize(std::size_t(n));
    names.slots[std::size_t(n - 1)] = cut;
    names.count = n;
    return true;
}

void setpdbcif(Document& d) { d.pdbcif = true; }

void axesfromcell(CrystalDataSet& d) {
    const double* c = d.cell;
    const double t = 0.0001;
    bool radians = c[3] < 7;
    double right = radians ? 90 * degtorad : 90;
    double hex = radians ? 120 * degtorad : 120;
    auto eq = [t](double a, double b) { return std::fabs(a - b) <= t; };
    d.axestype = AxesTriclinic;
    d.rhombaxes = 0;
    if (eq(c[3], c[4]) && eq(c[4], c[5])) {
        if (!eq(c[3], right)) {
            d.axestype = AxesTrigonal;
            d.rhombaxes = 1;
        } else if (eq(c[0], c[1]) && eq(c[1], c[2])) {
            d.axestype = eq(c[0], 1) ? AxesUnitCartesian : AxesCubic;
        } else if (eq(c[0], c[1])) {
            d.axestype = AxesTetragonal;
        } else {
            d.axestype = AxesOrthorhombic;
        }
        return;
    }
    if (eq(c[3], right) && eq(c[4], right) && eq(c[5], hex) && eq(c[0], c[1])) {
        d.axestype = AxesHexagonal;
    } else if (eq(c[3], right) && eq(c[5], right)) {
        d.axestype = AxesMonoclinic;
        d.uniqueaxis = 0;
    } else if (eq(c[4], right) && eq(c[5], right)) {
        d.axestype = AxesMonoclinic;
        d.uniqueaxis = 1;
    } else if (eq(c[3], right) && eq(c[4], right)) {
        d.axestype = AxesMonoclinic;
        d.uniqueaxis = 2;
    }
}

bool assignsg(CrystalDataSet& d, int kind) {
    if (kind == 2) copytext(d.hallsymbol, d.sgnumtext);
    else if (kind == 0) copytext(d.hallsymbol, d.hmsymbol);
    d.matvalid = 0;
    d.symsource = kind;
    busyon();
    int result = setspacegroup(d, d.hallsymbol, kind, 0, 1);
    busyoff();
    if (result == 0) {
        d.symkind = SymFromSymbol;
        return true;
    }
    msgbox("Space-group assignment failed", "Message");
    return false;
}

namespace {

bool finitexyz(const double* x) { return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]); }

// Whether every coordinate of y lies within postol of x's.
bool withintol(const double* x, const double* y) {
    return std::fabs(y[0] - x[0]) < postol && std::fabs(y[1] - x[1]) < postol && std::fabs(y[2] - x[2]) < postol;
}

// A flat grid of about one atom per cell over n atoms, its cells at least two
// tolerances wide and spanning the middle 98 % of the atoms on each axis, as
// an even sample of them finds it (atoms beyond fall into the edge cells, so
// that one far-off atom does not crowd every other into one cell).
class MatchGrid {
public:
    MatchGrid(const AtomSite* a, int n) {
        const int side = std::max(1, int(std::cbrt(double(n))));
        // The percentiles of an even sample of at most 4096 atoms: the grid
        // only decides which atoms are compared, never what matches.
        const std::size_t step = (std::size_t(n) + 4095) / 4096;
        std::vector<const double*> sample;
        for (std::size_t i = 0; i < std::size_t(n); i += step)
            if (finitexyz(a[i].xyz)) sample.push_back(a[i].xyz);
        const std::size_t samples = sample.size();
        std::vector<double> v(samples);
        for (int c = 0; c < 3 && samples > 0; ++c) {
            for (std::size_t k = 0; k < samples; ++k) v[k] = sample[k][c];
            const std::size_t p1 = samples / 100, p99 = samples - 1 - p1;
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(p1), v.end());
            const double low = v[p1];
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(p99), v.end());
            const double high = v[p99];
            double span = high - low;
            if (!std::isfinite(span)) span = 0;
            double w = std::max(2 * postol, span / side);
            int count = int(std::min(double(side), std::floor(span / w) + 1));
            lo_[c] = low;
            scale_[c] = 1 / w;
            cells_[c] = std::max(1, count);
        }
    }
    std::size_t cells() const { return std::size_t(cells_[0]) * std::size_t(cells_[1]) * std::size_t(cells_[2]); }
    // The cell of a place.
    std::size_t cellof(const double* x) const { return cellat(axiscell(0, x[0]), axiscell(1, x[1]), axiscell(2, x[2])); }
    // Calls visit(cell) for each cell that the tolerance around x reaches,
    // until visit returns false.
    template <class Visit>
    void eachcell(const double* x, Visit visit) const {
        int from[3], to[3];
        for (int c = 0; c < 3; ++c) {
            from[c] = axiscell(c, x[c] - postol);
            to[c] = axiscell(c, x[c] + postol);
        }
        for (int cx = from[0]; cx <= to[0]; ++cx)
            for (int cy = from[1]; cy <= to[1]; ++cy)
                for (int cz = from[2]; cz <= to[2]; ++cz)
                    if (!visit(cellat(cx, cy, cz))) return;
    }

private:
    // Cell index on one axis, clamped into the grid. It grows with the value
    // (a product by a positive factor keeps the order), so that two values
    // within the tolerance land in the same or neighbouring cells.
    int axiscell(int c, double v) const {
        const double t = (v - lo_[c]) * scale_[c];
        if (!(t > 0)) return 0;
        if (t >= cells_[c] - 1) return cells_[c] - 1;
        return int(t);
    }
    std::size_t cellat(int x, int y, int z) const {
        return (std::size_t(x) * std::size_t(cells_[1]) + std::size_t(y)) * std::size_t(cells_[2]) + std::size_t(z);
    }
    double lo_[3] = {0, 0, 0}, scale_[3] = {1, 1, 1};
    int cells_[3] = {1, 1, 1};
};

// The places of the atoms with finite coordinates, cell by cell of a grid
// and ascending by atom within each cell, with their atoms: cell c holds the
// slots start[c] to start[c + 1].
struct BinnedAtoms {
    std::vector<int> start;
    std::vector<double> coords;  // three a slot
    std::vector<int> atomat;
    int count() const { return int(atomat.size()); }
    const double* at(int slot) const { return &coords[3 * std::size_t(slot)]; }
};

// The atoms binned into the grid's cells. The passes over the atom records
// read only their coordinates, and ask for the records ahead: the records are
// large.
BinnedAtoms binatoms(const MatchGrid& grid, const AtomSite* a, int n) {
    BinnedAtoms b;
    const std::size_t ncell = grid.cells();
    // Each atom's cell (-1 for a coordinate that is not finite), and the
    // atoms per cell.
    std::vector<int> home(static_cast<std::size_t>(n));
    b.start.assign(ncell + 1, 0);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n) __builtin_prefetch(a[i + kRecordsAhead].xyz);
        const double* x = a[i].xyz;
        if (!finitexyz(x)) {
            home[std::size_t(i)] = -1;
            continue;
        }
        const std::size_t cell = grid.cellof(x);
        home[std::size_t(i)] = int(cell);
        ++b.start[cell + 1];
        ++m;
    }
    if (m < 2) return b;
    for (std::size_t c = 0; c < ncell; ++c) b.start[c + 1] += b.start[c];
    // Filled from the back of each cell, the atoms taken backwards, so that
    // no second array of counters is needed.
    b.coords.resize(3 * std::size_t(m));
    b.atomat.resize(static_cast<std::size_t>(m));
    for (int i = n; i-- > 0;) {
        if (i >= kRecordsAhead) __builtin_prefetch(a[i - kRecordsAhead].xyz);
        if (home[std::size_t(i)] < 0) continue;
        const std::size_t slot = std::size_t(--b.start[std::size_t(home[std::size_t(i)]) + 1]);
        std::memcpy(&b.coords[3 * slot], a[i].xyz, 3 * sizeof(double));
        b.atomat[slot] = i;
    }
    // start[c + 1] now holds the beginning of cell c: shift back.
    for (std::size_t c = 0; c < ncell; ++c) b.start[c] = b.start[c + 1];
    b.start[ncell] = m;
    return b;
}

// The atoms that have an earlier atom within the tolerance at all, in
// ascending order, found cell by cell from the sorted places alone (the
// earlier atoms of an atom's own cell are the slots before its own): only
// they can match. Which earlier atom one matches depends on the matches
// before it (a matched atom is matched by no later one), so that they are
// searched again in the order of the atoms; they are few, in most files none.
std::vector<int> nearearlier(const MatchGrid& grid, const BinnedAtoms& b) {
    std::vector<int> near;
    const std::size_t ncell = grid.cells();
    for (std::size_t own = 0; own < ncell; ++own)
        for (int q = b.start[own]; q < b.start[own + 1]; ++q) {
            const int i = b.atomat[std::size_t(q)];
            const double* x = b.at(q);
            bool found = false;
            for (int r = b.start[own]; r < q && !found; ++r) found = withintol(x, b.at(r));
            if (!found)
                grid.eachcell(x, [&](std::size_t cell) {
                    if (cell == own) return true;
                    for (int r = b.start[cell]; r < b.start[cell + 1] && b.atomat[std::size_t(r)] < i; ++r)
                        if (withintol(x, b.at(r))) {
                            found = true;
                            return false;
                        }
                    return true;
                });
            if (found) near.push_back(i);
        }
    std::sort(near.begin(), near.end());
    return near;
}

// The earliest kept atom before each atom at the same position (every
// coordinate within postol): -1 where there is none. An atom with a
// coordinate that is not finite matches nothing, as the comparisons say.
//
// The atoms are binned into a grid (MatchGrid). An atom is compared only with
// the atoms of the one or two cells per axis that its tolerance reaches,
// earlier atoms first, so that the first match found is the earliest. A first
// look, cell by cell, finds the few atoms that have any earlier atom that
// near (nearearlier); only they are searched so.
std::vector<int> firstmatches(const AtomSite* a, int n) {
    std::vector<int> match(std::size_t(n), -1);
    // No distance is below a tolerance that is not positive: nothing matches.
    if (!(postol > 0) || n < 2) return match;
    const MatchGrid grid(a, n);
    const BinnedAtoms b = binatoms(grid, a, n);
    if (b.count() < 2) return match;
    const std::vector<int> near = nearearlier(grid, b);
    std::vector<char> kept(near.empty() ? 0 : std::size_t(n), 1);
    for (const int i : near) {
        const double* x = a[i].xyz;
        int best = -1;
        grid.eachcell(x, [&](std::size_t cell) {
            for (int q = b.start[cell]; q < b.start[cell + 1]; ++q) {
                const int j = b.atomat[std::size_t(q)];
                if (j >= i || (best >= 0 && j >= best)) break;
                if (kept[std::size_t(j)] && withintol(x, b.at(q))) {
                    best = j;
                    break;
                }
            }
            return true;
        });
        if (best >= 0) {
            kept[std::size_t(i)] = 0;
            match[std::size_t(i)] = best;
        }
    }
    return match;
}

// Whether two occupants are of one element: by their type numbers where both
// have one, else by their element symbols where both have one.
bool oneelement(const SiteOccupant& p, const SiteOccupant& q) {
    if (p.type > 0 && q.type > 0) return p.type == q.type;
    const std::size_t n = strnlen(p.element, sizeof p.element);
    return n > 0 && n == strnlen(q.element, sizeof q.element) && strncasecmp(p.element, q.element, n) == 0;
}

// Whether atom b, met at the place of site a, gives again one of a's
// occupants: the same label, element and occupancy.
bool repeatsrow(const AtomSite& a, const AtomSite& b) {
    const SiteOccupant& o = b.occ[0];
    const std::size_t n = strnlen(b.label, sizeof b.label);
    if (n == 0) return false;
    for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) {
        const SiteOccupant& p = a.occ[k];
        const char* label = k == 0 ? a.label : p.label;
        if (strnlen(label, sizeof a.label) == n && std::strncmp(label, b.label, n) == 0 && oneelement(p, o) &&
            p.sof == o.sof)
            return true;
    }
    return false;
}

}  // namespace

void mergedups(Document& d, bool molecule) {
    const int natin = d.natoms(0);
    if (natin < 2) return;
    AtomSite* a = d.inat[0].data();
    const std::vector<int> match = firstmatches(a, natin);
    // Atoms of one element at one place whose occupancies add up to clearly
    // more than one repeat one atom (a file that lists an atom twice): the
    // first stays as it is and the others are left out, as the merge of
    // equivalent positions does, by its rule (sitesum: up to one, within the
    // rounding of the printed occupancies, 1/3 as 0.34, and their
    // uncertainties, they are parts of one site, and so they are where they
    // overfill it by a little). Per place (the first atom there) and element:
    // the summed occupancy, the rounding and uncertainty its values allow,
    // and whether the first atom there holds the element.
    struct Tally {
        SiteOccupant element;
        double sum = 0;
        double slack = 0;
        bool held = false;   // the place's first atom holds the element
        bool taken = false;  // a later atom of the element stays already
    };
    std::unordered_map<int, std::vector<Tally>> tallies;
    auto tallyof = [&tallies](int m, const SiteOccupant& o) -> Tally& {
        std::vector<Tally>& list = tallies[m];
        for (Tally& t : list)
            if (oneelement(t.element, o)) return t;
        list.push_back(Tally{o});
        return list.back();
    };
    // By atom: it gives again a row met earlier at its place (repeatsrow),
    // and is left out of the sums.
    std::vector<char> again(std::size_t(natin), 0);
    if (!molecule) {
        std::unordered_map<int, std::vector<int>> rows;  // by place: the rows met there after its first
        for (int i = 0; i < natin; ++i) {
            const int m = match[std::size_t(i)];
            if (m < 0) continue;
            if (tallies.find(m) == tallies.end())
                for (int k = 0; k < a[m].nocc && k < kMaxOcc; ++k) {
                    Tally& t = tallyof(m, a[m].occ[k]);
                    t.sum += a[m].occ[k].sof;
                    t.slack += occslack(a[m].occ[k]);
                    t.held = true;
                }
            Tally& t = tallyof(m, a[i].occ[0]);
            std::vector<int>& met = rows[m];
            if (repeatsrow(a[m], a[i]) ||
                std::any_of(met.begin(), met.end(), [&](int j) { return repeatsrow(a[j], a[i]); })) {
                again[std::size_t(i)] = 1;
                continue;
            }
            met.push_back(i);
            t.sum += a[i].occ[0].sof;
            t.slack += occslack(a[i].occ[0]);
        }
    }
    bool told = false;
    int repeats = 0, rowrepeats = 0;
    long dropped = 0;  // occupants beyond a site's room
    // Where each kept atom lands once the merged ones are gone; the atoms
    // move once, run by run, after every merge (compactatoms).
    std::vector<int> newindex(std::size_t(natin), -1);
    int kept = 0;
    for (int i = 0; i < natin; ++i) {
        int m = match[std::size_t(i)];
        if (m < 0) {
            newindex[std::size_t(i)] = kept++;
            continue;
        }
        if (!told) {
            msgbox("Duplicate atoms (multiple occupancies?) are being consolidated", "Message");
            told = true;
        }
        if (!molecule) {
            // A row that gives again an atom of the place (its label, element
            // and occupancy) repeats it, whatever the occupancies add up to:
            // a line of the file given twice, not a second part of the site.
            if (again[std::size_t(i)]) {
                // Said by the sum where the row and the one it gives again
                // add up to more than one (whole atoms listed twice).
                const SiteOccupant& o = a[i].occ[0];
                if (sitesum(2 * o.sof, 2 * occslack(o)) == SiteSum::Copies) ++repeats;
                else ++rowrepeats;
                continue;
            }
            Tally& t = tallyof(m, a[i].occ[0]);
            if (sitesum(t.sum, t.slack) == SiteSum::Copies) {
                if (t.held || t.taken) {
                    ++repeats;
                    continue;
                }
                t.taken = true;
            }
        }
        AtomSite& keep = a[m];
        if (keep.nocc < kMaxOcc) {
            keep.occ[keep.nocc++] = a[i].occ[0];
        } else {
            // The site record holds ten occupants: the further one is dropped
            // (said once, with the number dropped, after the loop).
            ++dropped;
        }
    }
    if (dropped > 0) limitmsg(kMaxOcc, "occupants of one site", dropped, "occupant");
    if (kept < natin) compactatoms(a, natin, newindex);
    d.inat[0].resize(std::size_t(kept));
    const int left = repeats + rowrepeats;
    if (left > 0) {
        // Why: one reason as it stands, both each with its count.
        std::string why;
        if (rowrepeats > 0 && repeats > 0)
            why = std::to_string(rowrepeats) + " of the same label and occupancy, " + std::to_string(repeats) +
                  " with occupancies adding up to more than one";
        else
            why = rowrepeats > 0 ? "the same label and occupancy" : "occupancies adding up to more than one";
        msgbox(std::to_string(left) + (left == 1 ? " atom repeats an earlier atom" : " atoms repeat earlier atoms") +
                   " at the same place (" + why + ") and " + (left == 1 ? "was" : "were") + " left out",
               "Message");
    }
}

void scaleocc(Document& doc, bool vecsym, bool counted) {
    // An atom without its count (a merge that could not count) has the cell
    // expanded after all.
    if (!counted || std::any_of(doc.inat[0].begin(), doc.inat[0].end(), [](const AtomSite& a) { return a.mult <= 0; }))
        countcell(doc, 0, vecsym);
    doc.trlisting = 1;
    double f = genpositions(doc.xtal[0]);
    if (f == 0) return;  // no operator lines: the occupancies stay as given
    for (AtomSite& a : doc.inat[0]) {
        double m = a.mult > 0 ? a.mult : 1;
        for (int k = 0; k < a.nocc && k < kMaxOcc; ++k) a.occ[k].sof = a.occ[k].sof * f / m;
    }
}

bool impdialog() { return ui().rundialog("IMPGEN") > 0; }

void setform(double, double, double, double) {}
int stubzero() { return 0; }
void cifextra(int, int, int, int, int, int) {}
