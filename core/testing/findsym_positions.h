// The new-cell positions a symmetry-search log refers to, for tests and fuzz
// targets of the log reader: returns n positions of two atoms (Na1 and Cl1 in
// turn) and makes room for exactly cap unique atoms in data set 1.
#pragma once

#include <cstdlib>
#include <vector>

#include "core/cellexp.h"  // CellSites
#include "core/xtal.h"
#include "core/textutil.h"  // copytext

inline CellSites findsympositions(int n, int cap) {
    inat[2].reset(static_cast<AtomSite*>(std::calloc(2, sizeof(AtomSite))));
    copytext(inat[2][0].label, "Na1");
    inat[2][0].type = 11;
    copytext(inat[2][1].label, "Cl1");
    inat[2][1].type = 17;
    CellSites cell(std::size_t(n), CellAtom{});
    for (int k = 0; k < n; ++k) {
        cell[std::size_t(k)].source = 1 + k % 2;
        cell[std::size_t(k)].xyz[0] = k / 10.0;
        cell[std::size_t(k)].xyz[1] = 0.5;
    }
    inat[1].reset(static_cast<AtomSite*>(std::calloc(std::size_t(cap), sizeof(AtomSite))));
    maxatnew = cap;
    natnew = 0;
    return cell;
}
