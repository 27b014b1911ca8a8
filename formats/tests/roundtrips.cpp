#include "roundtrips.h"
#include "core/textutil.h"  // copytext

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/testing/structure.h"  // makestructure
#include "core/transform.h"           // transatoms
#include "core/transform_settings.h"  // xmat, xmatinv, mattrans, pretrans, posttrans
#include "core/xtal.h"

namespace {

void labels() {
    for (int i = 0; i < natoms(0); ++i) copytext(inat[0][i].occ[0].label, inat[0][i].label);
}

void isou(int i, double u) {
    inat[0][i].tftype = 10;
    inat[0][i].tfiso = u;
}

}  // namespace

void makenacl() {
    makestructure(5.6402, 5.6402, 5.6402, 90, 90, 90, "F m -3 m", {{"Na", 0, 0, 0}, {"Cl", 0.5, 0.5, 0.5}});
    labels();
}

// Anisotropic U on a general position, a partly occupied general position and
// a partly occupied atom on the inversion centre.
void makep21c() {
    makestructure(5.1, 6.2, 7.3, 90, 101.5, 90, "P 1 21/c 1",
                  {{"Fe", 0.1, 0.2, 0.3}, {"O1", 0.35, 0.15, 0.05}, {"Mn", 0, 0, 0}});
    labels();
    AtomSite& fe = inat[0][0];
    fe.tftype = 8;
    const double u[6] = {0.011, 0.012, 0.013, 0.001, 0.002, 0.003};
    std::copy(u, u + 6, fe.tfaniso);
    isou(1, 0.02);
    inat[0][1].occ[0].sof = 0.3725;
    isou(2, 0.015);
    inat[0][2].occ[0].sof = 0.5;
}

void makeapatite() {
    makestructure(9.3973, 9.3973, 6.8782, 90, 90, 120, "P 63/m",
                  {{"Ca1", 1.0 / 3, 2.0 / 3, 0.001}, {"Ca2", 0.2415, 0.0071, 0.25}, {"P", 0.3982, 0.3689, 0.25},
                   {"O1", 0.3268, 0.485, 0.25}, {"O2", 0.588, 0.4667, 0.25}, {"O3", 0.3416, 0.2568, 0.0704},
                   {"F", 0, 0, 0.25}});
    labels();
    for (int i = 0; i < natoms(0); ++i) isou(i, 0.01);
}

// C 2/c as a list of its 8 operators, centring and inversion written out,
// beside the lattice letter C: the set a reader leaves from a file that lists
// every operator.
void makec2cops() {
    makestructure(4.653, 3.41, 5.108, 90, 99.4833, 90, "C 1 2/c 1", {{"Cu", 0.25, 0.25, 0}, {"O", 0, 0.4184, 0.25}});
    labels();
    CrystalDataSet& d = xtal[0];
    static const char* const ops[] = {"X,Y,Z; ", "-X,Y,1/2-Z; ", "-X,-Y,-Z; ", "X,-Y,1/2+Z; ",
                                      "1/2+X,1/2+Y,Z; ", "1/2-X,1/2+Y,1/2-Z; ", "1/2-X,1/2-Y,-Z; ",
                                      "1/2+X,1/2-Y,1/2+Z; "};
    d.symkind = 4;
    d.nsymline = 8;
    for (int i = 0; i < 8; ++i) copytext(d.symline[i], ops[i]);
    d.latcode = 4;
    d.acentric = 1;
    d.matvalid = 0;
    inat[0][1].occ[0].sof = 0.9;
}

void makep1() {
    makestructure(5.0, 6.0, 7.0, 80, 85, 95, "P 1", {{"C1", 0.1, 0.2, 0.3}, {"O1", 0.4, 0.5, 0.6}});
    labels();
    inat[0][1].occ[0].sof = 0.8;
}

void makecorundum() {
    makestructure(4.759, 4.759, 12.991, 90, 90, 120, "R -3 c", {{"Al", 0, 0, 0.3522}, {"O", 0.3064, 0, 0.25}});
    labels();
    isou(0, 0.004);
    isou(1, 0.005);
    inat[0][1].occ[0].sof = 0.95;
}

void makereverse() {
    makestructure(3.97, 3.97, 28.59, 90, 90, 120, nullptr, {{"Sr1", 0, 0, 0}, {"Bi2", 0, 0, 0.226}});
    labels();
    CrystalDataSet& d = xtal[0];
    static const char* const rotations[] = {"X,Y,Z",   "-Y,X-Y,Z",  "-X+Y,-X,Z", "Y,X,-Z",   "X-Y,-Y,-Z", "-X,-X+Y,-Z",
                                            "-X,-Y,-Z", "Y,-X+Y,-Z", "X-Y,X,-Z",  "-Y,-X,Z", "-X+Y,Y,Z",  "X,X-Y,Z"};
    static const char* const centrings[][3] = {{"", "", ""}, {"+1/3", "+2/3", "+1/3"}, {"+2/3", "+1/3", "+2/3"}};
    d.nsymline = 0;
    for (const auto& t : centrings)
        for (const char* r : rotations) {
            std::string line, part;
            int c = 0;
            for (const char* p = r;; ++p) {
                if (*p == ',' || *p == '\0') {
                    line += part + t[c++] + (*p ? "," : "; ");
                    part.clear();
                    if (!*p) break;
                } else {
                    part += *p;
                }
            }
            copytext(d.symline[d.nsymline++], line.c_str());
        }
    copytext(d.hmsymbol, "R -3 m");
    d.symkind = SymCustom;
    d.latcode = LatP;
    copytext(d.lattice, "P");
    d.acentric = 1;
    d.invoffset = 0;
    d.matvalid = 0;
}

void makenewaxes(const std::string& listing) {
    makep21c();
    xtal[1] = xtal[0];
    xtal[1].matvalid = 0;
    const double m[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::memcpy(xmat, m, sizeof xmat);
    std::memcpy(xmatinv, m, sizeof xmatinv);
    xmatinv[0][0] = 0.5;
    for (int c = 0; c < 3; ++c) mattrans[c] = pretrans[c] = posttrans[c] = 0;
    listedrun(listing.c_str(), [&] { return transatoms(doc, xfsettings); });
}
