// The MOLYX reader. A first line "MXUNIV2" announces the keyword form, one
// record a line led by a six-character keyword; any other "MXUNIV" line the
// positional form, a stream of numbers in a fixed order with a few whole text
// lines, of which the structure's values are kept and the drawing program's
// other settings are read and dropped.
#include "formats/molyx.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"    // addsymline, setvector
#include "core/import_options.h"  // ImportOptions
#include "core/lines.h"    // scanline, decimaltext, integertext
#include "core/textcursor.h"
#include "core/xtal.h"
#include "formats/importkit.h"  // NoNumberNote, readerrortext, nonumbertext, missingtext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext, squeeze

namespace {

constexpr int kLineLen = 128;

// An atom cleared for reading: no temperature factor, one occupant of full
// occupancy.
AtomSite newatom() {
    AtomSite a{};
    a.tftype = TfNone;
    a.nocc = 1;
    a.occ[0].sof = 1.0;
    return a;
}

// A colour value of the 16-bit range as 0..255.
int colour(long v) { return int((v & 0xffff) * 0.00390625); }

void setlabel(AtomSite& a, const char* word) {
    copytext(a.label, word);
    copytext(a.occ[0].label, a.label);
}

// Text of line from index from to its end, cut to n - 1 characters and trimmed,
// into dst (n bytes).
void textof(char* dst, std::size_t n, const char* line, std::size_t from) {
    std::string s = std::strlen(line) > from ? std::string(line + from) : std::string();
    s = s.substr(0, s.find_first_of("\r\n"));
    s = s.substr(0, n - 1);
    char buf[256];
    copytext(buf, s.c_str());
    squeeze(buf, true, true, false, sizeof buf);
    copytext(dst, n, buf);
}
template <std::size_t N>
void textof(char (&dst)[N], const char* line, std::size_t from) {
    textof(dst, N, line, from);
}

// ------------------------------------------------------------ positional form

// Why the stream stopped: a read error, or an end the layout allows.
enum class Stop { None, Error, End };

class Positional : public TextFrame {
public:
    Positional(ReadRecord& out, const ImportOptions& options, TextCursor& in) : TextFrame(out, options, in) {}
    // Reads from line 2 on; Stop::End when the file ended where it may.
    Stop run();
    // The value that is no number where the reading stopped ("" for none).
    const std::string& nonumber() const { return nonumber_; }
    // What the reading stopped at: the atom and value ("Na1 z"), and whether
    // that value was missing from the atom's line.
    const std::string& where() const { return where_; }
    bool missing() const { return missing_; }

private:
    enum Need { First, All };
    double v_ = 0;  // file version
    long natoms_ = 0, nC_ = 0, nP_ = 0, nO_ = 0, nE_ = 0, nF_ = 0, nsym_ = 0, nlate_ = 0, nskip_ = 0;
    long npoly_ = 0, nD_ = 0;
    long extra_ = 0, option_ = 0, extraline_ = 0, matrix_ = 0, tfbits_ = 0;
    std::vector<int> vecflags_;
    char line_[kLineLen] = {};
    // A value on the line of the values before it that is no number ("1/4",
    // "nan"): no end of a group or of the file, a read error.
    std::string nonumber_;
    // A value of an atom record that is missing from its line (where_ names
    // it), and the label of that record.
    bool missing_ = false;
    std::string missinglabel_;

    // The atom and value being read, for the message of a read error
    // ("Na1 z"); empty outside an atom record.
    std::string where_;

    // The next word of the stream, after white space and line ends: false at
    // the end of the text. newline tells whether a line end came before it.
    bool word(std::string_view& w, bool& newline);
    // One value as a whole word: true when it is a number (an integer for
    // ints); otherwise the stream stays before the word, and a word on the
    // same line as the value before it is noted in nonumber_.
    bool value(double* d, long* l, bool& newline);
    // n values; false when need is not met (the first, or every one).
    bool ints(long* v, long n, Need need = First);
    bool reals(double* v, long n, Need need = First);
    // n values of the atom record in hand, each on the line of the record's
    // label (a value on a later line is missing: the stream would be read
    // out of step); items name them.
    bool atomreals(double* v, int n, const char* const* items);
    // n values dropped.
    bool skipints(long n, Need need = First);
    bool skipreals(long n, Need need = First);
    bool line() { return in_.line(line_, kLineLen) != nullptr; }
    // A count of a later group: a whole number of the int range.
    static bool count(long v) { return v >= 0 && v <= INT_MAX; }
    bool header();
    bool skipped();
    bool atom();
    bool records();
    Stop tail();
};

bool Positional::word(std::string_view& w, bool& newline) {
    const std::string_view text = in_.text();
    std::size_t i = std::size_t(in_.tell());
    newline = false;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        newline = newline || text[i] == '\n' || text[i] == '\r';
        ++i;
    }
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    w = text.substr(i, j - i);
    in_.seek(long(j));
    return j > i;
}

bool Positional::value(double* d, long* l, bool& newline) {
    const long before = in_.tell();
    std::string_view w;
    if (!word(w, newline)) {
        in_.seek(before);
        return false;
    }
    // A number whole: "1/4", "0.25x" or "nan" is none, never its leading digits.
    if (d ? decimaltext(w, *d) : integertext(w, *l)) return true;
    in_.seek(before);
    if (!newline && nonumber_.empty()) nonumber_.assign(w.substr(0, 40));
    return false;
}

bool Positional::ints(long* v, long n, Need need) {
    for (long k = 0; k < n; ++k) {
        long x = 0;
        bool newline = false;
        if (!value(nullptr, &x, newline)) return nonumber_.empty() && need == First && k > 0;
        if (v) v[k] = x;
    }
    return true;
}

bool Positional::reals(double* v, long n, Need need) {
    for (long k = 0; k < n; ++k) {
        double x = 0;
        bool newline = false;
        if (!value(&x, nullptr, newline)) return nonumber_.empty() && need == First && k > 0;
        if (v) v[k] = x;
    }
    return true;
}

bool Positional::atomreals(double* v, int n, const char* const* items) {
    for (int k = 0; k < n; ++k) {
        where_ = std::string(missinglabel_) + " " + items[k];
        bool newline = false;
        const long before = in_.tell();
        if (!value(&v[k], nullptr, newline)) return false;
        if (newline) {
            in_.seek(before);
            missing_ = true;
            return false;
        }
    }
    return true;
}

bool Positional::skipints(long n, Need need) { return ints(nullptr, n, need); }
bool Positional::skipreals(long n, Need need) { return reals(nullptr, n, need); }

// Steps 1 to 12: version, counts, flags, the cell and the symbol lines.
bool Positional::header() {
    if (!reals(&v_, 1)) return false;
    long c[10] = {};
    if (!ints(c, 9)) return false;
    natoms_ = c[0], nC_ = c[1], nP_ = c[2], nO_ = c[3], nE_ = c[4], nF_ = c[5], nsym_ = c[6], nlate_ = c[7];
    nskip_ = c[8];
    for (int k = 0; k < 9; ++k)
        if (!count(c[k])) return false;
    if (!ints(c, 10)) return false;
    npoly_ = c[4];
    h_.aux2 = int(c[8]);
    nD_ = c[9];
    if (!count(npoly_) || !count(nD_)) return false;
    if (!ints(c, 10)) return false;
    h_.axestype = int(c[1]);
    extra_ = c[2];
    h_.molkind = c[4] >= 0 && c[4] <= 7 ? int(c[4]) : 0;
    h_.rhombaxes = int(c[6]);
    if (!ints(c, 10)) return false;
    option_ = c[3] > 2 ? 2 : c[3];
    h_.cartsym = int(c[4]);
    if (!ints(c, 10)) return false;
    extraline_ = c[7];
    if (!ints(c, 10)) return false;
    matrix_ = c[4];
    tfbits_ = c[5];
    return true;
}

// Steps 8 to 21 after the allocation.
bool Positional::skipped() {
    for (int g = 0; g < 3; ++g)
        if (!skipreals(3)) return false;
    for (int g = 0; g < 6; ++g)
        if (!skipreals(5)) return false;
    for (int g = 0; g < 3; ++g)
        if (!skipints(6)) return false;
    long c[3] = {};
    if (!ints(c, 2)) return false;
    h_.acentric = int(c[0]);
    h_.latcode = int(c[1]);
    double cell[6] = {};
    if (!reals(cell, 6, All)) return false;
    for (int k = 0; k < 6; ++k) h_.cell[k] = cell[k];
    h_.cellfound = true;

    // The rest of the line of the cell, then the space-group line.
    if (!line() || !line()) return false;
    std::size_t len = std::strcspn(line_, "\r\n");
    char lattice[2] = {len > 12 ? line_[12] : '\0', 0};
    copytext(h_.lattice, lattice);
    std::string symbol = len > 14 ? std::string(line_ + 14, std::min<std::size_t>(len - 14, 39)) : std::string();
    copytext(h_.hmsymbol, symbol.c_str());
    if (!line()) return false;
    textof(h_.carttext, line_, 0);

    for (long k = 0; k < nsym_; ++k) {
        if (!line()) return false;
        std::string text;
        for (int i = 0; i < kLineLen - 1 && line_[i] && line_[i] != '\n' && line_[i] != '\r'; ++i) {
            if (line_[i] != ';') {
                text += line_[i];
                continue;
            }
            addsymline(doc_.xtal[0], text.c_str());
            h_.hasops = true;
            text.clear();
        }
    }
    if (extraline_ == 2 && !line()) return false;
    if (nskip_ > 0 && !skipints(nskip_)) return false;
    if (!ints(c, 3)) return false;
    for (int k = 0; k < 3; ++k) h_.nonperiodic[k] = int(c[k]);
    for (int g = 0; g < 3; ++g)
        if (!skipints(2)) return false;
    if (!skipints(6)) return false;
    if (h_.molkind == 3 && !(skipints(3) && skipints(3) && skipreals(5))) return false;
    for (long r = 0; r < nF_; ++r)
        if (!skipints(5)) return false;
    for (long r = 0; r < nE_; ++r)
        if (!skipints(4) || !skipreals(1)) return false;
    if (option_ != 0)
        for (long r = 0; r < nO_; ++r)
            if (!skipints(4) || !skipreals(1)) return false;
    return true;
}

// One atom record of step 22.
bool Positional::atom() {
    AtomSite a = newatom();
    char word[kLineLen] = "";
    if (in_.scan("%s", word) != 1) return false;
    setlabel(a, word);
    missinglabel_ = a.label;
    where_ = missinglabel_ + " number";
    if (!skipints(1, All)) return false;
    where_ = missinglabel_ + " type";
    long type = 0;
    if (!ints(&type, 1)) return false;
    a.type = int(type);
    a.occ[0].type = a.type;
    // The position and the radius stand on the label's line: a line that
    // ends before them leaves them missing, never read from the next line.
    static const char* const kItems[] = {"x", "y", "z", "radius"};
    double v[4] = {};
    if (!atomreals(v, 4, kItems)) return false;
    for (int k = 0; k < 3; ++k) a.xyz[k] = v[k];
    a.radius = v[3];
    where_ = missinglabel_;
    long p[6] = {};
    if (!ints(p, 3)) return false;
    for (int k = 0; k < 3; ++k) a.drawattr[6 + k] = int(p[k]);
    if (!ints(p, 6)) return false;
    for (int k = 0; k < 6; ++k) a.drawattr[k] = colour(p[k]);
    if (v_ > 4.8101 && !skipreals(1)) return false;
    if (v_ > 4.9401) {
        long i1 = 0, i2 = 0;
        double r = 0;
        if (in_.scan("%6ld %6ld %lf", &i1, &i2, &r) != 3) return false;
    }
    if (extra_ != 0) {
        long n = h_.molkind == 3 ? 1 : nE_;
        if (n > 0 && !skipreals(n)) return false;
    }
    if ((tfbits_ & 3) != 0 && npoly_ <= 1) {
        if (matrix_ != 0) {
            if (!skipreals(9) || !skipreals(3)) return false;
        } else {
            long t = 0;
            where_ = missinglabel_ + " temperature factor";
            if (!ints(&t, 1, All) || !reals(a.tfaniso, 6, All)) return false;
            a.tftype = int(t);
        }
    }
    addinat(out_, a, a.label, a.occ[0].element, opts_);
    where_.clear();
    return true;
}

// Steps 23 to 27: records read and dropped.
bool Positional::records() {
    for (long r = 0; r < nP_; ++r) {
        if (!skipints(2) || !skipints(8) || !skipreals(1) || !skipints(3) || !skipints(6)) return false;
        if (v_ > 4.8101 && !skipreals(1)) return false;
        long i1 = 0, i2 = 0;
        double x = 0;
        if (v_ > 4.9201 && in_.scan("%6ld %6ld %lf", &i1, &i2, &x) != 3) return false;
    }
    for (long r = 0; r < nC_; ++r) {
        if (!skipints(1) || !skipints(2) || !skipreals(3) || !skipints(3) || !skipints(6)) return false;
        if (v_ > 4.8101 && !(skipints(1) && skipreals(1, All))) return false;
    }
    if (!skipreals(9) || !skipreals(9)) return false;
    if (h_.molkind == 6 && matrix_ != 0 && !skipreals(9)) return false;
    for (long r = 0; r < nD_; ++r)
        if (!skipints(v_ < 4.099 ? 2 : 3)) return false;
    if (h_.molkind == 6) {
        if (!line()) return false;
        for (long r = 0; r < npoly_; ++r)
            if (!line() || !skipints(2) || !skipreals(36)) return false;
    }
    return true;
}

// Steps 28 to 38, where the file may end.
Stop Positional::tail() {
    long k = 0;
    if (!ints(&k, 1)) return Stop::End;
    if (!count(k)) return Stop::Error;
    if (k > 0 && !skipints(k)) return Stop::Error;
    if (!skipints(11, All)) return Stop::End;
    if (!skipreals(2) || !skipints(6) || !line() || !line()) return Stop::Error;
    if (!skipints(2, All)) return Stop::End;
    if (v_ < 4.499) return Stop::End;
    for (int g = 0; g < 2; ++g) {
        if (!ints(&k, 1, All) || !count(k)) return Stop::Error;
        if (!skipreals(k, All)) return Stop::Error;
    }
    if (!line() || !line()) return Stop::Error;
    char text[kLineLen];
    copytext(text, line_);
    text[std::strcspn(text, "\r\n")] = 0;
    copytext(h_.hallsymbol, text);
    if (!line()) return Stop::Error;
    copytext(text, line_);
    text[std::strcspn(text, "\r\n")] = 0;
    copytext(h_.sgnumtext, text);

    long f[5] = {};
    if (!ints(f, 5, All)) return Stop::Error;
    const long A = f[1], B = f[2], C = f[4];
    if (A != 0 && !(skipints(18, All) && skipints(5, All) && skipreals(2, All) && skipints(6, All) &&
                    skipints(nlate_, All)))
        return Stop::Error;
    vecflags_.assign(std::size_t(natoms_), (A == 0 && C == 0) ? 1 : 0);
    if (v_ > 4.701 && (A != 0 || C != 0)) {
        for (long i = 0; i < natoms_; ++i) {
            long flag = 0;
            if (!ints(&flag, 1, All)) return Stop::Error;
            vecflags_[std::size_t(i)] = int(flag);
            setvector(doc_, false, 0, 0, 0, 0, int(flag), int(i));
        }
    }
    if (B != 0) {
        if (!(skipints(4, All) && skipreals(4, All) && skipints(6, All))) return Stop::Error;
        for (long i = 0; i < natoms_; ++i) {
            long flag = vecflags_[std::size_t(i)];
            double r[4] = {};
            if (v_ < 4.799) {
                long n[2] = {};
                if (!ints(n, 2, All) || !reals(r, 4, All)) return Stop::Error;
                flag = n[1];
            } else if (!skipints(1, All) || !reals(r, 4, All)) {
                return Stop::Error;
            }
            setvector(doc_, true, r[0], r[1], r[2], r[3], int(flag), int(i));
        }
    }
    return Stop::End;
}

Stop Positional::run() {
    if (!line()) return Stop::Error;
    textof(h_.title, line_, 0);
    if (!header()) return Stop::Error;
    // Every atom record holds at least sixteen values: a count that the rest
    // of the file cannot hold is a read error before anything is allocated.
    const long here = in_.tell();
    const long size = long(in_.text().size());
    if (natoms_ > (size - here) / 16 + 1) return Stop::Error;
    if (!allocinat(out_, int(natoms_) + 10)) return Stop::None;
    if (!skipped()) return Stop::Error;
    for (long i = 0; i < natoms_; ++i)
        if (!atom()) return Stop::Error;
    if (!records()) return Stop::Error;
    const Stop stop = tail();
    return nonumber_.empty() ? stop : Stop::Error;
}

// ------------------------------------------------------------ keyword form

class Keywords : public ReadFrame {
public:
    Keywords(ReadRecord& out, const ImportOptions& options) : ReadFrame(out, options) {}
    // False when the record's leading value does not convert, or when a value
    // of a record of the structure is no number (refused() then, noted).
    bool record(const char* line);
    bool refused() const { return refused_; }

private:
    AtomSite atom_ = newatom();
    int g7_ = 0, g8_ = 0, g10_ = 0;
    // A value of the atom in hand is no number: it is left out (noted once).
    bool skip_ = false;
    bool refused_ = false;

    // A value that is there and is no number ("1/4", "nan") is never read as
    // one: in a record of the atom in hand it leaves the atom out, in any
    // other record it refuses the file. True when e stopped at such a value.
    bool nonumber(const ScanEnd& e, const char* key, const char* const* items);
    // A record of the structure that ends before its need-th value: the
    // atom in hand is left out (noted once), any other record refuses the
    // file; a missing value is never read as 0 or as the value before it.
    // True when e stopped short so.
    bool missing(const ScanEnd& e, int need, const char* key, const char* const* items);
    // Hands the atom in hand to the structure, unless it is left out.
    void append();
};

bool Keywords::nonumber(const ScanEnd& e, const char* key, const char* const* items) {
    if (e.field.empty()) return false;
    if (std::strncmp(key, "AT", 2) == 0) {
        if (!skip_) leftout_.add(atom_.label, items[e.count], e.field);
        skip_ = true;
        return true;
    }
    out_.note(nonumbertext(std::string(key) + " " + items[e.count], e.field), "Error");
    refused_ = true;
    return true;
}

bool Keywords::missing(const ScanEnd& e, int need, const char* key, const char* const* items) {
    if (e.count >= need) return false;
    if (std::strncmp(key, "AT", 2) == 0) {
        if (!skip_) leftout_.missing(atom_.label, items[e.count]);
        skip_ = true;
        return true;
    }
    out_.note(missingtext(std::string(key) + " " + items[e.count]), "Error");
    refused_ = true;
    return true;
}

void Keywords::append() {
    if (!skip_) addinat(out_, atom_, atom_.label, atom_.occ[0].element, opts_);
}

bool Keywords::record(const char* line) {
    auto is = [line](const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; };
    const char* rest = std::strlen(line) > 6 ? line + 6 : "";
    if (is("VERS")) {
        double v = 0;
        return scanline(std::strlen(line) > 4 ? line + 4 : "", "%f", &v) == 1;
    }
    if (is("TITL  ")) {
        textof(h_.title, line, 7);
    } else if (is("GNIN1 ")) {
        int v[10] = {h_.molkind, h_.aux2, h_.axestype, h_.nonperiodic[0], h_.nonperiodic[1], h_.nonperiodic[2],
                     g7_, g8_, 0, g10_};
        static const char* const kItems[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        const ScanEnd e = scanlinestop(rest, "%d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                     &v[6], &v[7], &v[8], &v[9]);
        if (e.count < 1 || nonumber(e, "GNIN1", kItems)) return false;
        h_.molkind = v[0], h_.aux2 = v[1], h_.axestype = v[2];
        for (int k = 0; k < 3; ++k) h_.nonperiodic[k] = v[3 + k];
        g7_ = v[6], g8_ = v[7], g10_ = v[9];
    } else if (is("GNFP1 ")) {
        double c[6] = {};
        static const char* const kItems[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        const ScanEnd e = scanlinestop(rest, "%f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        if (nonumber(e, "GNFP1", kItems) || missing(e, 6, "GNFP1", kItems)) return false;
        for (int k = 0; k < 6; ++k) h_.cell[k] = c[k];
        h_.cellfound = true;
    } else if (is("SYMI  ")) {
        int v[7] = {h_.rhombaxes, 0, h_.cartsym, h_.acentric, h_.latcode, h_.sgnumber, h_.uniqueaxis};
        int used = 0;
        static const char* const kItems[] = {"1", "2", "3", "4", "5", "6", "7"};
        const ScanEnd e =
            scanlinestop(rest, "%d %d %d %d %d %d %d %n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &used);
        const int n = e.count;
        if (n < 1 || (n < 7 && nonumber(e, "SYMI", kItems))) return false;
        h_.rhombaxes = v[0], h_.cartsym = v[2], h_.acentric = v[3], h_.latcode = v[4], h_.sgnumber = v[5];
        h_.uniqueaxis = v[6];
        if (n == 7) {
            const char* p = rest + used;
            while (*p == ' ' || *p == '\t') ++p;
            if (*p && *p != '\n' && *p != '\r') {
                char letter[2] = {*p, 0};
                copytext(h_.lattice, letter);
                scanline(p + 1, "%d", &h_.pgnumber);
            }
        }
    } else if (is("CSPGP ")) {
        textof(h_.hmsymbol, line, 7);
    } else if (is("CNSPG ")) {
        textof(h_.sgnumtext, line, 7);
    } else if (is("HALL  ")) {
        textof(h_.hallsymbol, line, 7);
    } else if (is("CPTGPI")) {
        textof(h_.pgsymbol, line, 7);
    } else if (is("CPTGPS")) {
        textof(h_.pgschoen, line, 7);
    } else if (is("SYMXYZ")) {
        char op[kSymLineLen];
        textof(op, line, 7);
        addsymline(doc_.xtal[0], op);
        h_.hasops = true;
    } else if (is("CFTIT ")) {
        textof(h_.carttext, line, 7);
    } else if (is("ATBAS1")) {
        char word[256] = "";
        int type = 0;
        double r[5] = {};
        const ScanEnd e = scanlinestop(rest, "%s %d %f %f %f %f %f", word, &type, &r[0], &r[1], &r[2], &r[3], &r[4]);
        if (e.count < 1) return false;
        atom_ = newatom();
        skip_ = false;
        setlabel(atom_, std::strcmp(word, "*") == 0 ? "" : word);
        // The record's five reals are read by their places: one missing
        // would move the radius into z, so an atom whose record ends early
        // is left out.
        static const char* const kItems[] = {"label", "type", "x", "y", "z", "radius", "7"};
        if (nonumber(e, "ATBAS1", kItems) || missing(e, 7, "ATBAS1", kItems)) return true;
        atom_.type = type;
        atom_.occ[0].type = type;
        for (int k = 0; k < 3; ++k) atom_.xyz[k] = r[k];
        atom_.radius = r[3];
    } else if (is("ATBAS2")) {
        int v[6] = {atom_.drawattr[6], atom_.drawattr[7], atom_.drawattr[8], 0, 0, 0};
        long c[6] = {};
        for (int k = 0; k < 6; ++k) c[k] = atom_.drawattr[k] << 8;
        double unused = 0;
        const ScanEnd e = scanlinestop(rest, "%d %d %d %d %d %d %f %ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3],
                                     &v[4], &v[5], &unused, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        if (e.count < 1) return false;
        static const char* const kItems[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
        nonumber(e, "ATBAS2", kItems);
        for (int k = 0; k < 3; ++k) atom_.drawattr[6 + k] = v[k];
        for (int k = 0; k < 6; ++k) atom_.drawattr[k] = colour(c[k]);
        if (g8_ == 0 || g7_ != 0) append();
    } else if (is("ATTFS ")) {
        int t = 0;
        double b[6] = {};
        const ScanEnd e = scanlinestop(rest, "%d %f %f %f %f %f %f", &t, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        if (e.count < 1 && e.field.empty()) return false;
        static const char* const kItems[] = {"temperature factor type", "b11", "b22", "b33", "b12", "b13", "b23"};
        if (!nonumber(e, "ATTFS", kItems)) missing(e, 7, "ATTFS", kItems);
        atom_.tftype = t;
        for (int k = 0; k < 6; ++k) atom_.tfaniso[k] = b[k];
        if (g8_ != 0 && g7_ == 0 && g10_ == 0) append();
    } else if (is("ATVEC ")) {
        double v[4] = {atom_.vec[0], atom_.vec[1], atom_.vec[2], atom_.veclen};
        const ScanEnd e = scanlinestop(rest, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
        if (e.count < 1 && e.field.empty()) return false;
        static const char* const kItems[] = {"vector x", "vector y", "vector z", "vector length"};
        if (!nonumber(e, "ATVEC", kItems)) missing(e, 4, "ATVEC", kItems);
        for (int k = 0; k < 3; ++k) atom_.vec[k] = v[k];
        atom_.veclen = v[3];
        atom_.hasvec = 1;  // a vector given is present
        append();
    }
    return true;
}

}  // namespace

bool rdmolyx2(TextCursor& in, ReadRecord& out, const ImportOptions& options) {
    out.header.acentric = 1;
    Keywords reader(out, options);
    char line[255];
    while (in.line(line, sizeof line)) {
        if (!reader.record(line)) {
            if (!reader.refused()) out.note(readerrortext(line), "Error");
            return false;
        }
    }
    if (!reader.leftout().empty()) out.note(reader.leftout().text(), "Message");
    return true;
}

void readmolyx(const ReadInput& in, ReadRecord& out) {
    TextCursor text(in.text);
    char first[kLineLen];
    if (!text.line(first, kLineLen)) {
        out.note("Error reading file", "Error");
        return out.refuse();
    }
    if (std::strncmp(first, "MXUNIV", 6) != 0) {
        out.note("Only V3.0 or later MOLYX files can be read", "Error");
        return out.refuse();
    }
    if (std::strncmp(first, "MXUNIV2", 7) == 0) {
        if (!rdmolyx2(text, out, in.options)) return out.refuse();
        return;
    }
    Positional reader(out, in.options, text);
    const Stop stop = reader.run();
    if (stop == Stop::None) return out.refuse();
    if (stop == Stop::Error) {
        // What stopped the reading, where it lies in an atom record: the
        // value that is no number, or the one missing from the atom's line.
        const std::string& bad = reader.nonumber();
        const std::string& where = reader.where();
        std::string text = "Error reading file";
        if (reader.missing()) text += " - " + where + " missing";
        else if (!bad.empty()) text += " - " + (where.empty() ? std::string() : where + " ") + "'" + bad + "' is no number";
        out.note(text, "Error");
        return out.refuse();
    }
}
