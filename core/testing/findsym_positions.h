// The new-cell positions a symmetry-search log refers to, for tests and fuzz
// targets of the log reader: n positions of two atoms (Na1 and Cl1 in turn) of
// a working copy; the log gives at most one unique atom for each position.
#pragma once

#include <cstdlib>
#include <vector>

#include "core/cellexp.h"  // CellSites
#include "core/xtal.h"
#include "core/textutil.h"  // copytext

struct FindsymPositions {
    AtomList work;  // the atoms the positions were made from
    CellSites cell;
};

inline FindsymPositions findsympositions(int n) {
    FindsymPositions p;
    p.work.assign(2, AtomSite{});
    copytext(p.work[0].label, "Na1");
    p.work[0].type = 11;
    copytext(p.work[1].label, "Cl1");
    p.work[1].type = 17;
    p.cell.assign(std::size_t(n), CellAtom{});
    for (int k = 0; k < n; ++k) {
        p.cell[std::size_t(k)].source = 1 + k % 2;
        p.cell[std::size_t(k)].xyz[0] = k / 10.0;
        p.cell[std::size_t(k)].xyz[1] = 0.5;
    }
    inat[1].clear();
    return p;
}
