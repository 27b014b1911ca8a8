// Hall symbol output: the Hall symbol of a group's generators, written at a given
// origin shift, with the translation symbols of each generator.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/sgdetail.h"
#include "core/sginfo.h"

using namespace sgdetail;

namespace {

const int HallTrSymbolVec[8][3] = {{6, 6, 6}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6},
                                   {3, 3, 3}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
const char HallTrSymbolChar[8] = {'n', 'a', 'b', 'c', 'd', 'u', 'v', 'w'};

// Writes t (twelfths) as a sum of distinct translation symbols, each used once: the
// fewest symbols, and of those the set that comes first in the symbols' order
// ("ud" for 6 3 3 rather than "avw"; a plain greedy pass cannot write it). Returns the number of symbols, -1 when t
// cannot be written.
int TranslationSymbols(const int t[3], std::string& text) {
    // Best symbol set for every translation 0..11 per component, built once.
    static const std::vector<int> best = [] {
        std::vector<int> table(12 * 12 * 12, -1);
        auto count = [](int mask) { return __builtin_popcount(static_cast<unsigned>(mask)); };
        for (int mask = 0; mask < 256; ++mask) {
            int sum[3] = {0, 0, 0};
            for (int k = 0; k < 8; ++k)
                if (mask & (1 << k))
                    for (int c = 0; c < 3; ++c) sum[c] += HallTrSymbolVec[k][c];
            if (sum[0] > 11 || sum[1] > 11 || sum[2] > 11) continue;
            int& cur = table[(sum[0] * 12 + sum[1]) * 12 + sum[2]];
            bool better = cur < 0 || count(mask) < count(cur);
            if (cur >= 0 && count(mask) == count(cur)) {
                // The first differing symbol in the symbols' order decides.
                int diff = mask ^ cur;
                better = (mask & (diff & -diff)) != 0;
            }
            if (better) cur = mask;
        }
        return table;
    }();
    if (t[0] < 0 || t[0] > 11 || t[1] < 0 || t[1] > 11 || t[2] < 0 || t[2] > 11) return -1;
    int bestmask = best[(t[0] * 12 + t[1]) * 12 + t[2]];
    int bestcount = bestmask < 0 ? -1 : __builtin_popcount(static_cast<unsigned>(bestmask));
    if (bestmask < 0) return -1;
    // Written with "d" last, as in "4bd" and "4ud".
    for (int k : {0, 1, 2, 3, 5, 6, 7, 4})
        if (bestmask & (1 << k)) text += HallTrSymbolChar[k];
    return bestcount;
}

}  // namespace

int BuildHSym(SgInfo* sg, const int shift[3]) {
    if (sg->GeneratorCount <= 0) {
        RecordSgError(sg, "Internal Error: BuildHSym(): Empty generator list");
        return -1;
    }
    int V[3];
    for (int c = 0; c < 3; ++c) V[c] = ModPositive(shift[c], 12);
    bool shifted = !TrIsZero(V);
    bool minus = false;
    std::vector<SeitzMx> gens;
    for (int i = 0; i < sg->GeneratorCount; ++i) {
        SeitzMx g = sg->ListSeitzMx[sg->GeneratorIndex[i]];
        int rv[3];
        MxVec(g.Rot, V, rv);
        for (int c = 0; c < 3; ++c) g.Tr[c] = ModPositive(g.Tr[c] + rv[c] - V[c], 12);
        if (IsMinusIdentity(g.Rot) && TrIsZero(g.Tr)) {
            minus = true;
            continue;
        }
        gens.push_back(g);
    }
    if (sg->CentricCode != 0) {
        SeitzMx inv = {{-1, 0, 0, 0, -1, 0, 0, 0, -1},
                       {ModPositive(-2 * V[0], 12), ModPositive(-2 * V[1], 12), ModPositive(-2 * V[2], 12)}};
        if (!shifted || TrIsZero(inv.Tr)) {
            minus = true;
        } else {
            bool placed = false;
            for (SeitzMx& g : gens)
                if (!placed && IsIdentity(g.Rot)) {
                    g = inv;
                    placed = true;
                }
            if (!placed) gens.push_back(inv);
        }
    }
    std::string s;
    s += minus ? '-' : ' ';
    s += static_cast<char>(sg->Lattice->Code);
    int prevorder = 0, prevaxis = 0, prevdir = 0;
    for (size_t i = 0; i < gens.size(); ++i) {
        const SeitzMx& g = gens[i];
        RotMxInfo info;
        if (GetRotMxInfo(g.Rot, &info) == 0) {
            RecordSgError(sg, "Internal Error: BuildHSym(): Corrupt GetRotMxInfo()");
            return -1;
        }
        int absorder = std::abs(info.RotOrder);
        int axis = info.RefAxisChar, dir = info.DirCode;
        // A threefold on a body diagonal is written "3*" (or "3" after a first
        // generator), which names the 1 1 1 diagonal only: another diagonal cannot be
        // written with this choice of generators.
        if (absorder == 3 && dir == '*' &&
            !(info.AxisDir[0] == 1 && info.AxisDir[1] == 1 && info.AxisDir[2] == 1))
            return 0;
        s += ' ';
        if (info.RotOrder < 0) s += '-';
        s += static_cast<char>('0' + absorder);
        std::size_t screwat = s.size();  // a screw digit follows the order directly
        bool writeaxis = axis == 'x' || axis == 'y' || axis == 'z';
        if (i == 0 && axis == 'z') writeaxis = false;
        if (i > 0 && absorder == 2) {
            if ((prevorder == 2 || prevorder == 4) && axis == 'x') writeaxis = false;
            if ((prevorder == 3 || prevorder == 6) && (prevdir == '*' || axis == prevaxis))
                writeaxis = false;
        }
        if (writeaxis) s += static_cast<char>(axis);
        bool writedir = dir != '=' && dir != '.';
        if (absorder == 2 && dir == '\'' && (prevorder == 3 || prevorder == 6)) writedir = false;
        if (absorder == 3 && dir == '*' && i > 0) writedir = false;
        if (writedir) s += static_cast<char>(dir);
        if (!IsLatticeTranslation(sg->Lattice, g.Tr)) {
            // Of the forms T + v over the centring vectors, the one written with the
            // fewest translation symbols (the earlier vector on a tie).
            std::string best, bestscrew;
            int bestcount = 99;
            for (int v = 0; v < sg->Lattice->nTrVector; ++v) {
                int t[3];
                for (int c = 0; c < 3; ++c) t[c] = ModPositive(g.Tr[c] + sg->Lattice->TrVector[v][c], 12);
                std::string text, screw;
                int ai = axis - 'x';
                if ((axis == 'x' || axis == 'y' || axis == 'z') && dir == '=' && info.AxisDir[ai] == 1) {
                    int step = 12 / absorder;
                    int e = t[ai] / step;
                    if ((e * step) % 3 != 0) {
                        screw = static_cast<char>('0' + e);
                        t[ai] -= e * step;
                    }
                }
                int count = TranslationSymbols(t, text);
                if (count >= 0 && count < bestcount) {
                    bestcount = count;
                    best = text;
                    bestscrew = screw;
                }
            }
            if (bestcount == 99) return 0;
            s.insert(screwat, bestscrew);
            s += best;
        }
        prevorder = absorder;
        prevaxis = axis;
        prevdir = dir;
    }
    if (gens.empty()) s += " 1";
    if (shifted) {
        s += " (";
        for (int c = 0; c < 3; ++c) {
            if (c) s += ' ';
            if (V[c] > 6) {
                s += '-';
                s += static_cast<char>('0' + 12 - V[c]);
            } else {
                s += static_cast<char>('0' + V[c]);
            }
        }
        s += ')';
    }
    if (s.size() > MaxLenHallSymbol) {
        RecordSgError(sg, "Internal Error: BuildHSym(): MaxLenHallSymbol too small");
        return -1;
    }
    std::memcpy(sg->HallSymbol, s.c_str(), s.size() + 1);
    return 1;
}
