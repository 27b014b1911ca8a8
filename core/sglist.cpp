// Building a space group from Seitz matrices: adding operations and closing the
// list into the group they generate, lattice translations and the inversion, the
// ordering of the list, and the reduction of the list to representatives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/sgdetail.h"
#include "core/sginfo.h"

using namespace sgdetail;

namespace {

bool LatticeHoldsVector(const LatticeTr* lt, const int t[3]) {
    for (int v = 1; v < lt->nTrVector; ++v) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
            if (ModPositive(t[c], 12) != lt->TrVector[v][c]) same = false;
        if (same) return true;
    }
    return false;
}

// Equal under the centring vectors of a lattice.
bool SeitzEqualUnder(const LatticeTr* lt, const SeitzMx* a, const SeitzMx* b) {
    if (!MxEqual(a->Rot, b->Rot)) return false;
    for (int v = 0; v < lt->nTrVector; ++v) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
            if (ModPositive(a->Tr[c] + lt->TrVector[v][c], 12) != b->Tr[c]) same = false;
        if (same) return true;
    }
    return false;
}

// GetRotMxInfo through a small cache of the rotations met last: closing a list
// into a group meets each rotation once per translation it comes with.
int CachedRotMxInfo(const int R[9], RotMxInfo* info) {
    struct Entry {
        bool used;
        int rot[9];
        int order;
        RotMxInfo info;
    };
    static thread_local std::array<Entry, 64> cache{};
    std::uint32_t h = 0;
    for (int i = 0; i < 9; ++i) h = h * 3 + static_cast<std::uint32_t>(R[i] + 1);
    Entry& e = cache[(h ^ (h >> 6)) & 63];
    if (!e.used || !MxEqual(e.rot, R)) {
        e.used = true;
        std::memcpy(e.rot, R, sizeof e.rot);
        e.info = RotMxInfo{};
        e.order = GetRotMxInfo(R, &e.info);
    }
    *info = e.info;
    return e.order;
}

}  // namespace

// Adds one operation without forming products: 1 added, 0 already listed, -1 error.
int sgdetail::AddSMx(SgInfo* sg, const SeitzMx* smx) {
    for (int i = 0; i < sg->ListCount; ++i) {
        const SeitzMx& e = sg->ListSeitzMx[i];
        if (MxEqual(e.Rot, smx->Rot) && std::memcmp(e.Tr, smx->Tr, sizeof e.Tr) == 0) return 0;
    }
    RotMxInfo info;
    if (CachedRotMxInfo(smx->Rot, &info) == 0 || sg->ListCount >= SgMaxList) {
        RecordSgError(sg, "Error: Generators produce non-crystallographic operation");
        return -1;
    }
    if (sg->ListCount >= sg->ListCapacity || !sg->ListSeitzMx) {
        RecordSgError(sg, "Internal Error: Allocated space for ListSeitzMx too small");
        return -1;
    }
    sg->ListSeitzMx[sg->ListCount] = *smx;
    sg->ListRotMxInfo[sg->ListCount] = info;
    ++sg->ListCount;
    return 1;
}

namespace {

// Classifies a candidate (lattice translation, inversion) and adds it.
int AddCandidate(SgInfo* sg, const SeitzMx* smx) {
    int kind = IsIdentity(smx->Rot) ? 1 : IsMinusIdentity(smx->Rot) ? 2 : 0;
    if (kind != 0) {
        bool lattr = IsLatticeTranslation(sg->Lattice, smx->Tr);
        if (!lattr && (kind == 1 || sg->CentricCode != 0)) {
            const LatticeTr* raised = nullptr;
            if (sg->Lattice->Code == 'P') {
                for (const char* c = "ABCIRSTF"; *c && !raised; ++c)
                    if (LatticeHoldsVector(LatticeFromCode(*c), smx->Tr)) raised = LatticeFromCode(*c);
            } else if (std::strchr("ABC", sg->Lattice->Code)) {
                if (LatticeHoldsVector(LatticeFromCode('F'), smx->Tr)) raised = LatticeFromCode('F');
            }
            if (raised) {
                sg->Lattice = raised;
                sg->LatticeTrState = -1;
                lattr = true;
            }
        }
        if (kind == 1 && !lattr) {
            RecordSgError(sg, "Error: Illegal lattice translation");
            return -1;
        }
        if (kind == 2) {
            if (lattr) {
                sg->CentricCode = 1;
                sg->InvOffOrigin = 0;
            } else if (sg->CentricCode != 0) {
                RecordSgError(sg, "Error: Illegal lattice translation");
                return -1;
            } else {
                sg->InvOffOrigin = 1;
            }
        }
    }
    return AddSMx(sg, smx) < 0 ? -1 : 0;
}

void RemoveEntry(SgInfo* sg, int i) {
    --sg->ListCount;
    sg->ListSeitzMx[i] = sg->ListSeitzMx[sg->ListCount];
    sg->ListRotMxInfo[i] = sg->ListRotMxInfo[sg->ListCount];
}

// Ordering of the list: negative when entry a comes first.
int CompareEntries(const SgInfo* sg, int a, int b) {
    const RotMxInfo& ia = sg->ListRotMxInfo[a];
    const RotMxInfo& ib = sg->ListRotMxInfo[b];
    if ((ia.RotOrder == 1) != (ib.RotOrder == 1)) return ia.RotOrder == 1 ? -1 : 1;
    if ((ia.RotOrder == -1) != (ib.RotOrder == -1)) return ia.RotOrder == -1 ? -1 : 1;
    int oa = std::abs(ia.RotOrder), ob = std::abs(ib.RotOrder);
    if (oa != ob) return oa > ob ? -1 : 1;
    if ((ia.RotOrder > 0) != (ib.RotOrder > 0)) return ia.RotOrder > 0 ? -1 : 1;
    int za = CountZeros(ia.AxisDir), zb = CountZeros(ib.AxisDir);
    if (za != zb) return za > zb ? -1 : 1;
    int ma = 0, mb = 0;
    for (int c = 0; c < 3; ++c) {
        ma = std::max(ma, std::abs(ia.AxisDir[c]));
        mb = std::max(mb, std::abs(ib.AxisDir[c]));
    }
    if (ma != mb) return ma < mb ? -1 : 1;
    auto code = [](const int d[3]) { return 100 * std::abs(d[2]) + 10 * std::abs(d[0]) + std::abs(d[1]); };
    int ca = code(ia.AxisDir), cb = code(ib.AxisDir);
    if (ca != cb) {
        if (za > 1) return ca > cb ? -1 : 1;
        return ca < cb ? -1 : 1;
    }
    for (int c = 0; c < 3; ++c)
        if (ia.AxisDir[c] != ib.AxisDir[c]) return ia.AxisDir[c] > ib.AxisDir[c] ? -1 : 1;
    if (ia.Sense != ib.Sense) return ia.Sense < ib.Sense ? -1 : 1;
    const SeitzMx& sa = sg->ListSeitzMx[a];
    const SeitzMx& sb = sg->ListSeitzMx[b];
    for (int c = 0; c < 3; ++c)
        if (sa.Tr[c] != sb.Tr[c]) return sa.Tr[c] < sb.Tr[c] ? -1 : 1;
    return 0;
}

}  // namespace

// Removes the lattice translations: every later entry equal to an earlier one under
// the lattice goes.
void sgdetail::RemoveLatticeTr(SgInfo* sg) {
    for (int i = 0; i < sg->ListCount; ++i) {
        int j = i + 1;
        while (j < sg->ListCount) {
            if (SeitzEqualUnder(sg->Lattice, &sg->ListSeitzMx[i], &sg->ListSeitzMx[j]))
                RemoveEntry(sg, j);
            else
                ++j;
        }
    }
    sg->LatticeTrState = 0;
}

int sgdetail::RemoveInversion(SgInfo* sg) {
    if (sg->CentricCode == 1 && sg->InvOffOrigin) {
        RecordSgError(sg, "Internal Error: Corrupt SgInfo");
        return -1;
    }
    int inv = -1;
    for (int i = 0; i < sg->ListCount && inv < 0; ++i)
        if (IsMinusIdentity(sg->ListSeitzMx[i].Rot)) inv = i;
    if (inv < 0) {
        if (sg->CentricCode != 0) sg->CentricCode = -1;
        sg->InvOffOrigin = 0;
        return 0;
    }
    if (!IsLatticeTranslation(sg->Lattice, sg->ListSeitzMx[inv].Tr)) {
        sg->CentricCode = 0;
        sg->InvOffOrigin = 1;
        return 0;
    }
    const SeitzMx invmx = sg->ListSeitzMx[inv];
    int i = 0;
    while (i < sg->ListCount) {
        SeitzMx& e = sg->ListSeitzMx[i];
        if (DeterminantRotMx(e.Rot) != -1) {
            ++i;
            continue;
        }
        if (sg->CentricCode == -1) {
            SeitzMx prod;
            SeitzMxMultiply(&invmx, &e, &prod);
            bool listed = false;
            for (int j = 0; j < sg->ListCount && !listed; ++j)
                listed = SeitzEqualUnder(sg->Lattice, &prod, &sg->ListSeitzMx[j]);
            if (!listed) {
                RotMxInfo info;
                if (DeterminantRotMx(prod.Rot) != 1 || GetRotMxInfo(prod.Rot, &info) == 0) {
                    RecordSgError(sg, "Error: Illegal SeitzMx in list");
                    return -1;
                }
                e = prod;
                sg->ListRotMxInfo[i] = info;
                ++i;
                continue;
            }
        }
        RemoveEntry(sg, i);
    }
    sg->CentricCode = -1;
    return 0;
}

// Each translation becomes the one among T + v with the most zero components, then
// the smallest sum, then the smallest first and second components.
void sgdetail::TidyTranslations(SgInfo* sg) {
    for (int i = 0; i < sg->ListCount; ++i) {
        int* t = sg->ListSeitzMx[i].Tr;
        int best[3] = {t[0], t[1], t[2]};
        for (int v = 1; v < sg->Lattice->nTrVector; ++v) {
            int c[3];
            for (int j = 0; j < 3; ++j) c[j] = ModPositive(t[j] + sg->Lattice->TrVector[v][j], 12);
            int zc = CountZeros(c), zb = CountZeros(best);
            int sc = c[0] + c[1] + c[2], sb = best[0] + best[1] + best[2];
            bool better = zc != zb ? zc > zb
                        : sc != sb ? sc < sb
                        : c[0] != best[0] ? c[0] > best[0]
                        : c[1] > best[1];
            if (better) std::memcpy(best, c, sizeof best);
        }
        std::memcpy(t, best, sizeof best);
    }
}
namespace {

// Where each operation of a list stands, found through a hash of its matrix and
// translation, so that closing a list into a group tells a new product from a
// listed one without a pass over the list. The list only grows while it is used.
class ListIndex {
public:
    explicit ListIndex(const SgInfo* sg) : sg_(sg) {
        for (int i = 0; i < sg->ListCount; ++i) insert(i);
    }
    bool contains(const SeitzMx& m) const {
        for (unsigned h = hash(m);; h = (h + 1) & kMask) {
            int i = slot_[h] - 1;
            if (i < 0) return false;
            const SeitzMx& e = sg_->ListSeitzMx[i];
            if (MxEqual(e.Rot, m.Rot) && std::memcmp(e.Tr, m.Tr, sizeof e.Tr) == 0) return true;
        }
    }
    void insert(int i) {
        unsigned h = hash(sg_->ListSeitzMx[i]);
        while (slot_[h]) h = (h + 1) & kMask;
        slot_[h] = static_cast<std::int16_t>(i + 1);
    }

private:
    // Four times the longest list, so that probes stay short.
    static constexpr unsigned kSlots = 1024, kMask = kSlots - 1;
    static_assert(kSlots >= 4 * SgMaxList);
    static unsigned hash(const SeitzMx& m) {
        std::uint32_t h = 2166136261u;
        for (int v : m.Rot) h = (h ^ static_cast<std::uint32_t>(v)) * 16777619u;
        for (int v : m.Tr) h = (h ^ static_cast<std::uint32_t>(v)) * 16777619u;
        return (h ^ (h >> 15)) & kMask;
    }
    const SgInfo* sg_;
    std::array<std::int16_t, kSlots> slot_{};
};

}  // namespace

// Adds an operation and closes the list into the group it generates. The list
// holds a group G on entry (the identity first). The new group is a union of
// right cosets G r: the first representative is the new operation, and every
// product of a representative with an operation of G or with the new operation
// that lies in no coset found so far is the next one. That forms about twice as
// many products as the group has operations, where multiplying every pair would
// form its square. Each new operation is classified on its way in (pure
// translations and inversions, AddCandidate).
int Add2ListSeitzMx(SgInfo* sg, const SeitzMx* smx) {
    if (!sg->Lattice) sg->Lattice = LatticeP();
    if (sg->ListCount == 0) {
        SeitzMx id = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
        if (AddSMx(sg, &id) < 0) return -1;
    }
    SeitzMx gen = *smx;
    for (int c = 0; c < 3; ++c) gen.Tr[c] = ModPositive(gen.Tr[c], 12);
    ListIndex index(sg);
    const int order = sg->ListCount;  // G: entries 0 .. order-1
    // One operation in: a listed one is classified again (it may be a pure
    // translation or an inversion) and changes nothing else.
    auto add = [&](const SeitzMx& m) -> int {
        if (index.contains(m) && !IsIdentity(m.Rot) && !IsMinusIdentity(m.Rot)) return 0;
        int before = sg->ListCount;
        if (AddCandidate(sg, &m) < 0) return -1;
        if (sg->ListCount > before) index.insert(before);
        return 0;
    };
    // The coset G rep, the representative itself first.
    auto addcoset = [&](const SeitzMx& rep) -> int {
        if (add(rep) < 0) return -1;
        for (int h = 0; h < order; ++h) {
            SeitzMx q;
            SeitzMxMultiply(&sg->ListSeitzMx[h], &rep, &q);
            if (add(q) < 0) return -1;
        }
        return 0;
    };
    if (index.contains(gen)) return add(gen);
    std::vector<SeitzMx> reps{gen};
    if (addcoset(gen) < 0) return -1;
    for (std::size_t r = 0; r < reps.size(); ++r) {
        const SeitzMx rep = reps[r];
        for (int x = 0; x <= order; ++x) {
            SeitzMx p;
            SeitzMxMultiply(&rep, x < order ? &sg->ListSeitzMx[x] : &gen, &p);
            if (index.contains(p)) continue;
            reps.push_back(p);
            if (addcoset(p) < 0) return -1;
        }
    }
    return 0;
}

int AddInversion(SgInfo* sg) {
    SeitzMx inv = {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}};
    return Add2ListSeitzMx(sg, &inv);
}

int AddLatticeTr(SgInfo* sg, const LatticeTr* lt) {
    for (int v = 1; v < lt->nTrVector; ++v) {
        SeitzMx smx = {{1, 0, 0, 0, 1, 0, 0, 0, 1},
                       {lt->TrVector[v][0], lt->TrVector[v][1], lt->TrVector[v][2]}};
        if (Add2ListSeitzMx(sg, &smx) < 0) return -1;
    }
    sg->LatticeTrState = 1;
    return 0;
}

void SortSgInfoList(SgInfo* sg) { SortList(sg); }

int sgdetail::SortList(SgInfo* sg) {
    int n = sg->ListCount;
    if (n < 2) return 0;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [sg](int a, int b) { return CompareEntries(sg, a, b) < 0; });
    // Each operation is followed by its powers.
    std::vector<int> placed;
    std::vector<char> done(n, 0);
    for (int pos = 0; pos < n; ++pos) {
        int i = order[pos];
        if (done[i]) continue;
        done[i] = 1;
        placed.push_back(i);
        int ro = sg->ListRotMxInfo[i].RotOrder;
        int period = std::abs(ro);
        if (ro < 0 && period % 2 == 1) period *= 2;
        SeitzMx power = sg->ListSeitzMx[i];
        for (int p = 2; p < period; ++p) {
            SeitzMxMultiply(&sg->ListSeitzMx[i], &power, &power);
            for (int q = 0; q < n; ++q) {
                int j = order[q];
                if (!done[j] && SeitzEqualUnder(sg->Lattice, &power, &sg->ListSeitzMx[j])) {
                    done[j] = 1;
                    placed.push_back(j);
                    break;
                }
            }
        }
    }
    if (static_cast<int>(placed.size()) != n) {
        RecordSgError(sg, "Internal Error: SortSgInfoList(): Corrupt List_iList");
        return -1;
    }
    std::vector<SeitzMx> smx(sg->ListSeitzMx, sg->ListSeitzMx + n);
    std::vector<RotMxInfo> rmi(sg->ListRotMxInfo, sg->ListRotMxInfo + n);
    for (int i = 0; i < n; ++i) {
        sg->ListSeitzMx[i] = smx[placed[i]];
        sg->ListRotMxInfo[i] = rmi[placed[i]];
    }
    return 0;
}
