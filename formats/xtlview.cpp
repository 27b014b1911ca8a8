// The XTLVIEW reader: up to 100 data sets, each a block of free-format lines
// ended by "END": title, space-group line, cell line with a symmetry code,
// the symmetry (matrices and centring vectors, an origin shift or axis
// transposition, or the symbol alone), then the atoms, each a label line and
// a value line read by the ISO, ANISOB or ANISOU mode in force.
#include "formats/xtlview.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"    // addsymline, addsymmat, adddataset
#include "core/lines.h"    // scanline
#include "core/textcursor.h"
#include "core/sginfo.h"   // LookupTabSgName
#include "core/xtal.h"
#include "formats/importkit.h"  // NoNumberNote, nonumbertext, missingtext
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr int kLineLen = 128;

std::string bare(const char* line) {
    std::string s(line);
    return s.substr(0, s.find_first_of("\r\n"));
}

bool printable(const char* line) {
    for (const char* p = line; *p && *p != '\n' && *p != '\r'; ++p)
        if (static_cast<unsigned char>(*p) > ' ') return true;
    return false;
}

// Scans the text for its data sets: their names go to names and the position
// of each one's first line is returned; a data set beyond the hundredth ends
// the scan with a note in out.
std::vector<long> scansets(TextCursor& in, DataSetNames& names, ReadRecord& out) {
    std::vector<long> starts;
    char line[kLineLen];
    bool inside = false;
    for (;;) {
        long pos = in.tell();
        if (!in.line(line, kLineLen)) break;
        if (std::strncmp(line, "  ", 2) == 0 || std::strncmp(line, "STOP", 4) == 0) continue;
        if (inside) {
            if (std::strncmp(line, "END", 3) == 0) inside = false;
            continue;
        }
        // A line without a printable character (a trailing empty line) starts
        // no data set.
        if (!printable(line)) continue;
        if (starts.size() >= 100) {
            out.note("More than 100 data sets: remainder ignored", "Warning");
            break;
        }
        starts.push_back(pos);
        adddataset(names, bare(line).substr(0, 32).c_str(), int(starts.size()));
        inside = true;
    }
    return starts;
}

// The symbol after "SPACE GROUP" on the (upper-cased) line, "not found"
// without it.
std::string symbolof(std::string line) {
    for (char& c : line) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::size_t at = line.find("SPACE GROUP");
    if (at == std::string::npos) return "not found";
    std::size_t i = at + 11;
    while (i < line.size() && std::strchr(" :=()", line[i])) ++i;
    std::string symbol;
    while (i < line.size() && line[i] != ' ' && symbol.size() < 10) symbol += line[i++];
    return symbol;
}

// Reads the next line into line; an empty line at the end of the text.
bool next(TextCursor& in, char* line) {
    if (in.line(line, kLineLen)) return true;
    line[0] = 0;
    return false;
}

// Numbers of the next line, the missing ones 0; false at the end of the text.
// A value among the first n that is there and is no number ("1/4", "nan") is
// never read as one: its text goes to nonumber and its index to at (the
// values after it stay 0). got, when given, receives how many numbers the
// line held before its end or such a value.
bool numbers(TextCursor& in, char* line, double* v, int n, std::string* nonumber = nullptr, int* at = nullptr,
             int* got = nullptr) {
    for (int k = 0; k < n; ++k) v[k] = 0;
    if (nonumber) nonumber->clear();
    if (got) *got = 0;
    if (!next(in, line)) return false;
    double r[9] = {};
    const ScanEnd e = scanlinestop(line, "%f %f %f %f %f %f %f %f %f", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6],
                                 &r[7], &r[8]);
    for (int k = 0; k < n && k < 9; ++k) v[k] = r[k];
    if (got) *got = e.count;
    if (nonumber && e.count < n && !e.field.empty()) {
        *nonumber = e.field;
        if (at) *at = e.count;
    }
    return true;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.001; }

// A value of the symmetry lines that is no number, or missing: the note that
// refuses the file, naming it.
std::string symmetryfault(const std::string& nonumber, int got, int want) {
    if (!nonumber.empty()) return nonumbertext("Symmetry value", nonumber);
    return "Symmetry line: " + std::to_string(want) + " values wanted, " + std::to_string(got) +
           " given - file not imported";
}

// Code 0: the matrices (operator lines of ops), then the centring vectors up
// to a line of zeros. A value that is no number or missing, or a matrix that
// is no operator, puts the note that refuses the file in bad (the first met).
void matrices(TextCursor& in, CrystalDataSet& ops, char* line, ImportHeader& h, std::string& bad) {
    std::string nonumber;
    addsymline(ops, "X,Y,Z;");
    int n = 0;
    if (!next(in, line)) return;
    scanline(line, "%d", &n);
    bool full = false;
    for (int k = 0; k < n; ++k) {
        double m[3][4] = {};
        bool more = true;
        for (int r = 0; r < 3 && more; ++r) {
            int got = 0;
            more = numbers(in, line, m[r], 4, &nonumber, nullptr, &got);
            if (more && got < 4 && bad.empty()) bad = symmetryfault(nonumber, got, 4);
        }
        if (!more || !bad.empty()) return;
        bool inversion = true;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (m[r][c] != (r == c ? -1 : 0)) inversion = false;
        if (inversion) {
            h.acentric = 0;
        } else if (!full) {
            // The line limit is reported once; the matrices after it are read
            // and dropped.
            full = ops.nsymline >= maxsym;
            if (!addsymmat(ops, m)) {
                bad = "Symmetry matrix " + std::to_string(k + 1) + " is none (" + symmattext(m) +
                      ") - file not imported";
                return;
            }
            h.hasops = true;
        }
    }
    std::vector<std::vector<double>> vectors;
    double v[3];
    int got = 0;
    while (numbers(in, line, v, 3, &nonumber, nullptr, &got)) {
        // A blank line or a line of zeros ends them.
        if (got == 0 && nonumber.empty()) break;
        if (got < 3) {
            bad = symmetryfault(nonumber, got, 3);
            return;
        }
        if (v[0] == 0 && v[1] == 0 && v[2] == 0) break;
        vectors.push_back({v[0], v[1], v[2]});
    }
    struct Centring {
        double v[3];
        const char* letter;
        int code;
    };
    static const Centring kOne[] = {{{.5, .5, .5}, "I", 6}, {{0, .5, .5}, "A", 2}, {{.5, 0, .5}, "B", 3},
                                    {{.5, .5, 0}, "C", 4}};
    auto set = [&h](const char* letter, int code) {
        copytext(h.lattice, letter);
        h.latcode = code;
    };
    if (vectors.empty()) {
        set("P", 1);
    } else if (vectors.size() == 1) {
        for (const Centring& c : kOne)
            if (near(vectors[0][0], c.v[0]) && near(vectors[0][1], c.v[1]) && near(vectors[0][2], c.v[2]))
                set(c.letter, c.code);
    } else if (vectors.size() == 2) {
        set("R", 7);
    } else if (vectors.size() == 3) {
        set("F", 5);
    }
}

// Negative code: the origin shift, or the setting that the axis transposition
// stands for. The setting's Hall symbol goes into the header, so that the
// import finishing assigns the group in that setting; without a table row for
// it the symbol alone decides. A matrix of no known setting is noted in out.
void transposition(TextCursor& in, char* line, ReadRecord& out, double shift[3], std::string& bad) {
    ImportHeader& h = out.header;
    std::string nonumber;
    int got = 0;
    numbers(in, line, shift, 3, &nonumber, nullptr, &got);
    if (got < 3) bad = symmetryfault(nonumber, got, 3);
    double m[3][3];
    for (auto& row : m) {
        numbers(in, line, row, 3, &nonumber, nullptr, &got);
        if (got < 3 && bad.empty()) bad = symmetryfault(nonumber, got, 3);
    }
    if (!bad.empty() || shift[0] != 0 || shift[1] != 0 || shift[2] != 0) return;
    struct Setting {
        int rows[3][3];
        const char* code;
    };
    static const Setting kSettings[] = {
        {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, "cab"},   {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, "bca"},
        {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, "a-cb"}, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, "ba-c"},
        {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, "-cba"},
    };
    for (const Setting& s : kSettings) {
        bool same = true;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (m[r][c] != s.rows[r][c]) same = false;
        if (!same) continue;
        std::string text = std::string(h.sgnumtext) + ":" + s.code;
        copytext(h.sgnumtext, text.c_str());
        const TabSgNameRow* row = LookupTabSgName(h.hmsymbol, 0);
        const TabSgNameRow* setting =
            row ? LookupTabSgName((std::to_string(row->SgNumber) + ":" + s.code).c_str(), 0) : nullptr;
        if (setting) copytext(h.hallsymbol, setting->HallSymbol);
        return;
    }
    out.note("Unknown axis transposition - try using symbol", "Error");
}

// The data set from its title line at the position of in, into out's header
// and structure under the import options; false when a value of its symmetry
// is no number (noted).
bool readset(TextCursor& in, ReadRecord& out, const ImportOptions& options, NoNumberNote& leftout) {
    Document& d = out.structure;
    ImportHeader& h = out.header;
    char line[kLineLen];
    next(in, line);
    copytext(h.title, bare(line).substr(0, 79).c_str());
    next(in, line);
    next(in, line);
    copytext(h.hmsymbol, symbolof(bare(line)).c_str());

    next(in, line);
    double c[6] = {};
    int code = 0;
    // A cell line that holds a value that is no number, or that ends before
    // its symmetry code, refuses the file naming the value: read on, the
    // symmetry lines after it would be taken for atoms, and a set without a
    // cell is refused in the end anyway.
    const ScanEnd e = scanlinestop(line, "%f %f %f %f %f %f %d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &code);
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma", "symmetry code"};
    if (e.count < 7) {
        out.note(e.field.empty() ? missingtext(kCell[e.count]) : nonumbertext(kCell[e.count], e.field), "Error");
        return false;
    }
    for (int k = 0; k < 6; ++k) h.cell[k] = c[k];
    h.cellfound = true;
    double shift[3] = {};
    std::string bad;
    if (code == 0) matrices(in, d.xtal[0], line, h, bad);
    else if (code < 0) transposition(in, line, out, shift, bad);
    if (!bad.empty()) {
        out.note(bad, "Error");
        return false;
    }
    const bool shifted = shift[0] != 0 || shift[1] != 0 || shift[2] != 0;

    int mode = -1;  // -1 ISO, 0 ANISOB, 8 ANISOU
    while (next(in, line) && std::strncmp(line, "END", 3) != 0) {
        if (std::strncmp(line, "ANIONS", 6) == 0) continue;
        if (std::strncmp(line, "ANISOB", 6) == 0) {
            mode = 0;
            continue;
        }
        if (std::strncmp(line, "ANISOU", 6) == 0) {
            mode = 8;
            continue;
        }
        if (std::strncmp(line, "ISO", 3) == 0) {
            mode = -1;
            continue;
        }
        char label[8] = "";
        for (int i = 0, k = 0; i < 6 && line[i] && line[i] != '\n' && line[i] != '\r'; ++i)
            if (line[i] != ' ' && line[i] != '\t') label[k++] = line[i];
        if (!label[0]) continue;
        AtomSite atom{};
        copytext(atom.label, label);
        copytext(atom.occ[0].label, label);
        atom.nocc = 1;
        atom.occ[0].sof = 1;
        atom.tftype = mode;
        double v[9];
        std::string nonumber;
        int at = 0, got = 0;
        const int need = mode < 0 ? 3 : 9;
        numbers(in, line, v, need, &nonumber, &at, &got);
        // A value that is no number, or a line that ends before the last
        // value its mode has, leaves the atom out: a missing value is not 0.
        static const char* const kU[] = {"x", "y", "z", "U11", "U22", "U33", "U12", "U13", "U23"};
        static const char* const kB[] = {"x", "y", "z", "B11", "B22", "B33", "B12", "B13", "B23"};
        const char* const* items = mode == 0 ? kB : kU;
        if (!nonumber.empty()) {
            leftout.add(atom.label, items[at], nonumber);
            continue;
        }
        if (got < need) {
            leftout.missing(atom.label, items[got]);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            atom.xyz[k] = v[k];
            if (shifted) {
                atom.xyz[k] += shift[k];
                if (atom.xyz[k] < 0) atom.xyz[k] += 1;
                else if (atom.xyz[k] >= 1) atom.xyz[k] -= 1;
            }
        }
        if (mode >= 0)
            for (int k = 0; k < 6; ++k) atom.tfaniso[k] = v[3 + k];
        addinat(out, atom, atom.label, "", options);
    }
    return true;
}

}  // namespace

void readxtl(const ReadInput& in, ReadRecord& out) {
    if (!allocinat(out, 20)) return out.refuse();

    TextCursor text(in.text);
    DataSetNames names;
    const std::vector<long> starts = scansets(text, names, out);
    // The data set chosen of two or more, the only one, or the start.
    long start = 0;
    if (!out.choosestart(starts, names, start)) return out.refuse();
    text.seek(start);

    out.header.acentric = 1;
    NoNumberNote leftout;
    if (!readset(text, out, in.options, leftout)) return out.refuse();
    if (!leftout.empty()) out.note(leftout.text(), "Message");
}
