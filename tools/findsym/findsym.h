// findsym: the symmetry finder that the full-cell transformation runs. It reads the
// positions of a cell from "findsym.in" (given on standard input), finds the space
// group with spglib and writes "findsym.log": the space group, the origin, the cell
// and one atom per symmetry orbit, in the standard setting that the program's own
// space-group table uses.
//
// Input, one item per line (CR, LF, CR LF and LF CR each end a line):
//   1  title (any text, ignored)
//   2  tolerance in angstroms (>= 0)
//   3  "2": the cell follows as a, b, c, alpha, beta, gamma
//   4  a b c alpha beta gamma (angstroms, degrees)
//   5-7  the unit matrix, one row per line (the positions are given in this cell)
//   8  number of positions N (>= 1)
//   then N whole-number atom types, any number per line (20 as written), and N lines
//   "x y z" of fractional coordinates. Blank lines between the types and positions
//   and at the end are skipped; anything else that does not fit is an error.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace findsym {

using Vec3 = std::array<double, 3>;

struct FindsymInput {
    double tolerance = 0;             // angstroms, as given
    std::array<double, 6> cell{};     // a, b, c, alpha, beta, gamma (degrees)
    std::vector<int> types;           // one per position
    std::vector<Vec3> positions;      // fractional coordinates as given
};

// One symmetry orbit of the input positions.
struct WyckoffSite {
    int atom = 0;             // 1-based input position of the orbit's first atom
    int multiplicity = 0;     // positions of the orbit in the reported cell
    char letter = 'a';        // Wyckoff letter
    std::string sitesym;      // site symmetry, e.g. "m-3m"
    Vec3 xyz{};               // that atom in the reported cell and setting, in [0, 1)
};

struct FindsymResult {
    int number = 0;                // space-group number
    int setting = 0;               // 1..530, row of the settings table
    std::string symbol;            // e.g. "Fd-3m"
    std::string schoenflies;       // e.g. "Oh^7"
    std::string hallsymbol;        // e.g. "-F 4vw 2vw 3"
    double symprec = 0;            // tolerance used, angstroms
    Vec3 origin{};                 // standard origin in the reported cell's fractions, in [0, 1)
    std::array<double, 6> cell{};  // reported cell: a, b, c, alpha, beta, gamma (degrees)
    std::vector<WyckoffSite> sites;
};

// Reads the input text. On failure returns false with a message naming the line.
bool parseinput(std::string_view text, FindsymInput& in, std::string& err);

// Finds the symmetry of the parsed input. On failure returns false with a message.
bool findsymmetry(const FindsymInput& in, FindsymResult& out, std::string& err);

// The log text. Each orbit's line gives the atom's coordinates plus the origin, so
// that subtracting the "Origin at" values gives the coordinates in the standard setting.
std::string formatlog(const FindsymInput& in, const FindsymResult& res);

// The whole run: input text to the log file at logpath. Returns true on success;
// on failure returns false with a message, and no log file is left behind.
bool runfindsym(std::string_view input, const std::string& logpath, std::string& err);

}  // namespace findsym
