// The group type of a list: crystal system and unique axis, point group and
// generators, and the completion of a group record with the identification of its
// setting in the symbol table.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/sgdetail.h"
#include "core/sginfo.h"

using namespace sgdetail;

namespace {

// Primitive bases (columns, twelfths) of the centred lattices.
const int CMxP[9] = {12, 0, 0, 0, 12, 0, 0, 0, 12};
const int CMxA[9] = {12, 0, 0, 0, 6, -6, 0, 6, 6};
const int CMxB[9] = {6, 0, -6, 0, 12, 0, 6, 0, 6};
const int CMxC[9] = {6, -6, 0, 6, 6, 0, 0, 0, 12};
const int CMxI[9] = {-6, 6, 6, 6, -6, 6, 6, 6, -6};
const int CMxF[9] = {0, 6, 6, 6, 0, 6, 6, 6, 0};
const int CMxR1[9] = {8, -4, -4, 4, 4, -8, 4, 4, 4};
const int CMxR2[9] = {8, -4, 4, 4, 4, -4, 4, 4, 8};
const int CMxS1[9] = {4, 4, -8, 4, 4, 4, 8, -4, -4};
const int CMxS2[9] = {4, 4, -4, 4, 4, 8, 8, -4, 4};
const int CMxT1[9] = {4, 4, 4, 8, -4, -4, 4, 4, -8};
const int CMxT2[9] = {4, 4, 8, 8, -4, 4, 4, 4, -4};

// Returns the index of the first listed operation with Sense 0 whose order matches, or -1. With
// exact the signed RotOrder must equal order; otherwise its absolute value must, so order 2 finds
// a proper twofold or a mirror (-2). A zero refaxis or dircode matches any axis or direction.
int FindGenerator(const SgInfo* sg, int order, int refaxis, int dircode, bool exact) {
    for (int i = 0; i < sg->ListCount; ++i) {
        const RotMxInfo& r = sg->ListRotMxInfo[i];
        if (exact ? r.RotOrder != order : std::abs(r.RotOrder) != order) continue;
        if (r.Sense != 0) continue;
        if (refaxis && r.RefAxisChar != refaxis) continue;
        if (dircode && r.DirCode != dircode) continue;
        return i;
    }
    return -1;
}

// Origin shift written in a Hall symbol, "(0 0 4)", or false when none.
bool HallShift(const char* hall, int shift[3]) {
    const char* p = std::strchr(hall, '(');
    if (!p) return false;
    int n = std::sscanf(p + 1, "%d %d %d", &shift[0], &shift[1], &shift[2]);
    if (n != 3) return false;
    // Each component is brought into twelfths modulo 12 with ModPositive, so a shift read from the
    // row compares with the twelfth-based translations BuildHSym uses.
    for (int c = 0; c < 3; ++c) shift[c] = ModPositive(shift[c], 12);
    return true;
}

// The built symbol equals a row's, directly or when built at the origin shift the row
// itself writes (a group has several Hall symbols that differ by their shift).
bool HallMatchesRow(SgInfo* sg, const TabSgNameRow* row) {
    if (std::strcmp(sg->HallSymbol, row->HallSymbol) == 0) return true;
    int shift[3];
    if (!HallShift(row->HallSymbol, shift)) return false;
    // BuildHSym rewrites sg->HallSymbol and may record an error. Both are saved so a failed match
    // leaves sg as it was. A successful rebuild keeps the row's form of the symbol in sg.
    char saved[sizeof sg->HallSymbol];
    std::memcpy(saved, sg->HallSymbol, sizeof saved);
    SgError err = sg->Error;
    if (BuildHSym(sg, shift) == 1 && std::strcmp(sg->HallSymbol, row->HallSymbol) == 0) return true;
    sg->Error = err;
    std::memcpy(sg->HallSymbol, saved, sizeof saved);
    return false;
}

// Every operation of a record's group: each listed one with its lattice translations
// and, when the inversion at the origin is implied, its inverse; sorted.
std::vector<std::array<int, 12>> WholeGroup(const SgInfo* sg) {
    std::vector<std::array<int, 12>> ops;
    // A record without a lattice is expanded with the primitive lattice's translations only.
    const LatticeTr* lt = sg->Lattice ? sg->Lattice : LatticeFromCode('P');
    for (int i = 0; i < sg->ListCount; ++i)
        for (int sign : {1, -1}) {
            // The inverse of each operation is added only when CentricCode is -1. An inversion
            // that is listed is already among the listed operations.
            if (sign < 0 && sg->CentricCode != -1) continue;
            const SeitzMx& e = sg->ListSeitzMx[i];
            for (int v = 0; v < lt->nTrVector; ++v) {
                std::array<int, 12> op;
                for (int k = 0; k < 9; ++k) op[k] = sign * e.Rot[k];
                for (int c = 0; c < 3; ++c) op[9 + c] = ModPositive(sign * e.Tr[c] + lt->TrVector[v][c], 12);
                ops.push_back(op);
            }
        }
    // Sorting and removing duplicates makes two records of one group compare equal whatever order
    // or redundancy their lists have.
    std::sort(ops.begin(), ops.end());
    ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
    return ops;
}

// Whether the Hall symbol built into sg reads back as sg's own group. The parse
// records its errors in a record of its own: sg's error stays as it was.
bool HallNamesGroup(const SgInfo* sg) {
    SgInfo back;
    // back is released even when the parse fails. The comparison needs a successful parse and
    // identical whole groups.
    bool same = MakeSgInfo(&back, sg->HallSymbol, 1, 0, 0) == 0 && WholeGroup(&back) == WholeGroup(sg);
    FreeSgInfo(&back);
    return same;
}

}  // namespace

int FindXtalSystem(SgInfo* sg) {
    // These fields are cleared first, so any failure return leaves no stale system, unique axis or
    // extra code.
    sg->XtalSystem = XS_Unknown;
    sg->UniqueAxisChar = 0;
    sg->UniqueAxisDir = 0;
    sg->ExtraCode = 0;
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0, n6 = 0;
    bool explicitinv = false;
    for (int i = 0; i < sg->ListCount; ++i) {
        const RotMxInfo& r = sg->ListRotMxInfo[i];
        // A listed inversion (RotOrder -1) means inverses are in the list, so generators are later
        // looked up by exact signed order.
        if (r.RotOrder == -1) explicitinv = true;
        if (r.Sense != 0) continue;
        switch (std::abs(r.RotOrder)) {
            case 1: ++n1; break;
            case 2: ++n2; break;
            case 3: ++n3; break;
            case 4: ++n4; break;
            case 6: ++n6; break;
            default:
                RecordSgError(sg, "Internal Error: FindXtalSystem(): Corrupt ListRotMxInfo");
                return XS_Unknown;
        }
    }
    // With the inversion off the origin, the counts are halved. An odd count cannot be halved and
    // is reported as an error.
    if (sg->InvOffOrigin) {
        for (int* n : {&n1, &n2, &n3, &n4, &n6}) {
            if (*n % 2) {
                RecordSgError(sg, "Error: Can't determine crystal system");
                return XS_Unknown;
            }
            *n /= 2;
        }
    }
    int sys = XS_Unknown;
    // The tests run from the highest symmetry down. For example, four threefolds make the group
    // cubic, while two or three make it unknown. One sixfold makes it hexagonal, and at least
    // three twofolds with no higher axis make it orthorhombic.
    if (n3 >= 4) sys = XS_Cubic;
    else if (n3 >= 2) sys = XS_Unknown;
    else if (n6 == 1) sys = XS_Hexagonal;
    else if (n6 > 1) sys = XS_Unknown;
    else if (n3 == 1) sys = XS_Trigonal;
    else if (n4 == 1) sys = XS_Tetragonal;
    else if (n4 > 1) sys = XS_Unknown;
    else if (n2 >= 3) sys = XS_Orthorhombic;
    else if (n2 >= 1) sys = XS_Monoclinic;
    else if (n1 > 0) sys = XS_Triclinic;

    int ua = -1;
    switch (sys) {
        case XS_Monoclinic: ua = FindGenerator(sg, 2, 0, '=', explicitinv); break;
        case XS_Tetragonal:
        case XS_Cubic: ua = FindGenerator(sg, 4, 0, '=', explicitinv); break;
        case XS_Hexagonal: ua = FindGenerator(sg, 6, 0, '=', explicitinv); break;
        case XS_Trigonal:
            ua = FindGenerator(sg, 3, 0, '=', explicitinv);
            // A trigonal group whose threefold is not along a '=' direction falls back to one
            // along '*'.
            if (ua < 0) ua = FindGenerator(sg, 3, 0, '*', explicitinv);
            break;
        default: break;
    }
    // A monoclinic, tetragonal, trigonal or hexagonal group needs its main-axis generator. Without
    // one the system is unknown.
    if (ua < 0 && sys != XS_Unknown && sys != XS_Triclinic && sys != XS_Orthorhombic &&
        sys != XS_Cubic)
        sys = XS_Unknown;
    if (sys == XS_Unknown) {
        RecordSgError(sg, "Error: Can't determine crystal system");
        return XS_Unknown;
    }
    // Cubic groups have no unique axis recorded even when a fourfold was found.
    if (ua >= 0 && sys != XS_Cubic) {
        sg->UniqueAxisChar = sg->ListRotMxInfo[ua].RefAxisChar;
        sg->UniqueAxisDir = sg->ListRotMxInfo[ua].DirCode;
    }
    if (sys == XS_Trigonal && ua >= 0 && sg->ListRotMxInfo[ua].DirCode == '=') {
        int lat = sg->Lattice->Code, ax = sg->ListRotMxInfo[ua].RefAxisChar;
        // ExtraCode for a trigonal group on a '=' axis is chosen from the pair of lattice code (R,
        // S, T) and axis letter, and is 0 for other lattices.
        if (ax == 'x') sg->ExtraCode = lat == 'S' ? 3 : lat == 'T' ? 2 : 0;
        if (ax == 'y') sg->ExtraCode = lat == 'R' ? 3 : lat == 'S' ? 2 : 0;
        if (ax == 'z') sg->ExtraCode = lat == 'R' ? 2 : lat == 'T' ? 3 : 0;
    }
    // The sys >= XS_Tetragonal test relies on the order of the XS_ constants. screw projects the
    // translation on the axis direction. For example, a fourfold along z with Tr (0,0,3) and
    // AxisDir (0,0,1) gives 3, which is not a multiple of 6, so ExtraCode becomes 1. Tr (0,0,6)
    // gives 0.
    if (!explicitinv && sg->Lattice->Code == 'P' && ua >= 0 && sys >= XS_Tetragonal) {
        const RotMxInfo& r = sg->ListRotMxInfo[ua];
        const SeitzMx& s = sg->ListSeitzMx[ua];
        int screw = s.Tr[0] * r.AxisDir[0] + s.Tr[1] * r.AxisDir[1] + s.Tr[2] * r.AxisDir[2];
        if (r.RotOrder > 1 && screw % 6 != 0) sg->ExtraCode = 1;
    }
    sg->XtalSystem = sys;
    return sys;
}

int DerivePointGroup(SgInfo* sg) {
    sg->GeneratorCount = 0;
    sg->PointGroupCode = 0;
    // Runs FindXtalSystem first when the system is unknown. If that also fails, the range check
    // returns -1.
    if (sg->XtalSystem == XS_Unknown) FindXtalSystem(sg);
    if (sg->XtalSystem < XS_Triclinic || sg->XtalSystem > XS_Cubic) return -1;
    // Centric counts both an implied inversion at the origin and an inversion off it.
    bool centric = sg->CentricCode != 0 || sg->InvOffOrigin != 0;
    int inv = -1;
    for (int i = 0; i < sg->ListCount && inv < 0; ++i) {
        const RotMxInfo& r = sg->ListRotMxInfo[i];
        if (r.RotOrder == -1 && r.Sense == 0 && r.RefAxisChar == 'o' && r.DirCode == '.') inv = i;
    }
    // When the inversion is listed, generators are found by exact order and the inversion is
    // appended last. The cubic case then fills all four slots of g.
    bool ex = inv >= 0;
    int g[4], ng = 0;
    auto push = [&](int i) { if (i >= 0) g[ng++] = i; };
    auto improper = [&](int i) { return sg->ListRotMxInfo[i].RotOrder < 0; };
    // The twofold across the main axis of trigonal and hexagonal groups.
    auto sidetwofold = [&] {
        int b = FindGenerator(sg, 2, 0, '\'', ex);
        return b >= 0 ? b : FindGenerator(sg, 2, 0, '"', ex);
    };
    int pg = 0;
    switch (sg->XtalSystem) {
        case XS_Triclinic:
            // The identity is the generator only when no listed inversion will be appended.
            if (!ex) push(FindGenerator(sg, 1, 0, 0, false));
            pg = centric ? 2 : 1;
            break;
        case XS_Monoclinic: {
            int a = FindGenerator(sg, 2, 0, '=', ex);
            if (a < 0) return -1;
            push(a);
            pg = centric ? 16 : improper(a) ? 3 : 4;
            break;
        }
        case XS_Orthorhombic: {
            // The first two twofolds found, searching z, then x, then y, become the generators.
            for (int ax : {'z', 'x', 'y'}) {
                int a = FindGenerator(sg, 2, ax, '=', ex);
                if (a >= 0 && ng < 2) push(a);
            }
            if (ng < 2) return -1;
            pg = centric ? 20 : (improper(g[0]) || improper(g[1])) ? 12 : 8;
            break;
        }
        case XS_Tetragonal: {
            int a = FindGenerator(sg, 4, 0, '=', ex);
            if (a < 0) return -1;
            push(a);
            int b = -1;
            // The side twofold is taken on the first axis in x, z, y order that is not the unique
            // axis.
            for (int ax : {'x', 'z', 'y'}) {
                if (ax == sg->UniqueAxisChar || b >= 0) continue;
                b = FindGenerator(sg, 2, ax, '=', ex);
            }
            if (b >= 0) {
                push(b);
                pg = centric ? 22 : improper(a) ? 24 : improper(b) ? 14 : 10;
            } else {
                pg = centric ? 18 : improper(a) ? 26 : 6;
            }
            break;
        }
        case XS_Trigonal: {
            int a = FindGenerator(sg, 3, 0, '=', ex);
            if (a < 0) a = FindGenerator(sg, 3, 0, '*', ex);
            if (a < 0) return -1;
            push(a);
            int b = sidetwofold();
            if (b >= 0) {
                push(b);
                pg = centric ? 25 : improper(b) ? 13 : 9;
            } else {
                pg = centric ? 27 : 5;
            }
            break;
        }
        case XS_Hexagonal: {
            int a = FindGenerator(sg, 6, 0, '=', ex);
            if (a < 0) return -1;
            push(a);
            int b = sidetwofold();
            if (b >= 0) {
                push(b);
                pg = centric ? 23 : improper(a) ? 21 : improper(b) ? 15 : 11;
            } else {
                pg = centric ? 19 : improper(a) ? 17 : 7;
            }
            break;
        }
        case XS_Cubic: {
            // Cubic groups use a fourfold on z, or failing that a twofold on z, together with a
            // twofold on x and a threefold along '*'. All three must exist.
            int a = FindGenerator(sg, 4, 'z', '=', ex);
            bool four = a >= 0;
            if (a < 0) a = FindGenerator(sg, 2, 'z', '=', ex);
            int b = FindGenerator(sg, 2, 'x', '=', ex);
            int c = FindGenerator(sg, 3, 0, '*', ex);
            if (a < 0 || b < 0 || c < 0) return -1;
            push(a);
            push(b);
            push(c);
            if (four)
                pg = centric ? 32 : improper(a) ? 30 : 31;
            else
                pg = centric ? 29 : 28;
            break;
        }
    }
    if (ex) push(inv);
    sg->GeneratorCount = ng;
    for (int i = 0; i < ng; ++i) sg->GeneratorIndex[i] = g[i];
    sg->PointGroupCode = pg;
    return 0;
}

int CompleteSgInfo(SgInfo* sg, int reduced) {
    if (!sg->Lattice) sg->Lattice = LatticeP();
    // Lattice translations are added only when LatticeTrState is -1.
    if (sg->LatticeTrState == -1 && AddLatticeTr(sg, sg->Lattice) < 0) return -1;
    // Moving the origin by V turns each translation into Tr - R·V + V modulo 12. For example, a
    // twofold on z with Tr 0 and V (3,0,0) gives R·V (-3,0,0) and Tr (6,0,0).
    if (!TrIsZero(sg->ShiftVec)) {
        const int* V = sg->ShiftVec;
        for (int i = 0; i < sg->ListCount; ++i) {
            SeitzMx& e = sg->ListSeitzMx[i];
            int rv[3];
            MxVec(e.Rot, V, rv);
            for (int c = 0; c < 3; ++c) e.Tr[c] = ModPositive(e.Tr[c] - rv[c] + V[c], 12);
        }
        // An implied inversion at the origin becomes an explicit inversion with translation 2V.
        // The group is then recorded as centric off the origin.
        if (sg->CentricCode == -1) {
            SeitzMx inv = {{-1, 0, 0, 0, -1, 0, 0, 0, -1},
                           {ModPositive(2 * V[0], 12), ModPositive(2 * V[1], 12), ModPositive(2 * V[2], 12)}};
            if (AddSMx(sg, &inv) < 0) return -1;
            sg->CentricCode = 0;
            sg->InvOffOrigin = 1;
        }
    }
    if (sg->ListCount > SgMaxList) {
        RecordSgError(sg, "Internal Error: CompleteSgInfo()");
        return -1;
    }
    if (sg->ListCount > 1 && SortList(sg) < 0) return -1;
    // Without reduced, the function returns after sorting. Orders, generators, Hall symbol, table
    // row and centring matrix are all left unset.
    if (reduced) {
        RemoveLatticeTr(sg);
        if (RemoveInversion(sg) < 0) return -1;
        TidyTranslations(sg);
        if (sg->ListCount > 1 && SortList(sg) < 0) return -1;
    } else {
        return 0;
    }
    // For example, 4 listed operations with an implied inversion and a lattice of 2 translation
    // vectors give OrderPoint 8 and OrderWithLattice 16.
    sg->OrderPoint = sg->ListCount * (sg->CentricCode == -1 ? 2 : 1);
    sg->OrderWithLattice = sg->OrderPoint * sg->Lattice->nTrVector;

    // Generators are derived only when none were given.
    if (sg->GeneratorCount == 0 && DerivePointGroup(sg) < 0) {
        RecordSgError(sg, "Error: Can't build generator list");
        return -1;
    }
    // A group that came from a table row is checked against the row's symbol below;
    // any other group is checked by reading its symbol back, so that a symbol naming
    // another group is never reported.
    const bool check = sg->TableRow == nullptr;
    // Up to 216 origin shifts in twelfths are tried per axis, in the order 0, 1, -1, 2, -2, 3. The
    // loop stops at the first one BuildHSym accepts (and, when checked, that reads back as the
    // same group). A negative result stops it too.
    static const int trial[6] = {0, 1, -1, 2, -2, 3};
    int built = 0;
    for (int x = 0; x < 6 && built == 0; ++x)
        for (int y = 0; y < 6 && built == 0; ++y)
            for (int z = 0; z < 6 && built == 0; ++z) {
                int V[3] = {trial[x], trial[y], trial[z]};
                built = BuildHSym(sg, V);
                if (built == 1 && check && !HallNamesGroup(sg)) built = 0;
            }
    if (built < 0) return -1;
    if (built == 0) {
        // The notation cannot name this group with its generators: no Hall symbol.
        sg->HallSymbol[0] = '\0';
    } else if (sg->TableRow) {
        if (!HallMatchesRow(sg, sg->TableRow)) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "Internal Error: Input/Output HallSymbol mismatch: %s <> %s",
                          sg->TableRow->HallSymbol, sg->HallSymbol);
            RecordSgError(sg, msg);
            return -1;
        }
    } else {
        // An exact match with a row's Hall symbol is tried first. Otherwise rows whose symbol
        // carries an origin shift are rebuilt at that shift.
        for (const TabSgNameRow* row = TabSgName; row->HallSymbol[0]; ++row)
            if (std::strcmp(row->HallSymbol, sg->HallSymbol) == 0) {
                sg->TableRow = row;
                break;
            }
        if (!sg->TableRow)
            for (const TabSgNameRow* row = TabSgName; row->HallSymbol[0]; ++row) {
                if (!std::strchr(row->HallSymbol, '(')) continue;
                char saved[sizeof sg->HallSymbol];
                std::memcpy(saved, sg->HallSymbol, sizeof saved);
                if (!HallMatchesRow(sg, row)) continue;
                // A rebuilt symbol that matches the row but does not read back as this group is
                // discarded. The symbol built before is restored.
                if (HallNamesGroup(sg)) {
                    sg->TableRow = row;
                    break;
                }
                std::memcpy(sg->HallSymbol, saved, sizeof saved);
            }
    }
    // The centring matrix follows the lattice code. For R, S and T it also depends on the unique
    // axis: R with unique axis 'x', for instance, has no matrix and is reported as an illegal
    // lattice.
    int lat = sg->Lattice->Code, ua = sg->UniqueAxisChar;
    const int* cm = nullptr;
    switch (lat) {
        case 'P': cm = CMxP; break;
        case 'A': cm = CMxA; break;
        case 'B': cm = CMxB; break;
        case 'C': cm = CMxC; break;
        case 'I': cm = CMxI; break;
        case 'F': cm = CMxF; break;
        case 'R': cm = (ua == 0 || ua == 'z') ? CMxR1 : ua == 'y' ? CMxR2 : nullptr; break;
        case 'S': cm = (ua == 0 || ua == 'y') ? CMxS1 : ua == 'x' ? CMxS2 : nullptr; break;
        case 'T': cm = (ua == 0 || ua == 'x') ? CMxT1 : ua == 'z' ? CMxT2 : nullptr; break;
    }
    if (!cm) {
        RecordSgError(sg, "Internal Error: Illegal lattice code");
        return -1;
    }
    sg->CentringMx = cm;
    return 0;
}
