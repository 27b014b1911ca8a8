// The field table: every reader over the real files of the tests (the
// readers' data and the files of other projects' test suites beside them, and
// files the writers write), each numeric field of sampled atom lines, cell
// lines and symmetry lines changed in turn: replaced by each of 26 texts that
// are odd numbers or no numbers and, in fixed columns, by blanks; and each
// line cut after each of its fields. The judge compares what the reader
// returns for the changed file with what it returns for the original, with no
// rule of the program: either the file is refused with a note that names the
// field, its text or the atom, or the changed atom is left out with a note
// that names its label and the field, or it is kept with the value the format
// gives that text (every number the atom holds an affine function of the
// field's value, the same over all the texts and the original), while every
// other atom and the header stay as they were. A missing field is read only
// where the format gives it a value (an optional trailing field, a blank
// Fortran field).
//
// What the table knows of each format is the layout of its lines (where the
// fields stand, what they are called, which may be left out), written here
// from the formats' definitions, never from the readers. The readers run as
// the import runs them, under the default import options, answering each
// question as a user who accepts the first data set and goes on.
//
// Faults of readers that another change mends are listed as pending below,
// one entry per reader and field with a file that shows it: the table stays
// green while they show, and fails when one no longer does, so that the list
// is emptied as they are mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/defs.h"
#include "core/import_options.h"  // importoptions
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"  // makestructure
#include "core/textutil.h"           // copytext
#include "core/transform_settings.h" // xfsettings
#include "core/xtal.h"
#include "docfixture.h"  // slurp
#include "formats/export.h"       // exportfile
#include "formats/formattable.h"  // formattraits
#include "formats/importkit.h"    // finishrecord
#include "formats/options.h"      // ExportOptions
#include "formats/readrecord.h"
#include "importfixture.h"

namespace {

// ------------------------------------------------------------------ texts

enum class FtTextKind { Number, Fraction, Su, DExponent, None };

struct FtText {
    const char* text;
    FtTextKind kind;
    double value;
};

// The 26 texts of the number-texts table: nine numbers of some form,
// seventeen that are none.
const FtText kFtTexts[] = {
    {"1/4", FtTextKind::Fraction, 0.25},   {"0,25", FtTextKind::None, 0},      {"1.2.3", FtTextKind::None, 0},
    {"1e-2", FtTextKind::Number, 0.01},    {"+.5", FtTextKind::Number, 0.5},   {".5(3)", FtTextKind::Su, 0.5},
    {"5.(3)", FtTextKind::Su, 5.0},        {"NaN", FtTextKind::None, 0},       {"inf", FtTextKind::None, 0},
    {"0x10", FtTextKind::None, 0},         {"1d-1", FtTextKind::DExponent, 0.1}, {"2/0", FtTextKind::None, 0},
    {"1//4", FtTextKind::None, 0},         {".", FtTextKind::None, 0},         {"?", FtTextKind::None, 0},
    {"1e", FtTextKind::None, 0},           {"-", FtTextKind::None, 0},         {"1e+", FtTextKind::None, 0},
    {"--1", FtTextKind::None, 0},          {"0.25x", FtTextKind::None, 0},     {"1e999", FtTextKind::None, 0},
    {"-nan", FtTextKind::None, 0},         {"Infinity", FtTextKind::None, 0},  {"0x1p3", FtTextKind::None, 0},
    {"e5", FtTextKind::None, 0},           {"-1/4", FtTextKind::Fraction, -0.25},
};
static_assert(std::size(kFtTexts) == 26);

// ------------------------------------------------------------------ the layout of a file

enum class FtKind {
    Real,     // a real number the reader takes
    Integer,  // a whole number the reader takes
    Unused,   // a number the format has there and the reader may pass over
    Text,     // a word the reader takes (a symbol, a label): never changed, but missing after a cut
};

// One field of a record: where its text stands and what the format makes of it.
struct FtField {
    std::string name;           // "x", or names separated by '|': the first is the field's, all may name it
    std::size_t begin = 0;      // its characters in the text
    std::size_t end = 0;
    std::size_t room = 0;       // fixed columns: where its columns begin (a value is put right-aligned)
    FtKind kind = FtKind::Real;
    bool fixed = false;         // fixed columns: a blank is a value, and a value must fit the columns
    bool optional = false;      // the format gives a value to the field missing (cut or blank)
    bool fractions = false;     // p/q is a number here
    bool fortran = false;       // Fortran rules: D exponents, implied decimals
    int decimals = 0;           // Fortran: the decimals of a number written without a point
    bool occupancy = false;     // a negative value is no occupancy
    bool shelx = false;         // SHELX: 10 m + p beyond 5 is a code (m 1: p fixed), a negative U rides
    bool nonlinear = false;     // the value read is no affine function of the text's (a cosine for an angle)
    bool labelpart = false;     // part of the atom's label (an ICSD atom number): the note names the label changed
    std::vector<std::string> defaults;  // texts the format reads as "not given" (CIF "." and "?")
    int entry = -1;             // an operator's number: its matrix entry (row * 4 + column, 3 the translation)
    double scale = 1, offset = 0;  // ... which is scale * value + offset
    bool nocut = false;         // no cut after it (inside an operator's component, or its last)
};

// A record: an atom (its line or lines), a cell line, or a symmetry line.
struct FtRecord {
    enum Kind { Atom, Cell, Symmetry };
    Kind kind = Atom;
    std::size_t begin = 0, end = 0;  // its text, without the line end after it
    std::vector<FtField> fields;     // in the order they stand
    bool cutwhole = false;           // a cut removes the rest of the record, not only of the line
    bool bysymmetry = false;         // a cell the crystal system completes: a value it fixes may stay
    bool nocuts = false;             // words other than the fields follow on the line: no cuts
    bool alternative = false;        // an atom of a disorder group (CIF): its occupancy and place tell
                                     // which groups are alternatives of one another
    std::string label;               // the atom as the file names it ("" when unknown)
    bool textop = false;             // an operator written as text in opbegin..opend
    std::size_t opbegin = 0, opend = 0;
    std::size_t cutto = 0;           // a cut ends here, not at the line's end (an operator in quotes)
};

using FtModel = std::vector<FtRecord> (*)(const std::string& text);

struct FtLine {
    std::size_t begin, end;  // without the line end
};

std::vector<FtLine> ftlines(const std::string& t) {
    std::vector<FtLine> out;
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t j = i;
        while (j < t.size() && t[j] != '\n' && t[j] != '\r') ++j;
        out.push_back({i, j});
        if (j < t.size() && t[j] == '\r' && j + 1 < t.size() && t[j + 1] == '\n') ++j;
        i = j + 1;
    }
    return out;
}

struct FtTok {
    std::size_t b, e;
};

// The words of t[from, to), separated by any character of seps.
std::vector<FtTok> ftwords(const std::string& t, std::size_t from, std::size_t to, const char* seps = " \t") {
    std::vector<FtTok> out;
    std::size_t i = from;
    while (i < to) {
        while (i < to && std::strchr(seps, t[i])) ++i;
        if (i >= to) break;
        std::size_t j = i;
        while (j < to && !std::strchr(seps, t[j])) ++j;
        out.push_back({i, j});
        i = j;
    }
    return out;
}

std::string fttext(const std::string& t, const FtTok& k) { return t.substr(k.b, k.e - k.b); }
std::string fttext(const std::string& t, const FtLine& l) { return t.substr(l.begin, l.end - l.begin); }

bool ftstarts(const std::string& t, std::size_t at, const char* word, bool nocase = true) {
    for (std::size_t k = 0; word[k]; ++k) {
        if (at + k >= t.size()) return false;
        const char a = t[at + k], b = word[k];
        if (nocase ? std::toupper(static_cast<unsigned char>(a)) != std::toupper(static_cast<unsigned char>(b)) : a != b)
            return false;
    }
    return true;
}

// A field of blank-separated words.
FtField ftfree(const FtTok& k, const std::string& name, FtKind kind = FtKind::Real) {
    FtField f;
    f.name = name;
    f.begin = k.b;
    f.end = k.e;
    f.room = k.b;
    f.kind = kind;
    return f;
}

// A field in fixed columns from..from+width-1 (from 1) of the line; false
// when the line ends before them.
bool ftcols(const FtLine& l, int from, int width, const std::string& name, FtField& f, FtKind kind = FtKind::Real) {
    const std::size_t b = l.begin + std::size_t(from - 1);
    if (b >= l.end) return false;
    f = FtField{};
    f.name = name;
    f.room = b;
    f.begin = b;
    f.end = std::min(l.end, b + std::size_t(width));
    f.fixed = true;
    f.kind = kind;
    return true;
}

// Whether a word is a number as the files write them (the table's own
// reading: a sign, digits and a point, an exponent, an uncertainty, p/q).
bool ftnumeric(const std::string& w) {
    if (w.empty()) return false;
    std::string s = w.substr(0, w.find('('));
    if (s.empty()) return false;
    char* end = nullptr;
    const std::size_t slash = s.find('/');
    if (slash != std::string::npos) {
        std::strtod(s.substr(0, slash).c_str(), &end);
        return slash > 0 && s.find_first_not_of("+-0123456789.") == slash &&
               s.substr(slash + 1).find_first_not_of("0123456789") == std::string::npos && slash + 1 < s.size();
    }
    if (s.find_first_not_of("+-0123456789.eEdD") != std::string::npos) return false;
    if (s.find_first_of("0123456789") == std::string::npos) return false;
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'e';
    std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

// ------------------------------------------------------------------ operators

// The table's own reading of an operator written as text ("-x+1/2, y, z";
// blanks, quotes and what follows a ";" aside): three components, each a sum
// of terms of signs, a decimal number or p/q and a letter x, y or z, the
// number or the letter left out; false when it reads none.
bool ftop(const std::string& text, double m[3][4]) {
    std::string s;
    for (char c : text.substr(0, text.find(';')))
        if (c != ' ' && c != '\t' && c != '\'' && c != '"') s += c;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = 0;
    std::size_t i = 0;
    for (int r = 0; r < 3; ++r) {
        if (r > 0) {
            if (i >= s.size() || s[i] != ',') return false;
            ++i;
        }
        bool any = false;
        while (i < s.size() && s[i] != ',') {
            double sign = 1;
            bool signed_ = false;
            while (i < s.size() && (s[i] == '+' || s[i] == '-')) {
                if (s[i] == '-') sign = -sign;
                signed_ = true;
                ++i;
            }
            if (any && !signed_) return false;
            std::size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            double value = 1;
            const bool number = j > i;
            if (number) {
                const std::string digits = s.substr(i, j - i);
                if (digits.find_first_of("0123456789") == std::string::npos || digits.find('.') != digits.rfind('.'))
                    return false;
                value = std::strtod(digits.c_str(), nullptr);
                i = j;
                if (i < s.size() && s[i] == '/') {
                    j = ++i;
                    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                    if (j == i) return false;
                    const double q = std::strtod(s.substr(i, j - i).c_str(), nullptr);
                    if (q == 0) return false;
                    value /= q;
                    i = j;
                }
                if (i < s.size() && s[i] == '*') ++i;
            }
            const char letter = i < s.size() ? char(std::tolower(static_cast<unsigned char>(s[i]))) : 0;
            if (letter == 'x' || letter == 'y' || letter == 'z') {
                m[r][letter - 'x'] += sign * value;
                ++i;
            } else if (number) {
                m[r][3] += sign * value;
            } else {
                return false;
            }
            any = true;
        }
        if (!any) return false;
    }
    if (i != s.size()) return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m[r][c])) return false;
    return true;
}

// Whether two operators are the same: their rotations, and their
// translations to within 0.01 apart from whole cells (a translation is some
// twelfths of a cell, written to a few decimals).
bool ftsameop(const double a[3][4], const double b[3][4]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > 1e-9) return false;
        const double d = a[r][3] - b[r][3];
        if (std::fabs(d - std::nearbyint(d)) > 0.01) return false;
    }
    return true;
}

std::string ftoptext(const double m[3][4]) {
    std::string s;
    for (int r = 0; r < 3; ++r) {
        if (r) s += ", ";
        for (int c = 0; c < 4; ++c) {
            char b[32];
            std::snprintf(b, sizeof b, "%s%.6g", c ? " " : "", m[r][c]);
            s += b;
        }
    }
    return s;
}

const char kFtOpName[] = "symmetry|operator|SYMM|SYM|OPER|symop";

// An operator written as text in t[b, e): each component a text field a cut
// may follow (not the last), each number in it that stands alone (a
// translation) a field of its own; false when it has no three components.
bool ftopfields(const std::string& t, std::size_t b, std::size_t e, FtRecord& r) {
    r.kind = FtRecord::Symmetry;
    r.textop = true;
    r.opbegin = b;
    r.opend = e;
    const std::vector<FtTok> comps = ftwords(t, b, e, ",");
    if (comps.size() != 3) return false;
    for (std::size_t c = 0; c < 3; ++c) {
        FtTok k = comps[c];
        while (k.b < k.e && (t[k.b] == ' ' || t[k.b] == '\t')) ++k.b;
        while (k.e > k.b && (t[k.e - 1] == ' ' || t[k.e - 1] == '\t')) --k.e;
        if (k.b == k.e) return false;
        FtField f = ftfree(k, kFtOpName, FtKind::Text);
        f.nocut = c == 2;
        r.fields.push_back(f);
        for (std::size_t i = k.b; i < k.e;) {
            if (!std::isdigit(static_cast<unsigned char>(t[i])) && t[i] != '.') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < k.e && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.' || t[j] == '/')) ++j;
            std::size_t after = j;
            while (after < k.e && (t[after] == ' ' || t[after] == '*')) ++after;
            if (after >= k.e || !std::isalpha(static_cast<unsigned char>(t[after]))) {
                FtField n = ftfree({i, j}, kFtOpName);
                n.fractions = true;
                n.nocut = true;
                n.entry = int(c) * 4 + 3;
                r.fields.push_back(n);
            }
            i = j;
        }
    }
    return true;
}

// A number of an operator given as numbers: entry, value scale * number + offset.
FtField ftopnumber(FtField f, int entry, double scale = 1, double offset = 0) {
    f.name = kFtOpName;
    f.entry = entry;
    f.scale = scale;
    f.offset = offset;
    return f;
}

// ------------------------------------------------------------------ the formats' layouts

// SHELX instructions: a line whose first word is one of them is no atom.
const char* const kShelxWords[] = {
    "TITL", "CELL", "ZERR", "LATT", "SYMM", "SFAC", "UNIT", "DISP", "LAUE", "REM",  "MORE", "TIME", "END",
    "HKLF", "OMIT", "SHEL", "BASF", "TWIN", "EXTI", "SWAT", "HOPE", "MERG", "SPEC", "RESI", "MOVE", "ANIS",
    "AFIX", "HFIX", "FRAG", "FEND", "EXYZ", "EADP", "EQIV", "CONN", "PART", "BIND", "FREE", "DFIX", "DANG",
    "BUMP", "SAME", "SADI", "CHIV", "FLAT", "DELU", "SIMU", "DEFS", "ISOR", "NCSY", "SUMP", "L.S.", "CGLS",
    "BLOC", "DAMP", "STIR", "WGHT", "FVAR", "BOND", "CONF", "MPLA", "RTAB", "HTAB", "LIST", "ACTA", "SIZE",
    "TEMP", "WPDB", "FMAP", "GRID", "PLAN", "MOLE", "HKL",  "ABIN", "ANSC", "ANSR", "XNPD", "WIGL", "NEUT",
    "PRIG", "RIGU", "SHEL", "STIR", "TWST", "BEDE", "LONE", "CRYS", "SPIN", "SYMM", "DELU", "ZERR", "+",
    "LAUE", "SIZE", "INIT"};

bool ftshelxword(const std::string& w) {
    std::string u;
    for (char c : w.substr(0, 4)) u += char(std::toupper(static_cast<unsigned char>(c)));
    if (!w.empty() && w[0] == '+') return true;
    for (const char* k : kShelxWords)
        if (u == k) return true;
    return false;
}

std::vector<FtRecord> ftshelx(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const FtLine& l = lines[n];
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        if (w.empty()) continue;
        const std::string first = fttext(t, w[0]);
        if (ftstarts(t, l.begin, "END", true) && first.size() == 3) break;
        if (first == "CELL" && w.size() >= 8) {
            FtRecord r;
            r.kind = FtRecord::Cell;
            r.begin = l.begin;
            r.end = l.end;
            r.fields.push_back(ftfree(w[1], "wavelength", FtKind::Unused));
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(2 + k)], kCell[k]));
            out.push_back(r);
            continue;
        }
        if (first == "SYMM" && w.size() >= 2) {
            FtRecord r;
            r.begin = l.begin;
            r.end = l.end;
            if (ftopfields(t, w[1].b, l.end, r)) out.push_back(r);
            continue;
        }
        if (ftshelxword(first) || first[0] == 'Q' || first[0] == 'q' || w.size() < 5) continue;
        if (!std::isalpha(static_cast<unsigned char>(first[0]))) continue;
        const std::string sfac = fttext(t, w[1]);
        if (sfac.find_first_not_of("0123456789") != std::string::npos) continue;
        // The words of the atom, over a continuation line ("=" at the end).
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = first;
        std::vector<FtTok> words(w.begin() + 1, w.end());
        if (fttext(t, words.back()) == "=" && n + 1 < lines.size()) {
            words.pop_back();
            const FtLine& next = lines[n + 1];
            for (const FtTok& k : ftwords(t, next.begin, next.end)) words.push_back(k);
            r.end = next.end;
            r.cutwhole = true;
            ++n;
        }
        static const char* const kNames[] = {"sfac|type", "x", "y", "z", "occupancy|sof", "U|Uiso|U11",
                                             "U22", "U33", "U23", "U13", "U12"};
        bool numbers = true;
        for (std::size_t k = 0; k < words.size() && k < 11; ++k) {
            const std::string v = fttext(t, words[k]);
            if (!ftnumeric(v)) {
                numbers = false;
                break;
            }
            FtField f = ftfree(words[k], kNames[k], k == 0 ? FtKind::Integer : FtKind::Real);
            f.shelx = true;
            // The occupancy and the displacements may be left out (11, 0.05);
            // a line that stops after U11 is an isotropic atom.
            f.optional = k >= 4 && k != 5 ? true : k == 5;
            if (k == 4) f.occupancy = true;
            r.fields.push_back(f);
        }
        if (!numbers || r.fields.size() < 4) continue;
        // Values of 5 and more are free-variable codes: the table's texts
        // stay below them.
        out.push_back(r);
    }
    return out;
}

// ---- CIF: a small tokenizer, enough for the loops of atom sites and the cell.

struct CifTok {
    std::size_t b, e;  // the value (quotes and text-field marks excluded)
    std::size_t line;  // line number
    bool quoted = false;
};

std::vector<CifTok> ciftokens(const std::string& t) {
    std::vector<CifTok> out;
    std::size_t i = 0, line = 0;
    bool linestart = true;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            ++i;
            ++line;
            linestart = true;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            linestart = false;
            continue;
        }
        if (c == '#') {
            while (i < t.size() && t[i] != '\n' && t[i] != '\r') ++i;
            continue;
        }
        if (c == ';' && linestart) {
            // A text field up to a line that begins with ';'.
            std::size_t j = i + 1, l = line;
            for (;;) {
                while (j < t.size() && t[j] != '\n') ++j;
                if (j >= t.size()) break;
                ++j;
                ++l;
                if (j < t.size() && t[j] == ';') break;
            }
            out.push_back({i + 1, std::min(j, t.size()), line, true});
            line = l;
            i = std::min(j + 1, t.size());
            linestart = false;
            continue;
        }
        linestart = false;
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < t.size() && t[j] != '\n' &&
                   !(t[j] == c && (j + 1 >= t.size() || t[j + 1] == ' ' || t[j + 1] == '\t' || t[j + 1] == '\n' ||
                                   t[j + 1] == '\r')))
                ++j;
            out.push_back({i + 1, j, line, true});
            i = j < t.size() && t[j] == c ? j + 1 : j;
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\n' && t[j] != '\r') ++j;
        out.push_back({i, j, line, false});
        i = j;
    }
    return out;
}

std::string ftlower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The CIF names of the numbers of an atom site and how they are read.
struct CifTag {
    const char* suffix;  // after "_atom_site_" or "_atom_site." (lower case)
    const char* name;    // as the table names the field
    FtKind kind;
    bool occupancy;
};
const CifTag kCifTags[] = {
    {"fract_x", "x|fract_x", FtKind::Real, false},       {"fract_y", "y|fract_y", FtKind::Real, false},
    {"fract_z", "z|fract_z", FtKind::Real, false},       {"cartn_x", "x|Cartn_x", FtKind::Real, false},
    {"cartn_y", "y|Cartn_y", FtKind::Real, false},       {"cartn_z", "z|Cartn_z", FtKind::Real, false},
    {"occupancy", "occupancy", FtKind::Real, true},      {"u_iso_or_equiv", "Uiso|U_iso_or_equiv|U", FtKind::Real, false},
    {"b_iso_or_equiv", "Biso|B_iso_or_equiv|B", FtKind::Real, false},
    {"aniso_u_11", "U11|U_11", FtKind::Real, false},     {"aniso_u_22", "U22|U_22", FtKind::Real, false},
    {"aniso_u_33", "U33|U_33", FtKind::Real, false},     {"aniso_u_12", "U12|U_12", FtKind::Real, false},
    {"aniso_u_13", "U13|U_13", FtKind::Real, false},     {"aniso_u_23", "U23|U_23", FtKind::Real, false},
    {"aniso_b_11", "B11|B_11", FtKind::Real, false},     {"aniso_b_22", "B22|B_22", FtKind::Real, false},
    {"aniso_b_33", "B33|B_33", FtKind::Real, false},     {"aniso_b_12", "B12|B_12", FtKind::Real, false},
    {"aniso_b_13", "B13|B_13", FtKind::Real, false},     {"aniso_b_23", "B23|B_23", FtKind::Real, false},
    {"u_11", "U11|U_11", FtKind::Real, false},           {"u_22", "U22|U_22", FtKind::Real, false},
    {"u_33", "U33|U_33", FtKind::Real, false},           {"u_12", "U12|U_12", FtKind::Real, false},
    {"u_13", "U13|U_13", FtKind::Real, false},           {"u_23", "U23|U_23", FtKind::Real, false},
    {"symmetry_multiplicity", "multiplicity", FtKind::Unused, false},
    {"site_symmetry_multiplicity", "multiplicity", FtKind::Unused, false},
    {"attached_hydrogens", "attached_hydrogens", FtKind::Unused, false},
};

std::vector<FtRecord> ftcif(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<CifTok> k = ciftokens(t);
    const std::vector<FtLine> lines = ftlines(t);
    auto word = [&](std::size_t i) { return t.substr(k[i].b, k[i].e - k[i].b); };
    int blocks = 0;
    static const char* const kCellTags[][2] = {
        {"_cell_length_a", "a|length_a"},      {"_cell_length_b", "b|length_b"},       {"_cell_length_c", "c|length_c"},
        {"_cell_angle_alpha", "alpha|angle_alpha"}, {"_cell_angle_beta", "beta|angle_beta"},
        {"_cell_angle_gamma", "gamma|angle_gamma"}, {"_cell.length_a", "a|length_a"},  {"_cell.length_b", "b|length_b"},
        {"_cell.length_c", "c|length_c"},      {"_cell.angle_alpha", "alpha|angle_alpha"},
        {"_cell.angle_beta", "beta|angle_beta"}, {"_cell.angle_gamma", "gamma|angle_gamma"}};
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (k[i].quoted) continue;
        const std::string w = ftlower(word(i));
        if (w.rfind("data_", 0) == 0) {
            // The first block only: the chooser's first.
            if (++blocks > 1) break;
            continue;
        }
        for (const auto& c : kCellTags)
            if (w == c[0] && i + 1 < k.size() && !k[i + 1].quoted && k[i + 1].line == k[i].line) {
                FtRecord r;
                r.kind = FtRecord::Cell;
                r.begin = lines[k[i].line].begin;
                r.end = lines[k[i].line].end;
                FtField f = ftfree({k[i + 1].b, k[i + 1].e}, c[1]);
                // An angle's default is 90 degrees; the cell of Cartesian
                // atoms (mmCIF) is none of the structure's.
                if (w.find("angle") != std::string::npos) f.defaults = {".", "?"};
                if (w.rfind("_cell.", 0) == 0) f.kind = FtKind::Unused;
                r.fields.push_back(f);
                if (ftnumeric(word(i + 1))) out.push_back(r);
            }
        if (w != "loop_") continue;
        // The loop's tags, then rows whose values stand on one line each.
        std::size_t j = i + 1;
        std::vector<std::string> tags;
        while (j < k.size() && !k[j].quoted && t[k[j].b] == '_') tags.push_back(ftlower(word(j++)));
        if (tags.empty()) continue;
        const bool atoms = tags[0].rfind("_atom_site_", 0) == 0 || tags[0].rfind("_atom_site.", 0) == 0;
        std::size_t opcol = tags.size();
        for (std::size_t c = 0; c < tags.size(); ++c)
            if (tags[c] == "_symmetry_equiv_pos_as_xyz" || tags[c] == "_space_group_symop_operation_xyz" ||
                tags[c] == "_space_group_symop.operation_xyz")
                opcol = c;
        std::size_t labelcol = tags.size();
        for (std::size_t c = 0; c < tags.size(); ++c)
            if (tags[c] == "_atom_site_label" || tags[c] == "_atom_site_aniso_label" ||
                tags[c] == "_atom_site.label_atom_id")
                labelcol = c;
        // The rows.
        std::size_t v = j;
        while (v < k.size()) {
            const std::string w0 = ftlower(word(v));
            if (!k[v].quoted && (w0 == "loop_" || w0[0] == '_' || w0.rfind("data_", 0) == 0 || w0.rfind("save_", 0) == 0))
                break;
            if (v + tags.size() > k.size()) break;
            bool oneline = true;
            for (std::size_t c = 1; c < tags.size(); ++c)
                if (k[v + c].line != k[v].line || (k[v + c].quoted && t[k[v + c].b - 1] == ';')) oneline = false;
            const bool alone = (v == 0 || k[v - 1].line != k[v].line) &&
                               (v + tags.size() >= k.size() || k[v + tags.size()].line != k[v].line);
            if (opcol < tags.size() && oneline && alone) {
                FtRecord r;
                r.begin = lines[k[v].line].begin;
                r.end = lines[k[v].line].end;
                const CifTok& op = k[v + opcol];
                r.cutto = op.e;
                if (ftopfields(t, op.b, op.e, r)) out.push_back(r);
            }
            if (atoms && oneline && alone) {
                FtRecord r;
                r.begin = lines[k[v].line].begin;
                r.end = lines[k[v].line].end;
                if (labelcol < tags.size()) r.label = word(v + labelcol);
                // A disorder group: any value but "." (none), "?" or 0.
                for (std::size_t c = 0; c < tags.size(); ++c)
                    if (tags[c] == "_atom_site_disorder_group") {
                        const std::string g = word(v + c);
                        r.alternative = !k[v + c].quoted && g != "." && g != "?" && g != "0";
                    }
                for (std::size_t c = 0; c < tags.size(); ++c) {
                    const std::string& tag = tags[c];
                    const std::string suffix = tag.substr(std::min<std::size_t>(tag.size(), 11));
                    for (const CifTag& ct : kCifTags) {
                        if (suffix != ct.suffix) continue;
                        const std::string value = word(v + c);
                        if (k[v + c].quoted || !ftnumeric(value)) break;
                        FtField f = ftfree({k[v + c].b, k[v + c].e}, std::string(ct.name) + "|" + tag, ct.kind);
                        f.occupancy = ct.occupancy;
                        // "." (not applicable) and "?" (unknown): the
                        // dictionary's default for an occupancy, no value
                        // for a displacement.
                        if (ct.occupancy || ct.kind == FtKind::Real) f.defaults = {".", "?"};
                        if (suffix.rfind("fract", 0) == 0 || suffix.rfind("cartn", 0) == 0) f.defaults.clear();
                        r.fields.push_back(f);
                        break;
                    }
                }
                if (!r.fields.empty()) out.push_back(r);
            }
            v += tags.size();
        }
        i = v - 1;
    }
    return out;
}

// ---- PDB: ATOM and HETATM records and CRYST1, in their columns.

std::vector<FtRecord> ftpdb(const std::string& t) {
    std::vector<FtRecord> out;
    for (const FtLine& l : ftlines(t)) {
        if (ftstarts(t, l.begin, "ENDMDL", false)) break;
        if (ftstarts(t, l.begin, "CRYST1", false)) {
            FtRecord r;
            r.kind = FtRecord::Cell;
            r.begin = l.begin;
            r.end = l.end;
            static const struct {
                int from, width;
                const char* name;
            } kCols[] = {{7, 9, "a"}, {16, 9, "b"}, {25, 9, "c"}, {34, 7, "alpha"}, {41, 7, "beta"}, {48, 7, "gamma"}};
            for (const auto& c : kCols) {
                FtField f;
                if (ftcols(l, c.from, c.width, c.name, f)) r.fields.push_back(f);
            }
            if (r.fields.size() == 6) out.push_back(r);
            continue;
        }
        if (!ftstarts(t, l.begin, "ATOM  ", false) && !ftstarts(t, l.begin, "HETATM", false)) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        FtField f;
        if (ftcols(l, 13, 4, "name", f)) r.label = fttext(t, FtTok{f.begin, f.end});
        static const struct {
            int from, width;
            const char* name;
            bool optional;
        } kCols[] = {{31, 8, "x|coordinate", false}, {39, 8, "y|coordinate", false}, {47, 8, "z|coordinate", false},
                     {55, 6, "occupancy", true},     {61, 6, "B|temperature", true}};
        for (const auto& c : kCols) {
            if (!ftcols(l, c.from, c.width, c.name, f)) break;
            const std::string v = t.substr(f.begin, f.end - f.begin);
            if (v.find_first_not_of(' ') == std::string::npos) break;
            f.optional = c.optional;
            f.occupancy = std::strcmp(c.name, "occupancy") == 0;
            r.fields.push_back(f);
        }
        if (r.fields.size() >= 3) out.push_back(r);
    }
    return out;
}

// ---- GSAS experiment files: the first phase's CRSn records.

std::vector<FtRecord> ftgsas(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    char digit = 0;
    for (const FtLine& l : lines)
        if (l.end - l.begin > 12 && ftstarts(t, l.begin + 8, "PNAM")) {
            digit = t[l.begin + 3];
            break;
        }
    if (!digit) return out;
    const std::string prefix = std::string("CRS") + digit;
    for (const FtLine& l : lines) {
        if (!ftstarts(t, l.begin, prefix.c_str())) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        FtField f;
        if (ftstarts(t, l.begin + 6, "ABC   ") || ftstarts(t, l.begin + 6, "ANGLES")) {
            r.kind = FtRecord::Cell;
            const bool abc = t[l.begin + 7] == 'B';
            for (int k = 0; k < 3; ++k) {
                static const char* const kAbc[] = {"a", "b", "c"}, *const kAng[] = {"alpha", "beta", "gamma"};
                if (ftcols(l, 13 + 10 * k, 10, abc ? kAbc[k] : kAng[k], f)) r.fields.push_back(f);
            }
            if (r.fields.size() == 3) out.push_back(r);
            continue;
        }
        if (!ftstarts(t, l.begin + 6, "AT") || l.end - l.begin < 12) continue;
        const char kind = char(std::toupper(static_cast<unsigned char>(t[l.begin + 11])));
        if (kind == 'A') {
            static const char* const kNames[] = {"x", "y", "z", "fraction|occupancy"};
            for (int k = 0; k < 4; ++k)
                if (ftcols(l, 23 + 10 * k, 10, kNames[k], f)) {
                    f.occupancy = k == 3;
                    r.fields.push_back(f);
                }
            if (ftcols(l, 63, 8, "label", f)) {
                r.label = fttext(t, FtTok{f.begin, f.end});
                r.label.erase(std::remove(r.label.begin(), r.label.end(), ' '), r.label.end());
                f.kind = FtKind::Text;
                f.labelpart = true;
                r.fields.push_back(f);
            }
            if (r.fields.size() == 5) out.push_back(r);
        } else if (kind == 'B') {
            static const char* const kNames[] = {"U11|Uiso|U", "U22", "U33", "U12", "U13", "U23"};
            const bool iso = l.end - l.begin >= 75 && t[l.begin + 74] == 'I';
            for (int k = 0; k < (iso ? 1 : 6); ++k)
                if (ftcols(l, 13 + 10 * k, 10, kNames[k], f)) {
                    r.fields.push_back(f);
                }
            if (!r.fields.empty()) out.push_back(r);
        }
    }
    return out;
}

// ---- FULLPROF control files: the first phase's atoms and cell.

bool ftnumbersonly(const std::string& t, std::size_t b, std::size_t e, int& count) {
    count = 0;
    for (const FtTok& k : ftwords(t, b, e)) {
        if (!ftnumeric(fttext(t, k))) return false;
        ++count;
    }
    return true;
}

std::vector<FtRecord> ftfullprof(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    // The atom lines follow the comment line that heads them ("!Atom Typ X Y
    // Z Biso Occ"), up to the next comment line; the cell line follows the
    // comment line naming a b c alpha beta gamma.
    bool atoms = false, cellnext = false, done = false;
    for (std::size_t n = 0; n < lines.size() && !done; ++n) {
        const FtLine& l = lines[n];
        const std::string s = fttext(t, l);
        if (!s.empty() && s[0] == '!') {
            std::vector<FtTok> w = ftwords(t, l.begin + 1, l.end);
            atoms = w.size() >= 7 && ftlower(fttext(t, w[0])) == "atom" && ftlower(fttext(t, w[2])) == "x";
            cellnext = s.find(" a ") != std::string::npos && s.find("alpha") != std::string::npos;
            continue;
        }
        const std::size_t hash = s.find('#');
        const std::size_t e = hash == std::string::npos ? l.end : l.begin + hash;
        if (ftstarts(t, l.begin, "SYMM ")) {
            FtRecord r;
            r.begin = l.begin;
            r.end = l.end;
            if (ftopfields(t, l.begin + 5, e, r)) out.push_back(r);
            continue;
        }
        if (cellnext) {
            int count = 0;
            cellnext = false;
            if (!ftnumbersonly(t, l.begin, e, count) || count != 6) continue;
            std::vector<FtTok> w = ftwords(t, l.begin, e);
            FtRecord r;
            r.kind = FtRecord::Cell;
            r.begin = l.begin;
            r.end = l.end;
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(k)], kCell[k]));
            out.push_back(r);
            done = true;  // the first phase's cell ends its block
            continue;
        }
        if (!atoms) continue;
        std::vector<FtTok> w = ftwords(t, l.begin, e);
        if (w.size() < 7 || ftnumeric(fttext(t, w[0])) || ftnumeric(fttext(t, w[1]))) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = fttext(t, w[0]);
        static const char* const kNames[] = {"x", "y", "z", "Biso|B", "occupancy|Occ"};
        for (int k = 0; k < 5; ++k) {
            if (!ftnumeric(fttext(t, w[std::size_t(2 + k)]))) break;
            FtField f = ftfree(w[std::size_t(2 + k)], kNames[k]);
            f.occupancy = k == 4;
            r.fields.push_back(f);
        }
        if (r.fields.size() == 5) out.push_back(r);
    }
    return out;
}

// ---- Free-form input: keyword lines, then atom lines by their FIELDS.

std::vector<FtRecord> ftfreeform(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    std::vector<std::string> layout = {"LAB", "COO"};
    std::string follow;
    bool keywords = true;
    static const char* const kKeys[] = {"FACTOR", "TITL", "CELL", "SPGP", "HALL", "SYMM", "LATT", "FORM"};
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const FtLine& l = lines[n];
        std::vector<FtTok> w = ftwords(t, l.begin, l.end, " ,\t");
        if (w.empty()) continue;
        const std::string first = ftlower(fttext(t, w[0]));
        if (keywords) {
            bool key = false;
            for (const char* k : kKeys) key = key || first.rfind(ftlower(k), 0) == 0;
            if (key) {
                if (first == "symm" && l.end > l.begin + 5) {
                    FtRecord r;
                    r.begin = l.begin;
                    r.end = l.end;
                    if (ftopfields(t, l.begin + 5, l.end, r)) out.push_back(r);
                }
                if (first.rfind("cell", 0) == 0) {
                    std::vector<FtTok> c = ftwords(t, l.begin, l.end);
                    if (c.size() >= 7) {
                        FtRecord r;
                        r.kind = FtRecord::Cell;
                        r.begin = l.begin;
                        r.end = l.end;
                        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
                        for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(c[std::size_t(k + 1)], kCell[k]));
                        out.push_back(r);
                    }
                }
                continue;
            }
            keywords = false;
        }
        if (first.rfind("fields", 0) == 0) {
            layout.clear();
            for (std::size_t k = 1; k < w.size(); ++k) {
                std::string e = fttext(t, w[k]);
                for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
                if (e == "TFB" || e.rfind("TFU", 0) == 0 || e.rfind("VEC", 0) == 0) follow = e.substr(0, 3);
                else layout.push_back(e.substr(0, 3));
            }
            continue;
        }
        if (first.rfind("default", 0) == 0) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        std::size_t at = 0;
        for (const std::string& col : layout) {
            const int width = col == "COO" || col == "RMC" || col == "FLC" ? 3 : 1;
            for (int c = 0; c < width && at < w.size(); ++c, ++at) {
                if (col == "LAB") {
                    r.label = fttext(t, w[at]);
                    continue;
                }
                if (col == "DUM") continue;
                static const char* const kXyz[] = {"x|coordinate", "y|coordinate", "z|coordinate"};
                FtField f = ftfree(w[at], col == "COO" ? kXyz[c] : col == "TYP" ? "type" : col == "RAD" ? "radius"
                                                                                   : "colour|pattern|pen",
                                   col == "COO" || col == "RAD" ? FtKind::Real : FtKind::Integer);
                f.fractions = col == "COO";
                if (col != "COO" && col != "TYP") f.kind = FtKind::Unused;
                r.fields.push_back(f);
            }
        }
        if (!follow.empty() && n + 1 < lines.size() && (follow == "TFB" || follow == "TFU")) {
            const FtLine& next = lines[n + 1];
            std::vector<FtTok> v = ftwords(t, next.begin, next.end);
            static const char* const kTf[] = {"B11|B|U11|U|temperature factor", "B22|U22", "B33|U33",
                                              "B12|U12", "B13|U13", "B23|U23"};
            for (std::size_t k = 0; k < v.size() && k < 6; ++k) {
                FtField f = ftfree(v[k], kTf[k]);
                f.optional = k >= 1;  // one value is an isotropic factor
                f.nonlinear = true;   // a second value of 0 makes the first an isotropic one
                r.fields.push_back(f);
            }
            r.end = next.end;
            ++n;
        } else if (follow == "VEC") {
            ++n;
        }
        if (!r.fields.empty()) out.push_back(r);
    }
    return out;
}

// ---- Ravel ATOMS input: cell keywords and the atom list.

std::vector<FtRecord> ftravel(const std::string& t) {
    std::vector<FtRecord> out;
    bool atoms = false;
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    for (const FtLine& l : ftlines(t)) {
        std::string s = fttext(t, l);
        const std::size_t comment = s.find_first_of("!#%");
        const std::size_t e = comment == std::string::npos ? l.end : l.begin + comment;
        if (!atoms) {
            if (ftstarts(t, l.begin, "atom")) {
                atoms = true;
                continue;
            }
            if (ftstarts(t, l.begin, "title") || ftstarts(t, l.begin, "space")) continue;
            std::vector<FtTok> w = ftwords(t, l.begin, e, " \t=,");
            for (std::size_t k = 0; k + 1 < w.size(); ++k)
                for (const char* c : kCell)
                    if (ftlower(fttext(t, w[k])) == c && ftnumeric(fttext(t, w[k + 1]))) {
                        FtRecord r;
                        r.kind = FtRecord::Cell;
                        r.begin = l.begin;
                        r.end = l.end;
                        FtField f = ftfree(w[k + 1], c);
                        f.fractions = true;
                        r.fields.push_back(f);
                        out.push_back(r);
                    }
            continue;
        }
        if (ftstarts(t, l.begin, "-----")) break;
        std::vector<FtTok> w = ftwords(t, l.begin, e);
        if (w.size() < 4 || !std::isalpha(static_cast<unsigned char>(t[w[0].b]))) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = fttext(t, w.size() > 4 ? w[4] : w[0]);
        static const char* const kXyz[] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k) {
            FtField f = ftfree(w[std::size_t(k + 1)], kXyz[k]);
            f.fractions = true;
            r.fields.push_back(f);
        }
        out.push_back(r);
    }
    return out;
}

// ---- ICSD text files: the five entry styles.

std::vector<FtRecord> fticsd(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    enum Style { None, Retrieve, Dated, Original, CanSnd, Findit } style = None;
    for (const FtLine& l : lines) {
        if (ftstarts(t, l.begin, " COL  ICSD Collection Code") && fttext(t, l).find("DATE=") != std::string::npos)
            style = Dated;
        else if (ftstarts(t, l.begin, " COL  Collection Cod") || ftstarts(t, l.begin, " COL  ICSD Collection Code"))
            style = Retrieve;
        else if (ftstarts(t, l.begin, "ID:")) style = CanSnd;
        else if (fttext(t, l).find("*** COLL") != std::string::npos) style = Original;
        else if (ftstarts(t, l.begin, "*data for")) style = Findit;
        if (style != None) break;
    }
    int entries = 0;
    enum Block { Nothing, Atoms, Aniso, Iso } block = Nothing;
    auto fraction = [](FtField f) {
        f.fractions = true;
        return f;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const FtLine& l = lines[n];
        const std::string s = fttext(t, l);
        // The first entry only (the chooser's first).
        const bool header = ((style == Retrieve || style == Dated) && ftstarts(t, l.begin, " COL")) ||
                            (style == CanSnd && ftstarts(t, l.begin, "ID:")) ||
                            (style == Original && s.find("*** COLL") != std::string::npos) ||
                            (style == Findit && ftstarts(t, l.begin, "*data for"));
        if (header && ++entries > 1) break;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        if (style == Retrieve || style == Dated || style == Original) {
            const std::string key = s.size() > 1 ? ftlower(s.substr(1, 4)) : "";
            if (key == "cell" && w.size() == 7) {
                r.kind = FtRecord::Cell;
                for (int k = 0; k < 6; ++k) {
                    FtTok v = w[std::size_t(k + 1)];
                    const std::size_t eq = t.find('=', v.b);
                    if (eq == std::string::npos || eq >= v.e) break;
                    v.b = eq + 1;
                    r.fields.push_back(ftfree(v, kCell[k]));
                }
                if (r.fields.size() == 6) out.push_back(r);
                block = Nothing;
                continue;
            }
            if (key == "parm") {
                block = Atoms;
                continue;
            }
            if ((style == Retrieve || style == Dated) && key == "sym " && s.size() > 5) {
                if (ftopfields(t, l.begin + 5, l.end, r)) out.push_back(r);
                block = Nothing;
                continue;
            }
            if (style == Retrieve && key == "tf  ") {
                block = Aniso;
                continue;
            }
            if (style == Dated && key == "rval") {
                block = Iso;
                continue;
            }
            if (style == Original && s.size() > 3 && ftlower(s.substr(1, 2)) == "at" && s.find("SOF") != std::string::npos) {
                block = Atoms;
                continue;
            }
            if (style == Original && s.find("U(1,1)") != std::string::npos) {
                block = Aniso;
                continue;
            }
            if (style == Original && key == "rval") {
                block = Iso;
                continue;
            }
            if (style == Retrieve && key == "itf " && w.size() >= 4) {
                // ITF, element, number, "B=" and the value (apart or joined).
                r.label = fttext(t, w[1]) + fttext(t, w[2]);
                FtTok v = w.back();
                if (w.size() == 4) {
                    const std::size_t eq = t.find('=', v.b);
                    if (eq != std::string::npos && eq < v.e) v.b = eq + 1;
                }
                r.fields.push_back(ftfree(v, "B|Biso|U|Uiso|temperature factor"));
                out.push_back(r);
                continue;
            }
            if (block == Atoms) {
                // RETRIEVE atom lines begin with five blanks after column one,
                // the dated form's with four; Original's with the element.
                const bool atomline = style == Original ? !w.empty() && w.size() >= 7 && ftnumeric(fttext(t, w[1]))
                                                        : s.size() >= 6 && s.compare(1, 4, "    ") == 0;
                if (!atomline) {
                    block = Nothing;
                    if (style == Original && s.find("U(1,1)") != std::string::npos) block = Aniso;
                    continue;
                }
                if (style == Dated && s.size() >= 10 && s.compare(6, 4, "Atom") == 0) {
                    block = Aniso;
                    continue;
                }
                if (w.size() < 7) continue;
                r.label = fttext(t, w[0]) + fttext(t, w[1]);
                FtField f = ftfree(w[1], "number", FtKind::Integer);
                f.labelpart = true;
                if (style != Dated) r.fields.push_back(f);
                f = ftfree(w[2], "oxidation state|charge|OxStat|Ox");
                r.fields.push_back(f);
                r.fields.push_back(ftfree(w[3], "Wyckoff symbol|Wyckoff", FtKind::Text));
                static const char* const kXyz[] = {"x", "y", "z"};
                for (int k = 0; k < 3; ++k) r.fields.push_back(fraction(ftfree(w[std::size_t(4 + k)], kXyz[k])));
                if (w.size() > 7) {
                    f = ftfree(w[7], "occupancy|SOF");
                    f.occupancy = true;
                    f.optional = true;  // no SOF: full occupancy
                    r.fields.push_back(f);
                }
                out.push_back(r);
                continue;
            }
            if (block == Aniso) {
                const bool aniso = style == Original ? w.size() == 8 && ftnumeric(fttext(t, w[1]))
                                                     : s.size() >= 6 && s.compare(1, 4, "    ") == 0;
                if (!aniso) {
                    block = Nothing;
                    if (key == "rval") block = Iso;
                    continue;
                }
                if (w.size() < 8) continue;
                r.label = fttext(t, w[0]) + fttext(t, w[1]);
                static const char* const kU[] = {"U11|B11|beta11", "U22|B22|beta22", "U33|B33|beta33",
                                                 "U12|B12|beta12", "U13|B13|beta13", "U23|B23|beta23"};
                if (style == Dated || style == Original) {
                    // The coefficients stand in ten columns each: the dated
                    // form's from column 16, the Original layout's from
                    // column 11 (the heading's "U(1,1)" ends in column 16).
                    FtField f;
                    const int from = style == Dated ? 16 : 11;
                    for (int k = 0; k < 6; ++k)
                        if (ftcols(l, from + 10 * k, 10, kU[k], f)) r.fields.push_back(f);
                } else {
                    for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(2 + k)], kU[k]));
                }
                out.push_back(r);
                continue;
            }
            if (block == Iso) {
                if (w.size() < 3 || key == "test" || key == "rem " || key == "rval") continue;
                r.label = fttext(t, w[0]) + fttext(t, w[1]);
                FtTok v = w.back();
                if (w.size() == 3) {
                    const std::size_t eq = t.find('=', v.b);
                    if (eq == std::string::npos || eq >= v.e) continue;
                    v.b = eq + 1;
                }
                r.fields.push_back(ftfree(v, "B|Biso|U|Uiso|temperature factor"));
                out.push_back(r);
                continue;
            }
            continue;
        }
        if (style == CanSnd) {
            if (ftstarts(t, l.begin, "CE:")) {
                std::string joined = s;
                std::vector<FtTok> all = w;
                if (n + 1 < lines.size() && ftstarts(t, lines[n + 1].begin, "   ")) {
                    for (const FtTok& k : ftwords(t, lines[n + 1].begin, lines[n + 1].end)) all.push_back(k);
                    r.end = lines[n + 1].end;
                }
                r.kind = FtRecord::Cell;
                r.bysymmetry = true;
                r.nocuts = true;  // the system and the symbol follow on the line
                static const char* const kKeys[] = {"A=", "B=", "C=", "ALPHA=", "BETA=", "GAMMA="};
                for (int k = 0; k < 6; ++k)
                    for (const FtTok& v : all)
                        if (ftstarts(t, v.b, kKeys[k], false)) {
                            FtTok x = v;
                            x.b += std::strlen(kKeys[k]);
                            r.fields.push_back(ftfree(x, kCell[k]));
                        }
                if (r.fields.size() == 6) out.push_back(r);
                continue;
            }
            if (ftstarts(t, l.begin, "AT COORDS:")) {
                block = Atoms;
                continue;
            }
            if (ftstarts(t, l.begin, "ANISOTROPIC TEMPERATURE")) {
                block = Aniso;
                continue;
            }
            if (block == Atoms) {
                if (!ftstarts(t, l.begin, "     ") || w.size() < 4) {
                    block = Nothing;
                    continue;
                }
                r.label = fttext(t, w[0]);
                static const char* const kXyz[] = {"x", "y", "z"};
                for (int k = 0; k < 3; ++k) r.fields.push_back(ftfree(w[std::size_t(1 + k)], kXyz[k]));
                out.push_back(r);
                continue;
            }
            if (block == Aniso) {
                if (ftstarts(t, l.begin, "---") || w.size() < 7) {
                    block = Nothing;
                    continue;
                }
                r.label = fttext(t, w[0]);
                static const char* const kU[] = {"U11|B11|beta11", "U22|B22|beta22", "U33|B33|beta33",
                                                 "U12|B12|beta12", "U13|B13|beta13", "U23|B23|beta23"};
                // Eleven columns each from column 5, twelve apart.
                FtField f;
                for (int k = 0; k < 6; ++k)
                    if (ftcols(l, 5 + 12 * k, 11, kU[k], f)) r.fields.push_back(f);
                out.push_back(r);
                continue;
            }
            continue;
        }
        if (style == Findit) {
            if (ftstarts(t, l.begin, "Unit Cell") && w.size() == 8) {
                r.kind = FtRecord::Cell;
                for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(2 + k)], kCell[k]));
                out.push_back(r);
                continue;
            }
            if (ftstarts(t, l.begin, "Atom  #")) {
                block = Atoms;
                continue;
            }
            if (ftstarts(t, l.begin, "Lbl  Type")) {
                block = Aniso;
                continue;
            }
            if (ftstarts(t, l.begin, "*end")) {
                block = Nothing;
                continue;
            }
            if (block == Atoms) {
                if (s.empty() || s[0] != ' ' || w.size() < 9) continue;
                r.label = fttext(t, w[0]) + fttext(t, w[1]);
                FtField f = ftfree(w[1], "number", FtKind::Integer);
                f.labelpart = true;
                r.fields.push_back(f);
                r.fields.push_back(ftfree(w[2], "oxidation state|charge|OX"));
                r.fields.push_back(ftfree(w[3], "multiplicity|SITE", FtKind::Unused));
                r.fields.push_back(ftfree(w[4], "Wyckoff letter", FtKind::Text));
                static const char* const kXyz[] = {"x", "y", "z"};
                for (int k = 0; k < 3; ++k) r.fields.push_back(fraction(ftfree(w[std::size_t(5 + k)], kXyz[k])));
                f = ftfree(w[8], "occupancy|SOF");
                f.occupancy = true;
                f.optional = true;  // no SOF: full occupancy
                r.fields.push_back(f);
                if (w.size() > 9) r.fields.push_back(ftfree(w[9], "H", FtKind::Unused));
                if (w.size() > 10) {
                    f = ftfree(w[10], "B|ITF|Biso|U|temperature factor");
                    f.optional = true;  // no isotropic factor
                    r.fields.push_back(f);
                }
                out.push_back(r);
                continue;
            }
            if (block == Aniso) {
                if (w.size() < 8) continue;
                r.label = fttext(t, w[0]);
                static const char* const kU[] = {"U11|B11|beta11", "U22|B22|beta22", "U33|B33|beta33",
                                                 "U12|B12|beta12", "U13|B13|beta13", "U23|B23|beta23"};
                // Twelve columns each from column 11.
                FtField f;
                for (int k = 0; k < 6; ++k)
                    if (ftcols(l, 11 + 12 * k, 12, kU[k], f)) r.fields.push_back(f);
                out.push_back(r);
                continue;
            }
        }
    }
    return out;
}

// ---- ORTEP instructions: the cell card and the two cards of each atom.

FtField ftfortran(FtField f, int decimals) {
    f.fortran = true;
    f.decimals = decimals;
    f.optional = true;  // a blank Fortran field is 0
    return f;
}

std::vector<FtRecord> ftortep(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    if (lines.size() < 3) return out;
    FtField f;
    {
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = lines[1].begin;
        r.end = lines[1].end;
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        for (int k = 0; k < 6; ++k)
            if (ftcols(lines[1], 1 + 9 * k, 9, kCell[k], f)) {
                f = ftfortran(f, 6);
                f.nonlinear = k >= 3;  // angles, or their cosines below 1
                r.fields.push_back(f);
            }
        if (r.fields.size() == 6) out.push_back(r);
    }
    std::size_t n = 2;
    for (; n < lines.size(); ++n) {
        // A symmetry card: (I1,F14.9,3F3.0,2(F15.9,3F3.0)), the mark, then
        // each row's translation and rotation.
        FtRecord r;
        r.kind = FtRecord::Symmetry;
        r.begin = lines[n].begin;
        r.end = lines[n].end;
        static const int kFrom[3] = {2, 25, 49}, kWidth[3] = {14, 15, 15};
        for (int row = 0; row < 3; ++row) {
            if (ftcols(lines[n], kFrom[row], kWidth[row], "", f)) r.fields.push_back(ftopnumber(ftfortran(f, 9), row * 4 + 3));
            for (int c = 0; c < 3; ++c)
                if (ftcols(lines[n], kFrom[row] + kWidth[row] + 3 * c, 3, "", f))
                    r.fields.push_back(ftopnumber(ftfortran(f, 0), row * 4 + c));
        }
        if (!r.fields.empty()) out.push_back(r);
        if (lines[n].end > lines[n].begin && t[lines[n].begin] == '1') break;
    }
    ++n;  // the symmetry cards end with the one marked in column 1
    for (; n + 1 < lines.size(); n += 2) {
        FtRecord r;
        r.begin = lines[n].begin;
        r.end = lines[n + 1].end;
        if (ftcols(lines[n], 1, 6, "label", f)) r.label = fttext(t, FtTok{f.begin, f.end});
        static const char* const kXyz[] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k)
            if (ftcols(lines[n], 28 + 9 * k, 9, kXyz[k], f)) r.fields.push_back(ftfortran(f, 6));
        if (ftcols(lines[n], 55, 9, "code", f)) {
            f = ftfortran(f, 0);
            f.kind = FtKind::Unused;  // taken by its whole part
            r.fields.push_back(f);
        }
        static const char* const kB[] = {"B11|B|temperature factor", "B22", "B33", "B12", "B13", "B23"};
        if (ftcols(lines[n + 1], 2, 8, kB[0], f)) r.fields.push_back(ftfortran(f, 6));
        for (int k = 1; k < 6; ++k)
            if (ftcols(lines[n + 1], 10 + 9 * (k - 1), 9, kB[k], f)) r.fields.push_back(ftfortran(f, 6));
        if (ftcols(lines[n + 1], 55, 9, "type", f)) {
            f = ftfortran(f, 0);
            f.kind = FtKind::Unused;  // taken by its whole part
            r.fields.push_back(f);
        }
        if (!r.fields.empty()) out.push_back(r);
        if (lines[n + 1].end > lines[n + 1].begin && t[lines[n + 1].begin] == '1') break;
    }
    return out;
}

// ---- XTLVIEW: the first data set's cell line and atoms (a label line and a value line).

std::vector<FtRecord> ftxtlview(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    std::size_t n = 0;
    while (n < lines.size() && (lines[n].end == lines[n].begin || ftstarts(t, lines[n].begin, "  "))) ++n;
    if (n + 3 >= lines.size()) return out;
    const FtLine& cell = lines[n + 3];
    std::vector<FtTok> w = ftwords(t, cell.begin, cell.end);
    if (w.size() < 7) return out;
    {
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = cell.begin;
        r.end = cell.end;
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(k)], kCell[k]));
        out.push_back(r);
    }
    // Code 0: the count of matrices, then each matrix in three lines of a
    // rotation row and its translation.
    if (fttext(t, w[6]) == "0" && n + 4 < lines.size()) {
        const int count = std::atoi(fttext(t, lines[n + 4]).c_str());
        for (int m = 0; m < count && n + 7 + 3 * std::size_t(m) < lines.size(); ++m) {
            FtRecord r;
            r.kind = FtRecord::Symmetry;
            r.begin = lines[n + 5 + 3 * std::size_t(m)].begin;
            r.end = lines[n + 7 + 3 * std::size_t(m)].end;
            for (int row = 0; row < 3; ++row) {
                const FtLine& l = lines[n + 5 + 3 * std::size_t(m) + std::size_t(row)];
                std::vector<FtTok> v = ftwords(t, l.begin, l.end);
                for (std::size_t c = 0; c < v.size() && c < 4; ++c)
                    r.fields.push_back(ftopnumber(ftfree(v[c], ""), row * 4 + int(c)));
            }
            if (r.fields.size() == 12) out.push_back(r);
        }
    }
    bool aniso = false;
    for (n += 4; n + 1 < lines.size(); ++n) {
        const std::string s = fttext(t, lines[n]);
        if (s.rfind("END", 0) == 0) break;
        if (s.rfind("ANISO", 0) == 0) {
            aniso = true;
            continue;
        }
        if (s.rfind("ISO", 0) == 0) {
            aniso = false;
            continue;
        }
        if (s.rfind("ANIONS", 0) == 0) continue;
        std::vector<FtTok> label = ftwords(t, lines[n].begin, lines[n].end);
        std::vector<FtTok> v = ftwords(t, lines[n + 1].begin, lines[n + 1].end);
        if (label.size() != 1 || v.size() < 3 || ftnumeric(fttext(t, label[0]))) continue;
        bool numbers = true;
        for (const FtTok& k : v) numbers = numbers && ftnumeric(fttext(t, k));
        if (!numbers) continue;
        FtRecord r;
        r.begin = lines[n].begin;
        r.end = lines[n + 1].end;
        r.label = fttext(t, label[0]);
        static const char* const kNames[] = {"x", "y", "z", "U11|B11", "U22|B22", "U33|B33", "U12|B12", "U13|B13", "U23|B23"};
        for (std::size_t k = 0; k < v.size() && k < (aniso ? 9u : 3u); ++k) {
            FtField f = ftfree(v[k], kNames[k]);
            r.fields.push_back(f);
        }
        out.push_back(r);
        ++n;
    }
    return out;
}

// ---- American Mineralogist: the first data set's cell line and atom lines.

std::vector<FtRecord> ftamc(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    bool cell = false;
    // The format line's names and where each column ends: a column begins
    // where the name before it ended, and ends at the last character of its
    // own name (the last one runs to the line's end).
    std::vector<std::string> names;
    std::vector<std::size_t> ends;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const FtLine& l = lines[n];
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        if (!cell) {
            if (w.size() < 6) continue;
            bool six = true;
            for (int k = 0; k < 6; ++k) six = six && ftnumeric(fttext(t, w[std::size_t(k)]));
            if (!six) continue;
            cell = true;
            FtRecord r;
            r.kind = FtRecord::Cell;
            r.begin = l.begin;
            r.end = l.end;
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            for (int k = 0; k < 6; ++k) {
                FtField f = ftfree(w[std::size_t(k)], kCell[k]);
                f.fractions = true;
                r.fields.push_back(f);
            }
            out.push_back(r);
            continue;
        }
        if (names.empty()) {
            if (!w.empty() && fttext(t, w[0]) == "atom")
                for (const FtTok& k : w) {
                    names.push_back(fttext(t, k));
                    ends.push_back(k.e - l.begin);
                }
            continue;
        }
        if (w.empty() || t[w[0].b] == '<') break;
        if (w.size() != names.size()) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = fttext(t, w[0]);
        for (std::size_t k = 1; k < w.size(); ++k) {
            const std::string& name = names[k];
            const std::size_t from = std::max(ends[k - 1], w[k - 1].e - l.begin);
            const std::size_t to = k + 1 < w.size() ? ends[k] : l.end - l.begin;
            FtField f;
            if (to <= from || !ftcols(l, int(from) + 1, int(to - from), name == "occ" ? "occ|occupancy" : name, f)) break;
            f.fractions = true;
            f.occupancy = name == "occ";
            // A blank occupancy is a full site; blank factors are none, all
            // of them together.
            f.optional = name != "x" && name != "y" && name != "z";
            r.fields.push_back(f);
        }
        out.push_back(r);
    }
    return out;
}

// ---- MOLYX: the keyword form's records; the positional form's atom lines.

std::vector<FtRecord> ftmolyx(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    if (lines.empty()) return out;
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    if (ftstarts(t, lines[0].begin, "MXUNIV2")) {
        for (const FtLine& l : lines) {
            std::vector<FtTok> w = ftwords(t, l.begin, l.end);
            if (w.empty()) continue;
            const std::string key = fttext(t, w[0]);
            FtRecord r;
            r.begin = l.begin;
            r.end = l.end;
            if (key == "GNFP1" && w.size() >= 7) {
                r.kind = FtRecord::Cell;
                for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(k + 1)], kCell[k]));
                out.push_back(r);
            } else if (key == "ATBAS1" && w.size() >= 7) {
                r.label = fttext(t, w[1]);
                static const char* const kNames[] = {"type", "x", "y", "z", "radius", "7"};
                for (std::size_t k = 2; k < w.size() && k < 8; ++k) {
                    FtField f = ftfree(w[k], kNames[k - 2], k == 2 ? FtKind::Integer : k == 7 ? FtKind::Unused : FtKind::Real);
                    r.fields.push_back(f);
                }
                out.push_back(r);
            } else if (key == "SYMXYZ" && w.size() >= 2) {
                if (ftopfields(t, w[1].b, l.end, r)) out.push_back(r);
            } else if (key == "ATTFS" && w.size() >= 8) {
                static const char* const kNames[] = {"type", "b11", "b22", "b33", "b12", "b13", "b23"};
                for (std::size_t k = 1; k < 8; ++k) {
                    FtField f = ftfree(w[k], kNames[k - 1], k == 1 ? FtKind::Integer : FtKind::Real);
                    r.fields.push_back(f);
                }
                out.push_back(r);
            }
        }
        return out;
    }
    // The positional form: the cell line (six numbers after the two lattice
    // integers) and the atom lines (a word, two integers, four reals).
    for (std::size_t n = 2; n < lines.size(); ++n) {
        const FtLine& l = lines[n];
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        if (w.size() == 7 && std::isalpha(static_cast<unsigned char>(t[w[0].b]))) {
            bool numbers = true;
            for (std::size_t k = 1; k < 7; ++k) numbers = numbers && ftnumeric(fttext(t, w[k]));
            if (!numbers) continue;
            FtRecord r;
            r.begin = l.begin;
            r.end = l.end;
            r.label = fttext(t, w[0]);
            r.fields.push_back(ftfree(w[1], "number", FtKind::Unused));
            r.fields.push_back(ftfree(w[2], "type", FtKind::Integer));
            static const char* const kNames[] = {"x", "y", "z", "radius"};
            for (int k = 0; k < 4; ++k) {
                FtField f = ftfree(w[std::size_t(3 + k)], kNames[k]);
                r.fields.push_back(f);
            }
            out.push_back(r);
        }
    }
    return out;
}

// ---- ONX: CELL (angles in radians) and ATOM records.

std::vector<FtRecord> ftonx(const std::string& t) {
    std::vector<FtRecord> out;
    for (const FtLine& l : ftlines(t)) {
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        if (w.empty()) continue;
        const std::string key = fttext(t, w[0]);
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        if (key == "CELL" && w.size() >= 7) {
            r.kind = FtRecord::Cell;
            r.bysymmetry = true;
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            for (int k = 0; k < 6; ++k) r.fields.push_back(ftfree(w[std::size_t(k + 1)], std::string("CELL ") + kCell[k] + "|" + kCell[k]));
            out.push_back(r);
        } else if (key == "OPER" && w.size() >= 2) {
            if (ftopfields(t, l.begin + 4, l.end, r)) out.push_back(r);
        } else if (key == "ATOM" && w.size() >= 7) {
            r.label = fttext(t, w[2]);
            r.fields.push_back(ftfree(w[1], "number", FtKind::Unused));
            FtField label = ftfree(w[2], "label", FtKind::Text);
            label.labelpart = true;
            r.fields.push_back(label);
            r.fields.push_back(ftfree(w[3], "type", FtKind::Integer));
            static const char* const kXyz[] = {"x", "y", "z"};
            for (int k = 0; k < 3; ++k) {
                FtField f = ftfree(w[std::size_t(4 + k)], kXyz[k]);
                r.fields.push_back(f);
            }
            out.push_back(r);
        }
    }
    return out;
}

// ---- WIEN2K struct files: the cell line and the atom blocks.

std::vector<FtRecord> ftwien(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    if (lines.size() < 4) return out;
    FtField f;
    {
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = lines[3].begin;
        r.end = lines[3].end;
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        // An R lattice's cell is the rhombohedral one of its hexagonal a and c.
        const bool r3 = ftstarts(t, lines[1].begin, "R", false);
        for (int k = 0; k < 6; ++k)
            if (ftcols(lines[3], 1 + 10 * k, 10, kCell[k], f)) {
                f.nonlinear = r3;
                if (r3 && k != 0 && k != 2) f.kind = FtKind::Unused;
                r.fields.push_back(f);
            }
        if (r.fields.size() == 6) out.push_back(r);
    }
    for (std::size_t n = 4; n + 2 < lines.size(); ++n) {
        if (!ftstarts(t, lines[n].begin, "ATOM", false)) continue;
        // The ATOM line, the MULT line, the lines of the other positions,
        // the line of the label and the atomic number.
        std::size_t m = n + 1;
        while (m < lines.size() && fttext(t, lines[m]).find("NPT=") == std::string::npos) ++m;
        if (m >= lines.size()) break;
        FtRecord r;
        r.begin = lines[n].begin;
        r.end = lines[m].end;
        static const char* const kXyz[] = {"x|X", "y|Y", "z|Z"};
        for (int k = 0; k < 3; ++k)
            if (ftcols(lines[n], 13 + 13 * k, 10, kXyz[k], f)) {
                f.fortran = true;
                r.fields.push_back(f);
            }
        if (ftcols(lines[n + 1], 16, 6, "MULT|multiplicity", f)) {
            f.kind = FtKind::Integer;
            r.fields.push_back(f);
        }
        if (ftcols(lines[m], 1, 10, "label", f)) r.label = fttext(t, FtTok{f.begin, f.end});
        if (ftcols(lines[m], 56, 10, "Z|atomic number", f)) {
            f.kind = FtKind::Unused;  // taken whole, as the nearest element
            r.fields.push_back(f);
        }
        out.push_back(r);
        n = m;
    }
    // The operators: a count line, then each in three rows (3I2,F11.8) of
    // rotation and translation and a line of its index.
    for (std::size_t n = 4; n < lines.size(); ++n) {
        if (fttext(t, lines[n]).find("NUMBER OF SYMMETRY OPERATIONS") == std::string::npos) continue;
        const int count = std::atoi(fttext(t, lines[n]).c_str());
        for (int m = 0; m < count && n + 4 * std::size_t(m) + 3 < lines.size(); ++m) {
            FtRecord r;
            r.kind = FtRecord::Symmetry;
            r.begin = lines[n + 1 + 4 * std::size_t(m)].begin;
            r.end = lines[n + 3 + 4 * std::size_t(m)].end;
            for (int row = 0; row < 3; ++row) {
                const FtLine& l = lines[n + 1 + 4 * std::size_t(m) + std::size_t(row)];
                for (int c = 0; c < 3; ++c)
                    if (ftcols(l, 1 + 2 * c, 2, "", f)) r.fields.push_back(ftopnumber(ftfortran(f, 0), row * 4 + c));
                if (ftcols(l, 7, 11, "", f)) r.fields.push_back(ftopnumber(ftfortran(f, 8), row * 4 + 3));
            }
            if (r.fields.size() == 12) out.push_back(r);
        }
        break;
    }
    return out;
}

// ---- IZA zeolite files: the cell lines and the atoms.

std::vector<FtRecord> ftiza(const std::string& t) {
    std::vector<FtRecord> out;
    bool atoms = false;
    for (const FtLine& l : ftlines(t)) {
        std::vector<FtTok> w = ftwords(t, l.begin, l.end);
        if (w.empty()) continue;
        const std::string first = fttext(t, w[0]);
        if (!atoms) {
            if (ftstarts(t, l.begin, "Atomic coordinates")) atoms = true;
            const bool edges = first == "a" && w.size() >= 11, angles = first == "alpha" && w.size() >= 11;
            if (edges || angles) {
                FtRecord r;
                r.kind = FtRecord::Cell;
                r.begin = l.begin;
                r.end = l.end;
                static const char* const kEdges[] = {"a", "b", "c"}, *const kAngles[] = {"alpha", "beta", "gamma"};
                for (int k = 0; k < 3; ++k) r.fields.push_back(ftfree(w[std::size_t(2 + 4 * k)], edges ? kEdges[k] : kAngles[k]));
                out.push_back(r);
            }
            continue;
        }
        if (w.size() < 7) continue;
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = first;
        static const char* const kNames[] = {"x|coordinates", "y|coordinates", "z|coordinates", "occupancy", "B"};
        for (int k = 0; k < 5; ++k) {
            FtField f = ftfree(w[std::size_t(2 + k)], kNames[k]);
            f.occupancy = k == 3;
            r.fields.push_back(f);
        }
        out.push_back(r);
    }
    return out;
}

// ---- CCDC FDAT: the cell record and the atoms, three to a record.

std::vector<FtRecord> ftfdat(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    if (lines.size() < 2 || !ftstarts(t, lines[0].begin, "#")) return out;
    // The first entry's counts: characters of text (2-5), operators, pairs,
    // atoms and further atoms, and whether the cell record is there.
    const std::string first = fttext(t, lines[0]);
    auto count = [&](int k) {
        const std::size_t at = 23 + 3 * std::size_t(k);
        return first.size() >= at + 3 ? std::atoi(first.substr(at, 3).c_str()) : 0;
    };
    const bool cell = first.size() > 56 && first[56] != '0' && first[56] != ' ';
    int textchars = 0;
    for (int k = 1; k <= 4; ++k) textchars += count(k);
    const int nsym = count(5), npairs = count(6), natoms = count(7) + count(8);
    std::size_t n = 1;
    FtField f;
    if (cell) {
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = lines[n].begin;
        r.end = lines[n].end;
        r.nocuts = true;  // the record's decimals, group and symbol follow
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        for (int k = 0; k < 6; ++k)
            if (ftcols(lines[n], 1 + 6 * k, 6, kCell[k], f)) {
                f.kind = FtKind::Integer;
                f.fortran = true;
                f.optional = true;
                r.fields.push_back(f);
            }
        if (r.fields.size() == 6) out.push_back(r);
        ++n;
    }
    n += std::size_t((textchars + 79) / 80);
    // The operators, five to a record (5(3I1,I2,3I1,I2,3I1,I2),5X): each
    // rotation entry its digit less 1, each translation its number of twelfths.
    for (int k = 0; k < nsym && n + std::size_t(k / 5) < lines.size(); ++k) {
        const FtLine& l = lines[n + std::size_t(k / 5)];
        FtRecord r;
        r.kind = FtRecord::Symmetry;
        r.begin = l.begin;
        r.end = l.end;
        r.nocuts = true;  // a cut would take the operators after it on the record
        for (int row = 0; row < 3; ++row) {
            const int at = 1 + 15 * (k % 5) + 5 * row;
            for (int c = 0; c < 3; ++c)
                if (ftcols(l, at + c, 1, "", f)) {
                    f.kind = FtKind::Integer;
                    r.fields.push_back(ftopnumber(ftfortran(f, 0), row * 4 + c, 1, -1));
                }
            if (ftcols(l, at + 3, 2, "", f)) {
                f.kind = FtKind::Integer;
                r.fields.push_back(ftopnumber(ftfortran(f, 0), row * 4 + 3, 1.0 / 12));
            }
        }
        if (r.fields.size() == 12) out.push_back(r);
    }
    n += std::size_t((nsym + 4) / 5) + std::size_t((npairs + 15) / 16);
    for (int a = 0; a < natoms && n < lines.size(); a += 3, ++n) {
        for (int k = 0; k < 3 && a + k < count(7); ++k) {
            FtRecord r;
            r.begin = lines[n].begin;
            r.end = lines[n].end;
            const int at = 1 + 27 * k;
            if (ftcols(lines[n], at, 5, "label", f)) r.label = fttext(t, FtTok{f.begin, f.end});
            static const char* const kXyz[] = {"x", "y", "z"};
            for (int c = 0; c < 3; ++c)
                if (ftcols(lines[n], at + 5 + 7 * c, 7, kXyz[c], f)) {
                    f.kind = FtKind::Integer;
                    f.fortran = true;
                    f.optional = true;
                    r.fields.push_back(f);
                }
            // A cut would take the atoms after this one on the record with it.
            r.nocuts = k < 2 && a + k + 1 < count(7);
            if (r.fields.size() == 3 && !r.label.empty()) out.push_back(r);
        }
    }
    return out;
}

// ---- DBWS and LHPM control files: the atoms of the first phase in their
// Fortran columns, (A4,1X,I4,1X,A4,2X,5F8.0) or (2A4,8X,5F8.0), each with a
// line of codes (DBWS), a line of six betas and its codes (DBWS); then the
// cell line (6F8.0) after the lines of the scale and overall factors.

FtField ftf8(const FtLine& l, int from, const std::string& name) {
    FtField f;
    if (!ftcols(l, from, 8, name, f)) return f;
    f.fortran = true;
    f.optional = true;  // a blank Fortran field is 0
    return f;
}

std::vector<FtRecord> ftdbws(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    const bool lhpm = t.rfind("LHPM", 0) == 0;
    // The atom count: the line before the symbol line, a whole number alone.
    std::size_t n = 0;
    int natom = 0;
    for (; n + 1 < lines.size(); ++n) {
        std::vector<FtTok> w = ftwords(t, lines[n].begin, lines[n].end);
        const std::string s = w.size() == 1 ? fttext(t, w[0]) : "";
        std::vector<FtTok> next = ftwords(t, lines[n + 1].begin, lines[n + 1].end);
        if (n > 2 && !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && !next.empty() &&
            !ftnumeric(fttext(t, next[0]))) {
            natom = std::atoi(s.c_str());
            break;
        }
    }
    n += 2;
    static const char* const kNames[] = {"x", "y", "z", "B|temperature factor", "occupancy|SOF"};
    static const char* const kBeta[] = {"beta11|B11", "beta22|B22", "beta33|B33", "beta12|B12", "beta13|B13", "beta23|B23"};
    for (int a = 0; a < natom && n < lines.size(); ++a) {
        const FtLine& l = lines[n];
        FtRecord r;
        r.begin = l.begin;
        FtField f;
        if (ftcols(l, 1, 4, "label", f)) r.label = fttext(t, FtTok{f.begin, f.end});
        for (int k = 0; k < 5; ++k) {
            f = ftf8(l, 17 + 8 * k, kNames[k]);
            if (f.name.empty()) continue;
            f.occupancy = k == 4;
            r.fields.push_back(f);
        }
        const std::size_t betas = n + (lhpm ? 1 : 2);
        if (betas < lines.size()) {
            for (int k = 0; k < 6; ++k) {
                f = ftf8(lines[betas], 1 + 8 * k, kBeta[k]);
                if (f.name.empty()) continue;
                // The betas stand for the atom's factor only with beta11
                // given (then B is beta11, or the betas are anisotropic).
                f.nonlinear = true;
                if (k > 0) f.kind = FtKind::Unused;
                r.fields.push_back(f);
            }
            r.end = lines[betas].end;
        }
        if (!r.fields.empty()) out.push_back(r);
        n += lhpm ? 2 : 4;
    }
    // The cell: after two (LHPM) or four (DBWS) lines of factors.
    n += lhpm ? 2 : 4;
    if (n < lines.size()) {
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = lines[n].begin;
        r.end = lines[n].end;
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        for (int k = 0; k < 6; ++k) {
            FtField f = ftf8(lines[n], 1 + 8 * k, kCell[k]);
            if (!f.name.empty()) r.fields.push_back(f);
        }
        if (r.fields.size() == 6) out.push_back(r);
    }
    return out;
}

// ---- RIETAN structure files: the atoms after the count line that follows
// ENDCON1 (the label in columns 1-9, then occupancy, x, y, z and B or six
// U's), and the cell line of edges and cosines.

std::vector<FtRecord> ftrietan(const std::string& t) {
    std::vector<FtRecord> out;
    const std::vector<FtLine> lines = ftlines(t);
    std::size_t n = 0;
    while (n < lines.size() && !ftstarts(t, lines[n].begin, "ENDCON1")) ++n;
    if (n + 1 >= lines.size()) return out;
    const int natom = std::atoi(fttext(t, lines[n + 1]).c_str()) / 10;
    n += 2;
    static const char* const kNames[] = {"occupancy", "x", "y", "z", "B or U11|B|U11", "U22", "U33", "U12", "U13", "U23"};
    for (int a = 0; a < natom && n < lines.size(); ++a, ++n) {
        const FtLine& l = lines[n];
        std::vector<FtTok> w = ftwords(t, std::min(l.end, l.begin + 9), l.end);
        FtRecord r;
        r.begin = l.begin;
        r.end = l.end;
        r.label = fttext(t, FtTok{l.begin, std::min(l.end, l.begin + 9)});
        r.label.erase(std::remove(r.label.begin(), r.label.end(), ' '), r.label.end());
        for (std::size_t k = 0; k < w.size() && k < 10; ++k) {
            FtField f = ftfree(w[k], kNames[k]);
            f.occupancy = k == 0;
            f.optional = k >= 4;  // without B the atom has no temperature factor
            r.fields.push_back(f);
        }
        out.push_back(r);
    }
    for (; n < lines.size(); ++n) {
        std::vector<FtTok> w = ftwords(t, lines[n].begin, lines[n].end);
        if (w.size() != 6) continue;
        bool numbers = true;
        for (const FtTok& k : w) numbers = numbers && ftnumeric(fttext(t, k));
        if (!numbers) continue;
        FtRecord r;
        r.kind = FtRecord::Cell;
        r.begin = lines[n].begin;
        r.end = lines[n].end;
        static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        for (int k = 0; k < 6; ++k) {
            FtField f = ftfree(w[std::size_t(k)], kCell[k]);
            f.nonlinear = k >= 3;  // a cosine
            r.fields.push_back(f);
        }
        out.push_back(r);
        break;
    }
    return out;
}

// ------------------------------------------------------------------ reading

// What one run of the reader over a text returned, in plain terms.
struct FtRead {
    ReadRecord::End end = ReadRecord::Done;
    AtomList atoms;       // the input atoms as read
    std::string header;   // the header and the operator lines, apart from the cell
    double cell[6] = {};
    bool cellfound = false;
    std::string notes;    // every note and question, a line each
    bool ignoreasked = false;
    std::vector<std::string> ops;  // the operator lines
};

std::string ftnum(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::vector<double> ftatomnumbers(const AtomSite& a) {
    std::vector<double> v(a.xyz, a.xyz + 3);
    v.push_back(a.tfiso);
    v.insert(v.end(), a.tfaniso, a.tfaniso + 6);
    v.insert(v.end(), a.vec, a.vec + 3);
    v.push_back(a.veclen);
    v.push_back(a.radius);
    for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) {
        v.push_back(a.occ[k].sof);
        v.push_back(a.occ[k].charge);
    }
    return v;
}

std::string ftlabel(const AtomSite& a) { return std::string(a.label, strnlen(a.label, sizeof a.label)); }

// Whether no atom of an import carries the file's label, whole or as the
// first characters that fill the label field ("" is unknown: not absent).
bool ftabsent(const FtRead& read, const std::string& label) {
    if (label.empty()) return false;
    for (const AtomSite& a : read.atoms) {
        const std::string held = ftlabel(a);
        if (held == label || (held.size() + 1 >= sizeof a.label && label.compare(0, held.size(), held) == 0))
            return false;
    }
    return true;
}

// Whether two atoms read are the same in everything the readers set.
bool ftsameatom(const AtomSite& a, const AtomSite& b) {
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (int k = 0; k < 3; ++k)
        if (!same(a.xyz[k], b.xyz[k]) || !same(a.vec[k], b.vec[k])) return false;
    for (int k = 0; k < 6; ++k)
        if (!same(a.tfaniso[k], b.tfaniso[k])) return false;
    if (!same(a.tfiso, b.tfiso) || !same(a.veclen, b.veclen) || !same(a.radius, b.radius)) return false;
    if (a.type != b.type || a.nocc != b.nocc || a.tftype != b.tftype || a.mult != b.mult || a.hasvec != b.hasvec)
        return false;
    if (std::strncmp(a.label, b.label, sizeof a.label) != 0 || std::strncmp(a.typesym, b.typesym, sizeof a.typesym) != 0)
        return false;
    for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) {
        const SiteOccupant& p = a.occ[k];
        const SiteOccupant& q = b.occ[k];
        if (!same(p.sof, q.sof) || !same(p.charge, q.charge) || p.type != q.type || p.scatno != q.scatno ||
            std::strncmp(p.label, q.label, sizeof p.label) != 0 || std::strncmp(p.element, q.element, sizeof p.element) != 0)
            return false;
    }
    return true;
}

// Runs the reader of code over text to its end, answering as the table's
// user: the first data set, OK, Yes to a question of the reader, and No to
// the SHELX question whether to ignore a word.
ReadRecord ftrun(FileFormat code, const std::string& text, bool* ignoreasked = nullptr) {
    ReadInput in;
    in.text = text;
    in.path = "fields.txt";
    in.options = importoptions;
    for (int round = 0;; ++round) {
        ReadRecord rec = runreader(formattraits(code).read, in);
        if (rec.asking() && round < 64) {
            const ReadStep& q = rec.steps.back();
            int answer = int(Answer::Ok);
            const bool ignore = q.kind == ReadStep::Question && q.text.find("to be ignored") != std::string::npos;
            if (ignore && ignoreasked) *ignoreasked = true;
            if (q.kind == ReadStep::Choice) answer = 1;
            else if (ignore) answer = int(Answer::No);
            else if (q.buttons == Buttons::YesNo || q.buttons == Buttons::YesNoCancel) answer = int(Answer::Yes);
            in.answers.push_back(answer);
            continue;
        }
        return rec;
    }
}

// What the whole import says of text, the reader's notes and the
// finishing's messages, a line each; whether it imported the file.
bool ftimport(FileFormat code, const std::string& text, std::string& notes) {
    ReadRecord rec = ftrun(code, text);
    for (const ReadStep& s : rec.steps) notes += s.text + "\n";
    if (rec.end != ReadRecord::Done) return false;
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question& q) {
        return q.buttons == Buttons::YesNo || q.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    };
    auto d = std::make_unique<Document>();
    TransformSettings xf = xfsettings;
    const bool done = finishrecord(*d, code, std::move(rec), importoptions, xf);
    for (const auto& m : user.messages) notes += m.text + "\n";
    for (const auto& q : user.questions) notes += q.text + "\n";
    return done;
}

FtRead ftreadtext(FileFormat code, const std::string& text) {
    FtRead r;
    {
        ReadRecord rec = ftrun(code, text, &r.ignoreasked);
        r.end = rec.end;
        for (const ReadStep& s : rec.steps) r.notes += s.text + "\n";
        const ImportHeader& h = rec.header;
        r.header = std::string(h.hmsymbol, strnlen(h.hmsymbol, sizeof h.hmsymbol)) + "|" +
                   std::string(h.hallsymbol, strnlen(h.hallsymbol, sizeof h.hallsymbol)) + "|" +
                   std::string(h.sgnumtext, strnlen(h.sgnumtext, sizeof h.sgnumtext)) + "|" +
                   std::string(h.title, strnlen(h.title, sizeof h.title)) + "|" + std::to_string(h.sgnumber) + "|" +
                   std::to_string(h.axestype) + "|" + std::to_string(h.acentric) + "|" + std::to_string(h.rhombaxes) +
                   "|" + std::to_string(h.latcode) + "|" + std::to_string(h.hasops) + "|" + std::to_string(rec.useops);
        r.cellfound = h.cellfound;
        const CrystalDataSet& d = rec.structure.xtal[0];
        for (int k = 0; k < d.nsymline && k < maxsym; ++k) {
            r.ops.emplace_back(d.symline[k], strnlen(d.symline[k], sizeof d.symline[k]));
            r.header += "|" + r.ops.back();
        }
        for (int k = 0; k < 6; ++k) r.cell[k] = h.cell[k];
        r.atoms = std::move(rec.structure.inat[0]);
    }
    return r;
}

// ------------------------------------------------------------------ judging

// What a change did: the file refused, nothing changed, one atom left out,
// one atom (or the cell) changed, or anything else.
struct FtOutcome {
    enum What { Refused, Unchanged, LeftOut, Kept, Other } what = Other;
    int atom = -1;
    std::string why;
};

// With cellrecord, a change of the cell counts as the change, whatever the
// atoms did: a reader may choose among a file's alternative atoms by their
// distances, which the cell decides.
FtOutcome ftcompare(const FtRead& o, const FtRead& v, bool cellrecord = false) {
    FtOutcome c;
    if (v.end != ReadRecord::Done) {
        c.what = v.end == ReadRecord::Refused ? FtOutcome::Refused : FtOutcome::Other;
        c.why = "the read ended " + std::to_string(int(v.end));
        return c;
    }
    const bool header = o.header == v.header;
    bool cell = o.cellfound == v.cellfound;
    for (int k = 0; k < 6; ++k) cell = cell && (o.cell[k] == v.cell[k] || (std::isnan(o.cell[k]) && std::isnan(v.cell[k])));
    if (!header) {
        c.why = "the header changed";
        return c;
    }
    // A cell that is no longer found: the cell was refused.
    if (cellrecord && o.cellfound == v.cellfound && !cell) {
        c.what = FtOutcome::Kept;
        return c;
    }
    auto sameall = [&] {
        if (o.atoms.size() != v.atoms.size()) return false;
        for (std::size_t i = 0; i < o.atoms.size(); ++i)
            if (!ftsameatom(o.atoms[i], v.atoms[i])) return false;
        return true;
    };
    if (o.cellfound && !v.cellfound && sameall()) {
        c.what = FtOutcome::Refused;
        c.why = "the cell was not taken";
        return c;
    }
    if (v.atoms.size() == o.atoms.size()) {
        std::vector<int> diff;
        for (std::size_t i = 0; i < o.atoms.size(); ++i)
            if (!ftsameatom(o.atoms[i], v.atoms[i])) diff.push_back(int(i));
        if (diff.empty()) {
            c.what = cell ? FtOutcome::Unchanged : FtOutcome::Kept;
            return c;
        }
        if (diff.size() == 1 && cell) {
            c.what = FtOutcome::Kept;
            c.atom = diff[0];
            return c;
        }
        c.why = std::to_string(diff.size()) + " atoms changed" + (cell ? "" : " and the cell");
        return c;
    }
    if (v.atoms.size() + 1 == o.atoms.size() && cell) {
        std::size_t i = 0;
        while (i < v.atoms.size() && ftsameatom(v.atoms[i], o.atoms[i])) ++i;
        bool rest = true;
        for (std::size_t k = i; k < v.atoms.size() && rest; ++k) rest = ftsameatom(v.atoms[k], o.atoms[k + 1]);
        if (rest) {
            c.what = FtOutcome::LeftOut;
            c.atom = int(i);
            return c;
        }
    }
    c.why = std::to_string(o.atoms.size()) + " atoms became " + std::to_string(v.atoms.size()) +
            (cell ? "" : ", the cell changed");
    return c;
}

std::vector<std::string> ftnames(const std::string& name) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= name.size()) {
        std::size_t j = name.find('|', i);
        if (j == std::string::npos) j = name.size();
        if (j > i) out.push_back(name.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Whether notes hold word as a word (case ignored).
bool ftsays(const std::string& notes, const std::string& word) {
    if (word.empty()) return false;
    const std::string n = ftlower(notes), w = ftlower(word);
    for (std::size_t at = n.find(w); at != std::string::npos; at = n.find(w, at + 1)) {
        const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(n[at - 1]));
        const std::size_t end = at + w.size();
        const bool after = end >= n.size() || !std::isalnum(static_cast<unsigned char>(n[end])) ||
                           !std::isalnum(static_cast<unsigned char>(w.back()));
        if (before && after) return true;
    }
    return false;
}

bool ftsaysfield(const std::string& notes, const std::vector<const FtField*>& fields) {
    for (const FtField* f : fields) {
        for (const std::string& n : ftnames(f->name))
            if (ftsays(notes, n)) return true;
        // A coordinate may be named as one of the coordinates.
        const std::string first = ftnames(f->name)[0];
        if ((first == "x" || first == "y" || first == "z") && (ftsays(notes, "coordinates") || ftsays(notes, "coordinate")))
            return true;
    }
    return false;
}

// Whether notes name a line of the file by its number ("at line 148").
bool ftsaysline(const std::string& notes) {
    for (std::size_t at = notes.find("line "); at != std::string::npos; at = notes.find("line ", at + 1))
        if (at + 5 < notes.size() && std::isdigit(static_cast<unsigned char>(notes[at + 5]))) return true;
    return false;
}

// The table's own reading of a field's text: its value (an uncertainty
// dropped, p/q where the format has them, a Fortran number without a point
// with its implied decimals, a blank Fortran field 0); false when it reads none.
bool ftvalue(std::string s, const FtField& f, double& v) {
    const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    if (a == std::string::npos) {
        if (!f.fortran) return false;
        v = 0;
        return true;
    }
    s = s.substr(a, b - a + 1);
    s = s.substr(0, s.find('('));
    const std::size_t slash = s.find('/');
    if (slash != std::string::npos) {
        if (!f.fractions) return false;
        char* e1 = nullptr;
        char* e2 = nullptr;
        const std::string p = s.substr(0, slash), q = s.substr(slash + 1);
        const double n = std::strtod(p.c_str(), &e1), d = std::strtod(q.c_str(), &e2);
        if (p.empty() || q.empty() || *e1 || *e2 || d == 0) return false;
        v = n / d;
        return true;
    }
    std::string e = s;
    if (f.fortran)
        for (char& c : e)
            if (c == 'd' || c == 'D') c = 'e';
    if (e.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    char* end = nullptr;
    const double x = std::strtod(e.c_str(), &end);
    if (!end || *end || !std::isfinite(x)) return false;
    v = f.fortran && e.find('.') == std::string::npos ? x * std::pow(10.0, -f.decimals) : x;
    if (f.shelx) {
        // A fixed value (10 + p) is p; a free variable's product, or a U
        // that rides on another atom's, has no value of its own here.
        if (std::fabs(v) > 5) {
            const long m = std::lround(v / 10);
            if (m != 1) return false;
            v -= 10;
        } else if (v < 0 && f.name[0] == 'U') {
            return false;
        }
    }
    return true;
}

// What the format makes of a text in a field: its value, either its value or
// no number, or no number.
enum class FtExpect { Value, Either, None };

FtExpect ftexpect(const FtText& t, const FtField& f) {
    for (const std::string& d : f.defaults)
        if (d == t.text) return FtExpect::Either;
    if (f.kind == FtKind::Integer) return FtExpect::None;
    switch (t.kind) {
        case FtTextKind::Number: return FtExpect::Value;
        case FtTextKind::Fraction: return f.fractions ? FtExpect::Value : FtExpect::None;
        case FtTextKind::Su: return FtExpect::Either;
        case FtTextKind::DExponent: return f.fortran ? FtExpect::Either : FtExpect::None;
        case FtTextKind::None: return FtExpect::None;
    }
    return FtExpect::None;
}

// ------------------------------------------------------------------ the table

struct FtFault {
    std::string key;  // "reader field"
    std::string text;
};

// A file and the reader of it.
struct FtFile {
    std::string name;  // as the table names it (relative to the data folder, or the writer's)
    FileFormat code;
    std::string text;
};

// The name the table gives a file's reader: its format, the ICSD entry style
// and mmCIF apart.
std::string ftreadername(const FtFile& f) {
    switch (f.code) {
        case FmtFree: return "FreeForm";
        case FmtFdat: return "Fdat";
        case FmtShelx: return "Shelx";
        case FmtCif: return f.text.find("_atom_site.") != std::string::npos ? "Mmcif" : "Cif";
        case FmtDbws: return "Dbws";
        case FmtLhpm: return "Lhpm";
        case FmtIcsdRetrieve:
        case FmtIcsdCanSnd:
        case FmtIcsdOriginal:
        case FmtIcsdFindit:
            if (f.text.find("*** COLL") != std::string::npos) return "IcsdOriginal";
            if (f.text.find("*data for") != std::string::npos) return "IcsdFindit";
            if (f.text.rfind("ID:", 0) == 0 || f.text.find("\nID:") != std::string::npos) return "IcsdCanSnd";
            if (f.text.find("DATE=") != std::string::npos) return "IcsdDated";
            return "IcsdRetrieve";
        case FmtOrtep: return "Ortep";
        case FmtXtlview: return "Xtlview";
        case FmtRietan: return "Rietan";
        case FmtGsas: return "Gsas";
        case FmtAmc: return "AmMineralogist";
        case FmtFullprof: return "Fullprof";
        case FmtPdb: return "Pdb";
        case FmtMolyx: return "Molyx";
        case FmtOnx: return "Onx";
        case FmtRavel: return "Ravel";
        case FmtWien2k: return "Wien2k";
        case FmtIza: return "Iza";
        default: return "?";
    }
}

FtModel ftmodel(FileFormat code) {
    switch (code) {
        case FmtFree: return ftfreeform;
        case FmtFdat: return ftfdat;
        case FmtShelx: return ftshelx;
        case FmtCif: return ftcif;
        case FmtDbws:
        case FmtLhpm: return ftdbws;
        case FmtIcsdRetrieve:
        case FmtIcsdCanSnd:
        case FmtIcsdOriginal:
        case FmtIcsdFindit: return fticsd;
        case FmtOrtep: return ftortep;
        case FmtXtlview: return ftxtlview;
        case FmtGsas: return ftgsas;
        case FmtRietan: return ftrietan;
        case FmtAmc: return ftamc;
        case FmtFullprof: return ftfullprof;
        case FmtPdb: return ftpdb;
        case FmtMolyx: return ftmolyx;
        case FmtOnx: return ftonx;
        case FmtRavel: return ftravel;
        case FmtWien2k: return ftwien;
        case FmtIza: return ftiza;
        default: return nullptr;
    }
}

// One changed text: the file with the change, what was changed, and how the
// judge is to take it.
struct FtVariant {
    // The change: the text from..to of the file replaced by put.
    std::size_t from = 0, to = 0;
    std::string put;
    std::size_t field = 0;  // the field changed, or the last one kept (a cut)
    bool cut = false;
    const FtText* value = nullptr;  // the text put in (null: blanks)

    std::string apply(const std::string& text) const { return text.substr(0, from) + put + text.substr(to); }
};

std::vector<FtVariant> ftvariants(const std::string& text, const FtRecord& r) {
    std::vector<FtVariant> out;
    for (std::size_t k = 0; k < r.fields.size(); ++k) {
        const FtField& f = r.fields[k];
        auto put = [&](const std::string& value, const FtText* t) {
            FtVariant v;
            v.field = k;
            v.value = t;
            if (f.fixed) {
                const std::size_t room = f.end - f.room;
                if (value.size() > room) return;
                v.from = f.room;
                v.put = std::string(room - value.size(), ' ') + value;
            } else {
                v.from = f.begin;
                v.put = value;
            }
            v.to = f.end;
            out.push_back(std::move(v));
        };
        if (f.kind == FtKind::Text) continue;
        for (const FtText& t : kFtTexts) put(t.text, &t);
        if (f.fixed) put("", nullptr);
    }
    // Cuts: the line of field k ends after it (the record, for a record cut
    // whole), where text follows.
    for (std::size_t k = 0; k + 1 < r.fields.size() && !r.nocuts; ++k) {
        if (r.fields[k].nocut) continue;
        const std::size_t from = r.fields[k].end;
        std::size_t to = r.end;
        if (r.cutto) {
            to = r.cutto;
        } else if (!r.cutwhole) {
            to = from;
            while (to < r.end && text[to] != '\n' && text[to] != '\r') ++to;
        }
        if (text.find_first_not_of(" \t\r\n", from) >= to) continue;
        FtVariant v;
        v.field = k;
        v.cut = true;
        v.from = from;
        v.to = to;
        out.push_back(std::move(v));
    }
    return out;
}

// The fields a cut after field k leaves out.
std::vector<const FtField*> ftmissing(const std::string& text, const FtRecord& r, std::size_t k) {
    std::vector<const FtField*> out;
    std::size_t to = r.end;
    if (r.cutto) {
        to = r.cutto;
    } else if (!r.cutwhole) {
        to = r.fields[k].end;
        while (to < r.end && text[to] != '\n' && text[to] != '\r') ++to;
    }
    for (std::size_t j = k + 1; j < r.fields.size(); ++j)
        if (r.fields[j].begin >= r.fields[k].end && r.fields[j].begin < to) out.push_back(&r.fields[j]);
    return out;
}

struct FtPoint {
    double value;
    std::vector<double> numbers;
    std::string what;
};

class FtJudge {
public:
    FtJudge(const FtFile& file, const std::string& reader) : file_(file), reader_(reader) {}

    // Every record of the file that the sample takes; faults go to faults.
    void run(std::size_t budget, std::size_t offset, std::vector<FtFault>& faults);
    long nrecords = 0;   // records judged
    long nvariants = 0;  // changed files read

private:
    const FtFile& file_;
    std::string reader_;
    FtRead original_;

    void fault(std::vector<FtFault>& faults, const FtRecord& r, const FtField& f, const std::string& what) {
        std::string line = file_.text.substr(r.begin, std::min<std::size_t>(r.end - r.begin, 90));
        for (char& c : line)
            if (c == '\n' || c == '\r') c = '/';
        faults.push_back({reader_ + " " + ftnames(f.name)[0], file_.name + ": '" + line + "': " + what});
    }
    void affine(std::vector<FtFault>& faults, const FtRecord& r, const FtField& f, const std::vector<FtPoint>& p);
    void judgeop(std::vector<FtFault>& faults, const FtRecord& r, int opindex, const FtVariant& v,
                 const std::string& vtext, const FtRead& got, const std::string& what);
};

// The table's reading of an operator record of text, with the change v when
// given (vtext the changed file): false when it reads none.
bool ftopreading(const std::string& text, const std::string& vtext, const FtRecord& r, const FtVariant* v,
                 double m[3][4]) {
    if (r.textop) {
        std::size_t e = r.opend;
        if (v) e = v->cut ? std::min(v->from, e) : e + v->put.size() - (v->to - v->from);
        return ftop((v ? vtext : text).substr(r.opbegin, e - r.opbegin), m);
    }
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c) m[row][c] = 0;
    for (std::size_t k = 0; k < r.fields.size(); ++k) {
        const FtField& f = r.fields[k];
        if (f.entry < 0) continue;
        double x = 0;
        if (v && v->cut && k > v->field) {
            // Cut: a blank Fortran field.
            if (!f.optional) return false;
        } else if (v && !v->cut && k == v->field) {
            if (v->value && ftexpect(*v->value, f) == FtExpect::None) return false;
            if (!ftvalue(v->value ? v->value->text : "", f, x)) return false;
        } else if (!ftvalue(text.substr(f.begin, f.end - f.begin), f, x)) {
            return false;
        }
        m[f.entry / 4][f.entry % 4] = f.scale * x + f.offset;
    }
    return true;
}

// An operator line as read, parsed by the table; false when it reads none.
bool ftstoredop(const std::string& line, double m[3][4]) { return ftop(line, m); }

std::string ftshow(const std::string& notes) {
    std::string s = notes.substr(0, 300);
    for (char& c : s)
        if (c == '\n') c = '/';
    return s;
}

// The numbers the change kept lie on a line through the original's, as
// functions of the field's value, the same for every text.
void FtJudge::affine(std::vector<FtFault>& faults, const FtRecord& r, const FtField& f, const std::vector<FtPoint>& p) {
    if (p.size() < 2) return;
    const FtPoint& o = p[0];
    std::size_t ref = 1;
    while (ref < p.size() && std::fabs(p[ref].value - o.value) < 1e-12) ++ref;
    if (ref >= p.size()) return;
    for (std::size_t m = 0; m < o.numbers.size(); ++m) {
        if (p[ref].numbers.size() != o.numbers.size()) return;
        const double slope = (p[ref].numbers[m] - o.numbers[m]) / (p[ref].value - o.value);
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i].numbers.size() != o.numbers.size()) continue;
            const double want = o.numbers[m] + slope * (p[i].value - o.value);
            const double got = p[i].numbers[m];
            if (std::fabs(want - got) <= 1e-6 * (1 + std::fabs(want) + std::fabs(slope))) continue;
            fault(faults, r, f,
                  p[i].what + " gave " + ftnum(got) + " where the value's line gives " + ftnum(want) + " (number " +
                      std::to_string(m) + " of the atom)");
            return;
        }
    }
}

// An operator changed: the file refused naming it; or nothing changed, the
// change reading as the original did; or the operator left out with a note;
// or its line holding the table's reading of the changed text; or a line no
// operator that the import then says it cannot read. Everything else as it was.
void FtJudge::judgeop(std::vector<FtFault>& faults, const FtRecord& r, int opindex, const FtVariant& v,
                      const std::string& vtext, const FtRead& got, const std::string& what) {
    const FtField& f = r.fields[v.field];
    auto opnamed = [&](const std::string& notes) {
        return ftsays(notes, "symmetry") || ftsays(notes, "operator") || ftsays(notes, "SYMM") || ftsays(notes, "SYM") ||
               ftsays(notes, "OPER") || ftsaysline(notes) ||
               (v.value && std::strlen(v.value->text) >= 2 && notes.find(v.value->text) != std::string::npos);
    };
    if (got.end == ReadRecord::Refused) {
        if (!opnamed(got.notes)) fault(faults, r, f, what + ": refused without naming the operator: " + ftshow(got.notes));
        return;
    }
    if (got.end != ReadRecord::Done) {
        fault(faults, r, f, what + ": the read ended " + std::to_string(int(got.end)) + ": " + ftshow(got.notes));
        return;
    }
    bool others = got.atoms.size() == original_.atoms.size() && got.cellfound == original_.cellfound;
    for (std::size_t i = 0; others && i < got.atoms.size(); ++i) others = ftsameatom(got.atoms[i], original_.atoms[i]);
    for (int k = 0; others && k < 6; ++k) others = got.cell[k] == original_.cell[k] || (std::isnan(got.cell[k]) && std::isnan(original_.cell[k]));
    if (!others) {
        fault(faults, r, f, what + ": the atoms or the cell changed: " + ftshow(got.notes));
        return;
    }
    double want[3][4], before[3][4];
    const bool readable = ftopreading(file_.text, vtext, r, &v, want);
    ftopreading(file_.text, vtext, r, nullptr, before);
    const std::vector<std::string>& o = original_.ops;
    const std::vector<std::string>& g = got.ops;
    if (g == o) {
        if (!readable || !ftsameop(want, before))
            fault(faults, r, f, what + ": nothing changed" + (readable ? " (it reads " + ftoptext(want) + ")" : ""));
        return;
    }
    // Whether line i of the original holds the record's operator (an
    // operator may stand twice, the identity a reader adds and the file's).
    auto isthis = [&](std::size_t i) {
        double m[3][4];
        return int(i) == opindex || (ftstoredop(o[i], m) && ftsameop(m, before));
    };
    if (g.size() + 1 == o.size()) {
        std::size_t i = 0;
        while (i < g.size() && g[i] == o[i]) ++i;
        bool rest = isthis(i);
        for (std::size_t k = i; k < g.size() && rest; ++k) rest = g[k] == o[k + 1];
        if (!rest) fault(faults, r, f, what + ": another operator was left out: " + ftshow(got.notes));
        else if (!opnamed(got.notes)) fault(faults, r, f, what + ": the operator left out without a note: " + ftshow(got.notes));
        return;
    }
    std::vector<std::size_t> diff;
    for (std::size_t i = 0; i < o.size() && g.size() == o.size(); ++i)
        if (g[i] != o[i]) diff.push_back(i);
    if (g.size() != o.size() || diff.size() != 1 || !isthis(diff[0])) {
        fault(faults, r, f, what + ": " + std::to_string(o.size()) + " operators became " + std::to_string(g.size()) +
                                (diff.size() > 1 ? ", " + std::to_string(diff.size()) + " changed" : "") + ": " +
                                ftshow(got.notes));
        return;
    }
    double stored[3][4];
    if (ftstoredop(g[diff[0]], stored)) {
        if (!readable) fault(faults, r, f, what + ": read as the operator " + g[diff[0]] + " (no operator)");
        else if (!ftsameop(stored, want))
            fault(faults, r, f, what + ": read as the operator " + g[diff[0]] + " where the text gives " + ftoptext(want));
        return;
    }
    // A line that is no operator, passed on: the import must say it.
    std::string notes;
    const bool imported = ftimport(file_.code, vtext, notes);
    if (!opnamed(notes))
        fault(faults, r, f, what + ": the line '" + g[diff[0]] + "' is no operator, and the import " +
                                (imported ? "took the file" : "refused it") + " without naming it: " + ftshow(notes));
}

void FtJudge::run(std::size_t budget, std::size_t offset, std::vector<FtFault>& faults) {
    const FtModel model = ftmodel(file_.code);
    if (!model) return;
    original_ = ftreadtext(file_.code, file_.text);
    if (original_.end != ReadRecord::Done || original_.atoms.empty()) return;
    const std::vector<FtRecord> all = model(file_.text);
    // The sample: the first, middle and last atom record, and every cell record.
    std::vector<const FtRecord*> records;
    std::vector<const FtRecord*> atoms, ops;
    for (const FtRecord& r : all)
        (r.kind == FtRecord::Atom ? atoms : r.kind == FtRecord::Symmetry ? ops : records).push_back(&r);
    for (const auto* group : {&atoms, &ops})
        if (!group->empty()) {
            std::set<std::size_t> pick = {0, group->size() / 2, group->size() - 1};
            for (std::size_t i : pick) records.push_back((*group)[i]);
        }
    // Every variant of the sample, then as many as the budget allows, spread
    // over them from offset.
    struct Job {
        const FtRecord* record;
        FtVariant variant;
    };
    std::vector<Job> jobs;
    std::vector<int> atomof;  // the atom each record is (the probe), -1 unknown
    std::vector<const FtRecord*> kept;
    for (const FtRecord* r : records) {
        int atom = -1;
        if (r->kind == FtRecord::Symmetry) {
            // The operator line that holds the record's operator, by the
            // table's reading of both; none, and the record is not judged
            // (another data set's, or one the reader keeps apart).
            double m[3][4], line[3][4];
            if (!ftopreading(file_.text, file_.text, *r, nullptr, m)) continue;
            for (std::size_t i = 0; i < original_.ops.size() && atom < 0; ++i)
                if (ftstoredop(original_.ops[i], line) && ftsameop(line, m)) atom = int(i);
            if (atom < 0) continue;
        } else if (r->kind == FtRecord::Atom) {
            // The probe: the record taken out. A record the reader passes
            // over (another data set's) is no record of this table.
            std::size_t to = r->end;
            while (to < file_.text.size() && (file_.text[to] == '\r' || file_.text[to] == '\n')) {
                ++to;
                break;
            }
            const FtRead probe = ftreadtext(file_.code, file_.text.substr(0, r->begin) + file_.text.substr(to));
            const FtOutcome c = ftcompare(original_, probe);
            if (c.what == FtOutcome::Unchanged) continue;
            if (c.what == FtOutcome::LeftOut || c.what == FtOutcome::Kept) atom = c.atom;
        }
        for (FtVariant& v : ftvariants(file_.text, *r)) jobs.push_back({r, std::move(v)});
        kept.push_back(r);
        ++nrecords;
        atomof.push_back(atom);
    }
    std::vector<bool> run(jobs.size(), true);
    if (budget < jobs.size())
        for (std::size_t i = 0; i < jobs.size(); ++i) run[i] = (i * budget + offset) % jobs.size() < budget;

    // The points of each field: the original first, then each text kept.
    std::map<std::pair<const FtRecord*, std::size_t>, std::vector<FtPoint>> points;
    auto atomindex = [&](const FtRecord* r) {
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (kept[i] == r) return atomof[i];
        return -1;
    };
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (!run[j]) continue;
        const FtRecord& r = *jobs[j].record;
        const FtVariant& v = jobs[j].variant;
        const FtField& f = r.fields[v.field];
        const int atom = atomindex(&r);
        const std::string vtext = v.apply(file_.text);
        const FtRead got = ftreadtext(file_.code, vtext);
        ++nvariants;
        const std::string what = v.cut ? "cut after " + ftnames(f.name)[0]
                                       : ftnames(f.name)[0] + " '" + (v.value ? v.value->text : "") + "'";
        if (r.kind == FtRecord::Symmetry) {
            judgeop(faults, r, atom, v, vtext, got, what);
            continue;
        }
        const FtOutcome c = ftcompare(original_, got, r.kind == FtRecord::Cell);
        if (got.ignoreasked && !(v.cut && v.field == 0 && reader_ == "Shelx")) {
            fault(faults, r, f, what + ": the line was offered for the list of words to ignore");
            continue;
        }
        // The fields the change takes away: a cut's missing ones, or the
        // field itself.
        std::vector<const FtField*> gone;
        if (v.cut) gone = ftmissing(file_.text, r, v.field);
        else gone = {&f};
        bool mayread = true;  // the format gives the changed text a value
        bool mustread = false;
        double value = 0;
        FtExpect expect = FtExpect::None;
        if (v.cut || !v.value) {
            for (const FtField* g : gone) mayread = mayread && (g->optional || g->kind == FtKind::Unused);
        } else {
            expect = ftexpect(*v.value, f);
            bool isdefault = false;
            for (const std::string& d : f.defaults) isdefault = isdefault || d == v.value->text;
            if (expect != FtExpect::None && !isdefault && !ftvalue(v.value->text, f, value)) expect = FtExpect::None;
            if (f.occupancy && expect != FtExpect::None && value < 0) expect = FtExpect::None;
            mayread = expect != FtExpect::None || f.kind == FtKind::Unused;
            // A cell that the number makes no cell of may be refused.
            mustread = expect == FtExpect::Value && f.kind != FtKind::Unused && r.kind != FtRecord::Cell;
        }
        // A number (or the format's default) in the place or occupancy of an
        // atom of a disorder group may change which groups are alternatives
        // of one another, and so which are read.
        bool isdefaultvalue = false;
        if (v.value)
            for (const std::string& d : f.defaults) isdefaultvalue = isdefaultvalue || d == v.value->text;
        const std::string first = ftnames(f.name)[0];
        const bool choice = r.alternative && !v.cut && v.value && (expect != FtExpect::None || isdefaultvalue) &&
                            (f.occupancy || first == "x" || first == "y" || first == "z");
        const std::string label = c.atom >= 0 && std::size_t(c.atom) < original_.atoms.size()
                                      ? ftlabel(original_.atoms[std::size_t(c.atom)])
                                      : r.label;
        // A change that takes the atom's label with it (a cut before it, or
        // a changed part of it), or an atom without one, leaves no label to
        // name.
        bool labelcut = label.empty();
        for (const FtField* g : gone) labelcut = labelcut || g->labelpart;
        if (v.cut && !r.label.empty()) {
            const std::size_t removed = file_.text.size() - vtext.size();
            const std::string kept = vtext.substr(r.begin, r.end - r.begin - removed);
            labelcut = labelcut || ftlower(kept).find(ftlower(r.label)) == std::string::npos;
        }
        switch (c.what) {
            case FtOutcome::Refused: {
                const bool named = ftsaysfield(got.notes, gone) || (!label.empty() && ftsays(got.notes, label)) ||
                                   (labelcut && !got.notes.empty() && v.cut) ||
                                   (v.value && std::strlen(v.value->text) >= 2 &&
                                    got.notes.find(v.value->text) != std::string::npos) ||
                                   (v.cut && ftsaysline(got.notes)) || (f.kind == FtKind::Unused && !got.notes.empty());
                if (!named) fault(faults, r, f, what + ": refused without naming the field: " + ftshow(got.notes));
                else if (mustread) fault(faults, r, f, what + ": a number, refused: " + ftshow(got.notes));
                break;
            }
            case FtOutcome::Unchanged: {
                double orig = 0;
                const bool same = v.value && expect != FtExpect::None &&
                                  ftvalue(file_.text.substr(f.begin, f.end - f.begin), f, orig) &&
                                  std::fabs(orig - value) < 1e-9;
                bool isdefault = false;
                for (const std::string& d : f.defaults) isdefault = isdefault || (v.value && d == v.value->text);
                // An atom the original's import does not hold (of a
                // disorder group not read) shows no value: a number changes
                // nothing, and a text that is none leaves it out with a
                // note naming it and the field.
                const bool absent = r.kind == FtRecord::Atom && ftabsent(original_, r.label) &&
                                    (mayread || ((ftsays(got.notes, r.label) || labelcut) && ftsaysfield(got.notes, gone)));
                const bool fine = absent || (v.cut || !v.value ? mayread || r.bysymmetry
                                                               : same || isdefault || f.kind == FtKind::Unused ||
                                                                     (r.bysymmetry && expect != FtExpect::None));
                if (!fine) fault(faults, r, f, what + ": nothing changed");
                break;
            }
            case FtOutcome::LeftOut: {
                if (r.kind != FtRecord::Atom) {
                    fault(faults, r, f, what + ": an atom was left out");
                    break;
                }
                if (atom >= 0 && c.atom != atom) {
                    if (!choice) fault(faults, r, f, what + ": another atom was left out");
                    break;
                }
                if (mustread) fault(faults, r, f, what + ": a number, the atom left out: " + ftshow(got.notes));
                else if ((!ftsays(got.notes, label) && !ftsays(got.notes, r.label) && !labelcut) ||
                         !ftsaysfield(got.notes, gone))
                    fault(faults, r, f, what + ": the atom " + label + " left out without a note naming it and the field: " +
                                            ftshow(got.notes));
                break;
            }
            case FtOutcome::Kept: {
                if (r.kind == FtRecord::Atom && c.atom != atom && (atom >= 0 || choice)) {
                    if (!choice) fault(faults, r, f, what + ": another atom changed");
                    break;
                }
                if (r.kind == FtRecord::Cell && c.atom >= 0) {
                    fault(faults, r, f, what + ": an atom changed");
                    break;
                }
                if (!mayread) {
                    fault(faults, r, f, what + ": read as a value (" + (v.cut || !v.value ? "missing" : "no number") + ")");
                    break;
                }
                if (v.cut || !v.value || f.kind == FtKind::Unused || f.nonlinear) break;
                {
                    bool isdefault = false;
                    for (const std::string& d : f.defaults) isdefault = isdefault || d == v.value->text;
                    if (isdefault) break;  // the format's default, no value of the text
                }
                // The points of the field: the original's, then this one.
                auto& p = points[{&r, v.field}];
                const std::vector<double> numbers =
                    r.kind == FtRecord::Cell ? std::vector<double>(got.cell, got.cell + 6)
                                             : ftatomnumbers(got.atoms[std::size_t(c.atom)]);
                if (p.empty()) {
                    double orig = 0;
                    if (!ftvalue(file_.text.substr(f.begin, f.end - f.begin), f, orig)) break;
                    p.push_back({orig,
                                 r.kind == FtRecord::Cell ? std::vector<double>(original_.cell, original_.cell + 6)
                                                          : ftatomnumbers(original_.atoms[std::size_t(c.atom)]),
                                 "the original"});
                }
                p.push_back({value, numbers, what});
                break;
            }
            case FtOutcome::Other:
                if (!choice) fault(faults, r, f, what + ": " + c.why + ": " + ftshow(got.notes));
                break;
        }
    }
    for (const auto& [key, p] : points) affine(faults, *key.first, key.first->fields[key.second], p);
}

// ------------------------------------------------------------------ the files

// Format code of each extension of the data folder's files.
FileFormat ftcodeof(const std::string& rel) {
    if (rel == "own/R-3m_rhombohedral_free.inp") return FmtFree;
    static const struct {
        const char* ext;
        FileFormat code;
    } kExt[] = {{"cif", FmtCif},  {"mcif", FmtCif},  {"pdb", FmtPdb},     {"ent", FmtPdb},     {"res", FmtShelx},
                {"ins", FmtShelx}, {"amc", FmtAmc},  {"fdt", FmtFdat},    {"pcr", FmtFullprof}, {"exp", FmtGsas},
                {"dat", FmtOrtep}, {"inp", FmtRavel}, {"str", FmtMolyx},  {"onx", FmtOnx},     {"xtl", FmtXtlview},
                {"ret", FmtIcsdRetrieve}, {"can", FmtIcsdCanSnd}, {"org", FmtIcsdOriginal}, {"fnd", FmtIcsdFindit}};
    std::string name = rel.substr(rel.rfind('/') + 1);
    if (name.find("struct") != std::string::npos) return FmtWien2k;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return FmtMot;
    const std::string ext = ftlower(name.substr(dot + 1));
    for (const auto& e : kExt)
        if (ext == e.ext) return e.code;
    return FmtMot;
}

// A file the writer of code writes of a small structure: an atom with an
// isotropic B, one with anisotropic U and one half occupied.
std::string ftwritten(FileFormat code) {
    freshstate();
    makestructure(5.4321, 6.5, 7.6, 90, 100, 90, "P 1 21/c 1",
                  {{"Na1", 0.3, 0.1234, 0.2}, {"Cl1", 0.6, 0.7, 0.8}, {"O1", 0.15, 0.35, 0.45}});
    AtomSite* a = inat[0].data();
    a[0].tftype = TfIsoB;
    a[0].tfiso = a[0].tfaniso[0] = 1.2;
    a[1].tftype = 8;
    const double u[6] = {0.011, 0.012, 0.013, 0.001, 0.002, 0.003};
    std::copy(u, u + 6, a[1].tfaniso);
    a[2].occ[0].sof = 0.5;
    a[2].tftype = TfIsoB;
    a[2].tfiso = a[2].tfaniso[0] = 0.8;
    for (int i = 0; i < natoms(0); ++i) copytext(inat[0][i].occ[0].label, inat[0][i].label);
    ScriptedUi user;
    const std::string path = writefile("fields.out", "");
    user.expect_file(path);
    user.answerer = [](const ScriptedUi::Question& q) {
        return q.buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    };
    if (!exportfile(doc, 0, code, ExportOptions{}, xfsettings)) return {};
    return slurp(path);
}

// Files of formats that no real file of the tests holds, and fixtures of the
// readers' tests.
std::vector<FtFile> ftfixtures() {
    std::vector<FtFile> out;
    static const struct {
        const char* name;
        FileFormat code;
    } kWritten[] = {{"written.inp", FmtFree},   {"written.res", FmtShelx},     {"written.cif", FmtCif},
                    {"written.dbw", FmtDbws},   {"written.lhp", FmtLhpm},      {"written.ret", FmtIcsdRetrieve},
                    {"written.can", FmtIcsdCanSnd}, {"written.org", FmtIcsdOriginal}, {"written.ort", FmtOrtep},
                    {"written.xyz", FmtRietan}, {"written.exp", FmtGsas},      {"written.ravel.inp", FmtRavel}};
    for (const auto& w : kWritten) out.push_back({w.name, w.code, ftwritten(w.code)});
    out.push_back({"fixture.iza", FmtIza,
                   "Framework type test\n\nMaterial name: t\nCrystal data: Space group P21/c (# 14)\n"
                   "a = 5.4321 A   b = 6.5 A   c = 7.6 A\nalpha = 90.0 deg   beta = 100.0 deg   gamma = 90.0 deg\n"
                   "Atomic coordinates\nNa1 Na 0.3 0.1234 0.2 1.0 1.2\nCl1 Cl 0.6 0.7 0.8 0.5 2.0\n"
                   "O1 O 0.15 0.35 0.45 1.0 0.8\n"});
    out.push_back({"fixture_aniso.xtl", FmtXtlview,
                   "Test set\nsecond line\nSPACE GROUP: P21/c\n5.4321 6.5 7.6 90 100 90 1\nNA1\n0.3 0.1234 0.2\n"
                   "ANISOU\nCL1\n0.6 0.7 0.8 0.011 0.012 0.013 0.001 0.002 0.003\nISO\nO1\n0.15 0.35 0.45\nEND\n"});
    out.push_back({"fixture_tf.str", FmtMolyx,
                   "MXUNIV2\nVERS 1.0\nTITL     Test\nGNIN1  0 0 0 0 0 0 0 1 0 0\n"
                   "GNFP1  5.4321 6.5 7.6 90 100 90\nSYMI   0 0 0 0 1 14 1    P 3\nCSPGP  P 1 21/c 1\nCNSPG  14\n"
                   "HALL   -P 2ybc\nATBAS1 Na1 11 0.3 0.1234 0.2 1.2 0\nATBAS2 0 0 1 0 0 0 0.0 0 0 0 0 0 0\n"
                   "ATTFS  8 0.011 0.012 0.013 0.001 0.002 0.003\n"
                   "ATBAS1 Cl1 17 0.6 0.7 0.8 1.8 0\nATBAS2 0 0 1 0 0 0 0.0 0 0 0 0 0 0\n"
                   "ATTFS  8 0.021 0.022 0.023 0.001 0.002 0.003\n"});
    // Operators written out, as the formats that have them write them.
    const std::string p21c[] = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
    std::string onx = "T\nVERS 3.2\nSYM1 1 0 0 1 0 0 0 0 0 0 1 0\nINTN P 1 21/c 1\n"
                      "CELL 5.4321 6.5 7.6 1.5707963 1.7453293 1.5707963\n";
    std::string icsd = " COL  Collection Code 1\n MINR X\n CELL a=5.4321 b=6.5 c=7.6 a=90 b=100 g=90\n";
    std::string free = "TITL ops\nCELL 5.4321 6.5 7.6 90 100 90\n";
    std::string molyx = "MXUNIV2\nVERS 1.0\nTITL     Test\nGNFP1  5.4321 6.5 7.6 90 100 90\nCSPGP  P 1 21/c 1\n";
    for (const std::string& op : p21c) {
        onx += "OPER " + op + "\n";
        std::string spaced;
        for (char c : op) spaced += c == ',' ? std::string(", ") : std::string(1, c);
        icsd += " SYM  " + spaced + "\n";
        free += "SYMM " + op + "\n";
        molyx += "SYMXYZ " + op + "\n";
    }
    out.push_back({"fixture_ops.onx", FmtOnx, onx + "ATOM 1 Na1 11 0.3 0.1234 0.2\nATOM 2 Cl1 17 0.6 0.7 0.8\n"});
    out.push_back({"fixture_ops.ret", FmtIcsdRetrieve,
                   icsd + " PARM\n      Na   1  1.000    4e 0.3 0.1234 0.2\n      Cl   1 -1.000    4e 0.6 0.7 0.8\n"});
    out.push_back({"fixture_ops.inp", FmtFree, free + "NA1 0.3 0.1234 0.2\nCL1 0.6 0.7 0.8\n"});
    out.push_back({"fixture_ops.str", FmtMolyx,
                   molyx + "ATBAS1 Na1 11 0.3 0.1234 0.2 1.2 0\nATBAS2 0 0 1 0 0 0 0.0 0 0 0 0 0 0\n"
                           "ATBAS1 Cl1 17 0.6 0.7 0.8 1.8 0\nATBAS2 0 0 1 0 0 0 0.0 0 0 0 0 0 0\n"});
    return out;
}

std::vector<FtFile> ftfiles() {
    std::vector<FtFile> out;
    const std::filesystem::path root = std::filesystem::path(TESSARO_SOURCE_DIR) / "formats" / "tests" / "data";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = std::filesystem::relative(e.path(), root).generic_string();
        const FileFormat code = ftcodeof(rel);
        if (code == FmtMot) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out.push_back({rel, code, s.str()});
    }
    std::sort(out.begin(), out.end(), [](const FtFile& a, const FtFile& b) { return a.name < b.name; });
    for (FtFile& f : ftfixtures()) out.push_back(std::move(f));
    return out;
}

// ------------------------------------------------------------------ pending faults

// Faults of readers that a later change mends, one entry per reader and
// field, with a file that shows it.
struct FtPending {
    const char* key;      // "reader field"
    const char* fixture;  // a file that shows it
    const char* fault;
};
const FtPending kFtPending[] = {
    {"Shelx U", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx U12", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx U13", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx U22", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx U23", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx U33", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx a", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx alpha", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx b", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx beta", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx c", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx gamma", "own/shelx_latt3_no_symm.ins", "a cell value that is a number (1e-2, +.5) offers a line for the list of words to ignore"},
    {"Shelx occupancy", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Shelx sfac", "own/shelx_latt3_no_symm.ins", "an atom-shaped line offered for the list of words to ignore"},
    {"Shelx wavelength", "peers/shelx/cfml_CuI_11.ins", "a wavelength that is no number drops the cell and changes the atoms"},
    {"Shelx x", "own/shelx_latt3_no_symm.ins", "an atom-shaped line offered for the list of words to ignore"},
    {"Shelx y", "own/shelx_latt3_no_symm.ins", "an atom-shaped line offered for the list of words to ignore"},
    {"Shelx z", "peers/shelx/crystals_hb7731.ins", "an atom left out changes other atoms (riding factors)"},
    {"Pdb B", "peers/pdb/mda_nucl_res.pdb", "a change of one of two atoms at the same place changes the other (consolidated)"},
    {"Pdb a", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb alpha", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb b", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb beta", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb c", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb gamma", "peers/pdb/chemfiles_end-endmdl.pdb", "a cell value that is a number (1e-2, +.5) changes nothing"},
    {"Pdb occupancy", "peers/pdb/mda_nucl_res.pdb", "a change of one of two atoms at the same place changes the other (consolidated)"},
    {"Pdb x", "peers/pdb/mda_nucl_res.pdb", "a change of one of two atoms at the same place changes the other (consolidated)"},
    {"Pdb y", "peers/pdb/mda_nucl_res.pdb", "a change of one of two atoms at the same place changes the other (consolidated)"},
    {"Pdb z", "peers/pdb/mda_nucl_res.pdb", "a change of one of two atoms at the same place changes the other (consolidated)"},
};

// ------------------------------------------------------------------ the tests

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFtSanitized = true;
#else
constexpr bool kFtSanitized = false;
#endif

// The table's parts: a reader's files, shared out among its shards.
struct FtPart {
    const char* reader;
    int shards;
};
const FtPart kFtParts[] = {
    {"Cif", 3},          {"Mmcif", 1},        {"Shelx", 2},          {"Pdb", 1},        {"FreeForm", 1},
    {"Fdat", 1},         {"Dbws", 1},         {"Lhpm", 1},           {"IcsdRetrieve", 1}, {"IcsdDated", 1},
    {"IcsdCanSnd", 1},   {"IcsdOriginal", 1}, {"IcsdFindit", 1},     {"Ortep", 1},      {"Xtlview", 1},
    {"Rietan", 1},       {"Gsas", 1},         {"AmMineralogist", 1}, {"Fullprof", 1},   {"Molyx", 1},
    {"Onx", 1},          {"Ravel", 1},        {"Wien2k", 1},         {"Iza", 1},
};

struct FtParam {
    std::size_t part;
    int shard;
};

std::vector<FtParam> ftparams() {
    std::vector<FtParam> out;
    for (std::size_t p = 0; p < std::size(kFtParts); ++p)
        for (int s = 0; s < kFtParts[p].shards; ++s) out.push_back({p, s});
    return out;
}

const std::vector<FtFile>& ftallfiles() {
    static const std::vector<FtFile> files = [] {
        freshstate();
        return ftfiles();
    }();
    return files;
}

void PrintTo(const FtParam& p, std::ostream* os) { *os << kFtParts[p.part].reader << " " << p.shard + 1; }

class FieldTable : public testing::TestWithParam<FtParam> {};

TEST_P(FieldTable, EveryFieldOfEveryRecord) {
    const FtPart& part = kFtParts[GetParam().part];
    const int shard = GetParam().shard;
    const std::vector<FtFile>& files = ftallfiles();
    freshstate();
    std::vector<FtFault> faults;
    std::set<std::string> seen;  // the files of this shard
    int n = 0, judged = 0;
    long records = 0, variants = 0;
    for (const FtFile& f : files) {
        if (ftreadername(f) != part.reader) continue;
        const int index = n++;
        if (index % part.shards != shard) continue;
        // Under the sanitizers one file in five, and a fifth of the changes.
        if (kFtSanitized && (index / part.shards) % 5 != 0) continue;
        seen.insert(f.name);
        // Each file reads about 8 MB of changed texts at most (small files
        // every change of the sample), 40 changes at least.
        std::size_t budget = std::max<std::size_t>(40, (kFtSanitized ? 2000000 : 8000000) / (f.text.size() + 1));
        FtJudge judge(f, part.reader);
        judge.run(budget, std::size_t(index) * 7919, faults);
        records += judge.nrecords;
        variants += judge.nvariants;
        ++judged;
    }
    // The faults by key; the pending keys apart.
    std::map<std::string, std::vector<std::string>> bykey;
    for (const FtFault& f : faults) bykey[f.key].push_back(f.text);
    std::set<std::string> pendingseen;
    for (const auto& [key, list] : bykey) {
        bool pending = false;
        for (const FtPending& p : kFtPending) pending = pending || key == p.key;
        std::string shown;
        for (std::size_t i = 0; i < list.size() && i < 4; ++i) shown += "\n    " + list[i];
        if (pending) {
            pendingseen.insert(key);
            std::printf("pending %s: %zu cases%s\n", key.c_str(), list.size(), shown.c_str());
            continue;
        }
        ADD_FAILURE() << key << ": " << list.size() << " cases" << shown;
    }
    // A pending fault that no longer shows is found by the normal build, which
    // reads every change of the sample: the sanitizers' fifth may miss it.
    for (const FtPending& p : kFtPending) {
        if (kFtSanitized || !p.key[0] || seen.count(p.fixture) == 0) continue;
        if (pendingseen.count(p.key) == 0)
            ADD_FAILURE() << "pending fault no longer found: " << p.key << " (" << p.fixture << "): " << p.fault;
    }
    std::printf("%s shard %d: %d files, %ld records, %ld changed texts read\n", part.reader, shard + 1, judged, records,
                variants);
    EXPECT_GT(variants, 0) << "no record of " << part.reader << " was judged";
}

INSTANTIATE_TEST_SUITE_P(EveryReader, FieldTable, testing::ValuesIn(ftparams()),
                         [](const testing::TestParamInfo<FtParam>& info) {
                             const FtPart& p = kFtParts[info.param.part];
                             return std::string(p.reader) + (p.shards > 1 ? std::to_string(info.param.shard + 1) : "");
                         });

}  // namespace
