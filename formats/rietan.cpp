// The RIETAN structure-file reader and writer: the file RIETAN writes for
// ORFFE (*.xyz): a title, a header block ended by "ENDCON1", ten times the
// atom count and the atom lines (label, occupancy relative to the general
// position, x, y, z and the temperature factors), a line, the count of the
// refined parameters' lines and those lines, the cell (a, b, c and the
// cosines of the angles), the cell's standard uncertainties (six values,
// read as ORFFE reads them: over as many lines as they take), and one line per
// symmetry operator in fixed columns, up to "ENDSYM".
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/build.h"       // resetset, addsymmat, impdialog
#include "core/constants.h"   // kPi
#include "core/defs.h"        // degtorad
#include "core/lines.h"       // scanline
#include "core/textcursor.h"
#include "core/sgservices.h"  // symmats
#include "core/tempfactor.h"  // reccell
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/importkit.h"
#include "formats/readrecord.h"
#include "formats/rietveld.h"
#include "formats/symgroup.h"     // generalpositions
#include "formats/writers.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr int kLineLen = 255;

class RietanReader {
public:
    RietanReader(const ReadInput& in, ReadRecord& out, TextCursor& text)
        : in_(text), out_(out), doc_(out.structure), h_(out.header), opts_(in.options) {}
    // False after the refusal (its note made) or a failed allocation.
    bool run();

private:
    TextCursor& in_;
    ReadRecord& out_;
    Document& doc_;
    ImportHeader& h_;
    const ImportOptions& opts_;
    char line_[kLineLen] = {};
    long lineno_ = 0;

    // The next line; false after "Error reading file" at the end of the file.
    bool next();
    // Tabs stand for blanks between free-format numbers; in the fixed columns
    // (the first `columns` of the line) they would shift every field after
    // them: the file is refused with a message naming the line.
    bool fixedcolumns(int columns);
    void tabsasblanks();
    bool begins(const char* key) const { return strncasecmp(line_, key, std::strlen(key)) == 0; }
    bool atomline();
    void cellline();
    // Whether the line holds six numbers or more: the cell, where a file
    // without refined parameters leaves their count out.
    bool celltext() const;
    // Passes over the six standard uncertainties of the cell, on as many lines
    // as they take; false after "Error reading file" at the end of the file.
    // endsym: the operators' end came first (a file without operators).
    bool uncertainties(bool& endsym);
    // False after the refusal of a value that is no number. An operator that
    // a line before gave (translations taken modulo 1), the identity
    // included, is not added again.
    bool operatorline();
    NoNumberNote leftout_;  // atoms with a value that is no number
    std::vector<std::array<long, 12>> ops_;  // the operators read, translations in millionths modulo 1
};

bool RietanReader::next() {
    ++lineno_;
    if (in_.line(line_, kLineLen)) return true;
    out_.note("Error reading file", "Error");
    return false;
}

bool RietanReader::fixedcolumns(int columns) {
    for (int c = 0; c < columns && line_[c] && line_[c] != '\n' && line_[c] != '\r'; ++c) {
        if (line_[c] != '\t') continue;
        out_.note("Tab in the fixed columns of line " + std::to_string(lineno_) + " - the file cannot be read",
                  "Error");
        return false;
    }
    return true;
}

void RietanReader::tabsasblanks() {
    for (char* p = line_; *p; ++p)
        if (*p == '\t') *p = ' ';
}

bool RietanReader::atomline() {
    if (!fixedcolumns(9)) return false;
    tabsasblanks();
    std::string label;
    for (int c = 0; c < 9 && line_[c] && line_[c] != '\n' && line_[c] != '\r'; ++c) {
        if (line_[c] != ' ' && line_[c] != '\t') label += line_[c];
        line_[c] = ' ';
    }
    if (label.size() > 6) label.resize(6);
    double v[10] = {};
    const ScanEnd e = scanlinestop(line_, "%f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                 &v[6], &v[7], &v[8], &v[9]);
    const int n = e.count;
    // A value that is there and is no number ("1/4", "nan") leaves the atom
    // out, never read as its leading digits or as 0.
    static const char* const kItems[] = {"occupancy", "x", "y", "z", "B or U11", "U22", "U33", "U12", "U13", "U23"};
    if (!e.field.empty()) {
        leftout_.add(label, kItems[n], e.field);
        return true;
    }
    // A line that ends before z, or among the six U's, leaves the atom out
    // naming the first value missing: none is read as 0. No part of a site
    // is less than none of it.
    if (n < 4 || (n > 5 && n < 10)) {
        leftout_.missing(label, kItems[n]);
        return true;
    }
    if (v[0] < 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v[0]);
        leftout_.refuse(label, kItems[0], text, "is negative");
        return true;
    }
    AtomSite a{};
    copytext(a.label, label.c_str());
    copytext(a.occ[0].label, label.c_str());
    a.nocc = 1;
    a.tftype = TfNone;
    for (int k = 0; k < 3; ++k) a.xyz[k] = v[k + 1];
    a.occ[0].sof = v[0];
    if (n == 5) {
        a.tftype = TfIsoB;
        a.tfiso = v[4];
    } else if (n == 10) {
        a.tftype = TfUTwice;
        for (int k = 0; k < 6; ++k) a.tfaniso[k] = v[k + 4];
    }
    return addinat(out_, a, a.label, "", opts_);
}

void RietanReader::cellline() {
    tabsasblanks();
    double v[6] = {};
    const ScanEnd e = scanlinestop(line_, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    // The line holds a, b, c and the cosines of alpha, beta and gamma. A value
    // missing or no number ("1/4", "nan"), or a cosine outside -1..1, leaves
    // no cell: the refusal names the value and its text.
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    std::string why;
    if (!e.field.empty()) why = nonumbertext(kCell[e.count], e.field);
    else if (e.count < 6) why = missingtext(kCell[e.count]);
    for (int k = 3; k < 6 && why.empty(); ++k)
        if (!(v[k] >= -1 && v[k] <= 1)) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v[k]);
            why = std::string(kCell[k]) + ": cosine '" + text + "' is no cosine of an angle - file not imported";
        }
    if (!why.empty()) {
        out_.note("Error reading cell line", "Error");
        out_.note(why, "Error");
        return;
    }
    for (int k = 0; k < 3; ++k) h_.cell[k] = v[k];
    for (int k = 3; k < 6; ++k) {
        // The degree rounded to 6 digits, as this reader has always used it;
        // the snapping to 90 and 120 below is tuned to it.
        double g = std::acos(v[k]) / 0.0174533;
        if (std::fabs(g - 90) <= 0.0001) g = 90;
        if (std::fabs(g - 120) <= 0.0001) g = 120;
        h_.cell[k] = g;
    }
    h_.cellfound = true;
}

bool RietanReader::operatorline() {
    double m[3][4] = {};
    // A translation or an axis code that is there and is no number refuses
    // the file: the operator is not read as its leading digits or as 0.
    auto field = [this](int from, int width, double& v) {
        if (colreal(line_, from, width, v) || trimmedfield(line_, from, width).empty()) return true;
        out_.note(nonumbertext("Operator line " + std::to_string(lineno_), trimmedfield(line_, from, width)), "Error");
        return false;
    };
    for (int r = 0; r < 3; ++r) {
        double t = 0;
        if (!field(1 + 15 * r, 11, t)) return false;
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        m[r][3] = t;
        for (int k = 0; k < 2; ++k) {
            double code = 0;
            if (!field(12 + 15 * r + 2 * k, 2, code)) return false;
            // 1, 2, 3 name +x, +y, +z; their negatives -x, -y, -z; any other
            // value names no axis.
            const int axis = int(std::fabs(code) <= 3 ? std::fabs(code) : 0);
            if (axis >= 1 && axis == std::fabs(code)) m[r][axis - 1] = code > 0 ? 1 : -1;
        }
    }
    std::array<long, 12> key{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) key[std::size_t(4 * r + c)] = long(m[r][c]);
        const long t = std::lround(m[r][3] * 1e6) % 1000000;
        key[std::size_t(4 * r + 3)] = t < 0 ? t + 1000000 : t;
    }
    if (ops_.empty()) ops_.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});  // the identity the set starts with
    for (const auto& k : ops_)
        if (k == key) return true;
    ops_.push_back(key);
    addsymmat(doc_.xtal[0], m);
    h_.hasops = true;
    return true;
}

bool RietanReader::celltext() const {
    char copy[kLineLen];
    std::memcpy(copy, line_, sizeof copy);
    for (char* p = copy; *p; ++p)
        if (*p == '\t') *p = ' ';
    double v[6];
    return scanline(copy, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6;
}

bool RietanReader::uncertainties(bool& endsym) {
    endsym = false;
    int values = 0;
    while (values < 6) {
        if (!next()) return false;
        if (begins("ENDSYM")) {
            endsym = true;
            return true;
        }
        bool inword = false;
        for (const char* p = line_; *p && *p != '\n' && *p != '\r'; ++p) {
            const bool blank = *p == ' ' || *p == '\t' || *p == ',';
            if (!blank && !inword) ++values;
            inword = !blank;
        }
    }
    return true;
}

bool RietanReader::run() {
    h_.acentric = 1;
    if (!next()) return false;
    std::string t(line_, std::strcspn(line_, "\r\n"));
    if (t.size() > 79) t.resize(79);
    t.erase(0, t.find_first_not_of(' '));  // npos erases a blank title whole
    copytext(h_.title, t.c_str());
    do {
        if (!next()) return false;
    } while (!begins("ENDCON1"));

    if (!next()) return false;
    tabsasblanks();
    long count = 0;
    if (scanline(line_, "%ld", &count) != 1 || !countfits(count / 10) || count > 2147483647L) {
        out_.note("Error reading file", "Error");
        return false;
    }
    const int n = int(count / 10);
    if (!allocinat(out_, prealloc(n) + 10)) return false;
    for (int i = 0; i < n; ++i)
        if (!next() || !atomline()) return false;

    // The line after the atoms, then the count of the refined parameters'
    // lines (left out, the cell comes at once) and those lines.
    if (!next() || !next()) return false;
    if (!celltext()) {
        long m = 0;
        tabsasblanks();
        scanline(line_, "%ld", &m);
        for (long k = 0; k < m; ++k)
            if (!next()) return false;
        if (!next()) return false;
    }
    cellline();
    bool endsym = false;
    if (!uncertainties(endsym)) return false;
    while (!endsym) {
        if (!next()) return false;
        if (begins("ENDSYM")) break;
        if (!fixedcolumns(45) || !operatorline()) return false;
    }
    if (!leftout_.empty()) out_.note(leftout_.text(), "Message");
    return true;
}

}  // namespace

void readrietan(const ReadInput& in, ReadRecord& out) {
    resetset(out.structure, 2);
    // Operators read from the file win over any symbol.
    out.useops = true;
    TextCursor text(in.text);
    RietanReader reader(in, out, text);
    if (!reader.run()) out.refuse();
}

namespace {

// The RIETAN labels, one for each written occupant in file order: the reader
// takes each atom's element from its label (six characters); relabelled
// counts those that differ from the occupants' labels.
std::vector<std::string> rietanlabels(const Document& from, int set, const ExportOptions& opts, long& relabelled) {
    std::vector<std::string> texts;
    std::vector<int> elements;
    const AtomSite* at = from.inat[set == 0 ? 0 : 1].data();
    for (int i = 0; at && i < from.natoms(set); ++i)
        for (int k = 0; k < noccwritten(at[i], opts); ++k) {
            texts.push_back(at[i].occ[k].label);
            elements.push_back(occelement(at[i].occ[k]));
        }
    LabelRule rule;
    rule.width = 6;
    rule.element = true;
    return fitlabels(texts, elements, rule, relabelled);
}

bool rietancheck(const ExportSource& src, WriteNotes& notes) {
    long relabelled = 0;
    rietanlabels(src.doc, src.set, src.opts, relabelled);
    notes.add(relabelled, kElementLabel, kElementLabels);
    return true;
}

}  // namespace

bool wrrietan(const ExportSource& src, std::FILE* f) {
    const Document& from = src.doc;
    const int set = src.set;
    const ExportOptions& opts = src.opts;
    long relabelled = 0;
    const std::vector<std::string> labels = rietanlabels(from, set, opts, relabelled);
    // The symmetry lines come from the matrices of the set's lines, built
    // afresh. The occupancies per general position take the multiplicities
    // of the atoms as they are now (the cell the export expanded).
    CrystalDataSet d = from.xtal[set];
    symmats(d);
    reccell(d);
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    const int npos = generalpositions(d);

    int count = 0;
    for (int i = 0; atoms && i < n; ++i) count += noccwritten(atoms[i], opts);
    std::fprintf(f, "%s\n", from.title.c_str());
    std::fprintf(f, "    0\n");
    std::fprintf(f, "ENDCON1\n");
    std::fprintf(f, "%5d\n", 10 * count);
    std::size_t written = 0;
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            const char* lab = labels[written++].c_str();
            double occ = npos < 1 ? o.sof : src.mult(i) * o.sof / npos;
            // The occupancy comes first, as RIETAN and the reader take it, per
            // general position; the import turns it back into a site occupancy.
            std::fprintf(f, "%-9s %14.6g%14.6g%14.6g%14.6g", lab, occ, a.xyz[0], a.xyz[1], a.xyz[2]);
            std::fprintf(f, "%14.6g\n", 1.0);
        }
    }
    std::fprintf(f, "00000\n");
    std::fprintf(f, "    1\n");
    std::fprintf(f, "  1.0\n");
    // The cosines of the angles as written elsewhere: a right angle's is 0.
    double cosines[3];
    for (int k = 0; k < 3; ++k) {
        const double deg = cellangle(d, k);
        cosines[k] = deg == 90 ? 0.0 : deg == 120 ? -0.5 : deg == 60 ? 0.5 : std::cos(deg * kPi / 180);
    }
    std::fprintf(f, "%14.6g%14.6g%14.6g%14.6g%14.6g%14.6g\n", d.cell[0], d.cell[1], d.cell[2], cosines[0], cosines[1],
                 cosines[2]);
    // The cell's standard uncertainties (none), then every operator of the
    // group once, the identity first, as RIETAN writes them for ORFFE.
    std::fprintf(f, "%14.6g%14.6g%14.6g%14.6g%14.6g%14.6g\n", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    const std::vector<ExplicitOp> ops = explicitops(d);
    for (const ExplicitOp& op : ops) {
        int codes[3][2] = {};
        for (int p = 0; p < 3; ++p) {
            int found = 0;
            for (int c = 0; c < 3 && found < 2; ++c)
                if (std::fabs(op.r[p][c]) > 0.001) codes[p][found++] = op.r[p][c] > 0 ? c + 1 : -(c + 1);
        }
        std::fprintf(f, "%11.6f%2d%2d%11.6f%2d%2d%11.6f%2d%2d\n", op.t[0], codes[0][0], codes[0][1], op.t[1],
                     codes[1][0], codes[1][1], op.t[2], codes[2][0], codes[2][1]);
    }
    std::fprintf(f, "ENDSYM\n");
    return true;
}

const FormatWriter kRietanWriter = {"RIETAN", "Write a RIETAN File", "xyz", "RIETAN Files", CellUse::AfterOpen,
                                    rietancheck,
                                    [](const ExportSource& src, std::FILE* f) { return wrrietan(src, f); }};
