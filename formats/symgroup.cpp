// The complete symmetry group of a data set (see symgroup.h).
#include "formats/symgroup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "core/cellexp.h"  // genpositions, latcodeof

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
    // Closure: products of every pair until nothing new comes.
    std::set<Key> seen;
    for (const SeitzMx& m : g.ops) seen.insert(key(m));
    for (std::size_t i = 0; i < g.ops.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j)
            for (int order = 0; order < 2; ++order) {
                SeitzMx ab;
                const SeitzMx a = g.ops[order ? j : i], b = g.ops[order ? i : j];
                SeitzMxMultiply(&a, &b, &ab);
                ab = normal(ab);
                if (!seen.insert(key(ab)).second) continue;
                if (g.ops.size() >= kMaxOps) return SymGroup{};
                g.ops.push_back(ab);
                g.line.push_back(-1);
            }
    g.latcode = latticeof(g.ops);
    g.centric = holds(g.ops, shifted(identity, zero, -1));
    const LatticeTr* found = LatticeFromLatcode(g.latcode);
    std::vector<SeitzMx> covered;
    auto take = [&](std::size_t k) {
        const SeitzMx& m = g.ops[k];
        if (holds(covered, m)) return;
        g.reps.push_back(k);
        for (int v = 0; v < found->nTrVector; ++v)
            for (int sign = 1; sign >= (g.centric ? -1 : 1); sign -= 2) covered.push_back(shifted(m, found->TrVector[v], sign));
    };
    for (std::size_t k = 0; k < g.ops.size(); ++k)
        if (same(g.ops[k], identity)) take(k);
    for (std::size_t k = 0; k < g.ops.size(); ++k) take(k);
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
