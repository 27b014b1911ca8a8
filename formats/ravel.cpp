// The reader of Ravel ATOMS input files: title, space group, cell and the atom
// list of the crystal description.
#include "formats/ravel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/lines.h"    // decimaltext
#include "core/textcursor.h"
#include "core/sginfo.h"   // LookupTabSgName
#include "core/xtal.h"
#include "formats/importkit.h"  // nonumbertext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/textlines.h"
#include "core/textutil.h"  // copytext

namespace {

// The line up to its first "!" or "#", which start a comment.
std::string uncommented(const std::string& line) { return line.substr(0, line.find_first_of("!#")); }

// Words of a line: separated by blanks, tabs, "=", "," and line ends. With
// assigned, whether a "=" stands between each word and the next; with ends,
// where each word ends in the line.
std::vector<std::string> tokens(const std::string& line, std::vector<bool>* assigned = nullptr,
                                std::vector<std::size_t>* ends = nullptr) {
    std::vector<std::string> out;
    std::string t;
    bool equals = false;
    auto flush = [&](std::size_t at) {
        if (t.empty()) return;
        if (assigned && !out.empty()) assigned->back() = equals;
        out.push_back(t);
        if (assigned) assigned->push_back(false);
        if (ends) ends->push_back(at);
        t.clear();
        equals = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '=' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            flush(i);
            equals = equals || c == '=';
        } else {
            t += c;
        }
    }
    flush(line.size());
    return out;
}

// The whole token as a decimal number (decimaltext: no hexadecimal form, no
// "nan" or "inf").
bool decimal(const std::string& t, double& v) { return decimaltext(t, v); }

// The whole token as a number: a decimal number or a fraction n/m ("1/4",
// "-3/4"), as ATOMS files write special positions.
bool number(const std::string& t, double& v) {
    std::size_t slash = t.find('/');
    if (slash == std::string::npos) return decimal(t, v);
    double n = 0, m = 0;
    if (!decimal(t.substr(0, slash), n) || !decimal(t.substr(slash + 1), m) || m == 0) return false;
    v = n / m;
    return std::isfinite(v);
}

// The cell keywords, in the order of the header's cell.
const char* const kCellWords[6] = {"a", "b", "c", "alpha", "beta", "gamma"};

class RavelReader : public TextFrame {
public:
    RavelReader(ReadRecord& out, const ImportOptions& options, TextCursor& in) : TextFrame(out, options, in) {}
    // False after the note when an atom line cannot be read or a cell value
    // is no number.
    bool run();

private:
    bool titled_ = false;
    bool given_[6] = {};
    double value_[6] = {};

    // False after the refusal of a cell value that is no number.
    bool keyword(const std::string& line);
    bool atom(const std::string& line);
    void finishcell();
};

bool RavelReader::keyword(const std::string& line) {
    if (strncasecmp(line.c_str(), "title", 5) == 0) {
        if (titled_) return true;
        titled_ = true;
        std::string t = line.substr(5);
        t = t.substr(0, t.find_first_of("!#\n"));
        copytext(h_.title, t.substr(0, 75).c_str());
        return true;
    }
    if (strncasecmp(line.c_str(), "space", 5) == 0) {
        std::string s = uncommented(line.substr(5));
        for (char& c : s)
            if (c == '=') c = ' ';
        s = trimmed(s.substr(0, s.find('\n')));
        // Room for a setting suffix within the symbol field.
        if (s.size() > sizeof h_.hmsymbol - 3) s.resize(sizeof h_.hmsymbol - 3);
        copytext(h_.hmsymbol, s.c_str());
        return true;
    }
    // Any other line: keyword and value pairs, several to a line
    // ("a=4.653, b = 3.41  alpha 54.2"). A cell value is a number whole (a
    // fraction too): a cell keyword followed by a word that is no number ("b
    // = x", "a 1.2.3", "a = nan") refuses the file, since the cell would
    // otherwise take a value the file does not give (a = 1, b = a). A word
    // that is the value of another keyword ("core = C") is none of them.
    std::vector<bool> assigned;
    std::vector<std::size_t> ends;
    const std::string text = uncommented(line);
    std::vector<std::string> t = tokens(text, &assigned, &ends);
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        for (int k = 0; k < 6; ++k) {
            double v;
            if (strcasecmp(t[i].c_str(), kCellWords[k]) != 0) continue;
            // The value of another keyword ("core = C") is no keyword.
            if (i > 0 && assigned[i - 1]) continue;
            // A comma right between two digits is a decimal comma ("a =
            // 2,5"), not the comma between two keywords: the value is no
            // number, never 2.
            const std::size_t end = ends[i + 1];
            if (end + 1 < text.size() && text[end] == ',' && std::isdigit(static_cast<unsigned char>(text[end + 1])) &&
                end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) {
                std::size_t to = end + 1;
                while (to < text.size() && !std::strchr(" \t=,\r\n", text[to])) ++to;
                out_.note(nonumbertext(kCellWords[k], t[i + 1] + text.substr(end, to - end)), "Error");
                return false;
            }
            // A cell keyword takes the word after it as its value, with or
            // without "=": one that is no number refuses the file, never
            // leaving the quantity at its default.
            if (!number(t[i + 1], v)) {
                out_.note(nonumbertext(kCellWords[k], t[i + 1]), "Error");
                return false;
            }
            given_[k] = true;
            value_[k] = v;
            ++i;
            break;
        }
    return true;
}

// An atom line: element, x, y, z, tag and an optional sixth field (fields
// between white space); the
// coordinates are decimal numbers or fractions. A line that begins with a
// letter or a number and cannot be read so is an error that names it (false);
// lines that begin with other characters ("%", "*") are passed over.
bool RavelReader::atom(const std::string& line) {
    // The fields of an atom line are separated by white space only: "0,25" is
    // one field, and no number.
    const std::string text = uncommented(line);
    std::vector<std::string> f = blankwords(text.substr(0, text.find_first_of("\r\n")));
    if (f.empty()) return true;
    const unsigned char first = static_cast<unsigned char>(f[0][0]);
    if (!std::isalnum(first) && first != '-' && first != '+' && first != '.') return true;
    std::string shown = trimmed(line.substr(0, line.find_first_of("\r\n")));
    if (f.size() < 4 || !std::isalpha(first)) {
        // The value that the line lacks is said.
        static const char* const kXyz[] = {"x", "y", "z"};
        out_.note("Error reading atom line: " + shown +
                      (f.size() < 4 && std::isalpha(first) ? std::string(" - ") + kXyz[f.size() - 1] + " missing" : ""),
                  "Error");
        return false;
    }
    double xyz[3];
    for (int k = 0; k < 3; ++k)
        if (!number(f[std::size_t(k + 1)], xyz[k])) {
            out_.note("Error reading number \"" + f[std::size_t(k + 1)] + "\" in line: " + shown, "Error");
            return false;
        }
    AtomSite a{};
    for (int k = 0; k < 3; ++k) a.xyz[k] = xyz[k];
    a.tftype = TfNone;
    a.nocc = 1;
    copytext(a.label, (f.size() > 4 ? f[4] : f[0]).c_str());
    if (f.size() > 5) copytext(a.typesym, f[5].c_str());
    copytext(a.occ[0].label, a.label);
    a.occ[0].sof = 1.0;
    addinat(out_, a, a.label, f[0].c_str(), opts_);
    return true;
}

// The setting letter ('H' or 'R') that ends a symbol, as ":H" or ":R" or as
// its last letter ("R -3 c H"); 0 when none does.
char settingof(const char* symbol) {
    std::size_t n = std::strlen(symbol);
    while (n > 0 && std::isspace(static_cast<unsigned char>(symbol[n - 1]))) --n;
    if (n < 2) return 0;
    char c = char(std::toupper(static_cast<unsigned char>(symbol[n - 1])));
    return c == 'H' || c == 'R' ? c : 0;
}

// The cell from the values given: b defaults to a and c to b; alpha, beta
// and gamma to 90, gamma to 120 in a trigonal or hexagonal group. What the
// group is comes from the symbol table, so that a Schoenflies symbol ("C_3I^2")
// counts as its Hermann-Mauguin one does; a symbol the table does not know is
// judged by its letters (R, or a 3 or 6 after the lattice letter). The cell of
// an R group is on the axes its symbol's ":H" or ":R" names; without one, on
// rhombohedral axes (beta and gamma alpha's unless given) when c equals a,
// otherwise on hexagonal axes (gamma 120 unless given). Which setting the
// symbol then takes is the import finishing's rule (an R group on a cell of
// rhombohedral shape is on rhombohedral axes), as for every reader.
void RavelReader::finishcell() {
    double* cell = h_.cell;
    const char* symbol = h_.hmsymbol;
    bool rhombohedral = false, hexagonal = false;
    if (const TabSgNameRow* row = symbol[0] ? LookupTabSgName(symbol, 0) : nullptr) {
        rhombohedral = row->Extension && (row->Extension[0] == 'H' || row->Extension[0] == 'R');
        hexagonal = !rhombohedral && row->SgNumber >= 143 && row->SgNumber <= 194;
    } else {
        rhombohedral = symbol[0] == 'R' || symbol[0] == 'r';
        std::size_t i = 1;
        while (symbol[0] && symbol[i] && (symbol[i] == '-' || symbol[i] == ' ')) ++i;
        hexagonal = !rhombohedral && symbol[0] && (symbol[i] == '3' || symbol[i] == '6');
    }
    auto pick = [&](int k, double otherwise) { return given_[k] ? value_[k] : otherwise; };
    cell[0] = pick(0, 1.0);
    cell[1] = pick(1, cell[0]);
    cell[2] = pick(2, cell[1]);
    cell[3] = pick(3, 90);
    if (rhombohedral) {
        char setting = settingof(symbol);
        bool hexaxes = setting ? setting == 'H' : std::fabs(cell[2] - cell[0]) > 0.0001;
        cell[4] = pick(4, cell[3]);
        cell[5] = pick(5, hexaxes && !given_[3] ? 120 : cell[3]);
    } else {
        cell[4] = pick(4, 90);
        cell[5] = pick(5, hexagonal ? 120 : 90);
    }
}

bool RavelReader::run() {
    char buf[128];
    bool atoms = false;
    while (in_.line(buf, sizeof buf)) {
        std::string line(buf, strnlen(buf, sizeof buf));
        if (line.empty() || line[0] == '\n' || line[0] == '#') continue;
        if (atoms) {
            if (line.compare(0, 5, "-----") == 0) break;
            if (!atom(line)) return false;
        } else if (strncasecmp(line.c_str(), "atom", 4) == 0) {
            atoms = true;
        } else if (!keyword(line)) {
            return false;
        }
    }
    if (!atoms) out_.note("End of file or read error", "Error");
    finishcell();
    return true;
}

}  // namespace

void readravel(const ReadInput& in, ReadRecord& out) {
    if (!allocinat(out, 20)) return out.refuse();
    ImportHeader& h = out.header;
    h.cellfound = true;
    copytext(h.sgnumtext, "0");
    h.uniqueaxis = 1;
    TextCursor text(in.text);
    RavelReader reader(out, in.options, text);
    // A symbol the space-group table does not know is refused by the import
    // finishing, and the open document stays.
    if (!reader.run()) return out.refuse();
}
