// The American Mineralogist reader: data sets one after another, each a name
// line, remarks, a cell line with the space-group symbol, an optional
// origin-offset line, a format line naming the atom columns and the atom lines.
#include "formats/amcsd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>  // strncasecmp
#include <vector>

#include "core/build.h"    // adddataset
#include "core/lines.h"    // decimaltext
#include "core/xtal.h"
#include "core/textcursor.h"
#include "formats/importkit.h"  // NoNumberNote, nonumbertext, missingtext
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr int kLineLen = 80;  // 79 characters a line

// The line without its line end.
std::string bare(const char* line) {
    std::string s(line);
    return s.substr(0, s.find_first_of("\r\n"));
}

// The first character above the blank, or null when there is none.
const char* firstprintable(const char* line) {
    for (const char* p = line; *p; ++p)
        if (static_cast<unsigned char>(*p) > ' ') return p;
    return nullptr;
}

// The line ends an atom list: nothing above the blank before a "<" or its end.
bool endoflist(const char* line) {
    const char* p = firstprintable(line);
    return !p || *p == '<';
}

// The format line: "atom" after any leading blanks (files of the database
// come indented as well as flush left); exact also names the blank after it.
bool formatline(const char* line, bool exact) {
    while (*line == ' ' || *line == '\t') ++line;
    if (exact) return strncasecmp(line, "atom ", 5) == 0;
    return std::strncmp(line, "atom", 4) == 0;
}

// The whole of text as a finite decimal number (decimaltext: no hexadecimal
// form, no "nan" or "inf"), which may carry a standard uncertainty in
// parentheses ("0.1234(5)", or "0.1234()" without its digits); false
// otherwise.
bool decimal(const std::string& text, double* v) {
    std::size_t end = text.find('(');
    if (end != std::string::npos) {
        std::size_t p = end + 1;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        if (p + 1 != text.size() || text[p] != ')') return false;
    }
    return decimaltext(std::string_view(text).substr(0, end), *v);
}

// A number of the file: a decimal number or a fraction n/m ("1/4", "-2/3").
bool number(const std::string& text, double* v) {
    std::size_t slash = text.find('/');
    if (slash == std::string::npos) return decimal(text, v);
    double n = 0, m = 0;
    if (!decimal(text.substr(0, slash), &n) || !decimal(text.substr(slash + 1), &m) || m == 0) return false;
    *v = n / m;
    return std::isfinite(*v);
}

// A field that should hold a number and does not: the message names the line.
void badnumber(const std::string& field, const char* line, ReadRecord& out) {
    out.note("Error reading number \"" + field + "\" in line: " + bare(line), "Error");
}

std::vector<std::string> tokens(const char* line, std::size_t most) {
    std::vector<std::string> out;
    const char* p = line;
    while (out.size() < most) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        const char* s = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        out.emplace_back(s, p);
    }
    return out;
}

// First pass: the data sets' names and where each begins. A data set begins
// at its name line, the first printable line not beginning with "<" after the
// previous atom list (or the file's start). The names go to names; data sets
// beyond the chooser's room are left out, said once.
std::vector<long> scansets(TextCursor& in, DataSetNames& names, ReadRecord& out) {
    std::vector<long> starts;
    char line[kLineLen];
    long name = -1;
    std::string nametext;
    bool inlist = false, full = false;
    for (;;) {
        long pos = in.tell();
        if (!in.line(line, kLineLen)) break;
        if (inlist) {
            if (!endoflist(line)) continue;
            inlist = false;
        }
        if (formatline(line, true)) {
            inlist = true;
            if (full) continue;
            if (name < 0) {  // no name line: the data set begins at its format line
                name = pos;
                nametext = bare(line);
            }
            if (int(starts.size()) + 1 > maxdsets) {
                out.note("More than 100 data sets: remainder ignored", "Message");
                full = true;
                continue;
            }
            adddataset(names, nametext.substr(0, 31).c_str(), int(starts.size()) + 1);
            starts.push_back(name);
            name = -1;
        } else if (name < 0 && !endoflist(line)) {
            name = pos;
            nametext = bare(line);
        }
    }
    return starts;
}

struct Column {
    int name;  // index into kNames
    std::size_t begin, end;
};

const char* const kNames[] = {"atom",   "x",      "y",      "z",      "occ",    "Biso",   "Uiso",
                              "B(1,1)", "B(2,2)", "B(3,3)", "B(1,2)", "B(1,3)", "B(2,3)", "U(1,1)",
                              "U(2,2)", "U(3,3)", "U(1,2)", "U(1,3)", "U(2,3)"};

// The columns that the format line names, left to right.
std::vector<Column> columns(const std::string& format) {
    std::vector<Column> out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < format.size();) {
        int found = -1;
        for (int k = 0; k < int(std::size(kNames)) && found < 0; ++k)
            if (format.compare(i, std::strlen(kNames[k]), kNames[k]) == 0) found = k;
        if (found < 0) {
            ++i;
            continue;
        }
        i += std::strlen(kNames[found]);
        out.push_back({found, begin, i});
        begin = i;
    }
    if (!out.empty()) out.back().end = std::string::npos;
    return out;
}

// What became of an atom line: read, left out (said in the note), or the
// file refused (said).
enum class AtomRead { Read, LeftOut, Refused };

// One atom line by the columns into atom. A value column that holds neither
// a number nor a fraction refuses the file (the message names it and the
// line). The database leaves the occupancy of a full site blank (1), and the
// temperature-factor columns of an atom without one (none): every other
// blank column (one beyond the line's end too), some of the factors given
// without the others, or an occupancy below zero, leaves the atom out with a
// line of the note: a missing value is not 0, and an occupancy of 0 is 0.
AtomRead atomof(const std::string& line, const std::vector<Column>& cols, const double* offset, AtomSite& atom,
                ReadRecord& out, NoNumberNote& leftout) {
    atom = AtomSite{};
    atom.occ[0].sof = 1;
    bool tf = false;
    std::string tfblank;  // the first factor column left blank
    std::size_t labelend = 0;
    for (const Column& c : cols) {
        // The label is written flush left and may run past the end of its
        // name ("NaA(m)" under "atom"): its column reaches to the label's end,
        // and the next column begins there.
        std::size_t begin = std::max(c.begin, labelend);
        std::size_t end = c.end;
        if (kNames[c.name] == std::string("atom")) {
            std::size_t s = line.find_first_not_of(" \t", c.begin);
            if (s != std::string::npos && s < c.end) {
                std::size_t e = line.find_first_of(" \t", s);
                labelend = e == std::string::npos ? line.size() : e;
                if (labelend > end) end = labelend;
            }
        }
        std::string text = begin < line.size() && begin < end ? line.substr(begin, end - begin) : std::string();
        std::vector<std::string> t = tokens(text.c_str(), 1);
        const std::string name = kNames[c.name];
        if (t.empty()) {
            if (name == "occ") continue;  // a full site
            if (c.name >= 5) {            // a temperature factor: all of them blank, or none
                if (tfblank.empty()) tfblank = name;
                continue;
            }
            leftout.missing(atom.label, name);
            return AtomRead::LeftOut;
        }
        const std::string& token = t[0];
        double v = 0;
        if (name != "atom" && !number(token, &v)) {
            badnumber(token, line.c_str(), out);
            return AtomRead::Refused;
        }
        if (name == "atom") {
            copytext(atom.label, token.c_str());
            copytext(atom.occ[0].label, token.c_str());
        } else if (c.name >= 1 && c.name <= 3) {
            atom.xyz[c.name - 1] = v;
        } else if (name == "occ") {
            if (v < 0) {
                leftout.refuse(atom.label, "occupancy", token, "is negative");
                return AtomRead::LeftOut;
            }
            atom.occ[0].sof = v;
        } else if (name == "Biso" || name == "Uiso") {
            atom.tfiso = atom.tfaniso[0] = v;
            atom.tftype = name == "Biso" ? 6 : 10;
            tf = true;
        } else {
            // B(i,j) at 7..12, U(i,j) at 13..18: 11, 22, 33, 12, 13, 23.
            int k = (c.name - 7) % 6;
            atom.tfaniso[k] = v;
            if (k == 0) atom.tftype = c.name < 13 ? 0 : 8;
            tf = true;
        }
    }
    if (tf && !tfblank.empty()) {
        leftout.missing(atom.label, tfblank);
        return AtomRead::LeftOut;
    }
    // A format line without temperature-factor columns, or a line that
    // leaves them blank, gives none.
    if (!tf) atom.tftype = TfNone;
    if (offset)
        for (int k = 0; k < 3; ++k) atom.xyz[k] += offset[k];
    atom.nocc = 1;
    atom.occ[0].charge = 0;
    atom.occ[0].scatno = 0;
    return AtomRead::Read;
}

// Reads the data set at in's position into the record's header and
// structure; false after its message.
bool readset(TextCursor& in, ReadRecord& out, const ImportOptions& opts) {
    ImportHeader& h = out.header;
    char line[kLineLen];
    if (!in.line(line, kLineLen)) {
        out.note("Error at data location", "Error");
        return false;
    }
    copytext(h.title, bare(line).c_str());

    bool origin = false;
    // The cell line: the first of six numbers and the symbol. When the format
    // line comes first, the line before it was the cell line (or the one
    // before that, when an origin-offset line of three numbers stands
    // between), and the file is refused naming its value that is missing or
    // no number.
    std::string before[2];  // the last two lines read
    while (in.line(line, kLineLen)) {
        if (formatline(line, true)) {
            std::vector<std::string> t = tokens(before[0].c_str(), 7);
            double v = 0;
            if (t.size() == 3 && number(t[0], &v) && number(t[1], &v) && number(t[2], &v))
                t = tokens(before[1].c_str(), 7);
            int k = 0;
            while (k < 6 && k < int(t.size()) && number(t[std::size_t(k)], &v)) ++k;
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            out.note(k < 6 ? (k < int(t.size()) ? nonumbertext(kCell[k], t[std::size_t(k)]) : missingtext(kCell[k]))
                           : std::string("Cell line not found"),
                     "Error");
            return false;
        }
        before[1] = before[0];
        before[0] = bare(line);
        std::vector<std::string> t = tokens(line, 7);
        int k = 0;
        double cell[6] = {};
        while (k < 6 && k < int(t.size()) && number(t[k], &cell[k])) ++k;
        if (k < 6) continue;
        for (int c = 0; c < 6; ++c) h.cell[c] = cell[c];
        h.cellfound = true;
        std::string symbol = t.size() > 6 ? t[6] : "";
        if (!symbol.empty() && symbol[0] == '*') {
            origin = true;
            symbol.erase(0, 1);
        }
        std::string packed;
        for (char c : symbol)
            if (c != '_' && !std::isspace(static_cast<unsigned char>(c))) packed += c;
        copytext(h.hmsymbol, packed.c_str());
        break;
    }

    double offset[3] = {};
    if (origin) {
        if (!in.line(line, kLineLen)) {
            out.note("Error reading origin offset line", "Error");
            return false;
        }
        std::vector<std::string> t = tokens(line, 3);
        for (std::size_t k = 0; k < 3; ++k)
            if (k >= t.size() || !number(t[k], &offset[k])) {
                badnumber(k < t.size() ? t[k] : "", line, out);
                return false;
            }
    }

    for (;;) {
        if (!in.line(line, kLineLen)) {
            out.note("Error reading atom format line", "Error");
            return false;
        }
        if (formatline(line, false)) break;
    }
    const std::vector<Column> cols = columns(bare(line));
    NoNumberNote leftout;
    while (in.line(line, kLineLen) && !endoflist(line)) {
        AtomSite atom;
        const AtomRead read = atomof(bare(line), cols, origin ? offset : nullptr, atom, out, leftout);
        if (read == AtomRead::Refused) return false;
        if (read == AtomRead::Read) addinat(out, atom, atom.label, atom.occ[0].element, opts);
    }
    if (!leftout.empty()) out.note(leftout.text(), "Message");
    return true;
}

}  // namespace

void readamc(const ReadInput& in, ReadRecord& out) {
    if (!allocinat(out, 20)) return out.refuse();

    TextCursor text(in.text);
    DataSetNames names;
    const std::vector<long> starts = scansets(text, names, out);
    // The data set chosen of two or more, the only one, or the start.
    long start = 0;
    if (!out.choosestart(starts, names, start)) return out.refuse();
    text.seek(start);

    out.header.acentric = 1;
    if (!readset(text, out, in.options)) return out.refuse();
}
