// Rotation-matrix information of the space-group library: the rotation table of
// Hall's notation, the lattice types, the analysis of a rotation part (order, axis,
// sense) and the small matrix routines the library's files share.
#include <cstdlib>
#include <cstring>

#include "core/sgdetail.h"
#include "core/sginfo.h"

using namespace sgdetail;

const HallRotMx HallRotMxTab[12] = {
    {1, {0, 0, 0}, '.', {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {2, {0, 0, 1}, '=', {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
    {2, {1, 0, 0}, '=', {1, -1, 0, 0, -1, 0, 0, 0, -1}},
    {2, {0, 1, 0}, '=', {-1, 0, 0, -1, 1, 0, 0, 0, -1}},
    {2, {1, 1, 0}, '"', {0, 1, 0, 1, 0, 0, 0, 0, -1}},
    {2, {1, -1, 0}, '\'', {0, -1, 0, -1, 0, 0, 0, 0, -1}},
    {2, {2, 1, 0}, '|', {1, 0, 0, 1, -1, 0, 0, 0, -1}},
    {2, {1, 2, 0}, '\\', {-1, 1, 0, 0, 1, 0, 0, 0, -1}},
    {3, {0, 0, 1}, '=', {0, -1, 0, 1, -1, 0, 0, 0, 1}},
    {3, {1, 1, 1}, '*', {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    {4, {0, 0, 1}, '=', {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    {6, {0, 0, 1}, '=', {1, -1, 0, 1, 0, 0, 0, 0, 1}},
};

namespace {

// Threefold along (1,1,1) (turns z to x, x to y) and fourfold along z.
const int MxP[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
const int MxPinv[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
const int MxQ[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
const int MxQinv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

}  // namespace

void sgdetail::MxMul(const int a[9], const int b[9], int ab[9]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int s = 0;
            for (int k = 0; k < 3; ++k) s += a[3 * i + k] * b[3 * k + j];
            ab[3 * i + j] = s;
        }
}

void sgdetail::MxVec(const int m[9], const int v[3], int out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
}

bool sgdetail::MxEqual(const int a[9], const int b[9]) { return std::memcmp(a, b, 9 * sizeof(int)) == 0; }

bool sgdetail::IsIdentity(const int R[9]) { return MxEqual(R, HallRotMxTab[0].Mx); }

bool sgdetail::IsMinusIdentity(const int R[9]) {
    for (int i = 0; i < 9; ++i)
        if (R[i] != (i % 4 == 0 ? -1 : 0)) return false;
    return true;
}

bool sgdetail::TrIsZero(const int t[3]) { return t[0] == 0 && t[1] == 0 && t[2] == 0; }

bool sgdetail::IsLatticeTranslation(const LatticeTr* lt, const int t[3]) {
    for (int v = 0; v < lt->nTrVector; ++v) {
        bool zero = true;
        for (int c = 0; c < 3; ++c)
            if (ModPositive(t[c] + lt->TrVector[v][c], 12) != 0) zero = false;
        if (zero) return true;
    }
    return false;
}

const LatticeTr* sgdetail::LatticeP() { return &LatticeInfo[0]; }

int sgdetail::CountZeros(const int d[3]) { return (d[0] == 0) + (d[1] == 0) + (d[2] == 0); }

const LatticeTr LatticeInfo[9] = {
    {'P', 1, {{0, 0, 0}}},
    {'A', 2, {{0, 0, 0}, {0, 6, 6}}},
    {'B', 2, {{0, 0, 0}, {6, 0, 6}}},
    {'C', 2, {{0, 0, 0}, {6, 6, 0}}},
    {'I', 2, {{0, 0, 0}, {6, 6, 6}}},
    {'R', 3, {{0, 0, 0}, {8, 4, 4}, {4, 8, 8}}},
    {'S', 3, {{0, 0, 0}, {4, 4, 8}, {8, 8, 4}}},
    {'T', 3, {{0, 0, 0}, {4, 8, 4}, {8, 4, 8}}},
    {'F', 4, {{0, 0, 0}, {0, 6, 6}, {6, 0, 6}, {6, 6, 0}}},
};

const LatticeTr* LatticeFromCode(int letter) {
    for (const LatticeTr& lt : LatticeInfo)
        if (lt.Code == letter) return &lt;
    return nullptr;
}

const LatticeTr* LatticeFromLatcode(int latcode) {
    static const char letters[] = "PABCFIRST";
    if (latcode < 1 || latcode > 9) return nullptr;
    return LatticeFromCode(letters[latcode - 1]);
}

void RecordSgError(const SgInfo* sg, const char* text) { sg->Error.record(text); }

int ModPositive(int a, int b) {
    if (b <= 0) return a;
    int m = a % b;
    return m < 0 ? m + b : m;
}

int DeterminantRotMx(const int R[9]) {
    return R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
           R[2] * (R[3] * R[7] - R[4] * R[6]);
}

int TraceRotMx(const int R[9]) { return R[0] + R[4] + R[8]; }

void SeitzMxMultiply(const SeitzMx* a, const SeitzMx* b, SeitzMx* ab) {
    SeitzMx r;
    MxMul(a->Rot, b->Rot, r.Rot);
    MxVec(a->Rot, b->Tr, r.Tr);
    for (int c = 0; c < 3; ++c) r.Tr[c] = ModPositive(r.Tr[c] + a->Tr[c], 12);
    *ab = r;
}

void RotMxAdjugate(const int R[9], int adj[9]) {
    int a[9];
    a[0] = R[4] * R[8] - R[5] * R[7];
    a[1] = R[2] * R[7] - R[1] * R[8];
    a[2] = R[1] * R[5] - R[2] * R[4];
    a[3] = R[5] * R[6] - R[3] * R[8];
    a[4] = R[0] * R[8] - R[2] * R[6];
    a[5] = R[2] * R[3] - R[0] * R[5];
    a[6] = R[3] * R[7] - R[4] * R[6];
    a[7] = R[1] * R[6] - R[0] * R[7];
    a[8] = R[0] * R[4] - R[1] * R[3];
    std::memcpy(adj, a, sizeof a);
}

int GetRotMxInfo(const int Rot[9], RotMxInfo* info) {
    int det = DeterminantRotMx(Rot), tr = TraceRotMx(Rot);
    int order = 0;
    if (det == 1) {
        switch (tr) {
            case 3: order = 1; break;
            case -1: order = 2; break;
            case 0: order = 3; break;
            case 1: order = 4; break;
            case 2: order = 6; break;
        }
    } else if (det == -1) {
        switch (tr) {
            case -3: order = -1; break;
            case 1: order = -2; break;
            case 0: order = -3; break;
            case -1: order = -4; break;
            case -2: order = -6; break;
        }
    }
    if (order == 0) return 0;
    int proper[9];
    for (int i = 0; i < 9; ++i) proper[i] = order < 0 ? -Rot[i] : Rot[i];
    int absorder = std::abs(order);
    for (const HallRotMx& row : HallRotMxTab) {
        if (row.Order != absorder) continue;
        int norient = row.DirCode == '.' ? 1 : row.DirCode == '*' ? 4 : 3;
        const int* conj = row.DirCode == '*' ? MxQ : MxP;
        const int* conjinv = row.DirCode == '*' ? MxQinv : MxPinv;
        int mx[9], dir[3];
        std::memcpy(mx, row.Mx, sizeof mx);
        std::memcpy(dir, row.Dir, sizeof dir);
        for (int o = 0; o < norient; ++o) {
            if (o > 0) {
                int t[9], d[3];
                MxMul(conj, mx, t);
                MxMul(t, conjinv, mx);
                MxVec(conj, dir, d);
                std::memcpy(dir, d, sizeof dir);
            }
            int sense = -1;
            if (MxEqual(mx, proper)) {
                sense = 0;
            } else if (absorder >= 3) {
                int inv[9];
                RotMxAdjugate(mx, inv);
                if (MxEqual(inv, proper)) sense = 1;
            }
            if (sense < 0) continue;
            if (info) {
                info->RotOrder = order;
                info->Sense = sense;
                if (row.DirCode == '.' || row.DirCode == '*')
                    info->RefAxisChar = 'o';
                else
                    info->RefAxisChar = "zxy"[o];
                info->DirCode = row.DirCode;
                std::memcpy(info->AxisDir, dir, sizeof dir);
            }
            return order;
        }
    }
    return 0;
}
