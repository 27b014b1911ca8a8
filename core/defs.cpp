#include "core/defs.h"

#include "core/helpers.h"

namespace {

const char* const kNames[kNumFormats] = {
    "FreeForm (.INP)", "CCDC FDAT",      "SHELX-93",      "CIF",
    "DBWS",            "LHPM",           "ICSD-RETRIEVE", "ICSD-CAN/SND",
    "ICSD-Original",   "ORTEP",          "XTLVIEW",       "RIETAN",
    "GSAS",            "Am Mineral",     "FULLPROF",      "PDB",
    "MOLYX",           "ORNIVEX (.MOT)", "ORNIVEX (.ONX)", "ICSD-FINDIT",
    "Ravel ATOMS",     "WIEN2K",         "IZA (zeolites)", "GAUSSIAN .FCHK",
    "GAUSSIAN .LOG",   "ADF .ADF"};

const char* const kExts[kNumFormats] = {
    ".inp", ".fdt", ".ins", ".cif", ".dbw", ".lhp", ".ret", ".cry", ".ret",
    ".ort", ".xtl", ".xyz", ".exp", ".amc", ".pcr", ".pdb", ".str", ".mot",
    ".onx", ".fnd", ".inp", ".stw", ".iza", ".fch", ".log", ".adf"};

}  // namespace

void initdefs() {
    for (int i = 0; i < kNumFormats; ++i) {
        copytext(fmtname[i], kNames[i]);
        copytext(fmtext[i], kExts[i]);
    }
    postol = 0.0005;
    degtorad = 3.1415927 / 180.0;
    soundon = 1;

    textfont = FontRec{};
    textfont.size = -10;
    textfont.weight = 40;
    copytext(textfont.face, "Courier New");
    copytext(textfont.fixedface, "Courier");
    textfont.fgcolour = rgbpack(0, 0, 0);
    textfont.bgcolour = rgbpack(255, 255, 255);
}
