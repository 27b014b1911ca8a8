// The three-atom structure that the main window's tests show: cell 5 5 5 with
// right angles in P m -3 m; Na at the origin with Uiso 0.019, Cl at the body centre without
// a temperature factor, M1 at 1/4 1/4 1/4 with betas 0.01 (type 0) shared by two
// occupants of 0.5 and 0.25.
#pragma once

#include "core/testing/structure.h"
#include "core/xtal.h"

inline void makemainfixture() {
    makestructure(5, 5, 5, 90, 90, 90, "P m -3 m",
                  {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}, {"M1", 0.25, 0.25, 0.25}});
    AtomSite* a = inat[0].data();
    a[0].type = 11;
    a[0].tftype = 10;
    a[0].tfiso = 0.019;
    a[1].type = 17;
    a[1].tftype = -1;
    a[2].type = 26;
    a[2].tftype = 0;
    for (int k = 0; k < 6; ++k) a[2].tfaniso[k] = k < 3 ? 0.01 : 0.0;
    a[2].nocc = 2;
    a[2].occ[0].sof = 0.5;
    a[2].occ[1].sof = 0.25;
}
