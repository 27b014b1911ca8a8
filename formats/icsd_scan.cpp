// The ICSD import entry: one scan recognises the entry style of the file and
// lists its entries (collection code and name) for the data-set chooser; the
// entry reader of that style then reads the chosen entry. Also the reading
// rules that the five entry readers share.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/build.h"    // allocinat, addinat, adddataset, addsymline, settfof, tfatom, dropinat
#include "core/lines.h"    // integertext
#include "core/textcursor.h"
#include "formats/icsd.h"
#include "formats/importkit.h"  // NoNumberNote, nonumbertext, missingtext
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext

namespace icsd {

bool Line::read(TextCursor& in, bool dropfirst) {
    char buf[128];
    if (!in.line(buf, sizeof buf)) {
        text.clear();
        return false;
    }
    // A NUL inside the line ends it, as it would for the C string functions.
    std::size_t n = strnlen(buf, sizeof buf - 1);
    std::size_t end = 0;
    while (end < n && buf[end] != '\n' && buf[end] != '\r') ++end;
    // Column one and the 79 characters after it; the rest of a longer line is
    // not looked at.
    if (dropfirst && end > 80) end = 80;
    text.assign(buf, end);
    return true;
}

std::string Line::cols(int from, int to) const {
    if (from < 1 || to < from || std::size_t(from) > text.size()) return "";
    return text.substr(std::size_t(from - 1), std::size_t(to - from + 1));
}

bool begins(const char* text, const char* key) {
    return strncasecmp(text, key, std::strlen(key)) == 0;
}

std::vector<std::string> items(const std::string& text, std::size_t max) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (out.size() < max) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string cutparen(const std::string& text) {
    std::size_t p = text.find('(');
    return p == std::string::npos ? text : text.substr(0, p);
}

namespace {
// Length of the decimal number at the start of p: sign, digits, point,
// digits, exponent; 0 when there is none.
std::size_t numberlen(const char* p, bool withpoint) {
    std::size_t i = 0, digits = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    while (std::isdigit(static_cast<unsigned char>(p[i]))) ++i, ++digits;
    if (withpoint && p[i] == '.') {
        ++i;
        while (std::isdigit(static_cast<unsigned char>(p[i]))) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (withpoint && (p[i] == 'e' || p[i] == 'E')) {
        std::size_t j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        std::size_t e = 0;
        while (std::isdigit(static_cast<unsigned char>(p[j]))) ++j, ++e;
        if (e) i = j;
    }
    return i;
}
}  // namespace

bool number(const std::string& text, double* value) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = numberlen(p, true);
    if (n == 0) return false;
    // The number ends the text, or a blank or a standard uncertainty follows
    // it: "1/4" or "0.25x" is no number, never its leading digits.
    if (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '(') return false;
    double v = std::strtod(std::string(p, n).c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool wholeinteger(const std::string& text, int* value) {
    const std::size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return false;
    long v = 0;
    if (!integertext(std::string_view(text).substr(a, b - a + 1), v) || v > 2147483647L || v < -2147483647L)
        return false;
    *value = int(v);
    return true;
}

bool integer(const std::string& text, int* value) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = numberlen(p, false);
    if (n == 0) return false;
    long long v = std::strtoll(std::string(p, n).c_str(), nullptr, 10);
    if (v > 2147483647LL || v < -2147483647LL) return false;
    *value = int(v);
    return true;
}

bool coordinate(const std::string& text, double* value) {
    static const struct {
        const char* text;
        double value;
    } kFractions[] = {
        {"1/2", 0.5},   {"1/3", 0.333333333333}, {"2/3", 0.666666666667}, {"1/4", 0.25},
        {"3/4", 0.75},  {"1/8", 0.125},          {"3/8", 0.375},          {"5/8", 0.625},
        {"7/8", 0.875}, {"1/6", 0.166666666667}, {"5/6", 0.833333333333},
    };
    std::string t = cutparen(text);
    std::size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    // A fraction with a sign is the fraction signed (-1/2 is -0.5, never -1);
    // one of the table by its value, any other p/q of whole numbers
    // evaluated. What follows a fraction makes it none (1/23 is not 1/2).
    const double sign = !t.empty() && t[0] == '-' ? -1 : 1;
    const std::string f = !t.empty() && (t[0] == '-' || t[0] == '+') ? t.substr(1) : t;
    for (const auto& k : kFractions)
        if (f == k.text) {
            *value = sign * k.value;
            return true;
        }
    const std::size_t slash = f.find('/');
    if (slash != std::string::npos) {
        const std::string p = f.substr(0, slash), q = f.substr(slash + 1);
        const bool whole = !p.empty() && !q.empty() && p.find_first_not_of("0123456789") == std::string::npos &&
                           q.find_first_not_of("0123456789") == std::string::npos && p.size() < 10 && q.size() < 10;
        if (!whole || std::stod(q) == 0) return false;
        *value = sign * std::stod(p) / std::stod(q);
        return true;
    }
    return number(t, value);
}

std::string noblanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool rhombsymbol(const std::string& symbol) {
    return symbol.size() > 2 && symbol.find('R', 2) != std::string::npos;
}

void settitle(ImportHeader& h, const std::string& text) {
    copytext(h.title, text.substr(0, 75).c_str());
}

bool Titles::take(ImportHeader& h, const Line& line) {
    const char* rest = line.rest();
    bool isminr = begins(rest, "MINR");
    if (!isminr && !begins(rest, "NAME")) return false;
    if (!minr && (isminr || !name)) settitle(h, line.text.size() > 6 ? line.text.substr(6) : "");
    (isminr ? minr : name) = true;
    return true;
}

void setsymbol(ImportHeader& h, const std::string& symbol) {
    copytext(h.hmsymbol, symbol.c_str());
}

void addop(ReadRecord& out, const std::string& text) {
    std::string op = noblanks(text);
    if (op.empty()) return;
    // Cut, a longer operator could read as another one.
    if (op.size() > std::size_t(kSymLineLen - 1)) {
        error(out, "Error reading SYM line");
        return;
    }
    addsymline(out.structure.xtal[0], op.c_str());
    out.header.hasops = true;
}

bool cellrecord(ReadRecord& out, const std::string& line, std::size_t nitems, const char* lineerror,
                std::string (*clean)(const std::string&)) {
    (void)lineerror;
    ImportHeader& h = out.header;
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    std::vector<std::string> it = items(line, nitems);
    double cell[6] = {};
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t at = nitems - 6 + k;
        const std::string text = at < it.size() ? clean(it[at]) : std::string();
        // The value whole: "5.6402(3)" is 5.6402, "1/4" or "0,25" none.
        if (text.find_first_not_of(" \t") == std::string::npos) {
            error(out, missingtext(kCell[k]).c_str());
            return false;
        }
        if (!number(text, &cell[k]) || text.find_first_of(" \t", text.find_first_not_of(" \t")) != std::string::npos) {
            error(out, nonumbertext(kCell[k], text).c_str());
            return false;
        }
    }
    for (int k = 0; k < 6; ++k) h.cell[k] = cell[k];
    h.cellfound = true;
    return true;
}

std::string addsite(ReadRecord& out, const ImportOptions& opts, const Site& s) {
    AtomSite a{};
    a.tftype = TfNone;
    a.nocc = 1;
    std::string label = s.label.empty() ? noblanks(s.element + std::to_string(s.number)) : s.label;
    // The site keeps 6 characters, the occupant 7.
    copytext(a.label, label.c_str());
    copytext(a.occ[0].label, label.c_str());
    copytext(a.occ[0].element, s.element.c_str());
    a.occ[0].sof = s.sof;
    a.occ[0].charge = s.charge;
    copytext(a.typesym, s.wyckoff.c_str());
    a.mult = s.number;
    for (int k = 0; k < 3; ++k) a.xyz[k] = s.xyz[k];
    addinat(out, a, label.c_str(), s.element.c_str(), opts);
    return label;
}

void settf(ReadRecord& out, const std::string& label, const double values[6], int number, int tftype, bool bymult) {
    char lab[8];
    copytext(lab, label.c_str());
    if (!settfof(out.structure, lab, values, number, tftype, bymult)) out.note(kTfLabelUnknown, "Message");
}

bool splitlabel(const std::string& item, std::string* symbol, int* number) {
    std::size_t i = 0;
    while (i < item.size() && std::isalpha(static_cast<unsigned char>(item[i]))) ++i;
    if (i == 0 || i == item.size()) return false;
    for (std::size_t j = i; j < item.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(item[j]))) return false;
    if (!integer(item.substr(i), number)) return false;
    *symbol = item.substr(0, i);
    return true;
}

void leaveout(ReadRecord& out, LeftOut& left, const std::string& label, int number, bool bymult,
              const std::string& item, const std::string& text) {
    char lab[8];
    copytext(lab, label.c_str());
    const int at = tfatom(out.structure, lab, number, bymult);
    if (at < 0) {
        out.note(kTfLabelUnknown, "Message");
        return;
    }
    for (int i : left.atoms)
        if (i == at) return;  // left out already, and said
    const AtomSite& a = out.structure.inat[0][std::size_t(at)];
    const std::string own(a.label, strnlen(a.label, sizeof a.label));
    if (text.empty()) left.note.missing(own, item);
    else left.note.add(own, item, text);
    left.atoms.push_back(at);
}

void endentry(ReadRecord& out, LeftOut& left) {
    if (!left.atoms.empty()) dropinat(out.structure, left.atoms);
    if (!left.note.empty()) out.note(left.note.text(), "Message");
}

void startentry(ReadRecord& out) {
    out.header = ImportHeader{};
    out.header.acentric = 1;
}

void readentry(ReadRecord& out, TextCursor& in, const std::function<bool(const Line&)>& record) {
    startentry(out);
    Line line;
    while (line.read(in, true)) {
        if (!record(line)) break;
    }
}

void error(ReadRecord& out, const char* text) { out.note(text, "Error"); }

}  // namespace icsd

// ---------------------------------------------------------------- the scan

namespace {

using icsd::begins;
using icsd::items;

enum class Style { None, Dated, Retrieve, CanSnd, Original, Findit };

// The code in item n (1-based) of text, 0 when it gives none.
int codeitem(const char* text, std::size_t n) {
    std::vector<std::string> it = items(text, n);
    int code = 0;
    if (it.size() == n) icsd::integer(it[n - 1], &code);
    return code;
}

// The style whose entry header line is, with the entry's collection code.
Style header(const char* line, int* code) {
    *code = 0;
    if (begins(line, " COL  ICSD Collection Code") && std::strstr(line, "DATE=")) {
        *code = codeitem(line, 5);
        return Style::Dated;
    }
    if (begins(line, " COL  Collection Cod")) {
        *code = codeitem(line, 4);
        return Style::Retrieve;
    }
    if (begins(line, " COL  ICSD Collection Code")) {
        *code = codeitem(line, 5);
        return Style::Retrieve;
    }
    if (begins(line, "ID:")) {
        *code = codeitem(line, 2);
        return Style::CanSnd;
    }
    if (std::strstr(line, "*** COLL")) {
        *code = codeitem(line, 5);
        return Style::Original;
    }
    if (begins(line, "*data for")) {
        std::vector<std::string> it = items(line, 4);
        if (it.size() == 4) icsd::integer(it[3].substr(1), code);
        return Style::Findit;
    }
    return Style::None;
}

// Text from index from of line, 'len' characters at most, trailing blanks cut.
std::string namefrom(const std::string& line, std::size_t from, std::size_t len) {
    if (line.size() <= from) return "";
    std::string s = line.substr(from, len);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

class Scan {
public:
    Scan(TextCursor& in, ReadRecord& out) : in_(in), out_(out) {}

    Style style = Style::None;
    int count = 0;
    int codes[kMaxDataSets + 1] = {};
    DataSetNames names;  // the entries' names, for the chooser

    // Reads in to its end.
    void run() {
        icsd::Line line;
        bool more = line.read(in_, false);
        while (more) {
            int code = 0;
            Style s = header(line.text.c_str(), &code);
            if (s == Style::None) {
                more = line.read(in_, false);
                continue;
            }
            if (style != Style::None && s != style) icsd::error(out_, "Conflicting file types");
            style = s;
            ++count;
            if (count <= kMaxDataSets) codes[count] = code;
            // Until a name is found the entry is listed by its code.
            offer(std::to_string(code));
            more = findname(s, code, line);
        }
    }

private:
    TextCursor& in_;
    ReadRecord& out_;
    bool refused_ = false;

    // Lists the entry under text, until an entry beyond the chooser's room
    // has been refused once, said.
    void offer(const std::string& text) {
        if (refused_) return;
        if (count > maxdsets) {
            out_.note("More than 100 data sets: remainder ignored", "Message");
            refused_ = true;
            return;
        }
        adddataset(names, text.c_str(), count);
    }

    // Searches the lines after the header for the entry's name; these lines
    // are consumed. Leaves line at the next unexamined line; false at the end
    // of the text.
    bool findname(Style s, int code, icsd::Line& line) {
        auto named = [&](const std::string& name) { offer(std::to_string(code) + " " + name); };
        switch (s) {
        case Style::CanSnd: {
            icsd::Line a, b;
            if (!a.read(in_, false) || !b.read(in_, false)) return false;
            if (begins(b.text.c_str(), "TV:") && !b.read(in_, false)) return false;
            named(namefrom(begins(b.text.c_str(), "MN:") ? b.text : a.text, 4, 22));
            break;
        }
        case Style::Findit:
            for (int k = 0; k < 30; ++k) {
                if (!line.read(in_, false)) return false;
                // The reader's columns: keyword in column 1, the name from column 13.
                if (begins(line.text.c_str(), "Chem Name")) {
                    named(namefrom(line.text, 12, 24));
                    break;
                }
                if (begins(line.text.c_str(), "Min Name")) named(namefrom(line.text, 12, 24));
            }
            break;
        default:
            for (int k = 0; k < 6; ++k) {
                if (!line.read(in_, false)) return false;
                const char* rest = line.rest();
                if (begins(rest, "NAME")) {
                    named(namefrom(line.text, 6, 24));
                } else if (begins(rest, "MINR")) {
                    named(namefrom(line.text, 6, 24));
                    break;
                }
            }
            break;
        }
        return line.read(in_, false);
    }
};

}  // namespace

void readicsd(const ReadInput& in, ReadRecord& out) {
    TextCursor text(in.text);
    allocinat(out, 20);

    const long start = text.tell();
    Scan scan(text, out);
    scan.run();
    if (scan.style == Style::None) {
        icsd::error(out, "ICSD file type not identified");
        return out.refuse();
    }
    bool choose = false;
    int chosen = 0;
    if (scan.count >= 2) {
        int n = out.choose(scan.names);
        if (n == 0) return out.refuse();
        choose = true;
        chosen = scan.codes[n];
    }
    text.seek(start);
    switch (scan.style) {
    case Style::Dated: return rdicsddate(text, choose, chosen, in.options, out);
    case Style::Retrieve: return rdicsdret(text, choose, chosen, in.options, out);
    case Style::CanSnd: return rdicsdcan(text, choose, chosen, in.options, out);
    case Style::Original: return rdicsdorg(text, choose, chosen, in.options, out);
    default: return rdicsdfnd(text, choose, chosen, in.options, out);
    }
}
