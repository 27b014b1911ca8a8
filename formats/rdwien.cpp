// The WIEN2K struct-file reader: title, lattice type, space group, the cell in
// bohr, the inequivalent atoms and the symmetry operations, all in fixed
// columns.
#include "formats/rdwien.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/constants.h"  // kPi
#include "core/build.h"    // addsymmat, symmattext
#include "core/textcursor.h"
#include "core/xtal.h"
#include "formats/importkit.h"  // nextdata, NoNumberNote, nonumbertext, missingtext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/textlines.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr double kBohr = 0.529177208;  // angstroms

// The lattice letter and centring code of the lattice type in columns 1-3.
void lattice(const std::string& type, ImportHeader& h) {
    struct Kind {
        const char* text;
        char letter;
        int code;
    };
    static const Kind kKinds[] = {{"CYZ", 'A', 2}, {"CXZ", 'B', 3}, {"CXY", 'C', 4}, {"P", 'P', 1}, {"H", 'P', 1},
                                  {"F", 'F', 5},   {"B", 'I', 6},   {"R", 'R', 7}};
    std::string t = trimmed(type);
    h.lattice[0] = 'P';
    h.latcode = LatP;
    for (const Kind& k : kKinds)
        if (t == k.text) {
            h.lattice[0] = k.letter;
            h.latcode = k.code;
        }
    h.lattice[1] = 0;
}

// The space group from column 31: the number up to "_" (or a blank after it),
// then the symbol in the 24 characters after that separator.
void spacegroup(const std::string& line, ImportHeader& h) {
    std::string field = line.size() > 30 ? line.substr(30) : std::string();
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    std::size_t start = i;
    while (i < field.size() && field[i] != '_' && field[i] != ' ' && field[i] != '\n') ++i;
    std::string number = field.substr(start, i - start);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && number.size() < 6) {
        h.sgnumber = std::atoi(number.c_str());
        copytext(h.sgnumtext, number.c_str());
    }
    if (i < field.size()) {
        std::string symbol = trimmed(columns(field, i + 2, i + 25));
        symbol = symbol.substr(0, symbol.find('\n'));
        copytext(h.hmsymbol, trimmed(symbol).c_str());
    }
}

// The number in columns from..to of line into v: true when it is one;
// false when the columns are blank or beyond the line's end (bad then
// empty: the value is missing, never 0) or hold text that is no number
// ("1/4", "nan"), with the text in bad.
bool fieldnumber(const std::string& line, std::size_t from, std::size_t to, double& v, std::string& bad) {
    const std::string field = trimmed(columns(line, from, to));
    v = 0;
    bad.clear();
    if (!field.empty() && wholenumber(field, v)) return true;
    bad = field;
    return false;
}

// The note of a value of the file that is missing or no number.
std::string fieldtext(const std::string& item, const std::string& bad) {
    return bad.empty() ? missingtext(item) : nonumbertext(item, bad);
}

// A count of the file: a whole number from 0 up to most.
bool count(double v, double most) { return v >= 0 && v <= most && v == std::floor(v); }

// The note of a count of the file that is missing or no count of lines.
std::string counttext(const std::string& item, const std::string& text) {
    return text.empty() ? missingtext(item) : item + " '" + text.substr(0, 40) + "' is no whole number - file not imported";
}

class WienReader : public TextFrame {
public:
    WienReader(ReadRecord& out, const ImportOptions& options, TextCursor& in) : TextFrame(out, options, in) {}
    // False after the note on a missing line, or after the refusal of a
    // value that is no number.
    bool run();

private:
    char buf_[128] = {};
    // The next data line for the given step; false after the note.
    bool line(double step, std::string& out);
};

bool WienReader::line(double step, std::string& out) {
    if (!nextdata(in_, buf_)) {
        error(linetext(step));
        return false;
    }
    out.assign(buf_, strnlen(buf_, sizeof buf_));
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return true;
}

bool WienReader::run() {
    if (!in_.line(buf_, sizeof buf_)) {
        out_.note("Error reading file - line: 1.000000", "Error");
        return false;
    }
    std::string first(buf_, strnlen(buf_, sizeof buf_));
    copytext(h_.title, trimmed(first.substr(0, std::min<std::size_t>(69, first.find('\n')))).c_str());
    std::string l;
    if (!line(2, l)) return false;
    lattice(columns(l, 1, 3), h_);
    // A count, a cell value or a multiplicity that is no number refuses the
    // file; a position or an atomic number that is none leaves the atom out.
    std::string bad;
    double atoms = 0;
    if (!fieldnumber(l, 28, 30, atoms, bad) || !count(atoms, 1000)) {
        out_.note(counttext("NONEQUIV.ATOMS", trimmed(columns(l, 28, 30))), "Error");
        return false;
    }
    int natoms = int(atoms);
    spacegroup(l, h_);
    if (!line(3, l) || !line(4, l)) return false;
    double cell[6];
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    for (int k = 0; k < 6; ++k)
        if (!fieldnumber(l, std::size_t(1 + 10 * k), std::size_t(10 + 10 * k), cell[k], bad)) {
            out_.note(fieldtext(kCell[k], bad), "Error");
            return false;
        }
    if (h_.latcode == LatR) {
        // Hexagonal a and c of the R lattice give the rhombohedral cell.
        double a = cell[0], c = cell[2];
        double edge = std::sqrt(3 * a * a + c * c) / 3;
        double alpha = a != 0 ? 2 * std::asin(3 / (2 * std::sqrt(c * c / (a * a) + 3))) * 180 / kPi : 0;
        cell[0] = cell[1] = cell[2] = edge;
        cell[3] = cell[4] = cell[5] = alpha;
    }
    for (int k = 0; k < 3; ++k) h_.cell[k] = cell[k] * kBohr;
    for (int k = 3; k < 6; ++k) h_.cell[k] = cell[k];
    h_.cellfound = true;

    for (int n = 0; n < natoms; ++n) {
        if (!line(5, l)) return false;
        // A file whose atom blocks do not start with their ATOM line is not
        // in this layout: reading on would take other numbers for positions
        // and atomic numbers, so the import stops here.
        if (l.compare(0, 4, "ATOM") != 0) {
            out_.note("ATOM line not found - the file is not read: atom " + std::to_string(n + 1) + " of " +
                          std::to_string(natoms) + " has no line starting with \"ATOM\"",
                      "Error");
            return false;
        }
        AtomSite a{};
        // The first value of the atom that is missing or no number, and its name.
        std::string nonumber, item;
        bool missing = false;
        static const std::size_t kX[3] = {13, 26, 39};
        static const char* const kXyz[3] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k)
            if (!fieldnumber(l, kX[k], kX[k] + 9, a.xyz[k], bad) && item.empty()) {
                nonumber = bad;
                item = kXyz[k];
                missing = bad.empty();
            }
        if (!line(5.1, l)) return false;
        // The multiplicity counts the lines that follow: a whole number of
        // them, or the file cannot be read on.
        double multiplicity = 0;
        if (!fieldnumber(l, 16, 21, multiplicity, bad) || !count(multiplicity, 1000000) || multiplicity < 1) {
            out_.note(counttext("MULT", trimmed(columns(l, 16, 21))), "Error");
            return false;
        }
        int mult = int(multiplicity);
        for (int k = 1; k < mult; ++k)
            if (!line(5.1, l)) return false;
        if (!line(5.1, l)) return false;
        std::string label;
        for (char c : columns(l, 1, 6))
            if (c != ' ' && c != '\t') label += c;
        double z = 0;
        if (!fieldnumber(l, 56, 65, z, bad) && item.empty()) {
            nonumber = bad;
            item = "Z";
            missing = bad.empty();
        }
        a.type = roundwithin(z, -1000, 1000);
        a.tftype = TfNone;
        a.nocc = 1;
        copytext(a.label, label.c_str());
        copytext(a.occ[0].label, a.label);
        a.occ[0].sof = 1.0;
        for (int k = 0; k < 3; ++k)
            if (!line(5, l)) return false;
        if (!item.empty()) {
            if (missing) leftout_.missing(a.label, item);
            else leftout_.add(a.label, item, nonumber);
            continue;
        }
        addinat(out_, a, a.label, a.label, opts_);
    }
    if (!line(6, l)) return false;
    int nops = roundwithin(leadingnumber(columns(l, 1, 4)), 0, 10000);
    for (int n = 0; n < nops; ++n) {
        // Three rows (3I2,F11.8): the rotation entries in columns 1-6, the
        // translation in 7-17. A value missing or no number, or a matrix
        // that is no operator, refuses the file naming the operator.
        double m[3][4];
        const std::string op = "Symmetry operation " + std::to_string(n + 1);
        for (int r = 0; r < 3; ++r) {
            if (!line(6, l)) return false;
            for (int c = 0; c < 4; ++c) {
                std::string bad;
                const std::size_t from = c < 3 ? std::size_t(1 + 2 * c) : 7, to = c < 3 ? from + 1 : 17;
                bool read = fieldnumber(l, from, to, m[r][c], bad);
                if (read && c < 3 && m[r][c] != std::floor(m[r][c])) {
                    read = false;
                    bad = trimmed(columns(l, from, to));
                }
                if (!read) {
                    out_.note(op + ", row " + std::to_string(r + 1) + ": " +
                                  (bad.empty() ? "value " + std::to_string(c + 1) + " missing"
                                               : "'" + bad + "' is no " + (c < 3 ? "whole " : "") + "number") +
                                  " - file not imported",
                              "Error");
                    return false;
                }
            }
        }
        if (!line(6, l)) return false;  // the index line
        if (!addsymmat(out_.structure.xtal[0], m)) {
            out_.note(op + " is none (" + symmattext(m) + ") - file not imported", "Error");
            return false;
        }
        h_.hasops = true;
    }
    return true;
}

}  // namespace

void readwien(const ReadInput& in, ReadRecord& out) {
    out.header.acentric = 1;
    TextCursor text(in.text);
    WienReader reader(out, in.options, text);
    if (!reader.run()) return out.refuse();
    if (!reader.leftout().empty()) out.note(reader.leftout().text(), "Message");
}
