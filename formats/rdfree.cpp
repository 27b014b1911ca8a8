// The reader of the free-form input file: keyword lines for title, cell and
// symmetry, then one record per atom site whose columns a FIELDS line declares.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"    // addsymline, setform
#include "core/elements.h"  // typescatno
#include "core/defs.h"
#include "core/lines.h"
#include "core/textcursor.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/importkit.h"  // NoNumberNote, nonumbertext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext
#include "formats/rdfree.h"

namespace {

constexpr int kLineLen = 128;
constexpr int kMaxFields = 30;

enum Column { DUM, LAB, COO, TYP, RAD, RMC, FLC, RMP, FLP, PEN };
enum Follow { NoFollow, FollowTFB, FollowTFU, FollowVEC };

bool isblankc(char c) { return c == ' '; }
bool isspacec(char c) { return c == ' ' || c == '\t'; }
bool issep(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The longest decimal number at the start of p (sign, digits, point, digits,
// exponent): its length, 0 when there is none. Names such as "nan" or "inf"
// and hexadecimal forms are not numbers here.
std::size_t numberlen(const char* p, std::size_t n, bool integer) {
    std::size_t i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(p[i]))) ++i, ++digits;
    if (!integer && i < n && p[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(p[i]))) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (!integer && i < n && (p[i] == 'E' || p[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        std::size_t expdigits = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(p[j]))) ++j, ++expdigits;
        if (expdigits) i = j;
    }
    return i;
}

// The value of the decimal number at the start of the n characters at p; 0 when
// there is none or when it lies beyond the range of a double.
double realof(const char* p, std::size_t n, std::size_t* used = nullptr) {
    std::size_t len = numberlen(p, n, false);
    if (used) *used = len;
    if (len == 0) return 0;
    std::string text(p, len);
    double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// The number that the n characters at p hold whole: a decimal number, or a
// simple fraction p/q of whole numbers (fraction set). False for any other
// text ("0.25x", "0,25" is two fields), which is never read as its leading
// digits.
bool wholereal(const char* p, std::size_t n, double& v, bool& fraction) {
    fraction = false;
    std::size_t len = numberlen(p, n, false);
    // A decimal number beyond the range of a double ("1e999") is none.
    if (len == n && n > 0) return decimaltext(std::string_view(p, n), v);
    const std::size_t num = numberlen(p, n, true);
    if (num == 0 || num >= n || p[num] != '/') return false;
    const char* q = p + num + 1;
    const std::size_t rest = n - num - 1;
    if (rest == 0 || q[0] == '+' || q[0] == '-' || numberlen(q, rest, true) != rest) return false;
    const double den = realof(q, rest);
    if (den == 0) return false;
    v = realof(p, num) / den;
    fraction = true;
    return std::isfinite(v);
}

int intof(const char* p, std::size_t n, std::size_t* used = nullptr) {
    std::size_t len = numberlen(p, n, true);
    if (used) *used = len;
    if (len == 0) return 0;
    std::string text(p, len);
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL) v = -2147483647LL;
    return int(v);
}

// Up to max numbers separated by white space, as a C scanner reads them: the
// count of numbers read before the first text that is not one.
int scannumbers(const char* p, double* out, int max) {
    int count = 0;
    while (count < max) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        std::size_t used = numberlen(p, std::strlen(p), false);
        double v = 0;
        // A number ends at white space: "1/4" or "90x" is none, and so is one
        // beyond the range of a double.
        if (used == 0 || (p[used] && !std::isspace(static_cast<unsigned char>(p[used]))) ||
            !decimaltext(std::string_view(p, used), v))
            break;
        out[count++] = v;
        p += used;
    }
    return count;
}

// Skips the white-space field at p and the white space after it.
const char* afterword(const char* p) {
    while (*p && isspacec(*p)) ++p;
    while (*p && !isspacec(*p)) ++p;
    while (*p && isspacec(*p)) ++p;
    return p;
}

struct Defaults {
    bool typ = false, rad = false, rmc = false, flc = false, rmp = false, flp = false, pen = false;
    int type = 0, rim[3] = {}, fill[3] = {}, rimpat = 0, fillpat = 0, pennum = 0;
    double radius = 0;
};

// An atom as its record is read: its values so far, its label, and the first
// value that leaves it out (its name, and its text: "" when missing).
struct AtomDraft {
    AtomSite atom{};
    char label[8] = {};
    bool haslabel = false;
    std::string bad, badtext;
    void leave(const char* name, const std::string& text) {
        if (bad.empty()) {
            bad = name;
            badtext = text;
        }
    }
};

class FreeReader : public TextFrame {
public:
    FreeReader(ReadRecord& out, const ImportOptions& opts, TextCursor& in) : TextFrame(out, opts, in) {}
    void run();
    bool fractions = false;  // a coordinate was written as a fraction p/q

private:
    char line_[kLineLen] = {};
    // The line as the file has it: the title, the symbols and the labels
    // are taken from it as written (line_ is upper-cased for the keywords).
    char raw_[kLineLen] = {};
    int len_ = 0;
    bool used_ = false;
    double factor_ = 1.0;
    Column layout_[kMaxFields] = {LAB, COO};
    int ncols_ = 2;
    Follow follow_ = NoFollow;
    Defaults defaults_;
    int record_ = 1;
    bool stop_ = false;  // the user cancelled: reading ends at once
    NoNumberNote leftout_;  // the atoms left out for a value missing or no number

public:
    const NoNumberNote& leftout() const { return leftout_; }

private:

    bool ffline();
    bool fffield(int from, int* start, int* end) const;
    // A field that is no number whole reads 0, never its leading digits.
    double ffreal(int start, int end) const {
        const std::size_t n = cut(start, end);
        return numberlen(line_ + start, n, false) == n ? realof(line_ + start, n) : 0;
    }
    int ffint(int start, int end) const {
        const std::size_t n = cut(start, end);
        return numberlen(line_ + start, n, true) == n ? intof(line_ + start, n) : 0;
    }
    std::size_t cut(int start, int end) const {
        const char* paren = static_cast<const char*>(std::memchr(line_ + start, '(', std::size_t(end - start)));
        return paren ? std::size_t(paren - (line_ + start)) : std::size_t(end - start);
    }
    bool keywordline();
    bool fffields();
    bool ffdefault();
    bool atomline();
    // The steps of atomline.
    enum class Columns { Read, Ended, Stop };
    void decimalcommafield(AtomDraft& d);
    Columns atomcolumns(AtomDraft& d);
    bool realfield(AtomDraft& d, int a, int b, const char* name, double& v);
    bool wholefield(AtomDraft& d, int a, int b, const char* name, int& v);
    int followvalues(AtomDraft& d, double* v, int n, const char* const* names, int least);
    bool followupline(AtomDraft& d);
    bool appendatom(AtomDraft& d, bool defaults);
    bool ask(const std::string& text);
    std::string inline_(const char* format, int a) const;
    std::string inline_(const char* format, int a, int b) const;
};

std::string FreeReader::inline_(const char* format, int a) const {
    char text[160];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string FreeReader::inline_(const char* format, int a, int b) const {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// OK (true) or Cancel (false, which ends the reading) on a message about the
// current record.
bool FreeReader::ask(const std::string& text) {
    if (out_.ask(text, "", Buttons::OkCancel, MsgIcon::Warning) == Answer::Ok) return true;
    stop_ = true;
    return false;
}

// The next line that is not empty and not all blanks, upper-cased, without its
// line end; false at the end of the file.
bool FreeReader::ffline() {
    for (;;) {
        if (!in_.line(line_, kLineLen)) {
            line_[0] = 0;
            len_ = 0;
            return false;
        }
        len_ = int(strnlen(line_, kLineLen - 1));
        line_[len_] = 0;
        if (len_ > 0 && line_[len_ - 1] == '\n') line_[--len_] = 0;
        bool blank = true;
        std::memcpy(raw_, line_, std::size_t(len_) + 1);
        for (int i = 0; i < len_; ++i) {
            line_[i] = char(std::toupper(static_cast<unsigned char>(line_[i])));
            if (!isblankc(line_[i])) blank = false;
        }
        if (!blank) {
            used_ = false;
            return true;
        }
    }
}

// The next field (separated by blanks, commas and tabs) at or after from.
bool FreeReader::fffield(int from, int* start, int* end) const {
    int i = from;
    while (i < len_ && issep(line_[i])) ++i;
    if (i >= len_) return false;
    *start = i;
    while (i < len_ && !issep(line_[i])) ++i;
    *end = i;
    return true;
}

// Handles the current line when it is a keyword line; false when it is not.
bool FreeReader::keywordline() {
    int s = 0, e = 0;
    if (!fffield(0, &s, &e)) return false;
    auto is = [&](const char* word, std::size_t letters) {
        return std::size_t(e - s) >= letters && std::strncmp(line_ + s, word, letters) == 0;
    };
    if (is("FACTOR", 6)) {
        int s2, e2;
        double f = 0;
        bool fraction = false;
        if (!fffield(e, &s2, &e2)) {
            out_.note("Error in FACTOR line - line will be ignored", "Warning");
        } else if (!wholereal(line_ + s2, cut(s2, e2), f, fraction) || fraction) {
            // A factor that is no number would put every atom at 0.
            out_.note("Error in FACTOR line - " + nonumbertext("factor", std::string(raw_ + s2, std::size_t(e2 - s2))) +
                          " - line will be ignored",
                      "Warning");
        } else {
            factor_ = f;
        }
    } else if (is("TITL", 4)) {
        int i = e;
        while (i < len_ && isspacec(line_[i])) ++i;
        std::string text(raw_ + i, std::size_t(len_ - i));
        if (text.size() > 75) text.resize(75);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        copytext(h_.title, text.c_str());
    } else if (is("CELL", 4)) {
        double v[6];
        const int n = scannumbers(afterword(line_), v, 6);
        if (n < 6) {
            // The value that stopped the line: no number, or missing.
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            std::vector<std::string> words;
            for (const char* q = afterword(raw_); *q;) {
                const char* w = q;
                while (*q && !isspacec(*q)) ++q;
                words.emplace_back(w, std::size_t(q - w));
                while (*q && isspacec(*q)) ++q;
            }
            const std::string why = std::size_t(n) < words.size() ? std::string(kCell[n]) + " '" + words[std::size_t(n)] + "' is no number"
                                                                  : std::string(kCell[n]) + " missing";
            out_.note("Error in CELL line - " + why + " - line will be ignored", "Error");
        } else {
            for (int i = 0; i < 6; ++i) h_.cell[i] = v[i];
            h_.cellfound = true;
        }
    } else if (is("SPGP", 4)) {
        // Columns 6 to 29, whatever the keyword's length.
        std::string text = len_ > 5 ? std::string(raw_ + 5, std::size_t(std::min(len_ - 5, 24))) : "";
        std::size_t a = text.find_first_not_of(" \t");
        std::size_t b = text.find_last_not_of(" \t");
        text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
        copytext(h_.hmsymbol, text.c_str());
    } else if (is("HALL", 4)) {
        const char* p = raw_ + (afterword(line_) - line_);
        std::size_t n = 0;
        while (p[n] && !isspacec(p[n])) ++n;
        if (n == 0) {
            out_.note("Error in SPGP line - line will be ignored", "Error");
        } else {
            std::string text(p, std::min(n, sizeof h_.hallsymbol - 1));
            copytext(h_.hallsymbol, text.c_str());
        }
    } else if (is("SYMM", 4)) {
        // From the sixth column: cut to 39 characters, trailing blanks and then
        // every blank removed. What is still too long for an operator line is
        // refused: cut, it could read as another operator.
        std::string text = len_ > 5 ? std::string(line_ + 5, std::size_t(len_ - 5)) : "";
        if (text.size() > 39) text.resize(39);
        std::string op;
        for (char c : text)
            if (c != ' ') op += c;
        if (op.size() > std::size_t(kSymLineLen - 1)) {
            out_.note("Error in SYMM line - line will be ignored", "Error");
        } else {
            addsymline(out_.structure.xtal[0], op.c_str());
            h_.hasops = true;
        }
    } else if (is("LATT", 4)) {
        const char* p = afterword(line_);
        std::size_t n = 0;
        while (p[n] && !isspacec(p[n])) ++n;
        const char* q = p + n;
        while (*q && isspacec(*q)) ++q;
        std::size_t used = 0;
        int flag = intof(q, std::strlen(q), &used);
        if (n == 0 || used == 0) {
            out_.note("Error in LATT line - line will be ignored", "Error");
        } else {
            // The header holds one letter: the first one counts.
            h_.lattice[0] = p[0];
            h_.lattice[1] = 0;
            h_.acentric = flag;
        }
    } else if (is("FORM", 4)) {
        double v[4];
        if (scannumbers(afterword(line_), v, 4) < 4) out_.note("Error in FORM line - line will be ignored", "Error");
        else setform(v[0], v[1], v[2], v[3]);
    } else {
        return false;
    }
    return true;
}

// Parses the current line when it is a FIELDS line.
bool FreeReader::fffields() {
    int s, e;
    if (!fffield(0, &s, &e)) {
        out_.note("No fields found", "Error");
        return false;
    }
    if (!(e - s >= 6 && std::strncmp(line_ + s, "FIELDS", 6) == 0)) return false;
    used_ = true;
    Column cols[kMaxFields];
    int n = 0;
    int entries = 0;
    int pos = e;
    while (entries < kMaxFields && fffield(pos, &s, &e)) {
        pos = e;
        ++entries;
        std::string word(line_ + s, std::size_t(e - s));
        std::string three = word.substr(0, 3);
        if (std::strcmp(line_ + s, "TFB") == 0) {
            follow_ = FollowTFB;
        } else if (three == "TFU") {
            follow_ = FollowTFU;
        } else if (three == "VEC") {
            if (follow_ == FollowTFB || follow_ == FollowTFU)
                out_.note("Temp. factors not allowed with vectors - Temp. factors will not be read", "Error");
            follow_ = FollowVEC;
        } else {
            static const struct {
                const char* name;
                Column col;
            } known[] = {{"DUM", DUM}, {"LAB", LAB}, {"COO", COO}, {"TYP", TYP}, {"RAD", RAD},
                         {"RMC", RMC}, {"FLC", FLC}, {"RMP", RMP}, {"FLP", FLP}, {"PEN", PEN}};
            Column col = DUM;
            bool found = false;
            for (const auto& k : known)
                if (three == k.name) {
                    col = k.col;
                    found = true;
                }
            if (!found) {
                out_.note("Unrecognized field in FIELDS line - this field will be read as DUM", "Error");
                follow_ = NoFollow;
            }
            cols[n++] = col;
        }
    }
    bool lab = false, coo = false;
    for (int i = 0; i < n; ++i) {
        lab = lab || cols[i] == LAB;
        coo = coo || cols[i] == COO;
    }
    if (!lab || !coo) {
        out_.note("LAB or COO field not found in FIELDS line - fields will be:  LAB COO", "Error");
        layout_[0] = LAB;
        layout_[1] = COO;
        ncols_ = 2;
    } else {
        for (int i = 0; i < n; ++i) layout_[i] = cols[i];
        ncols_ = n;
    }
    return true;
}

// Parses the current line when it is a DEFAULT line; false (after the
// message) also when the user cancels on a colour entry that lacks a value.
bool FreeReader::ffdefault() {
    int s, e;
    if (!fffield(0, &s, &e)) {
        out_.note("No fields found in first line", "Error");
        return false;
    }
    if (!(e - s >= 7 && std::strncmp(line_ + s, "DEFAULT", 7) == 0)) return false;
    used_ = true;
    defaults_ = Defaults();
    int pos = e;
    while (fffield(pos, &s, &e)) {
        pos = e;
        auto key = [&](const char* k) { return e - s >= 4 && std::strncmp(line_ + s, k, 4) == 0; };
        int vs = s + 4;
        if (key("TYP=")) {
            defaults_.typ = true;
            defaults_.type = ffint(vs, e);
        } else if (key("RAD=")) {
            defaults_.rad = true;
            defaults_.radius = ffreal(vs, e);
        } else if (key("RMP=")) {
            defaults_.rmp = true;
            defaults_.rimpat = ffint(vs, e);
        } else if (key("FLP=")) {
            defaults_.flp = true;
            defaults_.fillpat = ffint(vs, e);
        } else if (key("PEN=")) {
            defaults_.pen = true;
            defaults_.pennum = ffint(vs, e);
        } else if (key("RMC=") || key("FLC=")) {
            bool rim = key("RMC=");
            int rgb[3] = {ffint(vs, e), 0, 0};
            bool complete = true;
            for (int k = 1; k < 3 && complete; ++k) {
                if (fffield(pos, &s, &e)) {
                    rgb[k] = ffint(s, e);
                    pos = e;
                } else {
                    complete = false;
                }
            }
            if (!complete) {
                // The rest of the line is not read; what was read stays.
                ask(inline_("Error reading DEFAULT line - line %d", record_));
                break;
            }
            int* dst = rim ? defaults_.rim : defaults_.fill;
            for (int k = 0; k < 3; ++k) dst[k] = rgb[k];
            (rim ? defaults_.rmc : defaults_.flc) = true;
        }
    }
    return true;
}

// The names of a column's values in the notes: a coordinate, a colour
// component, or the column's own name.
const char* valuename(Column col, int k) {
    static const char* const kXyz[] = {"x", "y", "z"};
    static const char* const kRim[] = {"rim red", "rim green", "rim blue"};
    static const char* const kFill[] = {"fill red", "fill green", "fill blue"};
    switch (col) {
        case COO: return kXyz[k];
        case RMC: return kRim[k];
        case FLC: return kFill[k];
        case TYP: return "type";
        case RAD: return "radius";
        case RMP: return "rim pattern";
        case FLP: return "fill pattern";
        case PEN: return "pen";
        default: return "label";
    }
}

// Whether text holds a comma between two digits, as a decimal comma writes
// it ("0,25").
bool decimalcomma(const char* text, int len) {
    for (int i = 1; i + 1 < len; ++i)
        if (text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            return true;
    return false;
}

// Gives the atom the values of a DEFAULT line that its layout does not read.
void withdefaults(AtomSite& atom, const Defaults& d) {
    if (d.typ) atom.type = d.type;
    if (d.rad) atom.radius = d.radius;
    for (int k = 0; k < 3; ++k) {
        if (d.rmc) atom.drawattr[k] = d.rim[k];
        if (d.flc) atom.drawattr[3 + k] = d.fill[k];
    }
    if (d.rmp) atom.drawattr[6] = d.rimpat;
    if (d.flp) atom.drawattr[7] = d.fillpat;
    if (d.pen) atom.drawattr[8] = d.pennum;
}

// Appends the atom read, or notes it as left out for its first bad value.
bool FreeReader::appendatom(AtomDraft& d, bool defaults) {
    AtomSite& atom = d.atom;
    if (defaults) withdefaults(atom, defaults_);
    copytext(atom.label, d.label);
    if (!d.bad.empty()) {
        if (d.badtext.empty()) leftout_.missing(d.label, d.bad);
        else leftout_.add(d.label, d.bad, d.badtext);
        return false;
    }
    atom.nocc = 1;
    copytext(atom.occ[0].label, d.label);
    atom.occ[0].sof = 1.0;
    atom.occ[0].scatno = typescatno(atom.type);
    return addinat(out_, atom, d.label, d.label, opts_);
}

// A numeric field whole, or the atom is left out naming it.
bool FreeReader::realfield(AtomDraft& d, int a, int b, const char* name, double& v) {
    bool fraction = false;
    const std::size_t n = cut(a, b);
    if (!wholereal(line_ + a, n, v, fraction) || fraction) {
        d.leave(name, std::string(raw_ + a, std::size_t(b - a)));
        return false;
    }
    return true;
}

bool FreeReader::wholefield(AtomDraft& d, int a, int b, const char* name, int& v) {
    const std::size_t n = cut(a, b);
    if (n == 0 || numberlen(line_ + a, n, true) != n) {
        d.leave(name, std::string(raw_ + a, std::size_t(b - a)));
        return false;
    }
    v = intof(line_ + a, n);
    return true;
}

// A comma between two digits on a line that holds more fields than its
// layout takes is a decimal comma ("0,25"), which the separators would
// split into two numbers: the field that holds it is no number.
void FreeReader::decimalcommafield(AtomDraft& d) {
    int fields = 0;
    for (int p = 0, s, e; fffield(p, &s, &e); p = e) ++fields;
    int columns = 0;
    for (int c = 0; c < ncols_; ++c) columns += layout_[c] == COO || layout_[c] == RMC || layout_[c] == FLC ? 3 : 1;
    if (!(fields > columns && decimalcomma(line_, len_))) return;
    // The blank-separated word with the comma, and the value it stands for.
    int word = 0, at = 0;
    for (int i = 0; i < len_;) {
        while (i < len_ && isspacec(line_[i])) ++i;
        const int from = i;
        while (i < len_ && !isspacec(line_[i])) ++i;
        if (i > from && decimalcomma(line_ + from, i - from)) {
            at = from;
            break;
        }
        if (i > from) ++word;
    }
    int value = 0;
    for (int c = 0; c < ncols_; ++c) {
        const int width = layout_[c] == COO || layout_[c] == RMC || layout_[c] == FLC ? 3 : 1;
        if (word < value + width) {
            int end = at;
            while (end < len_ && !isspacec(line_[end])) ++end;
            d.leave(valuename(layout_[c], word - value), std::string(raw_ + at, std::size_t(end - at)));
            break;
        }
        value += width;
    }
}

// The fields of the atom line, column by column as the layout has them. A
// missing field is asked about; the atom that lacks it is left out (a column
// the layout skips aside) and its follow-up line read with it (Ended).
FreeReader::Columns FreeReader::atomcolumns(AtomDraft& d) {
    AtomSite& atom = d.atom;
    int pos = 0;
    for (int c = 0; c < ncols_; ++c) {
        int s, e;
        if (!fffield(pos, &s, &e)) {
            if (!ask(inline_("Field %d in line %d not found", c + 1, record_))) return Columns::Stop;
            if (layout_[c] != DUM) d.leave(valuename(layout_[c], 0), "");
            appendatom(d, d.haslabel);
            if (follow_ != NoFollow && ffline()) used_ = true;
            return Columns::Ended;
        }
        pos = e;
        // The other components of a three-column entry; false on Cancel.
        auto more = [&](const char* second, const char* third, auto store) {
            store(0, s, e);
            for (int k = 1; k < 3; ++k) {
                int s2, e2;
                if (fffield(pos, &s2, &e2)) {
                    store(k, s2, e2);
                    pos = e2;
                } else {
                    if (!ask(inline_(k == 1 ? second : third, record_))) return;
                    d.leave(valuename(layout_[c], k), "");
                }
            }
        };
        switch (layout_[c]) {
        case DUM: break;
        case LAB: {
            int n = 0;
            for (int i = s; i < e && n < 6; ++i)
                if (!std::isspace(static_cast<unsigned char>(raw_[i]))) d.label[n++] = raw_[i];
            d.label[n] = 0;
            d.haslabel = true;
            break;
        }
        case COO: {
            // A coordinate is a number or a fraction p/q; anything else
            // leaves the atom out.
            more("2nd fractional coordinate field not found in line %d",
                 "3rd fractional coordinate field not found in line %d", [&](int k, int a, int b) {
                     double v = 0;
                     bool fraction = false;
                     if (!wholereal(line_ + a, cut(a, b), v, fraction)) {
                         d.leave(valuename(COO, k), std::string(raw_ + a, std::size_t(b - a)));
                         return;
                     }
                     fractions = fractions || fraction;
                     atom.xyz[k] = v * factor_;
                 });
            break;
        }
        case TYP: wholefield(d, s, e, "type", atom.type); break;
        case RAD: realfield(d, s, e, "radius", atom.radius); break;
        case RMC:
            more("Green rim color component field not found in line %d",
                 "Blue rim color component field not found in line %d",
                 [&](int k, int a, int b) { wholefield(d, a, b, valuename(RMC, k), atom.drawattr[k]); });
            break;
        case FLC:
            more("Green fill color component field not found in line %d",
                 "Blue fill color component field not found in line %d",
                 [&](int k, int a, int b) { wholefield(d, a, b, valuename(FLC, k), atom.drawattr[3 + k]); });
            break;
        case RMP: wholefield(d, s, e, "rim pattern", atom.drawattr[6]); break;
        case FLP: wholefield(d, s, e, "fill pattern", atom.drawattr[7]); break;
        case PEN: wholefield(d, s, e, "pen", atom.drawattr[8]); break;
        }
        if (stop_) return Columns::Stop;
    }
    return Columns::Read;
}

// The values of the follow-up line: every one a number, all of them there
// (a temperature-factor line of one value is an isotropic factor). Separated
// by white space only, as the line is written. The count read.
int FreeReader::followvalues(AtomDraft& d, double* v, int n, const char* const* names, int least) {
    int count = 0;
    for (int i = 0; i < len_ && count < n;) {
        while (i < len_ && isspacec(line_[i])) ++i;
        const int s = i;
        while (i < len_ && !isspacec(line_[i])) ++i;
        if (i == s) break;
        bool fraction = false;
        if (!wholereal(line_ + s, cut(s, i), v[count], fraction) || fraction) {
            d.leave(names[count], std::string(raw_ + s, std::size_t(i - s)));
            return count;
        }
        ++count;
    }
    if (count < n && count != least) d.leave(names[count], "");
    return count;
}

// The atom's temperature-factor or vector line, where the layout has one;
// false when reading ends (the atom appended, left out, when the user goes on).
bool FreeReader::followupline(AtomDraft& d) {
    AtomSite& atom = d.atom;
    if (follow_ == FollowTFB || follow_ == FollowTFU) {
        if (!ffline()) {
            if (ask(inline_("Error reading temperature factor line %d", record_))) {
                d.leave(follow_ == FollowTFB ? "B" : "U", "");
                appendatom(d, false);
            }
            return false;
        }
        used_ = true;
        double v[6] = {};
        static const char* const kB[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
        static const char* const kU[] = {"U11", "U22", "U33", "U12", "U13", "U23"};
        followvalues(d, v, 6, follow_ == FollowTFB ? kB : kU, 1);
        bool iso = v[1] == 0;
        if (follow_ == FollowTFB) atom.tftype = iso ? 6 : 0;
        else atom.tftype = iso ? 10 : 8;
        if (iso) atom.tfiso = v[0];
        for (int k = 0; k < 6; ++k) atom.tfaniso[k] = v[k];
    } else if (follow_ == FollowVEC) {
        if (!ffline()) {
            if (ask(inline_("Error reading vector line %d", record_))) {
                d.leave("vector x", "");
                appendatom(d, false);
            }
            return false;
        }
        used_ = true;
        double v[4] = {};
        static const char* const kVec[] = {"vector x", "vector y", "vector z", "vector length"};
        followvalues(d, v, 4, kVec, 4);
        for (int k = 0; k < 3; ++k) atom.vec[k] = v[k];
        atom.veclen = v[3];
        atom.hasvec = 1;
    }
    return true;
}

// Reads the atom of the current record (the atom line and its follow-up line)
// and appends it; false when reading ends. A value that is missing or no
// number leaves the atom out, said once at the end of the reading (leftout_):
// the atom is never appended with such a value read as 0.
bool FreeReader::atomline() {
    AtomDraft d;
    d.atom.tftype = TfNone;
    used_ = true;
    decimalcommafield(d);
    switch (atomcolumns(d)) {
    case Columns::Stop: return false;
    case Columns::Ended: return true;
    case Columns::Read: break;
    }
    if (!followupline(d)) return false;
    appendatom(d, true);
    return true;
}

void FreeReader::run() {
    // Keyword section.
    for (;;) {
        if (!ffline()) {
            out_.note("Input error reading first line", "Error");
            return;
        }
        int s, e;
        if (!fffield(0, &s, &e)) {
            out_.note("No fields found in first line", "Error");
            return;
        }
        if (!keywordline()) break;
    }
    // Atom records.
    for (;; ++record_) {
        if (used_ && !ffline()) return;
        if (fffields() && !ffline()) return;
        if (ffdefault() && !ffline()) return;
        if (stop_ || !atomline()) return;
    }
}

}  // namespace

void readfree(const ReadInput& in, ReadRecord& out) {
    out.header.acentric = 1;
    TextCursor text(in.text);
    FreeReader reader(out, in.options, text);
    reader.run();
    if (reader.fractions)
        out.note("Coordinates written as fractions (such as 1/4) were read as their values", "Message");
    if (!reader.leftout().empty()) out.note(reader.leftout().text(), "Message");
}
