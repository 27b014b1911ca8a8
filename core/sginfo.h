// The space-group library: the table of the 530 standard settings, the Hall-symbol
// parser, lists of Seitz matrices closed into groups, the analysis of a group
// (crystal system, point group, generators, Hall symbol), the text form of
// symmetry operators, and reflection conditions and equivalents.
//
// The library never shows a message and keeps no state of its own. A routine
// that fails records its text in the error record of the SgInfo it works on
// (SgInfo::Error; the routines that take no SgInfo take an SgError) and returns
// a failure value; the first text recorded stays until the caller clears it.
// Translations inside the library are integers in twelfths of a cell edge, kept
// in 0..11.
//
// Typical use:
//
//   SgInfo sg;
//   if (MakeSgInfo(&sg, "P 21/c", 0, 0, 1) == 0) {
//       ... sg.ListSeitzMx[0 .. sg.ListCount-1], sg.TableRow, sg.HallSymbol ...
//   } else {
//       ... show sg.Error.text ...
//   }
//   FreeSgInfo(&sg);   // always, whatever MakeSgInfo returned
//
// A lookup returns its result in the SgInfo record and never writes into a data
// set: the services of core/sgservices.h copy what a data set takes from it.
#pragma once

#include <string>

#include "core/powder_settings.h"  // PowderSettings, ReflectionList

// ---------------------------------------------------------------------------
// Records

// One symmetry operation: x' = Rot x + Tr/12. Rot in row order (Rot[3*row+col]).
struct SeitzMx {
    int Rot[9];
    int Tr[3];   // twelfths, 0..11 in every list
};

// Analysis of a rotation part (GetRotMxInfo).
struct RotMxInfo {
    int AxisDir[3];   // axis direction, such as 0 0 1 or 1 1 1
    int RotOrder;     // 1,2,3,4,6; -1 inversion, -2 mirror, -3,-4,-6; 0 not crystallographic
    int Sense;        // 0 equals the table matrix, 1 its inverse
    int RefAxisChar;  // 'x', 'y', 'z', or 'o'
    int DirCode;      // '.', '=', '\'', '"', '|', '\\' or '*'
};

// A lattice type: letter, number of centring vectors (the zero vector first) and the
// vectors in twelfths.
struct LatticeTr {
    int Code;         // 'P', 'A', 'B', 'C', 'I', 'R', 'S', 'T', 'F'
    int nTrVector;
    int TrVector[4][3];
};

// One row of the rotation table of Hall's notation: order, axis direction, axis
// symbol ('.' identity, '=' principal, '"', '\'', '|', '\\', '*'), matrix for the z
// reference axis (turned to x and y by the threefold along 1 1 1).
struct HallRotMx {
    int Order;
    int Dir[3];
    int DirCode;
    int Mx[9];
};

// One row of the symbol table.
struct TabSgNameRow {
    const char* HallSymbol;  // " P 2y"; "-P 2ab 2bc"; empty in the end row
    int SgNumber;            // 1..230
    const char* Extension;   // setting code: "", "b", "c1", "1cab", "H", "R", ...
    const char* SgLabels;    // "P_2 = P_1_2_1"
};

constexpr int SgMaxList = 192;       // capacity of the operation lists

// The error record of a run of library calls: the first error text they met
// (empty while none failed).
struct SgError {
    std::string text;

    void record(const char* t) {
        if (text.empty()) text = t;
    }
    bool failed() const { return !text.empty(); }
    void clear() { text.clear(); }
};
constexpr int MaxLenHallSymbol = 39;

// A space group under construction or completed. The record owns its two lists
// (AllocSgInfoLists / MakeSgInfo allocate them, FreeSgInfo releases them); do not copy
// a record that holds lists. After MakeSgInfo with reduced 1: ListSeitzMx holds one
// representative per lattice translation (only the proper operations when
// CentricCode is -1), TableRow the setting's row (null for a setting not in the
// table), HallSymbol the Hall symbol built from the operations, XtalSystem,
// UniqueAxisChar, CentricCode and InvOffOrigin the analysis.
struct SgInfo {
    int GenMode = 0;              // always 0: the list holds every operation
    int CentricCode = 0;          // 0 none; 1 inversion listed; -1 implied (proper ops only)
    int InvOffOrigin = 0;         // the group holds an inversion centre off the origin
    const LatticeTr* Lattice = nullptr;
    int LatticeTrState = 0;       // 0 none added, 1 added, -1 must still be added
    int ShiftVec[3] = {0, 0, 0};  // origin shift in twelfths
    int ListCount = 0;
    int ListCapacity = 0;
    SeitzMx* ListSeitzMx = nullptr;      // owned; released by FreeSgInfo
    RotMxInfo* ListRotMxInfo = nullptr;  // parallel to ListSeitzMx
    int OrderWithLattice = 0;
    int OrderPoint = 0;
    int XtalSystem = 0;           // 0 unknown, 1 tric, 2 mono, 3 ortho, 4 tetra, 5 trig, 6 hex, 7 cubic
    int UniqueAxisChar = 0;       // 'x', 'y', 'z' or 0
    int UniqueAxisDir = 0;        // DirCode of the unique axis
    int ExtraCode = 0;            // 0 unknown, 1 enantiomorphic, 2 obverse, 3 reverse
    int PointGroupCode = 0;       // point-group number 1..32 once derived
    int GeneratorCount = 0;
    int GeneratorIndex[4] = {0, 0, 0, 0};
    char HallSymbol[MaxLenHallSymbol + 1] = {};
    const TabSgNameRow* TableRow = nullptr;
    const int* CentringMx = nullptr;     // 3x3, row order, in twelfths
    // The first error that the calls on this record met; ClearSgInfo keeps it.
    // The reflection routines, which read the group through a const record,
    // record theirs here too.
    mutable SgError Error;
};

// Crystal systems.
enum {
    XS_Unknown = 0, XS_Triclinic, XS_Monoclinic, XS_Orthorhombic, XS_Tetragonal,
    XS_Trigonal, XS_Hexagonal, XS_Cubic
};

// ---------------------------------------------------------------------------
// Tables (core/sgtable.cpp is generated by scripts/gen_sgtable.py)

extern const TabSgNameRow TabSgName[];        // 530 rows, then a row with an empty Hall symbol
extern const char* const SchoenfliesTab[230]; // "C1^1" .. "Oh^10", by number - 1
extern const LatticeTr LatticeInfo[9];        // P A B C I R S T F
extern const HallRotMx HallRotMxTab[12];
extern const char* const AxisChoiceCodes[24];

// ---------------------------------------------------------------------------
// Errors

// Records text as the error of the record sg unless it holds one already.
void RecordSgError(const SgInfo* sg, const char* text);

// ---------------------------------------------------------------------------
// Symbol table and Hall symbols

// Builds the group of a symbol. kind 0 Hermann-Mauguin or Schoenflies symbol, 1 Hall
// symbol, 2 number text (kinds 0 and 2 are looked up in TabSgName with the table
// choice "I" when volchoice is non-zero, else "A"). reduced 1 leaves one
// representative per lattice translation and, for an inversion at the origin, only
// the proper operations, and completes the analysis; reduced 0 keeps the whole group.
// Returns 0, or -1 with sg->Error set. Release the lists with FreeSgInfo afterwards.
int MakeSgInfo(SgInfo* sg, const char* symbol, int kind, int volchoice, int reduced);
// The row that a symbol (with an optional ":" setting code) names, or null.
// tablechoice: 0, ' ' or 'A' (unique axis b assumed), '1' or 'I' (unique axis c).
// A corrupt table is recorded in err when given.
const TabSgNameRow* LookupTabSgName(const char* symbol, int tablechoice, SgError* err = nullptr);
// Parses a Hall symbol into the list of sg. Returns the characters consumed, or -1
// with sg->Error set.
int ReadHallSymbol(const char* hsym, SgInfo* sg);
// Resets every field of the record but its error; the lists stay allocated and
// become empty.
void ClearSgInfo(SgInfo* sg);
// Allocates both lists with the given capacity (after releasing old ones); -1 when
// out of memory (nothing recorded).
int AllocSgInfoLists(SgInfo* sg, int capacity);
// Releases both lists; safe on a record without lists.
void FreeSgInfo(SgInfo* sg);
// Splits a setting code: origin choice ' ', '1' or '2'; cell choice ' ', '1', '2' or
// '3'; hexagonal/rhombohedral code ' ', 'H' or 'R'; axis code ("" or one of
// AxisChoiceCodes, mapped). Returns 0, or -1 when text is left over.
int SplitSgExtension(const char* ext, char* origin, char* cell, char* hexrh, char axis[8]);
// Case-insensitive match of label form `form` (1, 2, ...) of a row with the input.
int MatchSgLabel(int sgnumber, const char* labels, int form, const char* input);

// ---------------------------------------------------------------------------
// Seitz-matrix lists and completion

int Add2ListSeitzMx(SgInfo* sg, const SeitzMx* smx);
int AddInversion(SgInfo* sg);
int AddLatticeTr(SgInfo* sg, const LatticeTr* lt);
// The lattice type of a letter (P A B C I R S T F), or null.
const LatticeTr* LatticeFromCode(int letter);
// Lattice code of the data set's latcode numbering: 1 P .. 7 R, 8 S, 9 T.
const LatticeTr* LatticeFromLatcode(int latcode);
int GetRotMxInfo(const int Rot[9], RotMxInfo* info);
int CompleteSgInfo(SgInfo* sg, int reduced);
void SortSgInfoList(SgInfo* sg);
int FindXtalSystem(SgInfo* sg);
int DerivePointGroup(SgInfo* sg);
// Hall symbol of the group with the origin moved by shift (twelfths): 1 built,
// 0 not expressible there, -1 error.
int BuildHSym(SgInfo* sg, const int shift[3]);

// Small helpers.
int ModPositive(int a, int b);
int DeterminantRotMx(const int R[9]);
int TraceRotMx(const int R[9]);
void SeitzMxMultiply(const SeitzMx* a, const SeitzMx* b, SeitzMx* ab); // a applied after b
void RotMxAdjugate(const int R[9], int adj[9]);

// ---------------------------------------------------------------------------
// Operator text

// Parses "x,y,z"-style text; translations in units of 1/tbase, 0..tbase-1.
// Returns 0, or -1 (no message).
int ParseSymXYZ(const char* text, SeitzMx* smx, int tbase);
// Writes an operation as text. Without a buffer an internal one of 80 characters is
// used (overwritten by the next call). Returns the text, or null (recorded in
// err when given) when it does not fit.
// The program's form: RTMx2XYZ(&smx, 1, 12, 0, 1, 0, ",", nullptr, 0) gives
// "1/2+X,1/2+Y,Z".
const char* RTMx2XYZ(const SeitzMx* smx, int rbase, int tbase, int decimal, int trfirst,
                     int lowercase, const char* separator, char* buffer, int bufsize,
                     SgError* err = nullptr);
// value/base as "1/2" (or decimal ".5"); null (recorded in err when given) when it
// does not fit.
const char* FormatFraction(int value, int base, int decimal, char* buffer, int bufsize,
                           SgError* err = nullptr);

// ---------------------------------------------------------------------------
// Reflections (on a group built with reduced 1)

struct SgEquivHkl {
    int h, k, l;
    int phase;   // twelfths
};
constexpr int SgMaxEquiv = 24;

void HklMinima(const SgInfo* sg, int kmax, int lmax, int* minh, int* mink, int* minl);
// 0 allowed, else the absence code (negative: through the implied inversion).
// restriction, when given, receives the phase restriction (twelfths) or -1.
int HklAbsent(const SgInfo* sg, int h, int k, int l, int* restriction);
// Multiplicity (twice the number of Friedel pairs), 0 after an error. equiv, when
// given, receives up to SgMaxEquiv triples.
int HklEquiv(const SgInfo* sg, SgEquivHkl* equiv, int h, int k, int l);
// Lists the unique allowed reflections of a cell (angles in radians) up to the
// index maxima, within the angle and list limit of the powder settings s
// (thetamax, maxrefl, the first wavelength), by descending d-spacing. The
// wavelengths of the list are left to the caller.
ReflectionList Simple_hklList(const SgInfo* sg, const double cell[6], const PowderSettings& s, int hmax, int kmax,
                              int lmax);
