#include "docfixture.h"
#include "core/textutil.h"  // copytext

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/build.h"
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/helpers.h"
#include "core/powder_settings.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "diffraction/settings.h"
#include "formats/owndata.h"
#include "shell/defaults.h"

namespace {

void setcell(int s, double a, double b, double c, double al, double be, double ga) {
    const double v[6] = {a, b, c, al * degtorad, be * degtorad, ga * degtorad};
    std::memcpy(xtal[s].cell, v, sizeof v);
}

AtomSite site(const char* label, int type, const char* element, double x, double y, double z) {
    AtomSite a{};
    copytext(a.label, label);
    a.type = type;
    a.xyz[0] = x;
    a.xyz[1] = y;
    a.xyz[2] = z;
    a.nocc = 1;
    a.tftype = -1;
    copytext(a.occ[0].label, label);
    copytext(a.occ[0].element, element);
    a.occ[0].sof = 1;
    a.occ[0].type = type;
    a.occ[0].scatno = type;
    a.occ[0].orig = 1;
    return a;
}

void setatoms(const AtomSite* atoms, int n) {
    inat[0].assign(atoms, atoms + n);
    for (int i = 0; i < n; ++i) inat[0][i].occ[0].orig = i + 1;
}

void spacegroup(const char* hm) {
    iset = 0;
    axesfromcell(xtal[iset]);
    copytext(xtal[0].hmsymbol, hm);
    assignsg(xtal[iset], 0);
}

}  // namespace

void cleardocument() {
    cleardata(doc);
    std::memset(xmat, 0, sizeof xmat);
    std::memset(pretrans, 0, sizeof pretrans);
    std::memset(mattrans, 0, sizeof mattrans);
    std::memset(posttrans, 0, sizeof posttrans);
    xftol = findsymtol = 0;
    trlisting = tfuform = xfmode = newsymopt = 0;
    tfkind = TfKindNone;
    inpfields = FieldsPlain;
    thetamax = vscale = fwhm = linewid = tthmax = tthmin = prangle = prifac = 0;
    xlambda = imax = betaint = defb = prfact = prfilm = prlam = 0;
    powout = powgraph = anode = radkind = prgrid = prlevel = prfitwin = lastpat = prrad = 0;
    std::memset(praxis, 0, sizeof praxis);
}

void makedocument() {
    setdefaults();
    tfkind = TfKindNone;
    tfuform = 0;
    inpfields = FieldsPlain;
    resetset(doc, 0);
    title = "Round trip: a document that uses every line";
    setcell(0, 5.1, 6.2, 7.3, 90, 97.5, 90);
    spacegroup("P 1 21/c 1");

    AtomSite a[3];
    a[0] = site("Si 1", 14, "Si", 0.125, 0.25, 0.375);
    a[0].nocc = 3;
    a[0].occ[0].sof = 0.5;
    a[0].occ[1] = a[0].occ[0];
    copytext(a[0].occ[1].label, "Al1");
    copytext(a[0].occ[1].element, "Al");
    a[0].occ[1].sof = 0.3;
    a[0].occ[1].type = 13;
    a[0].occ[1].charge = 3;
    a[0].occ[2] = a[0].occ[0];
    copytext(a[0].occ[2].label, "Ge1");
    copytext(a[0].occ[2].element, "Ge");
    a[0].occ[2].sof = 0.2;
    a[0].occ[2].type = 32;
    a[0].occ[2].scatno = 32;
    a[0].tftype = 8;
    const double u[6] = {0.011, 0.012, 0.013, 0.001, -0.002, 0.003};
    std::memcpy(a[0].tfaniso, u, sizeof u);
    copytext(a[0].typesym, "Si4+");
    a[1] = site("", 8, "O", 0.5, 0.625, 0.75);
    a[1].nocc = 0;
    a[1].tftype = 6;
    a[1].tfiso = 1.25;
    a[2] = site("O2", 8, "O", 0.9, 0.1, 0.2);
    copytext(a[2].typesym, "O2-");
    a[2].hasvec = 1;
    a[2].vec[0] = 0.1;
    a[2].vec[1] = -0.2;
    a[2].vec[2] = 0.3;
    a[2].veclen = 2.5;
    setatoms(a, 3);

    CrystalDataSet& d = xtal[1];
    setcell(1, 9, 9, 9, 90, 90, 90);
    d.symkind = 4;
    d.nsymline = 2;
    copytext(d.symline[0], "x, y, z");
    copytext(d.symline[1], "-x, 1/2+y, 1/2 - z; ");
    d.acentric = 1;
    d.latcode = 1;
    copytext(d.lattice, "P");
    d.axestype = 1;
    d.cartesian = 1;
    d.nonperiodic[1] = 1;
    d.sgnumber = 4;
    copytext(d.pgsymbol, "2");
    copytext(d.sgnumtext, "4");
    std::string cart;
    for (int i = 0; i < 12; ++i) cart += "C" + std::to_string(i) + " 1 0 0 ";
    cart.resize(120, 'x');
    copytext(carttext, cart.c_str());

    const double m[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}};
    std::memcpy(xmat, m, sizeof m);
    pretrans[0] = 0.5;
    mattrans[1] = 0.25;
    posttrans[2] = -0.125;
    xftol = 0.3;
    trlisting = 0;
    tfuform = 1;
    inpfields = FieldsExtended;
    xfmode = 1;
    newsymopt = 1;
    findsymtol = 0.0005;
    thetamax = 55;
    vscale = 1.5;
    fwhm = 0.2;
    linewid = 2;
    tthmax = 120;
    tthmin = 5;
    prangle = 25;
    prifac = 3;
    xlambda = 1.790260;
    imax = 900;
    betaint = 1.25;
    defb = 0.75;
    prfact = 2;
    prfilm = 80;
    prlam = 0.5;
    powout = 1;
    powgraph = 1;
    anode = 3;
    radkind = 1;
    prgrid = 1;
    praxis[0] = 2;
    praxis[1] = 0;
    praxis[2] = 1;
    prlevel = 2;
    prfitwin = 1;
    lastpat = 1;
    prrad = 2;
}

void makegismondine() {
    setdefaults();
    tfkind = TfKindNone;
    tfuform = 0;
    inpfields = FieldsPlain;
    resetset(doc, 0);
    title = "Gismondine from IZA";
    setcell(0, 9.843, 10.023, 10.616, 90, 90, 92.417);
    spacegroup("P 1 1 21/a");
    struct Row {
        const char* label;
        const char* el;
        int z;
        double x, y, zz, b, occ;
    };
    static const Row rows[] = {
        {"CA", "Ca", 20, 0.3537, 0.7192, 0.0764, 1.39, 0.92},
        {"SI1", "Si", 14, 0.18142, 0.4147, 0.11288, 0.55, 1},
        {"SI2", "Si", 14, 0.16038, 0.9082, 0.87012, 0.48, 1},
        {"SI3", "Si", 14, 0.16921, 0.09656, 0.11329, 0.32, 0.2},
        {"AL2", "Al", 13, 0.149, 0.59053, 0.8669, 0.52, 1},
        {"O1", "O", 8, 0.9996, 0.0787, 0.1562, 1.74, 1},
        {"O2", "O", 8, 0.2125, 0.2624, 0.0763, 1.85, 1},
        {"O3", "O", 8, 0.0254, 0.4361, 0.1485, 0.99, 1},
        {"O4", "O", 8, 0.3037, 0.245, 0.4027, 1.48, 1},
        {"O5", "O", 8, 0.2136, 0.9994, 0.9861, 0.85, 1},
        {"O6", "O", 8, 0.2595, 0.0449, 0.2437, 0.82, 1},
        {"O7", "O", 8, 0.2777, 0.4645, 0.2288, 0.91, 1},
        {"O8", "O", 8, 0.2253, 0.5107, 0.9944, 1.21, 1},
        {"H2O1", "O", 8, 0.5023, 0.2596, 0.1048, 2.22, 0.88},
        {"H2O2", "O", 8, 0.541, 0.5914, 0.1262, 3.62, 1},
        {"H2O3", "O", 8, 0.502, 0.9113, 0.1174, 2.13, 0.95},
        {"H2O4", "O", 8, 0.2306, 0.7732, 0.2369, 7.72, 0.61},
        {"H2O5", "O", 8, 0.4028, 0.7407, 0.318, 4.11, 0.48},
        {"H2O6", "O", 8, 0.1326, 0.762, 0.1794, 17.25, 0.4},
    };
    AtomSite a[19];
    for (int i = 0; i < 19; ++i) {
        const Row& r = rows[i];
        a[i] = site(r.label, r.z, r.el, r.x, r.y, r.zz);
        a[i].tftype = 6;
        a[i].tfiso = r.b;
        a[i].occ[0].sof = r.occ;
    }
    // SI3 shares its site with AL1.
    a[3].nocc = 2;
    SiteOccupant& al = a[3].occ[1];
    al = a[3].occ[0];
    copytext(al.label, "AL1");
    copytext(al.element, "Al");
    al.type = al.scatno = 13;
    al.sof = 0.8;
    setatoms(a, 19);
}

void makesic() {
    setdefaults();
    tfkind = TfKindNone;
    tfuform = 0;
    inpfields = FieldsPlain;
    resetset(doc, 0);
    title = "Silicon carbide";
    setcell(0, 4.358, 4.358, 4.358, 90, 90, 90);
    spacegroup("F -4 3 m");
    AtomSite a[2] = {site("Si", 14, "Si", 0, 0, 0), site("C", 6, "C", 0.25, 0.25, 0.25)};
    for (AtomSite& s : a) {
        s.tftype = 10;
        s.tfiso = 0.005;
    }
    setatoms(a, 2);
}

void makelarge(int n) {
    setdefaults();
    tfkind = TfKindNone;
    tfuform = 0;
    inpfields = FieldsPlain;
    resetset(doc, 0);
    title = "Large document";
    setcell(0, 50, 60, 70, 90, 101, 90);
    spacegroup("P 1 21/c 1");
    inat[0].resize(n);
    for (int i = 0; i < n; ++i) {
        std::string lab = "A" + std::to_string(i % 100000);
        AtomSite s = site(lab.c_str(), 26, "Fe", (i % 97) / 97.0, (i % 89) / 89.0, (i % 83) / 83.0);
        s.nocc = 3;
        s.occ[1] = s.occ[0];
        copytext(s.occ[1].element, "Ni");
        s.occ[2] = s.occ[0];
        copytext(s.occ[2].element, "Co");
        s.occ[0].sof = 0.5;
        s.occ[1].sof = s.occ[2].sof = 0.25;
        s.tftype = 8;
        s.tfaniso[0] = s.tfaniso[1] = s.tfaniso[2] = 0.01;
        s.occ[0].orig = i + 1;
        inat[0][i] = s;
    }
    inat[0].resize(n);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spill(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
