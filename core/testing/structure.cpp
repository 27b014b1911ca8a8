#include "core/testing/structure.h"

#include "core/build.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/textutil.h"  // copytext

void makestructure(double a, double b, double c, double al, double be, double ga,
                   const char* hmsymbol, std::initializer_list<TestAtom> atoms) {
    if (structuredefaults) {
        structuredefaults();
    } else {
        cleardata(doc);
        iset = 0;
    }
    resetset(doc, 0);
    CrystalDataSet& d = xtal[0];
    const double v[6] = {a, b, c, al * degtorad, be * degtorad, ga * degtorad};
    for (int i = 0; i < 6; ++i) d.cell[i] = v[i];
    axesfromcell(xtal[iset]);
    allocinat(doc, int(atoms.size()));
    for (const TestAtom& t : atoms) {
        AtomSite s{};
        copytext(s.label, t.label);
        s.xyz[0] = t.x;
        s.xyz[1] = t.y;
        s.xyz[2] = t.z;
        s.nocc = 1;
        s.occ[0].sof = 1;
        s.tftype = -1;
        addinat(doc, s, t.label, "", ImportOptions{});
    }
    if (hmsymbol) {
        copytext(d.hmsymbol, hmsymbol);
        assignsg(xtal[iset], 0);
    }
}
