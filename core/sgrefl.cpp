// Reflection conditions, equivalent reflections and the powder reflection list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/defs.h"
#include "core/helpers.h"
#include "core/sginfo.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "core/powder_settings.h"

namespace {

// (h k l) times the rotation (row vector).
void HklTimesRot(int h, int k, int l, const int R[9], int out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = h * R[j] + k * R[3 + j] + l * R[6 + j];
}

}  // namespace

void HklMinima(const SgInfo* sg, int kmax, int lmax, int* minh, int* mink, int* minl) {
    *minh = 0;
    *mink = 0;
    *minl = 0;
    switch (sg->XtalSystem) {
        case XS_Triclinic:
            *mink = -kmax;
            *minl = -lmax;
            break;
        case XS_Monoclinic:
            if (sg->UniqueAxisChar == 'z') *mink = -kmax;
            else *minl = -lmax;
            break;
        case XS_Trigonal:
            if (sg->UniqueAxisDir == '*') *mink = -kmax;
            break;
        default: break;
    }
}

int HklAbsent(const SgInfo* sg, int h, int k, int l, int* restriction) {
    int phase = -1;
    bool inconsistent = false;
    const LatticeTr* lt = sg->Lattice;
    int nvec = lt ? lt->nTrVector : 1;
    for (int i = 0; i < sg->ListCount; ++i) {
        const SeitzMx& s = sg->ListSeitzMx[i];
        int e[3];
        HklTimesRot(h, k, l, s.Rot, e);
        bool minus = e[0] == -h && e[1] == -k && e[2] == -l;
        bool same = e[0] == h && e[1] == k && e[2] == l;
        if (!minus && !same) continue;
        for (int j = 0; j < nvec; ++j) {
            const int* v = lt ? lt->TrVector[j] : nullptr;
            int t[3];
            for (int c = 0; c < 3; ++c) t[c] = s.Tr[c] + (v ? v[c] : 0);
            int p = ModPositive(h * t[0] + k * t[1] + l * t[2], 12);
            int code = (i + 1) + j * sg->ListCount;
            if (minus) {
                if (p != 0 && sg->CentricCode == -1) return -code;
                if (phase < 0) phase = p;
                else if (phase != p) inconsistent = true;
            } else if (p != 0) {
                return code;
            }
        }
    }
    if (inconsistent) RecordSgError("Internal Error: Inconsistent symmetry matrices");
    if (restriction) *restriction = sg->CentricCode == -1 ? 0 : phase;
    return 0;
}

int HklEquiv(const SgInfo* sg, SgEquivHkl* equiv, int h, int k, int l) {
    SgEquivHkl list[SgMaxEquiv];
    int n = 1;
    list[0] = {h, k, l, 0};
    int mult;
    if (h == 0 && k == 0 && l == 0) {
        mult = 1;
    } else {
        mult = 2;
        for (int i = 1; i < sg->ListCount; ++i) {
            const SeitzMx& s = sg->ListSeitzMx[i];
            int e[3];
            HklTimesRot(h, k, l, s.Rot, e);
            bool known = false;
            for (int q = 0; q < n && !known; ++q)
                known = (list[q].h == e[0] && list[q].k == e[1] && list[q].l == e[2]) ||
                        (list[q].h == -e[0] && list[q].k == -e[1] && list[q].l == -e[2]);
            if (known) continue;
            if (n == SgMaxEquiv) {
                RecordSgError("Internal Error: Inconsistent symmetry matrices");
                return 0;
            }
            int p = ModPositive(h * s.Tr[0] + k * s.Tr[1] + l * s.Tr[2], 12);
            list[n++] = {e[0], e[1], e[2], p};
            mult += 2;
        }
        if (sg->ListCount % n != 0) {
            RecordSgError("Internal Error: Inconsistent symmetry matrices");
            return 0;
        }
    }
    if (equiv)
        for (int q = 0; q < n; ++q) equiv[q] = list[q];
    return mult;
}

int HklRedundant(const SgInfo* sg, int minh, int mink, int minl, int kmax, int lmax, int h,
                 int k, int l) {
    auto within = [&](int u, int v, int w) {
        return u >= minh && u <= h && v >= mink && v <= kmax && w >= minl && w <= lmax;
    };
    auto before = [&](int u, int v, int w) { return u < h || v < k || (v == k && w < l); };
    if (within(-h, -k, -l) && (h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0)))
        return -1;
    for (int i = 1; i < sg->ListCount; ++i) {
        int e[3];
        HklTimesRot(h, k, l, sg->ListSeitzMx[i].Rot, e);
        if (within(e[0], e[1], e[2]) && before(e[0], e[1], e[2])) return i + 1;
        if (within(-e[0], -e[1], -e[2]) && before(-e[0], -e[1], -e[2])) return -(i + 1);
    }
    return 0;
}

void Simple_hklList(const SgInfo* sg, int hmax, int kmax, int lmax) {
    if (sg->Lattice && sg->Lattice->Code != 'P' &&
        (!sg->CentringMx || DeterminantRotMx(sg->CentringMx) < 1)) {
        RecordSgError("Internal Error: Simple_hklList()");
        return;
    }
    int set = (iset == 0 || iset == 1) ? iset : 0;
    int minh, mink, minl;
    HklMinima(sg, kmax, lmax, &minh, &mink, &minl);
    Reflection* list = reflist[set];
    int& count = nrefl[set];
    powcomplete[set] = 0;
    int limit = maxrefl > 0 && maxrefl <= kMaxRefl ? maxrefl : kMaxRefl;
    const int room = limit - 1;
    // Once the list is full it keeps the reflections of largest d: a new one
    // of larger spacing pushes out the last. dropped is the largest spacing
    // left out, below which the list is no longer complete.
    double dropped = 0;
    for (int h = minh; h <= hmax; ++h)
        for (int k = mink; k <= kmax; ++k)
            for (int l = minl; l <= lmax; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                double d = dspacing(h, k, l);
                if (!std::isfinite(d) || d <= 0) continue;
                double s = lambda[0] / d / 2;
                if (s > 1) continue;
                double theta = std::asin(s) / degtorad;
                if (theta > thetamax) continue;
                // Nothing at or below the largest spacing already left out can
                // change the list.
                if (count >= room && d <= dropped) continue;
                int absent = HklAbsent(sg, h, k, l, nullptr);
                if (!SgErrMsg.empty()) return;
                int mult = HklEquiv(sg, nullptr, h, k, l);
                if (!SgErrMsg.empty()) return;
                if (absent != 0 || HklRedundant(sg, minh, mink, minl, kmax, lmax, h, k, l) != 0)
                    continue;
                if (count >= room) {
                    if (count == 0 || d <= list[count - 1].d) {
                        dropped = std::max(dropped, d);
                        continue;
                    }
                    dropped = std::max(dropped, list[count - 1].d);
                    --count;
                }
                int pos = 0;
                while (pos < count && list[pos].d >= d) ++pos;
                for (int q = count; q > pos; --q) list[q] = list[q - 1];
                list[pos] = Reflection{};
                list[pos].h = h;
                list[pos].k = k;
                list[pos].l = l;
                list[pos].mult = mult;
                list[pos].d = d;
                ++count;
            }
    if (dropped > 0) {
        // The first wavelength's angle of the largest spacing left out: every
        // reflection below it is in the list.
        powcomplete[set] = 2 * std::asin(std::min(1.0, lambda[0] / dropped / 2)) / degtorad;
        char text[120];
        std::snprintf(text, sizeof text,
                      "Limit exceeded for hkls - the pattern is complete up to 2-theta %.2f",
                      std::floor(powcomplete[set] * 100) / 100);
        msgbox(text, "Message");
    }
}
