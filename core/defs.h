// Tables and constants filled once at start-up: display names and default
// extensions of the structure-file formats, the position tolerance, the
// degree-to-radian factor, the sound switch and the text-window font record.
#pragma once

// The integer naming a structure-file format for import and export (0..26; 0..25
// have a name and an extension).
using FormatCode = int;
constexpr int kNumFormats = 26;

inline char fmtname[kNumFormats][16];
inline char fmtext[kNumFormats][5];
inline FormatCode ifmt = 0;

inline double postol = 0;    // coincidence tolerance of positions
inline double degtorad = 0;  // 3.1415927 / 180: the program's own pi, not the exact one
inline int soundon = 0;      // the beeps sound while this is 1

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

inline FontRec textfont;  // text windows
inline int listfontsize = 0;  // points of the list font (0: the built-in size)

void initdefs();

