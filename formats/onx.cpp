// The .ONX reader: a title line, then keyword records (four letters in columns
// 1-4, case-sensitive) with symmetry flags, symbols, operator lines, the cell
// in radians, non-periodic axes, Cartesian symmetry and the atoms.
#include "formats/onx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/constants.h"  // kProgDegree
#include "core/build.h"    // addsymline, completecell
#include "core/helpers.h"  // squeeze
#include "core/lines.h"    // scanline
#include "core/textcursor.h"
#include "core/xtal.h"
#include "formats/importkit.h"  // NoNumberNote, readerrortext, nonumbertext, missingtext
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext, squeeze

namespace {

constexpr int kLineLen = 255;
// One degree in radians as the files' writer defines it: the cell angles of a
// file are in radians and become degrees divided by it. The writer builds it
// from 3.1415927 as this program does (0.01745329277777778, the program's own
// degree bit for bit), not from the exact pi.
constexpr double kRadian = kProgDegree;

// Columns from..from+n-1 (0-based) of line, up to its end, with leading and
// trailing white space removed, cut to the field dst.
template <std::size_t N>
void columns(char (&dst)[N], const char* line, std::size_t from, std::size_t n) {
    char text[kLineLen + 1] = "";
    std::size_t len = std::strlen(line);
    if (from < len) {
        std::size_t take = std::min(n, len - from);
        std::memcpy(text, line + from, take);
        text[take] = 0;
    }
    squeeze(text, true, true, false, kLineLen);
    copytext(dst, text);
}

class OnxReader : public TextFrame {
public:
    OnxReader(ReadRecord& out, const ImportOptions& opts, TextCursor& in) : TextFrame(out, opts, in) {}
    // False after the read-error note, or after the refusal of a value that
    // is no number.
    bool run();
    bool valid() const { return vers_; }

private:
    char line_[kLineLen + 1] = {};
    bool vers_ = false;
    bool refused_ = false;  // a value that is no number refused the file (said)

    bool record();
    bool is(const char* word) const { return std::strncmp(line_, word, 4) == 0; }
    const char* rest() const { return std::strlen(line_) > 4 ? line_ + 4 : ""; }
    void cartesian();
};

// Handles the current line by its keyword; false when a required record has
// no field, or when a value that is no number refuses the file (refused_ set,
// said). A record's values are taken as far as they go, but a value that is
// there and is no number ("1/4", "nan") is never read as one: an ATOM record
// with one is left out (with the note), any other record refuses the file.
bool OnxReader::record() {
    auto nonumber = [this](const ScanEnd& e, const char* const* items = nullptr) {
        if (e.field.empty()) return false;
        out_.note(nonumbertext(std::string(line_, 4) + (items ? std::string(" ") + items[e.count] : ""), e.field),
                  "Error");
        refused_ = true;
        return true;
    };
    if (is("VERS")) {
        vers_ = true;
    } else if (is("FLG2")) {
        int v[7] = {};
        char word[kLineLen] = "";
        const ScanEnd e = scanlinestop(rest(), "%d %d %d %d %d %d %d %s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                     &v[6], word);
        const int n = e.count;
        if (n < 1 || nonumber(e)) return false;
        if (n > 5) h_.pgnumber = v[5];
        if (n > 6) h_.latcode = v[6] < 1 ? 1 : v[6];
        if (n > 7) copytext(h_.lattice, word);
    } else if (is("SYM1")) {
        int v[12] = {};
        const ScanEnd e = scanlinestop(rest(), "%d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3],
                                     &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
        const int n = e.count;
        if (n < 1 || nonumber(e)) return false;
        int* const dst[12] = {&h_.aux2, nullptr,     &h_.rhombaxes, &h_.sgnumber, &h_.axestype, &h_.uniqueaxis,
                              &h_.cartsym, &h_.invoffset, &h_.aux1, nullptr, &h_.acentric, &h_.invoffset};
        for (int k = 0; k < n; ++k)
            if (dst[k]) *dst[k] = v[k];
    } else if (is("SSTR")) {
        char w[3][kLineLen] = {};
        int n = scanline(rest(), "%s %s %s", w[0], w[1], w[2]);
        if (n < 1) return false;
        if (n > 2) copytext(h_.sgnumtext, w[2]);
        if (h_.aux2 == 3) copytext(h_.pgschoen, w[0]);
    } else if (is("INTN")) {
        columns(h_.hmsymbol, line_, 4, 40);
    } else if (is("HALL")) {
        columns(h_.hallsymbol, line_, 4, 40);
    } else if (is("OPER")) {
        char text[kLineLen + 1] = "";
        std::size_t k = 0;
        for (std::size_t i = 4; i < 80 && line_[i] && line_[i] != '\n'; ++i)
            if (line_[i] != ' ' && line_[i] != '\t' && line_[i] != '\r') text[k++] = line_[i];
        addsymline(out_.structure.xtal[0], text);
        h_.hasops = true;
    } else if (is("CELL")) {
        double c[6] = {};
        const ScanEnd e = scanlinestop(rest(), "%f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
        const int n = e.count;
        static const char* const kEdges[] = {"a", "b", "c", "alpha", "beta", "gamma"};
        if (nonumber(e, kEdges)) return false;
        // A cell that stops early gives no cell: its missing values are not 0.
        if (n < 6) {
            out_.note(missingtext(std::string("CELL ") + kEdges[n]), "Error");
            refused_ = true;
            return false;
        }
        for (int k = 0; k < n; ++k) h_.cell[k] = k < 3 ? c[k] : c[k] / kRadian;
        h_.cellfound = true;
    } else if (is("LATT")) {
        int v[3] = {};
        const ScanEnd e = scanlinestop(rest(), "%d %d %d", &v[0], &v[1], &v[2]);
        const int n = e.count;
        if (n < 1 || nonumber(e)) return false;
        for (int k = 0; k < n; ++k) h_.nonperiodic[k] = v[k];
    } else if (is("ATOM")) {
        int unused = 0, type = 0;
        char label[kLineLen] = "";
        double xyz[3] = {};
        const ScanEnd e = scanlinestop(rest(), "%d %s %d %f %f %f", &unused, label, &type, &xyz[0], &xyz[1], &xyz[2]);
        // A value that is no number, or a line that ends before z, leaves
        // the atom out: nothing it lacks is read as 0.
        static const char* const kItems[] = {"number", "label", "type", "x", "y", "z"};
        if (e.count < 1) return false;  // no record: a read error
        if (e.count < 2) {
            // Stopped at the number: the label is the record's next word.
            char word[kLineLen] = "";
            char second[kLineLen] = "";
            scanline(rest(), "%s %s", word, second);
            copytext(label, second);
        }
        if (!e.field.empty()) {
            leftout_.add(label, kItems[e.count], e.field);
            return true;
        }
        if (e.count < 6) {
            leftout_.missing(label, kItems[e.count]);
            return true;
        }
        AtomSite atom{};
        copytext(atom.label, label);
        copytext(atom.occ[0].label, atom.label);
        atom.type = type;
        for (int k = 0; k < 3; ++k) atom.xyz[k] = xyz[k];
        atom.nocc = 1;
        atom.occ[0].sof = 1.0;
        atom.tftype = TfNone;
        addinat(out_, atom, atom.label, atom.label, opts_);
    } else if (is("ATTY")) {
        int i = 0;
        const ScanEnd e = scanlinestop(rest(), "%d", &i);
        if (e.count < 1) return false;
    } else if (is("CFTT")) {
        cartesian();
    }
    return true;
}

// The Cartesian symmetry text, then the two integers that follow the record.
void OnxReader::cartesian() {
    columns(h_.carttext, line_, 5, 127);
    h_.aux2 = 3;
    int a = 0, b = 0;
    if (in_.scan("%d %d", &a, &b) < 2) {
        out_.note("Error reading Cartesian symmetry matrices", "Error");
        copytext(h_.hallsymbol, "P1");
        copytext(h_.sgnumtext, "1");
        h_.sgnumber = 1;
    }
}

bool OnxReader::run() {
    char first[80] = "";
    if (!in_.line(first, sizeof first)) {
        out_.note(readerrortext(first), "Error");
        return false;
    }
    columns(h_.title, first, 0, 80);
    while (in_.line(line_, sizeof line_)) {
        if (!record()) {
            if (!refused_) out_.note(readerrortext(line_), "Error");
            return false;
        }
    }
    return true;
}

}  // namespace

void readonx(const ReadInput& in, ReadRecord& out) {
    if (!allocinat(out, 20)) return out.refuse();
    out.header.acentric = 1;
    TextCursor text(in.text);
    OnxReader reader(out, in.options, text);
    if (!reader.run()) return out.refuse();
    if (!reader.valid()) {
        out.note("Not a valid .ONX file", "Error");
        return out.refuse();
    }
    if (!reader.leftout().empty()) out.note(reader.leftout().text(), "Message");
    completecell(&out.header);
}
