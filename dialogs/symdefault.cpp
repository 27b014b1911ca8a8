// Space group P1 as the default symmetry of a data set.
#include "dialogs/symdefault.h"

#include "core/helpers.h"  // copytext

void setp1(CrystalDataSet& d) {
    d.sglistentry = 1;
    copytext(d.hmsymbol, "P1");
    copytext(d.pgsymbol, "1");
    copytext(d.pgschoen, "C1");
    d.latcode = 1;
    copytext(d.lattice, "P");
    d.acentric = 1;
    d.nsymline = 1;
    copytext(d.symline[0], "X,Y,Z;");
    d.matvalid = 0;
    d.symkind = 1;
}
