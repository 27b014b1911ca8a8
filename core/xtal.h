// The structure data of the one open document: two data sets (original and
// transformed), their atom arrays, the unit-cell position blocks and the record
// that every reader hands to the import finishing.
//
// All of it is program-wide static data without constructors: it starts
// zero-filled, is reset by resetset, zero-filled again by cleardata and filled by
// the readers, dialogs and transformations.
#pragma once

#include <cstddef>

// Fixed capacities of the records (the run-time limits maxsym and maxdsets are
// set by the defaults and never exceed these).
constexpr int kMaxSym = 192;      // operator lines and matrices per data set
constexpr int kMaxDataSets = 100; // data-set names kept from one import file
constexpr int kMaxOcc = 10;       // occupants of one site
constexpr int kSymLineLen = 32;   // one operator line with its NUL

struct CrystalDataSet {
    char hmsymbol[40];    // Hermann-Mauguin symbol, may end in ":1", ":2", ":H", ":R"
    char hallsymbol[40];  // Hall symbol; also the lookup buffer of the space-group set-up
    char sgnumtext[32];   // number text, "%d" plus ":" and the setting extension
    char pgschoen[6];     // Schoenflies point-group symbol
    char pgsymbol[6];     // H-M point-group symbol, bar written as B
    char symline[kMaxSym][kSymLineLen]; // operator text lines
    char lattice[4];      // "P".."R", or "-P".. for a centrosymmetric lattice
    int sgnumber;         // 1..230, 0 when unknown
    int axestype;         // 1 tric .. 7 cubic, 8 unit Cartesian; 0 until derived
    int acentric;         // 0: centrosymmetric, list completed by inversion
    int rhombaxes;        // 1: trigonal on rhombohedral axes
    int nmat;             // matrices built from the lines
    int latcode;          // 1 P, 2 A, 3 B, 4 C, 5 F, 6 I, 7 R
    int nsymline;         // lines in use
    int matvalid;         // rot/trans hold the matrices of the current lines
    int symsource;        // 0 hmsymbol, 1 hallsymbol, 2 sgnumtext
    int nonperiodic[3];   // no lattice translation along a, b, c
    int cartesian;        // carries Cartesian symmetry text
    int pgfound;          // point group found by the analysis
    int invoffset;        // inversion centre off the origin
    int nmatall;          // matrices after completion by inversion
    int symkind;          // 0 none, 1 from a symbol, 4 custom lines
    int uniqueaxis;       // monoclinic unique axis: 0 b, 1 a, 2 c
    int volchoice;        // monoclinic table choice of the symbol lookup
    int pgnumber;         // point group 1..32
    int sglistentry;      // entry chosen in the space-group list
    double cell[6];       // a, b, c (angstrom); alpha, beta, gamma (radians)
    // Rotation parts stored column by column: row i, column j of operator k is
    // rot[k][j][i]. Always reach them through rotm().
    double rot[kMaxSym][3][3];
    double trans[3][kMaxSym]; // translation component i of operator k: trans[i][k]
    double recip[12];     // a*, b*, c*, cos alpha*.., a*2, b*2, c*2, a*b*, a*c*, b*c*

    double& rotm(int op, int row, int col) { return rot[op][col][row]; }
    double rotm(int op, int row, int col) const { return rot[op][col][row]; }
};

struct SiteOccupant {
    char label[8];
    double sof;       // site occupancy factor
    double charge;
    int orig;         // 1-based input atom it came from
    int scatno;       // scattering number, 0 when none given
    int elemidx;      // work index of the ICSD writers and the full-cell transformation
    int type;         // atom type number
    char element[8];  // element symbol
};

struct AtomSite {
    double xyz[3];
    double tfiso;
    double tfaniso[6];   // 11, 22, 33, 12, 13, 23
    double vec[3];
    double veclen;
    double radius;
    int type;            // element number as a rule; <= 0 unknown
    int nocc;            // 1..10
    int tftype;          // ORTEP numbering, -1 none
    int nmerged;
    int mult;
    int tfform;
    int drawattr[9];
    int hasvec;
    char label[7];
    char typesym[9];
    SiteOccupant occ[kMaxOcc];
    double scatwork;
};

struct CellAtom {
    double xyz[3];
    double vec[3];
    double veclen;
    int source;
    int symop;
    int nmerged;
    int type;
    int hasvec;
};

struct ImportHeader {
    char hmsymbol[40];
    char hallsymbol[40];
    char sgnumtext[32];
    char pgschoen[6];
    char pgsymbol[6];
    char lattice[2];
    char title[80];
    int sgnumber;
    int axestype;
    int acentric;
    int rhombaxes;   // 0 not given, 1 hexagonal axes, 2 rhombohedral axes
    int latcode;
    int aux1;
    int invoffset;
    int uniqueaxis;
    int pgnumber;
    double cell[6];  // angles in degrees
    bool cellfound;
    bool hasops;
    bool hascartmat;
    int molkind;
    int cartsym;
    int aux2;
    int nonperiodic[3];
    char carttext[128];
    double cartmat[3][3];
    double carttrans[3];
};

// Run-time limits, set by the defaults.
inline int maxsym = 0;
inline int maxdsets = 0;

inline CrystalDataSet xtal[2];
inline int iset = 0;     // current data set
inline int iatsel = 0;   // selected row of the atom list or operator list

// Atom arrays: [0] input atoms, [1] new atoms, [2] working copy of the input atoms.
inline AtomSite* inat[3] = {nullptr, nullptr, nullptr};
inline int natin = 0, maxatin = 0;
inline int natnew = 0, maxatnew = 0;

inline CellAtom* cellat = nullptr;
inline int natcell = 0, maxatcell = 0;
inline CellAtom* newcellat = nullptr;
inline int natnewcell = 0, maxnewcellat = 0;

inline char title[81];
inline char carttext[256];
inline char elemsym[3];
inline bool pdbcif = false;
// PDB SCALE record: three translations U1..U3, then the 3x3 matrix in xmat order.
inline double pdbscale[12];
inline char impsets[kMaxDataSets + 1][32];  // slot n for data set n, 1-based
inline int nimpsets = 0;

// Atom count and capacity of data set s (0 input, 1 new).
inline int& natoms(int s) { return s == 0 ? natin : natnew; }
inline int& maxatoms(int s) { return s == 0 ? maxatin : maxatnew; }
