// Tables and constants filled once at start-up: display names and default
// extensions of the structure-file formats, the position tolerance, the
// degree-to-radian factor, the sound switch and the text-window font record.
#pragma once

#include <iterator>

#include "core/constants.h"  // kProgDegree
#include "core/statename.h"

// The integer naming a structure-file format for import and export (0..26; 0..25
// have a name and an extension). The codes are kept in settings and menus, so
// their numbers never change.
using FormatCode = int;
enum FileFormat : FormatCode {
    FmtFree = 0,          // free-form input (.inp)
    FmtFdat = 1,          // CCDC FDAT
    FmtShelx = 2,         // SHELX
    FmtCif = 3,           // CIF and mmCIF
    FmtDbws = 4,          // DBWS control file
    FmtLhpm = 5,          // LHPM control file
    FmtIcsdRetrieve = 6,  // ICSD RETRIEVE
    FmtIcsdCanSnd = 7,    // ICSD CAN/SND
    FmtIcsdOriginal = 8,  // ICSD Original
    FmtOrtep = 9,         // ORTEP instructions
    FmtXtlview = 10,      // XTLVIEW
    FmtRietan = 11,       // RIETAN
    FmtGsas = 12,         // GSAS experiment file
    FmtAmc = 13,          // American Mineralogist database
    FmtFullprof = 14,     // FULLPROF control file
    FmtPdb = 15,          // PDB
    FmtMolyx = 16,        // MOLYX
    FmtMot = 17,          // .MOT (no reader)
    FmtOnx = 18,          // .ONX
    FmtIcsdFindit = 19,   // ICSD FINDIT
    FmtRavel = 20,        // Ravel ATOMS input
    FmtWien2k = 21,       // WIEN2K
    FmtIza = 22,          // IZA zeolite files
    FmtFchk = 23,         // .FCHK (no reader)
    FmtLog = 24,          // .LOG (no reader)
    FmtAdf = 25,          // .ADF (no reader)
};
constexpr int kNumFormats = 26;

// The built-in display name and default extension of each format, row n for
// code n. (fmtname and fmtext below start from them; the extensions can be
// changed by the settings.)
struct FormatName {
    FileFormat code;
    const char* name;
    const char* ext;
};
inline constexpr FormatName kFormatNames[kNumFormats] = {
    {FmtFree, "FreeForm (.INP)", ".inp"},       {FmtFdat, "CCDC FDAT", ".fdt"},
    {FmtShelx, "SHELX-93", ".ins"},             {FmtCif, "CIF", ".cif"},
    {FmtDbws, "DBWS", ".dbw"},                  {FmtLhpm, "LHPM", ".lhp"},
    {FmtIcsdRetrieve, "ICSD-RETRIEVE", ".ret"}, {FmtIcsdCanSnd, "ICSD-CAN/SND", ".cry"},
    {FmtIcsdOriginal, "ICSD-Original", ".ret"}, {FmtOrtep, "ORTEP", ".ort"},
    {FmtXtlview, "XTLVIEW", ".xtl"},            {FmtRietan, "RIETAN", ".xyz"},
    {FmtGsas, "GSAS", ".exp"},                  {FmtAmc, "Am Mineral", ".amc"},
    {FmtFullprof, "FULLPROF", ".pcr"},          {FmtPdb, "PDB", ".pdb"},
    {FmtMolyx, "MOLYX", ".str"},                {FmtMot, "ORNIVEX (.MOT)", ".mot"},
    {FmtOnx, "ORNIVEX (.ONX)", ".onx"},         {FmtIcsdFindit, "ICSD-FINDIT", ".fnd"},
    {FmtRavel, "Ravel ATOMS", ".inp"},          {FmtWien2k, "WIEN2K", ".stw"},
    {FmtIza, "IZA (zeolites)", ".iza"},         {FmtFchk, "GAUSSIAN .FCHK", ".fch"},
    {FmtLog, "GAUSSIAN .LOG", ".log"},          {FmtAdf, "ADF .ADF", ".adf"},
};
constexpr bool rowsincodeorder() {
    for (int i = 0; i < kNumFormats; ++i)
        if (kFormatNames[i].code != i) return false;
    return true;
}
static_assert(rowsincodeorder(), "kFormatNames: row n is code n");

// The name of format code as its dialogs show it; "" for a code outside the table.
constexpr const char* formatname(int code) {
    return code >= 0 && code < kNumFormats ? kFormatNames[code].name : "";
}

// The file extension of each format's import chooser, a dot and at most three
// characters: a settings record that the import options dialog sets
// (setimpext) and the settings archive keeps. initdefs gives each format the
// extension of its row in kFormatNames.
struct FormatExtensions {
    char ext[kNumFormats][5];
    char (&operator[](int code))[5] { return ext[code]; }
    const char (&operator[](int code) const)[5] { return ext[code]; }
    auto begin() { return std::begin(ext); }
    auto end() { return std::end(ext); }
    auto begin() const { return std::begin(ext); }
    auto end() const { return std::end(ext); }
};
inline FormatExtensions fmtext;
// The format in use: of the import that runs, of the last export.
TESSARO_STATENAME inline FileFormat ifmt = FmtFree;

inline constexpr double postol = 0.0005;  // coincidence tolerance of positions
// The program's degree in radians (3.1415927 / 180: the program's own pi, not
// the exact one), a constant under the name the angle code has always used.
inline constexpr double degtorad = kProgDegree;

// The program's font record.
struct FontRec {
    int size;          // points; negative: a character height
    int weight;        // in tens: 40 normal
    int italic;
    int underline;
    int strikeout;
    char face[64];
    char fixedface[64]; // fixed-pitch fallback face
    int fgcolour;       // packed (rgbpack)
    int bgcolour;
    int reserved;       // carried by the settings archive only
};

// The font of the text windows of a first start: Courier New (Courier where
// a fixed pitch is needed), 10 pixels high, normal weight, black on white.
FontRec textfontdefaults();
// The font of the text windows, a settings record that the settings archive
// keeps; the window code hands it to what changes it (fontdefaults, the font
// dialog).
inline FontRec textfont = textfontdefaults();
inline int listfontsize = 0;  // points of the list font (0: the built-in size)

void initdefs();

