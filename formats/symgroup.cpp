// The complete symmetry group of a data set (see symgroup.h).
#include "formats/symgroup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/cellcheck.h"  // hexshape, rhombnear: the shapes of the axes of an R group
#include "core/cellexp.h"     // genpositions, latcodeof
#include "core/defs.h"       // degtorad
#include "core/originchoice.h"  // originchoice, namesorigin: the choice a bare symbol is read in
#include "core/sgservices.h"  // symbolrowoncell, namessetting
#include "core/ui.h"          // msgbox

namespace {

// Largest group handled; the largest crystallographic one in a conventional
// setting has 192 operators.
constexpr std::size_t kMaxOps = 4 * kMaxSym;

bool same(const SeitzMx& a, const SeitzMx& b) {
    return std::memcmp(a.Rot, b.Rot, sizeof a.Rot) == 0 && std::memcmp(a.Tr, b.Tr, sizeof a.Tr) == 0;
}

bool identityrot(const SeitzMx& m) {
    static const int id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return std::memcmp(m.Rot, id, sizeof id) == 0;
}

bool holds(const std::vector<SeitzMx>& list, const SeitzMx& m) {
    for (const SeitzMx& x : list)
        if (same(x, m)) return true;
    return false;
}

using Key = std::array<int, 12>;
Key key(const SeitzMx& m) {
    Key k;
    std::copy(m.Rot, m.Rot + 9, k.begin());
    std::copy(m.Tr, m.Tr + 3, k.begin() + 9);
    return k;
}

SeitzMx normal(SeitzMx m) {
    for (int& t : m.Tr) t = ModPositive(t, 12);
    return m;
}

// The operator followed by a translation (twelfths) and, with sign -1, the
// inversion at the origin.
SeitzMx shifted(const SeitzMx& m, const int v[3], int sign) {
    SeitzMx r;
    for (int k = 0; k < 9; ++k) r.Rot[k] = sign * m.Rot[k];
    for (int c = 0; c < 3; ++c) r.Tr[c] = sign * (m.Tr[c] + v[c]);
    return normal(r);
}

// The lattice code whose centring vectors are exactly the pure translations,
// or 1 (P) when none is.
int latticeof(const std::vector<SeitzMx>& ops) {
    std::vector<SeitzMx> pure;
    for (const SeitzMx& m : ops)
        if (identityrot(m)) pure.push_back(m);
    for (char letter : {'P', 'A', 'B', 'C', 'I', 'F', 'R'}) {
        const LatticeTr* lt = LatticeFromCode(letter);
        if (!lt || lt->nTrVector != int(pure.size())) continue;
        bool all = true;
        for (int v = 0; v < lt->nTrVector && all; ++v) {
            SeitzMx t{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {lt->TrVector[v][0], lt->TrVector[v][1], lt->TrVector[v][2]}};
            all = holds(pure, normal(t));
        }
        if (all) {
            const char text[2] = {letter, 0};
            return latcodeof(text);
        }
    }
    return 1;
}

// The operators met so far while a group is completed. An operator whose
// rotation entries lie in -8..7 (every crystallographic one) is packed into 48
// bits and kept in an open-addressing table; any other is kept whole in a
// set. The two never hold the same operator.
class OpSeen {
public:
    explicit OpSeen(std::size_t most) {
        std::size_t n = 64;
        while (n < 2 * most) n *= 2;
        slots_.assign(n, 0);
    }

    // True when m was not met before.
    bool insert(const SeitzMx& m) {
        std::uint64_t p = 0;
        if (!pack(m, &p)) return wide_.insert(key(m)).second;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::size_t((p * 0x9E3779B97F4A7C15ull) >> 20) & mask;; at = (at + 1) & mask) {
            if (slots_[at] == p + 1) return false;  // 0 marks an empty slot
            if (slots_[at] == 0) {
                slots_[at] = p + 1;
                return true;
            }
        }
    }

private:
    static bool pack(const SeitzMx& m, std::uint64_t* out) {
        std::uint64_t p = 0;
        for (int v : m.Rot) {
            if (v < -8 || v > 7) return false;
            p = p << 4 | std::uint64_t(v + 8);
        }
        for (int t : m.Tr) {
            if (t < 0 || t > 15) return false;
            p = p << 4 | std::uint64_t(t);
        }
        *out = p;
        return true;
    }

    std::vector<std::uint64_t> slots_;
    std::set<Key> wide_;
};

// Completes ops (distinct, translations in twelfths) by the products of every
// pair until nothing new comes; line, when given, takes -1 for each operator
// added. False when more than kMaxOps operators come (no crystallographic
// group, or an operator of infinite order).
bool close(std::vector<SeitzMx>& ops, std::vector<int>* line) {
    // At most kMaxOps are added to what was given; the table stays at most
    // half full.
    OpSeen seen(ops.size() + kMaxOps + 1);
    for (const SeitzMx& m : ops) seen.insert(m);
    for (std::size_t i = 0; i < ops.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j)
            for (int order = 0; order < 2; ++order) {
                SeitzMx ab;
                const SeitzMx a = ops[order ? j : i], b = ops[order ? i : j];
                SeitzMxMultiply(&a, &b, &ab);
                ab = normal(ab);
                if (!seen.insert(ab)) continue;
                if (ops.size() >= kMaxOps) return false;
                ops.push_back(ab);
                if (line) line->push_back(-1);
            }
    return true;
}

// A group's operations as a sorted list: equal lists, equal groups.
using OpKeys = std::vector<Key>;
OpKeys keysof(const std::vector<SeitzMx>& ops) {
    OpKeys out;
    for (const SeitzMx& m : ops) out.push_back(key(normal(m)));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Every operation of the group a Hall symbol makes (its lattice, inversion and
// origin shift included); empty when the symbol does not parse.
OpKeys hallgroup(const char* hall) {
    SgInfo sg;
    std::vector<SeitzMx> ops;
    const int made = MakeSgInfo(&sg, hall, 1, 0, 0);  // a symbol that does not parse: no group
    if (made == 0) {
        for (int i = 0; i < sg.ListCount; ++i) ops.push_back(normal(sg.ListSeitzMx[i]));
        const SeitzMx identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
        const int zero[3] = {0, 0, 0};
        if (ops.empty()) ops.push_back(identity);
        if (sg.CentricCode == -1) ops.push_back(shifted(identity, zero, -1));
        if (sg.Lattice)
            for (int v = 1; v < sg.Lattice->nTrVector; ++v) ops.push_back(shifted(identity, sg.Lattice->TrVector[v], 1));
        std::vector<SeitzMx> distinct;
        for (const SeitzMx& m : ops)
            if (!holds(distinct, m)) distinct.push_back(m);
        ops = distinct;
        if (!close(ops, nullptr)) ops.clear();
    }
    FreeSgInfo(&sg);
    return keysof(ops);
}

// The whole group of every setting of the table, made once.
const std::vector<std::pair<OpKeys, const TabSgNameRow*>>& tablegroups() {
    static const std::vector<std::pair<OpKeys, const TabSgNameRow*>> all = [] {
        std::vector<std::pair<OpKeys, const TabSgNameRow*>> out;
        for (const TabSgNameRow* r = TabSgName; r->HallSymbol && r->HallSymbol[0]; ++r)
            out.emplace_back(hallgroup(r->HallSymbol), r);
        return out;
    }();
    return all;
}

const TabSgNameRow* settingof(const OpKeys& want) {
    if (want.empty()) return nullptr;
    for (const auto& [ops, row] : tablegroups())
        if (ops == want) return row;
    return nullptr;
}

// The alternative labels of a row, most specific first, with blanks between
// their parts: "P 1 21/n 1", "P 21/c" of "P_21/c = P_1_21/n_1".
std::vector<std::string> labelsof(const TabSgNameRow* row) {
    std::vector<std::string> out;
    std::string all = row->SgLabels ? row->SgLabels : "";
    std::size_t start = 0;
    for (;;) {
        std::size_t eq = all.find('=', start);
        std::string part = all.substr(start, eq == std::string::npos ? std::string::npos : eq - start);
        for (char& c : part)
            if (c == '_') c = ' ';
        std::size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        if (a != std::string::npos) out.insert(out.begin(), part.substr(a, b - a + 1));
        if (eq == std::string::npos) break;
        start = eq + 1;
    }
    return out;
}

std::string withoutblanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_') out += c;
    return out;
}

// An H-M symbol that an import on d's cell takes for row (blanks left out when
// squeeze, at most width characters unless width is 0): the set's own symbol
// where it does, else the row's labels, alone or with the row's setting code;
// empty when none does. named (SymbolNames): the symbol names the origin
// choice of a group of two, or the axes of an R group, itself.
std::string namingsymbol(const CrystalDataSet& d, const TabSgNameRow* row, bool squeeze, std::size_t width = 0,
                         unsigned named = 0) {
    if (!row) return "";
    std::vector<std::string> candidates;
    char own[sizeof d.hmsymbol + 1] = {};
    std::memcpy(own, d.hmsymbol, sizeof d.hmsymbol);
    // The set's own symbol first where it is one of the table's H-M symbols
    // of the setting, with or without its blanks ("P1", "P 21/c"): a
    // Schoenflies symbol ("C_3I^2"), a subscript written "2_1" or a setting
    // letter after the symbol ("R -3 c H") is no H-M symbol to other programs.
    const std::string ext = row->Extension ? row->Extension : "";
    std::vector<std::string> table;
    for (const std::string& label : labelsof(row)) {
        table.push_back(label);
        if (!ext.empty()) table.push_back(label + ":" + ext);
    }
    const std::string ownsymbol = own;
    if (!ownsymbol.empty() && ownsymbol.find('_') == std::string::npos)
        for (const std::string& t : table)
            if (withoutblanks(t) == withoutblanks(ownsymbol)) {
                candidates.push_back(ownsymbol);
                break;
            }
    candidates.insert(candidates.end(), table.begin(), table.end());
    const bool twoorigins = !ext.empty() && (ext[0] == '1' || ext[0] == '2');
    const bool raxes = ext == "H" || ext == "R";
    for (std::string c : candidates) {
        if (squeeze) c = withoutblanks(c);
        if (twoorigins && (named & NameOrigin) && !namesorigin(c.c_str())) continue;
        if (raxes && (named & NameAxes) && !namessetting(c.c_str())) continue;
        if (!c.empty() && c.size() < sizeof d.hmsymbol && (width == 0 || c.size() <= width) &&
            symbolrowoncell(c.c_str(), SymSourceHM, d.cell) == row)
            return c;
    }
    return "";
}

// The group turned by the change of basis -a,-b,c (a twofold axis along c):
// an R group in the reverse setting becomes one in the obverse setting.
OpKeys turnedaboutc(const std::vector<SeitzMx>& ops) {
    static const int p[3] = {-1, -1, 1};
    std::vector<SeitzMx> turned;
    for (const SeitzMx& m : ops) {
        SeitzMx t;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) t.Rot[3 * i + j] = p[i] * m.Rot[3 * i + j] * p[j];
            t.Tr[i] = ModPositive(p[i] * m.Tr[i], 12);
        }
        turned.push_back(t);
    }
    return keysof(turned);
}

}  // namespace

SymGroup symgroup(const CrystalDataSet& d) {
    SymGroup g;
    const int nlines = std::clamp(d.nsymline, 0, kMaxSym);
    std::vector<SeitzMx> gens;
    for (int i = 0; i < nlines; ++i) {
        char text[kSymLineLen + 1];
        std::memcpy(text, d.symline[i], kSymLineLen);
        text[kSymLineLen] = 0;
        for (char* p = text; *p; ++p)
            if (*p == ';') *p = ' ';
        SeitzMx m;
        if (ParseSymXYZ(text, &m, 12) != 0) return g;
        gens.push_back(normal(m));
    }
    const int zero[3] = {0, 0, 0};
    const SeitzMx identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    if (nlines == 0) gens.push_back(identity);
    const LatticeTr* lt = LatticeFromLatcode(d.latcode);
    if (lt && lt->Code != 'P') {
        const std::size_t n = gens.size();
        for (int v = 1; v < lt->nTrVector; ++v)
            for (std::size_t i = 0; i < n; ++i) gens.push_back(shifted(gens[i], lt->TrVector[v], 1));
    }
    if (d.acentric == 0 && d.invoffset == 0) gens.push_back(shifted(identity, zero, -1));
    for (std::size_t i = 0; i < gens.size(); ++i)
        if (!holds(g.ops, gens[i])) {
            g.ops.push_back(gens[i]);
            g.line.push_back(int(i) < nlines ? int(i) : -1);
        }
    if (!close(g.ops, &g.line)) return SymGroup{};
    g.latcode = latticeof(g.ops);
    g.centric = holds(g.ops, shifted(identity, zero, -1));
    const LatticeTr* found = LatticeFromLatcode(g.latcode);
    // Whether the translation of m, doubled, is a centring translation.
    auto even = [&](const SeitzMx& m) {
        for (int v = 0; v < found->nTrVector; ++v) {
            bool on = true;
            for (int c = 0; c < 3; ++c) on = on && ModPositive(2 * m.Tr[c] - found->TrVector[v][c], 12) == 0;
            if (on) return true;
        }
        return false;
    };
    // The reps, with the inversion factored out or not; false when it is to
    // be and some class has no operator of even translation.
    auto pick = [&](bool factor) {
        g.reps.clear();
        std::vector<SeitzMx> covered;
        auto take = [&](std::size_t k) {
            const SeitzMx& m = g.ops[k];
            if (holds(covered, m)) return;
            g.reps.push_back(k);
            for (int v = 0; v < found->nTrVector; ++v)
                for (int sign = 1; sign >= (factor ? -1 : 1); sign -= 2)
                    covered.push_back(shifted(m, found->TrVector[v], sign));
        };
        for (std::size_t k = 0; k < g.ops.size(); ++k)
            if (same(g.ops[k], identity)) take(k);
        if (factor)
            for (std::size_t k = 0; k < g.ops.size(); ++k)
                if (even(g.ops[k])) take(k);
        for (std::size_t k = 0; k < g.ops.size(); ++k) take(k);
        if (!factor) return true;
        for (std::size_t k : g.reps)
            if (!even(g.ops[k])) return false;
        return true;
    };
    g.inversionfactored = g.centric && pick(true);
    if (!g.inversionfactored) pick(false);
    g.ok = true;
    return g;
}

int generalpositions(const CrystalDataSet& d) {
    const SymGroup g = symgroup(d);
    return g.ok ? int(g.ops.size()) : genpositions(d);
}

std::string optext(const SeitzMx& op) {
    char buf[80];
    const char* t = RTMx2XYZ(&op, 1, 12, 0, 1, 0, ",", buf, sizeof buf);
    return t ? t : "";
}

std::string optext(const SymGroup& g, const CrystalDataSet& d, std::size_t k) {
    if (k < g.line.size() && g.line[k] >= 0) {
        char text[kSymLineLen + 1];
        std::memcpy(text, d.symline[g.line[k]], kSymLineLen);
        text[kSymLineLen] = 0;
        return text;
    }
    return k < g.ops.size() ? optext(g.ops[k]) : "";
}

GroupNames groupnames(const CrystalDataSet& d) {
    GroupNames n;
    n.group = symgroup(d);
    if (!n.group.ok) return n;
    const OpKeys want = keysof(n.group.ops);
    n.row = settingof(want);
    if (n.row) {
        n.hm = namingsymbol(d, n.row, false);
        n.number = n.row->SgNumber;
    }
    char own[sizeof d.hallsymbol + 1] = {};
    std::memcpy(own, d.hallsymbol, sizeof d.hallsymbol);
    // The table's row makes the group it was found by: its Hall symbol needs
    // no check; the file's own one names the group only when it makes it.
    for (const char* hall : {n.row ? n.row->HallSymbol : "", static_cast<const char*>(own)})
        if (hall[0] && (hall == (n.row ? n.row->HallSymbol : nullptr) || hallgroup(hall) == want)) {
            const std::string text = hall;
            const std::size_t a = text.find_first_not_of(' ');
            n.hall = text.substr(a, text.find_last_not_of(' ') - a + 1);
            break;
        }
    if (!n.hm.empty()) {
        n.label = n.hm;
        return n;
    }
    // Off the table: an R group in the reverse setting is named after the
    // obverse setting with the change of basis; else the set's own name when no
    // lookup takes it for a group.
    const TabSgNameRow* obverse = settingof(turnedaboutc(n.group.ops));
    if (obverse && obverse->Extension && obverse->Extension[0] == 'H') {
        n.label = labelsof(obverse).back() + ":H (-a,-b,c)";
    } else {
        char hm[sizeof d.hmsymbol + 1] = {};
        std::memcpy(hm, d.hmsymbol, sizeof d.hmsymbol);
        if (hm[0] && !symbolrowoncell(hm, SymSourceHM, d.cell)) n.label = hm;
    }
    return n;
}

std::string namedsymbol(const CrystalDataSet& d, unsigned named) {
    return namingsymbol(d, settingof(keysof(symgroup(d).ops)), false, 0, named);
}

std::vector<std::string> rowlabels(const TabSgNameRow* row) { return row ? labelsof(row) : std::vector<std::string>{}; }

bool cellfitsaxes(const CrystalDataSet& d, const TabSgNameRow* row) {
    if (!row || !row->Extension) return true;
    const std::string ext = row->Extension;
    if (ext == "H") return hexshape(d.cell);
    if (ext == "R") return rhombnear(d.cell);
    return true;
}

std::string symbolonly(const CrystalDataSet& d, const char* format, std::size_t width, bool squeeze,
                       const AtomSite* atoms, int natoms, unsigned names) {
    const GroupNames n = groupnames(d);
    if (n.row && !cellfitsaxes(d, n.row)) {
        // Operators of one axes on a cell of the other (hexagonal operators
        // on a rhombohedral cell): no symbol names that crystal, and the
        // readers of every format refuse the symbol on that cell.
        const bool hexagonal = std::string(n.row->Extension) == "H";
        char cell[120];
        std::snprintf(cell, sizeof cell, "%.4f %.4f %.4f %.3f %.3f %.3f", d.cell[0], d.cell[1], d.cell[2],
                      d.cell[3] / degtorad, d.cell[4] / degtorad, d.cell[5] / degtorad);
        msgbox("The space group of this data set (" + labelsof(n.row).back() + ") is on " +
                   (hexagonal ? "hexagonal" : "rhombohedral") + " axes and its cell (" + cell + ") is not " +
                   (hexagonal ? "hexagonal" : "rhombohedral") + ", and " + format +
                   " files give the symmetry by a symbol only - file not written",
               "Message");
        return "";
    }
    std::string symbol = namingsymbol(d, n.row, squeeze, width, names);
    if (!symbol.empty() && atoms && natoms > 0 && !namesorigin(symbol.c_str())) {
        // The readers' choice for a bare symbol, from the positions alone (a
        // file of these formats gives no site multiplicities or Wyckoff
        // letters to decide by).
        std::vector<AtomSite> plain(atoms, atoms + natoms);
        for (AtomSite& a : plain) {
            a.mult = 0;
            a.typesym[0] = 0;
        }
        const OriginChoice oc = originchoice(n.row, plain.data(), natoms, d.cell);
        if (oc.choice && oc.row != n.row) {
            const std::string named = namingsymbol(d, n.row, squeeze, width, names | NameOrigin);
            if (!named.empty()) symbol = named;
        }
    }
    if (!symbol.empty()) return symbol;
    std::string what;
    if (n.row)
        what = "The space group of this data set (" + labelsof(n.row).back() + ") has no symbol of at most " +
               std::to_string(width) + " characters";
    else if (!n.group.ok)
        what = "The symmetry operators of this data set make no space group";
    else
        what = "The symmetry of this data set (" + (n.label.empty() ? std::string() : "'" + n.label + "', ") +
               std::to_string(n.group.ops.size()) + " operators) is named by no space-group symbol on its axes";
    msgbox(what + ", and " + format + " files give the symmetry by a symbol only - file not written", "Message");
    return "";
}

std::string crystalsystem(const SymGroup& g) {
    if (!g.ok || g.ops.empty()) return {};
    // The proper part of each rotation (times its determinant), by its order
    // from the trace: 3 -> 1, -1 -> 2, 0 -> 3, 1 -> 4, 2 -> 6; each distinct
    // proper rotation counted once.
    std::set<std::array<int, 9>> seen;
    int twofold = 0, threefold = 0, fourfold = 0, sixfold = 0;
    for (const SeitzMx& s : g.ops) {
        const int* r = s.Rot;
        const int det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                        r[2] * (r[3] * r[7] - r[4] * r[6]);
        std::array<int, 9> proper{};
        for (int k = 0; k < 9; ++k) proper[std::size_t(k)] = det < 0 ? -r[k] : r[k];
        if (!seen.insert(proper).second) continue;
        switch (proper[0] + proper[4] + proper[8]) {
            case -1: ++twofold; break;
            case 0: ++threefold; break;
            case 1: ++fourfold; break;
            case 2: ++sixfold; break;
            default: break;
        }
    }
    if (threefold >= 8) return "cubic";
    if (sixfold > 0) return "hexagonal";
    if (threefold > 0) return "trigonal";
    if (fourfold > 0) return "tetragonal";
    if (twofold >= 3) return "orthorhombic";
    if (twofold > 0) return "monoclinic";
    return "triclinic";
}
