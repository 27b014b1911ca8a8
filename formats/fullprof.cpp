// The FULLPROF control-file reader (classic line-by-line layout) and the
// writer of a FULLPROF phase block. The reader follows the numbered lines of
// the file, passing over most of them, and imports one phase: its name,
// space-group symbol, operators, atoms with occupancies, temperature factors
// and magnetic moments, and its cell.
#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/build.h"    // resetset, addsymline, addsymmat, veclengths
#include "core/cellexp.h"  // latcodeof, genpositions
#include "core/constants.h"  // kProgDegree
#include "core/defs.h"     // degtorad
#include "core/elements.h"  // elementno, elementsymbol
#include "core/sgservices.h"  // symbolrow
#include "core/lines.h"    // scanline
#include "core/textcursor.h"
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/importkit.h"
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/rietveld.h"
#include "formats/symgroup.h"  // generalpositions, groupnames, symbolonly: the group written
#include "formats/writers.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr int kMaxPhases = 8;

struct Phase {
    int nat = 0, dis = 0, ang = 0, jbt = 0, irf = 0, isy = 0, str = 0, furth = 0, nvk = 0, npr = 0, more = 0;
    int sol = 0;
};

// An atom's first line (11.41) as read: label and type cut to 6 and 7
// characters, coordinates, B, occupancy, the moment of a magnetic phase, the
// two numbers before the coordinates or after the occupancy and the kind
// (N_t) that says which lines follow.
struct FprofAtomLine {
    char label[128] = {}, type[128] = {};
    double x = 0, y = 0, z = 0, b = 0, occ = 0, m[3] = {};
    int i1 = 0, i2 = 0, kind = 0;
};

// An atom of a magnetic phase of several propagation vectors as first met:
// its label, place and vector (Vek).
struct FprofListed {
    std::string label;
    double xyz[3];
    int vector;
};

class FprofReader : public TextFrame {
public:
    FprofReader(const ReadInput& in, ReadRecord& out, TextCursor& text) : TextFrame(out, in.options, text) {}
    // False after the refusal (its note made), a cancelled choice or a failed
    // allocation.
    bool run();

private:
    // One data line as read: tabs expanded to blanks, cut to the buffer.
    char buf_[256] = {};
    // Globals of line 2 and the wavelength ratio of line 4.
    int job_ = 0, nba_ = 0, nex_ = 0, nsc_ = 0, res_ = 0, cry_ = 0, nph_ = 1;
    double ratio_ = 0;
    DataSetNames sets_;  // the phases' names, for the chooser
    double cells_[kMaxPhases + 1][6] = {};

    bool physical(std::string& line);
    bool data();
    bool fetch(double number);
    bool skip(double number, long count = 1);
    void skipnumeric(double number, int least, long most);
    void skipkeyword();
    bool findcell(double c[6]);
    bool betasfollow();
    bool globals();
    // One phase block, phase n of the file (the first pass, first, names the
    // phases and keeps their cells; the atoms of a phase not imported are
    // passed over); jbt its Jbt.
    bool phase(int n, bool first, bool imported, int& jbt);
    // Lines 11.1 to 11.25: the name, the counts and switches, the distance
    // and bond-valence lines.
    bool phasehead(int n, bool first, Phase& p);
    // Lines 11.3 to 11.32: the symbol and the operators.
    bool phasesymmetry(const Phase& p, bool imported);
    // Lines 11.41 on, after the atoms: the profile lines with the cell (a
    // value of the imported phase's that does not read refuses the file),
    // and the lines of the phase's further models.
    bool phaseprofile(const Phase& p, int n, bool first, bool imported);
    bool atoms(const Phase& p, int n, bool imported);
    // Why an atom is left out: the value item that is missing, no number or
    // a negative occupancy (kind 0: the atom is kept).
    struct LeftOut {
        int kind = 0;  // 1 no number, 2 missing, 3 negative
        std::string item, text;
    };
    // Line 11.41, an atom's first, read into l; why the atom is left out
    // into leftout. False after the line's error when it holds no word.
    bool atomline(const Phase& p, FprofAtomLine& l, LeftOut& leftout);
    // The lines that follow an atom's first as its phase and kind give them
    // (11.42 on: betas, moments, codes) into a; false after a line's error.
    bool atomfollows(const Phase& p, int n, const FprofAtomLine& l, AtomSite& a, LeftOut& leftout);
    // The six betas of the line read into beta; why the atom is left out
    // when one is missing or no number and out holds no reason yet.
    void betavalues(double beta[6], LeftOut& out);
};

// One physical line of the file, whole, without its line end (LF, CR LF or
// CR); false at the end of the file. Tabs are blanks in this free-format file:
// each is expanded to the next column of eight.
bool FprofReader::physical(std::string& line) {
    line.clear();
    int c = in_.get();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n' && c != '\r'; c = in_.get()) {
        if (c == '\t') line.append(8 - line.size() % 8, ' ');
        else if (line.size() < 4096) line += char(c);
    }
    if (c == '\r') {
        int next = in_.get();
        if (next != '\n' && next != EOF) in_.unget();
    }
    return true;
}

// The next data line into buf_: lines that begin with "!" and blank lines are
// passed over, whatever their length; a data line longer than the buffer
// keeps its first 255 characters.
bool FprofReader::data() {
    std::string line;
    while (physical(line)) {
        if (line.empty() || line[0] == '!' || line.find_first_not_of(' ') == std::string::npos) continue;
        std::size_t n = std::min(line.size(), sizeof buf_ - 1);
        std::memcpy(buf_, line.data(), n);
        buf_[n] = 0;
        return true;
    }
    return false;
}

// The next data line into buf_ as line `number` of the file's layout.
bool FprofReader::fetch(double number) {
    lineno_ = number;
    if (data()) return true;
    lineerror();
    return false;
}

bool FprofReader::skip(double number, long count) {
    for (long k = 0; k < count; ++k)
        if (!fetch(number)) return false;
    return true;
}

// The count of numbers on a data line that holds nothing else (a "!" starts
// a comment); -1 when something else stands on it.
int numbersonly(const char* line) {
    int n = 0;
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p || *p == '\n' || *p == '\r' || *p == '!') return n;
        char* end = nullptr;
        std::strtod(p, &end);
        if (end == p || (*end && !std::strchr(" \t\r\n!", *end))) return -1;
        ++n;
        p = end;
    }
}

// Passes over at most `most` data lines that hold only numbers, at least
// `least` of them; the first line that does not is left to be read next.
void FprofReader::skipnumeric(double number, int least, long most) {
    lineno_ = number;
    for (long k = 0; k < most; ++k) {
        long at = in_.tell();
        if (!data()) return;
        if (numbersonly(buf_) < least) {
            in_.seek(at);
            return;
        }
    }
}

// Passes over the lines that follow an operator line and belong to it: the
// magnetic (MSYM), displacement (DSYM) and basis-function (BASR, BASI) lines,
// as many as stand there.
void FprofReader::skipkeyword() {
    for (;;) {
        long at = in_.tell();
        if (!data()) return;
        const char* p = buf_ + std::strspn(buf_, " ");
        bool belongs = false;
        for (const char* key : {"MSYM", "DSYM", "BASR", "BASI"})
            belongs = belongs || strncasecmp(p, key, 4) == 0;
        if (!belongs) {
            in_.seek(at);
            return;
        }
    }
}

// Whether the next line is an atom's line of betas: six numbers and nothing
// else, with no comment line before it (a comment opens the next block, whose
// first line may hold six numbers too). The file stays where it was.
bool FprofReader::betasfollow() {
    const long at = in_.tell();
    std::string line;
    while (physical(line) && line.find_first_not_of(' ') == std::string::npos) {
    }
    in_.seek(at);
    return !line.empty() && line[0] != '!' && numbersonly(line.substr(0, line.find('#')).c_str()) == 6;
}

// The cell line of a single-crystal phase, whose profile lines differ from
// the powder layout: the first data line that holds six numbers and nothing
// else, three positive edges and three angles between 0 and 180 degrees.
bool FprofReader::findcell(double c[6]) {
    lineno_ = 11.71;
    // A line of six words of which only one is no number is the cell line
    // with a value that is none, which refuses the file naming it.
    while (data()) {
        std::string line(buf_);
        std::size_t cut = line.find_first_of("!#");
        if (cut != std::string::npos) line.resize(cut);
        {
            std::vector<std::string> words;
            for (std::size_t i = 0; i < line.size();) {
                while (i < line.size() && line[i] == ' ') ++i;
                const std::size_t from = i;
                while (i < line.size() && line[i] != ' ') ++i;
                if (i > from) words.push_back(line.substr(from, i - from));
            }
            int bad = -1, count = 0;
            for (std::size_t k = 0; k < words.size(); ++k) {
                double v = 0;
                if (decimaltext(words[k], v)) continue;
                ++count;
                if (bad < 0) bad = int(k);
            }
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            // The first such line is the cell line with a value that is
            // none: a later line of six numbers is no cell of this phase.
            if (words.size() == 6 && count == 1) {
                out_.note(nonumbertext(kCell[bad], words[std::size_t(bad)]), "Error");
                return false;
            }
            if (count > 0) continue;
        }
        if (numbersonly(line.c_str()) != 6) continue;
        double v[6] = {};
        scanline(line.c_str(), "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        bool cell = true;
        for (int k = 0; k < 3; ++k) cell = cell && v[k] > 0 && v[k + 3] > 0 && v[k + 3] < 180;
        if (!cell) continue;
        std::memcpy(c, v, sizeof v);
        return true;
    }
    lineerror();
    return false;
}

bool FprofReader::globals() {
    // Line 1 as it stands: the title.
    lineno_ = 1;
    std::string first;
    if (!physical(first)) {
        lineerror();
        return false;
    }
    std::size_t from = 0;
    if (first.compare(0, 4, "COMM") == 0 || first.compare(0, 4, "FREE") == 0) {
        from = 4;
        if (first.size() > 4 && first[4] == ' ') {
            from = 5;
            if (first.size() > 5 && first[5] == ' ') from = 6;
        }
    }
    std::string title = first.substr(std::min(from, first.size()));
    if (title.size() > 69) title.resize(69);
    copytext(h_.title, title.c_str());

    if (!fetch(2)) return false;
    // The layout of several patterns (an NPATT line, then the flags and files
    // of each pattern) is another file: refused by name rather than at the
    // first line of it that does not fit.
    if (strncasecmp(buf_ + std::strspn(buf_, " "), "NPATT", 5) == 0) {
        out_.note("This control file describes several patterns (NPATT) - only files of one pattern are read",
                  "Error");
        return false;
    }
    int v[17] = {};
    scanline(buf_, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
             &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16]);
    job_ = v[0];
    nph_ = v[2];
    nba_ = v[3];
    nex_ = v[4];
    nsc_ = v[5];
    res_ = v[11];
    cry_ = v[14];
    if (nph_ == 0) nph_ = 1;
    if (nph_ > kMaxPhases) {
        char text[80];
        std::snprintf(text, sizeof text, " Number of phases larger than %d - excess ignored", kMaxPhases);
        out_.note(text, "Error");
        nph_ = kMaxPhases;
    }
    // A resolution function read from a file: its name stands on a line of
    // its own after line 2.
    if (res_ != 0 && !skip(2.1)) return false;
    if (!skip(3)) return false;
    if (cry_ == 0) {
        if (!fetch(4)) return false;
        double r[3] = {};
        if (job_ >= 0) scanline(buf_, "%f %f %f", &r[0], &r[1], &r[2]);
        ratio_ = r[2];
    }
    if (!skip(5)) return false;
    // Background points: Nba of them for an interpolated background; for the
    // negative codes below -3 (refinable points or a polynomial of their
    // own) the points with their codes, when the file has them here.
    if (cry_ == 0 && nba_ >= 2 && !skip(6, nba_)) return false;
    if (cry_ == 0 && nba_ <= -4) skipnumeric(6, 3, -long(nba_));
    if (cry_ == 0 && !skip(7, nex_)) return false;
    const long absnsc = nsc_ < 0 ? -long(nsc_) : nsc_;
    for (long k = 0; k < absnsc; ++k) {
        if (!fetch(8.1)) return false;
        for (;;) {
            if (!fetch(8.2)) return false;
            double x = 0;
            if (scanline(buf_, "%f", &x) == 1 && x == -100) break;
        }
    }
    if (!skip(9)) return false;
    if (cry_ == 0) {
        if (!fetch(10.1)) return false;
        double r[8];
        int more = 0;
        if (job_ >= 0)
            scanline(buf_, "%f %f %f %f %f %f %f %f %d", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7],
                     &more);
        if (job_ >= 0 && more != 0 && !skip(10.11)) return false;
        if (nba_ == -2 && !skip(10.4)) return false;
        if ((nba_ == 0 || nba_ == -1 || nba_ == -3) && !skip(10.2, 2)) return false;
        if (nba_ == -3 && !skip(10.1, 2)) return false;
        if (nba_ == -1 && !skip(10.3, 4)) return false;
        // The coefficient and code lines of the other negative codes, as
        // many as the file gives: every line of numbers before the first
        // phase's name.
        if (nba_ <= -4) skipnumeric(10.2, 1, 1000);
    }
    return true;
}

// The element of a magnetic form-factor code, as the atoms of a magnetic
// phase name their type: M or J, the element's symbol and the ionisation
// digits (MFE3, MNI2, MV3, JHO3); "" for any other type (a chemical symbol
// "MG", an ion "FE+3"), whose element is read from the type as it stands.
const char* magneticelement(const char* type) {
    if (std::toupper(static_cast<unsigned char>(type[0])) != 'M' &&
        std::toupper(static_cast<unsigned char>(type[0])) != 'J')
        return "";
    std::size_t letters = 1;
    while (letters < 3 && std::isalpha(static_cast<unsigned char>(type[letters]))) ++letters;
    std::size_t end = letters;
    while (std::isdigit(static_cast<unsigned char>(type[end]))) ++end;
    if (letters < 2 || letters > 3 || end == letters || type[end]) return "";
    const std::string symbol(type + 1, letters - 1);
    const char* element = elementsymbol(elementno(symbol.c_str()));
    return strcasecmp(element, symbol.c_str()) == 0 ? element : "";
}

// The kind of an atom (N_t) from its place among the words of a line that is
// cut short (the tenth word, a comment after '#' aside) into kind; false,
// kind unchanged, when it has none.
bool fprofkindword(const char* buf, int& kind) {
    std::vector<std::string> words;
    std::string line(buf);
    line = line.substr(0, line.find('#'));
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    long k = 0;
    if (!(words.size() > 9 && integertext(words[9], k))) return false;
    kind = int(k);
    return true;
}

// A moment given as its length and two angles (Jbt -1): the Cartesian
// direction (x along a, y in the a-b plane) in components along the cell
// edges of c, scaled to unit length, into a. A cell that gives no components
// keeps the values as written.
void fprofmomentdirection(const double c[6], const double m[3], AtomSite& a) {
    const double rad = kProgDegree;  // 0.01745329277777778
    double phi = m[1] * rad, theta = m[2] * rad;
    double sg = std::sin(c[5] * rad), cg = std::cos(c[5] * rad);
    if (sg != 0 && c[0] != 0 && c[1] != 0 && c[2] != 0) {
        double uy = std::sin(theta) * std::sin(phi) / sg;
        double ux = std::sin(theta) * std::cos(phi) - uy * cg;
        double uz = std::cos(theta);
        double u[3] = {ux / c[0], uy / c[1], uz / c[2]};
        double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (len > 0 && std::isfinite(len)) {
            for (int k = 0; k < 3; ++k) a.vec[k] = u[k] / len;
            a.veclen = m[0];
        }
    }
}

// Whether the atom line l repeats an atom listed for another propagation
// vector (the same label at the same place); one that does not is listed.
bool fprofrepeats(std::vector<FprofListed>& listed, const FprofAtomLine& l) {
    bool seen = false;
    for (const FprofListed& f : listed)
        seen = seen || (f.vector != l.i2 && f.label == l.label && f.xyz[0] == l.x && f.xyz[1] == l.y && f.xyz[2] == l.z);
    if (!seen) listed.push_back({l.label, {l.x, l.y, l.z}, l.i2});
    return seen;
}

bool FprofReader::atomline(const Phase& p, FprofAtomLine& l, LeftOut& leftout) {
    const int ajbt = p.jbt < 0 ? -p.jbt : p.jbt;
    // The values up to the occupancy are numbers: one that is missing or no
    // number leaves the atom out, said once (a coordinate such as 1/4 is not
    // read as 1, nor left 0), and so does a negative occupancy. The lines
    // that follow the atom's are read as its kind gives them.
    int need = 9;
    ScanEnd e;
    static const char* const kPlain[] = {"label", "type", "x", "y", "z", "Biso", "occupancy", "1", "2", "N_t"};
    static const char* const kMagnetic[] = {"label", "type", "1", "2", "x", "y", "z", "Biso", "occupancy",
                                            "moment x", "moment y", "moment z"};
    const char* const* items = kMagnetic;
    if (p.jbt == 0 || ajbt == 4) {
        e = scanlinestop(buf_, "%s %s %f %f %f %f %f %d %d %d", l.label, l.type, &l.x, &l.y, &l.z, &l.b, &l.occ, &l.i1,
                         &l.i2, &l.kind);
        need = 7;
        items = kPlain;
    } else if (ajbt == 10) {
        e = scanlinestop(buf_, "%s %s %d %d %f %f %f %f %f %d", l.label, l.type, &l.i1, &l.i2, &l.x, &l.y, &l.z, &l.b,
                         &l.occ, &l.kind);
    } else {
        e = scanlinestop(buf_, "%s %s %d %d %f %f %f %f %f %f %f %f", l.label, l.type, &l.i1, &l.i2, &l.x, &l.y, &l.z,
                         &l.b, &l.occ, &l.m[0], &l.m[1], &l.m[2]);
    }
    l.label[6] = 0;
    if (e.count < need) {
        if (e.count < 1) {
            lineerror();
            return false;
        }
        // The kind of the atom, where its layout has one, from its place
        // among the line's words: it says which lines follow.
        if (items == kPlain || ajbt == 10) fprofkindword(buf_, l.kind);
        leftout = {e.field.empty() ? 2 : 1, items[e.count], e.field};
    } else if (l.occ < 0) {
        char text[40];
        std::snprintf(text, sizeof text, "%g", l.occ);
        leftout = {3, "occupancy", text};
    }
    l.label[6] = 0;
    l.type[7] = 0;
    return true;
}

bool FprofReader::atomfollows(const Phase& p, int n, const FprofAtomLine& l, AtomSite& a, LeftOut& leftout) {
    const int ajbt = p.jbt < 0 ? -p.jbt : p.jbt;
    const int kind = l.kind;
    double m[3] = {l.m[0], l.m[1], l.m[2]};
    if (!skip(11.42)) return false;
    double beta[6] = {};
    bool betas = false;
    const int akind = kind < 0 ? -kind : kind;
    if (p.jbt == 0) {
        // N_t 2: a line of six betas and a line of their codes follow.
        // Files that say 2 and give neither go on with the next atom or
        // the next block: the atom keeps its B.
        if (akind == 2 && betasfollow()) {
            if (!fetch(11.43)) return false;
            betavalues(beta, leftout);
            betas = true;
            if (!skip(11.44)) return false;
        } else if (akind == 4 && !skip(11.43, 4)) {
            return false;
        }
    } else if (ajbt == 4) {
        if (!skip(11.43) || !skip(11.44)) return false;
    } else if (ajbt == 10) {
        if (kind == 1 || kind == 3) {
            if (!fetch(11.43)) return false;
            const ScanEnd v = scanlinestop(buf_, "%f %f %f", &m[0], &m[1], &m[2]);
            static const char* const kMoment[] = {"moment x", "moment y", "moment z"};
            if (v.count < 3 && leftout.kind == 0) leftout = {v.field.empty() ? 2 : 1, kMoment[v.count], v.field};
            for (int k = 0; k < 3; ++k) a.vec[k] = m[k];
            a.hasvec = 1;
            if (!skip(11.44)) return false;
        }
        if (kind == 2 || kind == 3) {
            if (!fetch(11.45)) return false;
            betavalues(beta, leftout);
            betas = true;
            if (!skip(11.46)) return false;
        }
        if (kind == 4 && !skip(11.43, 4)) return false;
    } else if (p.isy == -2) {
        // Coefficients of the basis functions of the operator lines, not
        // a moment: the atom gets no vector.
        if (!skip(11.43) || !skip(11.44)) return false;
    } else {
        if (!skip(11.43) || !skip(11.44)) return false;
        a.hasvec = 1;
        for (int k = 0; k < 3; ++k) a.vec[k] = m[k];
        if (p.jbt == -1) fprofmomentdirection(cells_[n], m, a);
    }
    if (betas) {
        for (int k = 0; k < 6; ++k) a.tfaniso[k] = beta[k];
        if (beta[1] != 0) a.tftype = TfBetaTwice;
    }
    return true;
}

bool FprofReader::atoms(const Phase& p, int n, bool imported) {
    const int ajbt = p.jbt < 0 ? -p.jbt : p.jbt;
    if (ajbt == 2 || ajbt == 3) return true;
    if (imported && !allocinat(out_, prealloc(p.nat) + 10)) return false;
    // A magnetic phase of several propagation vectors lists an atom once for
    // each vector it contributes to (its Vek column): the lines of one label
    // at one place with another vector's number are the same atom, read once.
    const bool pervector = p.jbt != 0 && ajbt != 4 && (p.nvk > 1 || p.nvk < -1);
    std::vector<FprofListed> listed;
    int again = 0;
    for (int i = 0; i < p.nat; ++i) {
        if (!fetch(11.41)) return false;
        FprofAtomLine l;
        LeftOut leftout;  // why this atom is left out
        if (!atomline(p, l, leftout)) return false;
        AtomSite a{};
        copytext(a.label, l.label);
        copytext(a.occ[0].label, l.label);
        copytext(a.occ[0].element, l.type);
        a.nocc = 1;
        a.xyz[0] = l.x, a.xyz[1] = l.y, a.xyz[2] = l.z;
        a.tfiso = l.b;
        a.tftype = TfIsoB;
        a.occ[0].sof = l.occ;
        if (!atomfollows(p, n, l, a, leftout)) return false;
        // The type of an atom of a magnetic phase is its magnetic form
        // factor: the element is the one the code names, and the code stays
        // the occupant's scattering symbol.
        const char* element = p.jbt != 0 && ajbt != 4 ? magneticelement(l.type) : "";
        if (imported && leftout.kind != 0) {
            if (leftout.kind == 1) leftout_.add(l.label, leftout.item, leftout.text);
            else if (leftout.kind == 2) leftout_.missing(l.label, leftout.item);
            else leftout_.refuse(l.label, leftout.item, leftout.text, "is negative");
            continue;
        }
        if (pervector && fprofrepeats(listed, l)) {
            ++again;
            continue;
        }
        if (imported && !addinat(out_, a, a.label, element[0] ? element : l.type, opts_)) return false;
    }
    if (imported && again > 0)
        out_.note(std::to_string(again) + (again == 1 ? " atom line repeats an atom" : " atom lines repeat atoms") +
                      " of the magnetic phase for another propagation vector (Vek) - each atom is read once",
                  "Message");
    return true;
}

void FprofReader::betavalues(double beta[6], LeftOut& out) {
    const ScanEnd v = scanlinestop(buf_, "%f %f %f %f %f %f", &beta[0], &beta[1], &beta[2], &beta[3], &beta[4], &beta[5]);
    static const char* const kBeta[] = {"beta11", "beta22", "beta33", "beta12", "beta13", "beta23"};
    if (v.count < 6 && out.kind == 0) out = {v.field.empty() ? 2 : 1, kBeta[v.count], v.field};
}

bool FprofReader::phasehead(int n, bool first, Phase& p) {
    if (!fetch(11.1)) return false;
    if (first) {
        std::string name(buf_, strcspn(buf_, "\n"));
        if (name.size() > 31) name.resize(31);
        adddataset(sets_, name.c_str(), n);
    }
    if (!fetch(11.2)) return false;
    double r[4];
    scanline(buf_, "%d %d %d %f %f %f %d %d %d %d %d %f %d %d %d", &p.nat, &p.dis, &p.ang, &r[0], &r[1], &r[2], &p.jbt,
             &p.irf, &p.isy, &p.str, &p.furth, &r[3], &p.nvk, &p.npr, &p.more);
    if (!countfits(p.nat)) {
        lineerror();
        return false;
    }
    if (p.more != 0) {
        if (!fetch(11.21)) return false;
        int s[4] = {};
        scanline(buf_, "%d %d %d %d", &s[0], &s[1], &s[2], &s[3]);
        p.sol = s[3];
        // Jdi 3 or 4 (distances, angles and bond-valence sums): the line of
        // the largest distance and angle, and with "BVS" on it the line of
        // the ion counts and a line of cation and one of anion names.
        const int jdi = s[1] < 0 ? -s[1] : s[1];
        if (jdi == 3 || jdi == 4) {
            if (!fetch(11.22)) return false;
            std::string dist(buf_);
            bool bvs = false;
            for (std::size_t c = 0; c + 3 <= dist.size() && !bvs; ++c) bvs = strncasecmp(dist.c_str() + c, "BVS", 3) == 0;
            if (bvs) {
                if (!fetch(11.23)) return false;
                int ions[2] = {};
                scanline(buf_, "%d %d", &ions[0], &ions[1]);
                if (ions[0] > 0 && !skip(11.24)) return false;
                if (ions[1] > 0 && !skip(11.25)) return false;
            }
        }
    }
    return true;
}

bool FprofReader::phasesymmetry(const Phase& p, bool imported) {
    const int ajbt = p.jbt < 0 ? -p.jbt : p.jbt;
    if (!fetch(11.3)) return false;
    std::memset(h_.hmsymbol, 0, sizeof h_.hmsymbol);
    std::string symbol(buf_, strcspn(buf_, "\n"));
    bool magline = false;
    for (std::size_t c = 19; c < 59 && c + 3 <= symbol.size(); ++c)
        if (strncasecmp(symbol.c_str() + c, "Mag", 3) == 0) magline = true;
    if (symbol.size() > 19) symbol.resize(19);
    // A comment written into the first columns ("<--", "!") is no part of the symbol.
    symbol.resize(std::min(symbol.size(), symbol.find_first_of("<!#")));
    copytext(h_.hmsymbol, symbol.c_str());
    if (ajbt == 10 && magline && !skip(11.3)) return false;
    if (p.isy != 0) {
        if (!fetch(11.31)) return false;
        int s[5] = {};
        scanline(buf_, "%d %d %d %d %d", &s[0], &s[1], &s[2], &s[3], &s[4]);
        h_.acentric = s[1] == 1 ? 1 : 0;
        const long nsym = s[0] < 0 ? -long(s[0]) : s[0];
        // Operators with basis functions (Isy -2) may have a line of real and
        // imaginary indicators before the first operator.
        if (p.isy == -2) skipnumeric(11.31, 1, 1);
        // Line 11.31 of a phase with displacement matrices (Jbt 15) has them
        // before the magnetic ones: Nsym Cen Laue DepMat MagMat.
        const long follow = ajbt == 15 ? long(s[3]) + long(s[4]) : long(s[3]);
        for (long k = 0; k < nsym; ++k) {
            if (!fetch(11.32)) return false;
            if (imported) {
                if (p.isy == 1) {
                    // Twelve numbers, each row's rotation then its
                    // translation; a value missing or no number, or a
                    // matrix that is no operator, refuses the file naming it.
                    double m[3][4] = {};
                    const ScanEnd e =
                        scanlinestop(buf_, "%f %f %f %f %f %f %f %f %f %f %f %f", &m[0][0], &m[0][1], &m[0][2],
                                     &m[0][3], &m[1][0], &m[1][1], &m[1][2], &m[1][3], &m[2][0], &m[2][1], &m[2][2], &m[2][3]);
                    const std::string op = "Symmetry operator " + std::to_string(k + 1);
                    if (e.count < 12) {
                        out_.note(op + ": value " + std::to_string(e.count + 1) +
                                      (e.field.empty() ? " missing" : " '" + e.field + "' is no number") +
                                      " - file not imported",
                                  "Error");
                        return false;
                    }
                    if (!addsymmat(doc_.xtal[0], m)) {
                        out_.note(op + " is none (" + symmattext(m) + ") - file not imported", "Error");
                        return false;
                    }
                } else {
                    std::string op;
                    for (int c = 5; c < 80 && buf_[c] && buf_[c] != '\n' && buf_[c] != '\r'; ++c)
                        if (buf_[c] != ' ') op += buf_[c];
                    addsymline(doc_.xtal[0], op.c_str());
                }
                h_.hasops = true;
            }
            // The lines that belong to an operator: by count after a line of
            // twelve numbers, by their keywords after an operator text.
            if (p.isy == 1) {
                if (follow > 0 && !skip(11.32, follow)) return false;
            } else {
                skipkeyword();
            }
        }
    }
    return true;
}

bool FprofReader::phase(int n, bool first, bool imported, int& jbt) {
    Phase p;
    if (!phasehead(n, first, p)) return false;
    jbt = p.jbt;
    if (!phasesymmetry(p, imported)) return false;
    if (!atoms(p, n, imported)) return false;
    if (p.jbt == 4)
        out_.note("User supplied non-magnetic format used - atom parameters may be incorrect", "Warning");
    if (p.jbt == 5) out_.note("User supplied magnetic format used - atom parameters may be incorrect", "Warning");
    return phaseprofile(p, n, first, imported);
}

bool FprofReader::phaseprofile(const Phase& p, int n, bool first, bool imported) {
    double c[6] = {};
    auto takecell = [&] {
        for (int k = 0; k < 6; ++k) h_.cell[k] = c[k];
        h_.cellfound = true;
        if (first) std::memcpy(cells_[n], c, sizeof c);
    };
    if (cry_ != 0) {
        // Single-crystal data: the scale and extinction lines before the cell
        // differ from the powder profile lines; the cell is the line that
        // reads as one, the phase's further numeric lines are passed over.
        if (!findcell(c)) return false;
        takecell();
        skipnumeric(11.72, 1, 100000);
        if (p.dis > 0 && !skip(11.15, p.dis)) return false;
        if (p.ang > 0 && !skip(11.16, p.ang)) return false;
        return true;
    }
    const bool tof = job_ < 0;
    int strain = 0, size = 0;
    if (!fetch(11.51)) return false;
    if (!tof && (p.irf < 0 ? -p.irf : p.irf) != 4) {
        double x[6];
        scanline(buf_, "%f %f %f %f %f %f %d", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5], &strain);
    }
    if (!skip(11.52)) return false;
    if (!fetch(11.61)) return false;
    if (!tof) {
        double x[7];
        scanline(buf_, "%f %f %f %f %f %f %f %d", &x[0], &x[1], &x[2], &x[3], &x[4], &x[5], &x[6], &size);
    }
    if (!skip(11.62)) return false;
    if ((tof || p.npr == 11) && (!skip(11.63) || !skip(11.64))) return false;
    if (!fetch(11.71)) return false;
    {
        // The cell of the phase imported: a value that is missing or no
        // number refuses the file naming it.
        const ScanEnd e = scanlinestop(buf_, "%f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        if (e.count < 6 && imported) {
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            out_.note(e.field.empty() ? missingtext(kCell[e.count]) : nonumbertext(kCell[e.count], e.field), "Error");
            return false;
        }
    }
    takecell();
    if (!skip(11.72) || !skip(11.81) || !skip(11.82)) return false;
    if ((tof || p.npr == 4 || p.npr == 8 || p.npr == 11 || p.npr == 12) && !skip(11.83)) return false;
    if (!tof && ratio_ < 0 && (!skip(11.84) || !skip(11.85))) return false;
    int sol2 = 0;
    if (p.sol == 1) {
        if (!fetch(11.86)) return false;
        double x[3];
        int i1 = 0;
        scanline(buf_, "%f %f %f %d %d", &x[0], &x[1], &x[2], &i1, &sol2);
        if (!skip(11.87)) return false;
    }
    if ((sol2 == 1 || sol2 == -1) && !skip(11.88)) return false;
    if ((size == 1 || size == -1) && !skip(11.9)) return false;
    // The generalised strain model (Str 1, or 3 with the size model too): its
    // parameters by Laue class (the strain-model field), each line of values
    // followed by its line of codes, then the Lorentzian strain line. Written
    // after the size lines; a file that gives fewer lines is read as it is.
    const bool general = p.str == 1 || p.str == -1 || p.str == 3;
    if (general) {
        int pairs = 1;
        if (strain == 1 || strain == -1) pairs = 3;
        else if (strain == 2 || strain == -2) pairs = 2;
        skipnumeric(11.13, 1, 2L * pairs + 1);
    } else {
        if (strain == 7 && !skip(11.101)) return false;
        if (strain > 8 && !skip(11.102, 2)) return false;
    }
    if (p.nvk > 0 && !skip(11.11, 2L * p.nvk)) return false;
    if (p.furth > 0 && !skip(11.12, p.furth)) return false;
    if ((p.str == 2 || p.str == 3) && !skip(11.14)) return false;
    if (p.dis > 0 && !skip(11.15, p.dis)) return false;
    if (p.ang > 0 && !skip(11.16, p.ang)) return false;
    return true;
}

bool FprofReader::run() {
    h_.acentric = 1;
    int jbt = 0;
    // First pass: every phase, for the names and cells.
    if (!globals()) return false;
    for (int n = 1; n <= nph_; ++n)
        if (!phase(n, true, false, jbt)) return false;
    int chosen = 1;
    if (nph_ >= 2) {
        chosen = out_.choose(sets_);
        if (chosen < 1) return false;
    }
    // Second pass: phases 1 up to the chosen one, which is imported.
    in_.rewind();
    if (!globals()) return false;
    for (int n = 1; n <= chosen; ++n)
        if (!phase(n, false, n == chosen, jbt)) return false;
    if (jbt == 1 || jbt == 5 || jbt == -5 || jbt == 10 || jbt == -10) veclengths(doc_);
    sayleftout();
    return true;
}

}  // namespace

void readfprof(const ReadInput& in, ReadRecord& out) {
    TextCursor text(in.text);
    FprofReader reader(in, out, text);
    if (!reader.run()) out.refuse();
}

namespace {

// Whether every centring translation of the lattice letter that a phase's
// symbol starts with is an operation of g, or the operators written carry a
// centring translation of their own (then the reader takes no centring from
// the letter): the letter then adds nothing to the group.
// Whether every centring vector of the lattice letter of symbol is a pure
// translation of g: FULLPROF adds that letter's centring to the operators
// listed, so a group whose centring the letter does not hold (the reverse
// setting of R under the letter R) cannot be written beside its operators.
bool letterfits(const std::string& symbol, const SymGroup& g) {
    const LatticeTr* lt = LatticeFromLatcode(latcodeof(symbol.c_str()));
    if (!lt) return true;  // a name without a lattice letter adds no centring
    std::set<std::array<int, 3>> group;
    static const int unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const SeitzMx& m : g.ops)
        if (std::equal(m.Rot, m.Rot + 9, unit)) group.insert({m.Tr[0], m.Tr[1], m.Tr[2]});
    for (int v = 1; v < lt->nTrVector; ++v)
        if (!group.count({ModPositive(lt->TrVector[v][0], 12), ModPositive(lt->TrVector[v][1], 12),
                          ModPositive(lt->TrVector[v][2], 12)}))
            return false;
    return true;
}

// The symbol a FULLPROF phase names the set's group by, and whether the phase
// lists the group's operators beside it (custom): the group of a table
// setting by its symbol alone, a group that no symbol names on these axes by
// its operators under a name that no lookup takes for another group. Empty
// after one message when the phase cannot carry the group.
std::string fprofsymbol(const Document& doc, int set, const GroupNames& names, bool& custom) {
    constexpr std::size_t kSymbolWidth = 19;
    const CrystalDataSet& d = doc.xtal[set];
    // FULLPROF takes a bare symbol of a group of two origin choices in choice
    // 2 and a bare R symbol on hexagonal axes: origin choice 1 and
    // rhombohedral axes are named (":1", ":R").
    const std::string ext = names.row && names.row->Extension ? names.row->Extension : "";
    const unsigned named = (ext == "R" ? NameAxes : 0u) | (!ext.empty() && ext[0] == '1' ? NameOrigin : 0u);
    std::string symbol = names.row ? symbolonly(d, "FULLPROF", kSymbolWidth, false, doc.inat[set == 0 ? 0 : 1].data(),
                                                doc.natoms(set), named)
                                   : names.label;
    if (names.row && symbol.empty()) return symbol;
    // A group of the table is written by its symbol alone: FULLPROF adds the
    // centring of a symbol's lattice letter to the operators listed with it.
    custom = !names.row;
    if (!names.row && symbol.size() > kSymbolWidth) {
        // The name without its blanks, where that names no group either.
        std::string squeezed;
        for (char c : symbol)
            if (c != ' ') squeezed += c;
        symbol = symbolrow(squeezed.c_str(), 0) ? std::string() : squeezed;
    }
    if (!names.row && (!names.group.ok || symbol.empty() || symbol.size() > kSymbolWidth ||
                       !letterfits(symbol, names.group))) {
        msgbox("The symmetry of this data set (" + (names.label.empty() ? std::string() : "'" + names.label + "', ") +
                   std::to_string(names.group.ops.size()) +
                   " operators) is named by no space-group symbol on its axes that a FULLPROF phase can carry "
                   "beside its operators - file not written",
               "Message");
        return {};
    }
    return symbol;
}

}  // namespace

bool wrfprof(const ExportSource& src, std::FILE* f) {
    const Document& from = src.doc;
    const int set = src.set;
    const ExportOptions& opts = src.opts;
    const GroupNames names = groupnames(from.xtal[set]);
    bool custom = false;
    const std::string symbol = fprofsymbol(from, set, names, custom);
    if (symbol.empty()) return false;
    // The temperature factors' conversions take the set's reciprocal cell; the
    // occupancies per general position the multiplicities of the atoms as
    // they are now (the cell the export expanded).
    CrystalDataSet d = from.xtal[set];
    reccell(d);
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    const int npos = generalpositions(d);

    int count = 0;
    for (int i = 0; atoms && i < n; ++i) count += noccwritten(atoms[i], opts);
    std::fprintf(f, "! Tessaro output file for FULLPROF starts with line 11 - phase data\n");
    std::fprintf(f, "! The 'new' atom format (JBT = +-10) is used\n");
    std::fprintf(f, "\n! Line 11-1  Phase name\n");
    // Blank lines are skipped where a line of the file is looked for: a phase
    // without a name would take its flags line as the name.
    const bool named = from.title.find_first_not_of(" \t") != std::string::npos;
    std::fprintf(f, "%s\n", named ? from.title.c_str() : "Untitled");
    std::fprintf(f, "\n! Line 11-2  Phase flags\n");
    std::fprintf(f, "%d 0 0 0.0 0.0 0.0 10 0 %d 0 0 0.0 0 0 0\n", count, custom ? -1 : 0);
    std::fprintf(f, "\n! Line 11-3  Space group\n");
    std::fprintf(f, "%s\n", symbol.c_str());
    // The symmetry lines follow only with custom operators: with Isy 0 the
    // next data line is the first atom.
    if (custom) {
        std::fprintf(f, "\n! Line 11-3-1  Symmetry parameters\n");
        // The reader completes the list by the centring of the symbol's
        // lattice letter and, with the flag 2, by the inversion. Lines that
        // make the group that way are written as they stand; a list that holds
        // the centring or the inversion written out is written one operator
        // of each class when the letter names the group's centring, else as
        // the whole group with the flag 1.
        const SymGroup& group = names.group;
        const int letter = latcodeof(symbol.c_str());
        std::vector<std::string> ops;
        bool centric = d.acentric == 0;
        if (!group.ok || (letter == d.latcode && genpositions(d) == int(group.ops.size()))) {
            for (int k = 0; k < d.nsymline && k < kMaxSym; ++k) ops.push_back(d.symline[k]);
        } else {
            centric = letter == group.latcode && group.inversionfactored;
            for (std::size_t k = 0; k < group.ops.size(); ++k)
                if (letter != group.latcode || std::count(group.reps.begin(), group.reps.end(), k))
                    ops.push_back(optext(group, d, k));
        }
        std::fprintf(f, "%d %d 0 0\n", int(ops.size()), centric ? 2 : 1);
        std::fprintf(f, "\n! Line 11-3-2  Symmetry operators\n");
        for (std::string& op : ops) {
            for (char& c : op)
                if (c == ';') c = ' ';
            std::fprintf(f, "SYMM  %s\n", op.c_str());
        }
    }
    std::fprintf(f, "\n! Line 11-4  Atom lines\n");
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        int got = tfconv(d, a, -1, opts).type;
        int kind = 0;
        TfValues tv;
        if (got == TfIsoB || got == TfIsoRms || got == TfIsoU || got == TfNone) {
            tv = tfconv(d, a, TfIsoB);
        } else {
            kind = 2;
            tv = tfconv(d, a, TfBetaTwice);
            tv.iso = 0;
        }
        if (a.hasvec) ++kind;
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            char lab[10];
            orstar(lab, a.label);
            double occ = npos < 1 ? o.sof : src.mult(i) * o.sof / npos;
            // The scattering type: an ion or a magnetic form factor of the
            // occupant's element as it stands, any other text as the symbol.
            std::fprintf(f, "%-4s %-4s 0 0 %9.6f %9.6f %9.6f %5.6f %5.6f %d\n", lab, writtenelement(o, true).c_str(),
                         a.xyz[0], a.xyz[1], a.xyz[2], tv.iso, occ, kind);
            std::fprintf(f, "   0.0 0.0 0.0 0.0 0.0\n");
            if (kind == 1 || kind == 3) {
                std::fprintf(f, "   %f %f %f 0.0 0.0 0.0 0.0\n", a.vec[0], a.vec[1], a.vec[2]);
                std::fprintf(f, "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n");
            }
            if (kind == 2 || kind == 3) {
                std::fprintf(f, "   %f %f %f %f %f %f\n", tv.ani[0], tv.ani[1], tv.ani[2], tv.ani[3], tv.ani[4],
                             tv.ani[5]);
                std::fprintf(f, "   0.0 0.0 0.0 0.0 0.0 0.0\n");
            }
        }
    }
    std::fprintf(f, "\n! Line 11-7-2  Cell parameters\n");
    std::fprintf(f, "%f %f %f %f %f %f\n", d.cell[0], d.cell[1], d.cell[2], cellangle(d, 0), cellangle(d, 1),
                 cellangle(d, 2));
    return true;
}

const FormatWriter kFullprofWriter = {"FULLPROF", "Write a FULLPROF File", "pcr", "FULLPROF Files", CellUse::AfterOpen,
                                      [](const ExportSource& src, WriteNotes&) {
                                          bool custom = false;
                                          const CrystalDataSet& d = src.doc.xtal[src.set];
                                          return !fprofsymbol(src.doc, src.set, groupnames(d), custom).empty();
                                      },
                                      [](const ExportSource& src, std::FILE* f) { return wrfprof(src, f); }};
