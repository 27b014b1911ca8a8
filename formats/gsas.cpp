// The GSAS experiment-file reader: one crystal phase (name, cell, space-group
// symbol, atoms with type, fraction, temperature factor and magnetic moment)
// from the 80-column records whose keys begin with "CRS" and the phase digit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "core/build.h"    // resetset, adddataset, impdialog
#include "core/lines.h"    // scanline
#include "core/textcursor.h"
#include "core/xtal.h"
#include "formats/importkit.h"
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/rietveld.h"
#include "formats/symgroup.h"  // symbolonly
#include "formats/writers.h"
#include "core/cellexp.h"     // cellvolume
#include "core/defs.h"        // degtorad
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/textutil.h"  // copytext
#include "core/matrix.h"  // inv3
#include "core/elements.h"  // elementsymbol

namespace {

constexpr int kRecLen = 80;  // a line read keeps at most 79 characters of a record

// Columns from..from+len-1 (from 1) of rec equal key, case ignored.
bool keyat(const char* rec, int from, const char* key) {
    std::size_t n = std::strlen(key);
    std::string field = columns(rec, from, int(n));
    return field.size() == n && strncasecmp(field.c_str(), key, n) == 0;
}

// The data part of a record: columns 13 on ("" for a shorter record).
const char* datapart(const char* rec) { return std::strlen(rec) > 12 ? rec + 12 : ""; }

class GsasReader : public TextFrame {
public:
    GsasReader(const ReadInput& in, ReadRecord& out, TextCursor& text) : TextFrame(out, in.options, text) {}
    // False after a cancel, a failed allocation or the refusal of a cell
    // value that is no number.
    bool run();

private:
    char rec_[kRecLen] = {};
    char phasedigit_[kMaxDataSets + 1] = {};
    // Fractional from Cartesian: the inverted matrix of the cell edges.
    double cartinv_[3][3] = {};
    bool matrix_ = false;
    AtomSite atom_{};
    bool inhand_ = false;
    char typeword_[16] = {};
    // A value of the atom in hand that is there and is no number ("1/4",
    // "nan") leaves the atom out, noted once; one of the cell refuses the file.
    bool skip_ = false;

    // The numbers of n fields of columns from.. (width each) into v, items
    // naming them; false after noting the atom in hand, or refusing the file
    // for a record of the cell (cell names it: "ABC", "ANGLES"), when one is
    // blank or no number.
    bool fields(int from, int width, int n, double* v, const char* const* items, const char* cell = nullptr);

    void handover();
    bool record();
    void atomrecord();
    void tfrecord();
    void momentrecord();
};

void GsasReader::handover() {
    if (inhand_ && !skip_) addinat(out_, atom_, atom_.label, typeword_, opts_);
    inhand_ = false;
    skip_ = false;
}

bool GsasReader::fields(int from, int width, int n, double* v, const char* const* items, const char* cell) {
    for (int k = 0; k < n; ++k) {
        const int at = from + width * k;
        if (colreal(rec_, at, width, v[k])) continue;
        // A blank field is missing, and a field that holds anything but a
        // number is no number: the cell refuses the file, an atom is left
        // out, each said naming the field.
        const std::string text = trimmedfield(rec_, at, width);
        if (cell) {
            const std::string item = std::string(cell) + " " + items[k];
            out_.note(text.empty() ? missingtext(item) : nonumbertext(item, text), "Error");
            return false;
        }
        if (!skip_ && inhand_) {
            if (text.empty()) leftout_.missing(atom_.label, items[k]);
            else leftout_.add(atom_.label, items[k], text);
        }
        skip_ = skip_ || inhand_;
        return false;
    }
    return true;
}

void GsasReader::atomrecord() {
    handover();
    // Type 15-22, x, y, z and fraction in 10-column fields from 23, label
    // 63-70: the fraction and the label touch in real files.
    std::string type = trimmedfield(rec_, 15, 8);
    std::string label = trimmedfield(rec_, 63, 8);
    atom_ = AtomSite{};
    std::string lab;
    for (char c : label.substr(0, 6))
        if (c != ' ' && c != '\t') lab += c;
    copytext(atom_.label, lab.c_str());
    double v[4];
    static const char* const kItems[] = {"x", "y", "z", "fraction"};
    if (type.empty() || label.empty()) {
        // A record without its type or label is no atom the file names: said
        // (by its number when it has no label), never passed over silently.
        if (!skip_) leftout_.missing(label.empty() ? "AT" + trimmedfield(rec_, 9, 3) + "A" : lab, label.empty() ? "label" : "type");
        skip_ = true;
        inhand_ = true;
        return;
    }
    inhand_ = true;  // left out at its handover, after its other records, when skip_ is set
    if (!fields(23, 10, 4, v, kItems)) return;
    if (v[3] < 0) {
        leftout_.refuse(lab, "fraction", trimmedfield(rec_, 53, 10), "is negative");
        skip_ = true;
        inhand_ = true;
        return;
    }
    atom_ = AtomSite{};
    copytext(atom_.label, lab.c_str());
    copytext(atom_.occ[0].label, lab.c_str());
    copytext(atom_.occ[0].element, type.c_str());
    copytext(typeword_, type.c_str());
    atom_.occ[0].sof = v[3];
    atom_.nocc = 1;
    atom_.tftype = TfNone;
    for (int k = 0; k < 3; ++k) atom_.xyz[k] = v[k];
    inhand_ = true;
}

void GsasReader::tfrecord() {
    if (!inhand_) return;
    double u[6] = {};
    // An isotropic record holds one value, an anisotropic one six: one of
    // them missing or no number leaves the atom out.
    char kind = std::strlen(rec_) >= 75 ? rec_[74] : ' ';
    static const char* const kItems[] = {"U11", "U22", "U33", "U12", "U13", "U23"};
    static const char* const kIso[] = {"Uiso"};
    if (!fields(13, 10, kind == 'I' ? 1 : 6, u, kind == 'I' ? kIso : kItems)) return;
    // Column 75 says which: I isotropic, A anisotropic.
    if (kind != 'I' && kind != 'A') {
        if (!skip_) leftout_.missing(atom_.label, "temperature factor type (I or A)");
        skip_ = true;
        return;
    }
    if (kind == 'I') {
        atom_.tfiso = u[0];
        atom_.tftype = TfIsoU;
    } else {
        for (int k = 0; k < 6; ++k) atom_.tfaniso[k] = u[k];
        atom_.tftype = TfUTwice;
    }
}

void GsasReader::momentrecord() {
    if (!inhand_) return;
    double m[3];
    static const char* const kItems[] = {"moment x", "moment y", "moment z"};
    if (!fields(13, 10, 3, m, kItems)) return;
    atom_.veclen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    for (int i = 0; i < 3; ++i) {
        // Before the cell angles there is no matrix: the moment stays as written.
        if (!matrix_) {
            atom_.vec[i] = m[i];
            continue;
        }
        double s = 0;
        for (int k = 0; k < 3; ++k) s += cartinv_[k][i] * m[k];
        atom_.vec[i] = s;
    }
    atom_.hasvec = 1;
}

// False when the atom array cannot be allocated, or after the refusal of a
// cell value that is no number.
bool GsasReader::record() {
    if (keyat(rec_, 9, "PNAM")) {
        std::string t = columns(rec_, 13, 66);
        t.erase(t.find_last_not_of(' ') + 1);
        copytext(h_.title, t.c_str());
    } else if (keyat(rec_, 8, "NATOM")) {
        long long n = 0;
        long v = 0;
        if (scanline(datapart(rec_), "%ld", &v) == 1) n = v;
        else n = 100;
        if (!countfits(n)) n = 100;
        return allocinat(out_, prealloc(int(n)) + 10);
    } else if (keyat(rec_, 7, "ABC   ")) {
        double c[3];
        static const char* const kEdges[] = {"a", "b", "c"};
        if (!fields(13, 10, 3, c, kEdges, "ABC")) return false;
        for (int k = 0; k < 3; ++k) h_.cell[k] = c[k];
        h_.cellfound = true;
    } else if (keyat(rec_, 7, "ANGLES")) {
        double g[3];
        static const char* const kAngles[] = {"alpha", "beta", "gamma"};
        if (!fields(13, 10, 3, g, kAngles, "ANGLES")) return false;
        for (int k = 0; k < 3; ++k) h_.cell[k + 3] = g[k];
        h_.cellfound = true;
        // A cell with sin gamma 0 or angles that close no volume has no
        // conversion: moments then stay as written.
        double m[3][3];
        // The degree in single precision (float(pi / 180)), as the moment
        // conversion of these files has always used it.
        matrix_ = edgematrix(h_.cell[0], h_.cell[1], h_.cell[2], g[0], g[1], g[2], 0.01745329238474369, m) && inv3(m);
        if (matrix_) std::memcpy(cartinv_, m, sizeof m);
    } else if (keyat(rec_, 7, "SG")) {
        std::memset(h_.hmsymbol, 0, sizeof h_.hmsymbol);
        std::string s = trimmedfield(rec_, 13, 15);
        copytext(h_.hmsymbol, s.c_str());
    } else if (keyat(rec_, 7, "AT")) {
        char kind = std::strlen(rec_) >= 12 ? rec_[11] : ' ';
        if (kind == 'A' || kind == 'a') atomrecord();
        else if (kind == 'B' || kind == 'b') tfrecord();
        else if (kind == 'M' || kind == 'm') momentrecord();
    }
    return true;
}

bool GsasReader::run() {
    h_.acentric = 1;
    const long start = in_.tell();
    // First pass: the phases.
    int nphase = 0;
    bool toomany = false;
    DataSetNames sets;
    while (in_.line(rec_, kRecLen)) {
        if (!keyat(rec_, 9, "PNAM")) continue;
        std::string name = trimmedfield(rec_, 15, 31);
        // Phases beyond the chooser's room are left out, said once.
        if (nphase + 1 > maxdsets) {
            if (!toomany) out_.note("More than 100 data sets: remainder ignored", "Message");
            toomany = true;
            continue;
        }
        adddataset(sets, name.c_str(), nphase + 1);
        ++nphase;
        phasedigit_[nphase] = std::strlen(rec_) >= 4 ? rec_[3] : ' ';
    }
    char prefix[5] = {};
    if (nphase >= 2) {
        int chosen = out_.choose(sets);
        if (chosen < 1) return false;
        prefix[0] = 'C', prefix[1] = 'R', prefix[2] = 'S', prefix[3] = phasedigit_[chosen];
    }
    in_.seek(start);
    while (in_.line(rec_, kRecLen)) {
        if (prefix[0] && strncasecmp(rec_, prefix, 4) != 0) continue;
        if (!record()) return false;
    }
    handover();
    if (!leftout_.empty()) out_.note(leftout_.text(), "Message");
    const std::string moved = fromroutineorigin(h_.hmsymbol, "GSAS", doc_);
    if (!moved.empty()) out_.note(moved, "Message");
    return true;
}

}  // namespace

void readgsas(const ReadInput& in, ReadRecord& out) {
    TextCursor text(in.text);
    GsasReader reader(in, out, text);
    if (!reader.run()) out.refuse();
}

namespace {

// The symbol a GSAS file names the set's group by, as GSAS's space-group
// routine reads it (routinesymbol: origin then says how the atoms move): the
// SG record's field is the 15 columns after its key, the symbol stands after
// two blanks. Empty after one message when no symbol names the group, or when
// the atoms do not fit the atom records, keyed "AT" and the number in three
// columns (AT999A): a thousandth atom would shift the record's columns.
RoutineSymbol gsassymbol(const ExportSource& src) {
    const CrystalDataSet& d = src.doc.xtal[src.set];
    RoutineSymbol r = routinesymbol(d, "GSAS", 13);
    if (r.symbol.empty()) return r;
    if (!atomsfit(src.doc, src.set, 999, "GSAS", src.opts)) return RoutineSymbol{};
    return r;
}

}  // namespace

bool wrgsas(const ExportSource& src, std::FILE* f) {
    const Document& from = src.doc;
    const int set = src.set;
    const ExportOptions& opts = src.opts;
    const RoutineSymbol routine = gsassymbol(src);
    const std::string& symbol = routine.symbol;
    const OriginShift& origin = routine.origin;
    if (symbol.empty()) return false;
    // The temperature factors' conversions take the set's reciprocal cell; the
    // mult column is that of the atoms as they are now (the cell the export
    // expanded).
    CrystalDataSet d = from.xtal[set];
    reccell(d);
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    double edges[3][3];
    const bool hasedges = edgematrix(d.cell[0], d.cell[1], d.cell[2], d.cell[3], d.cell[4], d.cell[5], 1.0, edges);

    int count = 0;
    for (int i = 0; atoms && i < n; ++i) count += noccwritten(atoms[i], opts);
    std::fprintf(f, "     VERSION    6\n");
    std::fprintf(f, "      DESCR  File written by Tessaro\n");
    std::fprintf(f, "CRS1    PNAM  %s\n", from.title.c_str());
    std::fprintf(f, "CRS1   NATOM%5d\n", count);
    std::fprintf(f, "CRS1  ABC   %s%s%s    Y    0\n", fitfield(d.cell[0], 10, 6).c_str(),
                 fitfield(d.cell[1], 10, 6).c_str(), fitfield(d.cell[2], 10, 6).c_str());
    std::fprintf(f, "CRS1  ABCSIG\n");
    std::fprintf(f, "CRS1  ANGLES%10.4f%10.4f%10.4f    Y    0\n", cellangle(d, 0), cellangle(d, 1), cellangle(d, 2));
    std::fprintf(f, "CRS1  ANGSIG\n");
    int num = 0;
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        const double uiso = tfconv(d, a, TfIsoU).iso;
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            char lab[10];
            orstar(lab, o.label);
            ++num;
            // Ten columns for each number whatever its size (fewer decimals
            // for a wide one), eight for the type: the record keeps its
            // columns.
            std::string type = writtenelement(o);
            if (type.size() > 8 && occelement(o) >= 1) type = elementsymbol(occelement(o));
            std::fprintf(f, "CRS1  AT%3dA  %-8.8s%s%s%s%s%-8s %3d 000\n", num, type.c_str(),
                         fitfield(a.xyz[0] + origin.shift[0], 10, 6).c_str(),
                         fitfield(a.xyz[1] + origin.shift[1], 10, 6).c_str(),
                         fitfield(a.xyz[2] + origin.shift[2], 10, 6).c_str(), fitfield(o.sof, 10, 6).c_str(), lab,
                         src.mult(i));
            std::fprintf(f, "CRS1  AT%3dB%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f  I XU\n", num, uiso, 0.0, 0.0, 0.0,
                         0.0, 0.0);
            if (!a.hasvec) continue;
            // The moment in Cartesian components, scaled to the moment's
            // length; a vector that has no direction (or a cell without
            // a conversion) is written as given.
            double m[3] = {a.vec[0], a.vec[1], a.vec[2]};
            if (hasedges) {
                double c[3] = {};
                for (int p = 0; p < 3; ++p)
                    for (int r = 0; r < 3; ++r) c[p] += a.vec[r] * edges[r][p];
                double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
                if (len > 0 && std::isfinite(len))
                    for (int p = 0; p < 3; ++p) m[p] = c[p] * a.veclen / len;
            }
            std::fprintf(f, "CRS1  AT%3dM%10.5f%10.5f%10.5f  X  X%10.3f%10.3f%10.3f\n", num, m[0], m[1], m[2],
                         a.veclen, 1.0, 1.0);
        }
    }
    std::fprintf(f, "CRS1  CELVOL %9.3f\n", cellvolume(from, set));
    std::fprintf(f, "CRS1  SG SYM  %-s\n", symbol.c_str());
    return true;
}

const FormatWriter kGsasWriter = {"GSAS", "Write a GSAS File", "exp", "GSAS Files", CellUse::AfterOpen,
                                  [](const ExportSource& src, WriteNotes& notes) {
                                      const RoutineSymbol r = gsassymbol(src);
                                      if (r.symbol.empty()) return false;
                                      routinenote(r, "GSAS", notes);
                                      return true;
                                  },
                                  [](const ExportSource& src, std::FILE* f) { return wrgsas(src, f); }};
