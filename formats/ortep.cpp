// The ORTEP instruction-file reader and writer: a title card, a cell card,
// one card per symmetry operator and two cards per atom, in fixed columns.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/build.h"       // resetset, addsymmat, impdialog
#include "core/defs.h"        // degtorad
#include "core/sgservices.h"  // symmats
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/fortran.h"
#include "formats/importkit.h"
#include "formats/readrecord.h"
#include "formats/rietveld.h"
#include "formats/writers.h"
#include "core/textutil.h"  // copytext

namespace {

bool readerror(const FortranUnit& unit) { return fuerr(unit) > 0; }

// The refusal of a card that does not read.
void fail(ReadRecord& out) {
    out.note("Error reading ORTEP file", "Error");
    out.refuse();
}

// The title card into the header; false after the refusal.
bool readorteptitle(FortranUnit& unit, ImportHeader& h, ReadRecord& out) {
    char text[96] = {};
    furead(unit, "(A80)", "%s", text);
    if (readerror(unit)) {
        fail(out);
        return false;
    }
    text[79] = 0;
    copytext(h.title, text);
    return true;
}

// The cell card into the header (angles in degrees) and c (as written); false
// after the refusal. A value that is no number, a cell edge that is not
// positive, or cosines outside -1..1, describe no cell: the refusal names a
// value that is no number.
bool readortepcell(FortranUnit& unit, ImportHeader& h, double c[6], ReadRecord& out) {
    furead(unit, "(6f9.6)", "%f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
    static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
    if (readerror(unit) && fuerr(unit) != kFuEnd) {
        int at = 0, width = 0;
        const int k = fubadfield(unit.record, "(6f9.6)", &at, &width);
        if (k >= 0 && k < 6) {
            out.note(nonumbertext(kCell[k], trimmedfield(unit.record, at + 1, width)), "Error");
            out.refuse();
            return false;
        }
    }
    if (readerror(unit)) {
        fail(out);
        return false;
    }
    for (int k = 0; k < 3; ++k)
        if (!(c[k] > 0)) {
            out.note(std::string(kCell[k]) + " '" + trimmedfield(unit.record, 1 + 9 * k, 9) +
                         "' is no cell edge - file not imported",
                     "Error");
            out.refuse();
            return false;
        }
    for (int k = 0; k < 3; ++k) h.cell[k] = c[k];
    if (std::fabs(c[3]) < 1) {
        for (int k = 3; k < 6; ++k) {
            if (!(c[k] >= -1 && c[k] <= 1)) {
                // Below 1 alpha makes the angles cosines.
                out.note(std::string("alpha '") + trimmedfield(unit.record, 28, 9) + "' gives cosines, and " + kCell[k] +
                             " '" + trimmedfield(unit.record, 1 + 9 * k, 9) + "' is none - file not imported",
                         "Error");
                out.refuse();
                return false;
            }
            // The degree to 11 digits, as this reader has always used it.
            h.cell[k] = std::acos(c[k]) / 0.01745329252;
        }
    } else {
        for (int k = 3; k < 6; ++k) h.cell[k] = c[k];
    }
    h.cellfound = true;
    return true;
}

// The symmetry cards up to the one marked in column 1, as operators of
// data set 0 of d; false after the refusal.
bool readortepsymmetry(FortranUnit& unit, Document& d, ImportHeader& h, ReadRecord& out) {
    bool marked = false;
    for (int n = 0; n < kMaxSym && !marked; ++n) {
        int mark = 0;
        double m[3][4] = {};
        furead(unit, "(i1,f14.9,3f3.0,2(f15.9,3f3.0))", "%d %f %f %f %f %f %f %f %f %f %f %f %f", &mark, &m[0][3],
               &m[0][0], &m[0][1], &m[0][2], &m[1][3], &m[1][0], &m[1][1], &m[1][2], &m[2][3], &m[2][0], &m[2][1],
               &m[2][2]);
        if (readerror(unit)) {
            // The card and its value that is no number are named.
            int at = 0, width = 0;
            if (fuerr(unit) != kFuEnd &&
                fubadfield(unit.record, "(i1,f14.9,3f3.0,2(f15.9,3f3.0))", &at, &width) >= 0) {
                out.note("Symmetry card " + std::to_string(n + 1) + ": '" + trimmedfield(unit.record, at + 1, width) +
                             "' is no number - file not imported",
                         "Error");
                out.refuse();
                return false;
            }
            fail(out);
            return false;
        }
        if (!addsymmat(d.xtal[0], m)) {
            out.note("Symmetry card " + std::to_string(n + 1) + " gives no symmetry operator (" + symmattext(m) +
                         ") - file not imported",
                     "Error");
            out.refuse();
            return false;
        }
        h.hasops = true;
        marked = mark != 0;
    }
    if (!marked) {
        out.note("Too many symmetry lines", "Error");
        // The cards beyond the limit are passed over up to the marked one.
        while (!marked) {
            int mark = 0;
            furead(unit, "(i1)", "%d", &mark);
            if (fuerr(unit) == kFuEnd) {
                fail(out);
                return false;
            }
            marked = mark != 0;
        }
    }
    return true;
}

// The field of the card just read that is no number, by format: its item
// (items, one per field) and text; false when every field reads.
bool ortepbadfield(const FortranUnit& unit, const char* format, const char* const* items, std::string& item,
                   std::string& text) {
    int at = 0, width = 0;
    const int k = fubadfield(unit.record, format, &at, &width);
    if (k < 0) return false;
    item = items[k];
    text = trimmedfield(unit.record, at + 1, width);
    return true;
}

// An atom's first card into a: its label (also into lab, blanks taken out)
// and place (c, the cell as written, makes Cartesian coordinates
// fractional). The item and text of a value that is no number; false at the
// end of the atoms (said).
bool readortepposition(FortranUnit& unit, const double c[6], AtomSite& a, std::string& lab, std::string& item,
                       std::string& text, ReadRecord& out) {
    char label[16] = {};
    double v[5] = {}, code = 0;
    furead(unit, "(a6,3x,5f9.6,f9.0)", "%s %f %f %f %f %f %f", label, &v[0], &v[1], &v[2], &v[3], &v[4], &code);
    static const char* const kAtom[] = {"first value", "second value", "x", "y", "z", "code"};
    if (readerror(unit) && (fuerr(unit) == kFuEnd || !ortepbadfield(unit, "(a6,3x,5f9.6,f9.0)", kAtom, item, text))) {
        out.note("EOF or other error reading coordinates", "Error");
        return false;
    }
    for (int k = 0; k < 6 && label[k]; ++k)
        if (label[k] != ' ') lab += label[k];
    copytext(a.label, lab.c_str());
    copytext(a.occ[0].label, lab.c_str());
    a.nocc = 1;
    a.occ[0].sof = 1;
    // x, y, z in columns 28-54, as ORTEP has them (columns 10-27 hold two
    // other numbers).
    const double whole = std::trunc(code + 1);
    const bool fractional = whole == 1 || whole == 5;
    for (int k = 0; k < 3; ++k) a.xyz[k] = fractional ? v[k + 2] : v[k + 2] / c[k];
    return true;
}

// An atom's second card: its temperature factor into a, the end mark into
// mark. A value that is no number, or the card missing, gives item (and
// text) when the first card gave none.
void readorteptf(FortranUnit& unit, AtomSite& a, int& mark, std::string& item, std::string& text) {
    double b[6] = {}, type = 0;
    furead(unit, "(i1,f8.6,5f9.6,f9.0)", "%d %f %f %f %f %f %f %f", &mark, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
           &type);
    a.tftype = TfNone;
    static const char* const kTf[] = {"end mark", "B11", "B22", "B33", "B12", "B13", "B23", "type"};
    if (!readerror(unit)) {
        for (int k = 0; k < 6; ++k) a.tfaniso[k] = b[k];
        // The program's own numbering; anything else is no factor.
        const double t = std::trunc(type);
        a.tftype = t >= -1 && t <= 10 ? int(t) : -1;
        if (a.tftype == TfIsoB || a.tftype == TfIsoRms) a.tfiso = b[0];
    } else if (item.empty() && (fuerr(unit) == kFuEnd || !ortepbadfield(unit, "(i1,f8.6,5f9.6,f9.0)", kTf, item, text))) {
        // The card of its temperature factor is missing.
        item = "temperature factor";
    }
}

// The atoms, two cards each, up to the one marked or the end of the file,
// into the record's structure. A value of an atom's two cards that is no number leaves the atom
// out, said once; the cards after it are read on. False after the refusal.
bool readortepatoms(FortranUnit& unit, const double c[6], const ImportOptions& options, ReadRecord& out) {
    if (!allocinat(out, 20)) {
        out.refuse();
        return false;
    }
    NoNumberNote leftout;
    for (;;) {
        AtomSite a{};
        std::string lab, item, text;
        if (!readortepposition(unit, c, a, lab, item, text, out)) break;
        int mark = 0;
        readorteptf(unit, a, mark, item, text);
        if (!item.empty()) {
            if (text.empty()) leftout.missing(lab, item);
            else leftout.add(lab, item, text);
        } else if (!addinat(out, a, a.label, "", options)) {
            out.refuse();
            return false;
        }
        if (mark != 0 || fuerr(unit) == kFuEnd) break;
    }
    if (!leftout.empty()) out.note(leftout.text(), "Message");
    return true;
}

}  // namespace

void readortep(const ReadInput& in, ReadRecord& out) {
    Document& d = out.structure;
    ImportHeader& h = out.header;
    FortranUnit unit;
    unit.say = [&out](const std::string& text) { out.note(text, "Message"); };
    fuopentext(unit, in.text);
    h.acentric = 1;
    double c[6] = {};
    if (!readorteptitle(unit, h, out) || !readortepcell(unit, h, c, out) || !readortepsymmetry(unit, d, h, out) ||
        !readortepatoms(unit, c, in.options, out))
        return;
    // Operators read from the cards win over any symbol.
    out.useops = true;
}

namespace {

// The ORTEP labels, one for each atom: the reader takes each atom's element
// from its label (six columns); relabelled counts those that differ from the
// atoms' labels.
std::vector<std::string> orteplabels(const Document& from, int set, long& relabelled) {
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    std::vector<std::string> texts;
    std::vector<int> elements;
    for (int i = 0; atoms && i < n; ++i) {
        texts.push_back(atoms[i].label);
        elements.push_back(occelement(atoms[i].occ[0]));
    }
    LabelRule rule;
    rule.width = 6;
    rule.element = true;
    return fitlabels(texts, elements, rule, relabelled);
}

bool ortepcheck(const ExportSource& src, WriteNotes& notes) {
    long relabelled = 0;
    orteplabels(src.doc, src.set, relabelled);
    occupancynotes(src.doc, src.set, src.opts, notes);
    notes.add(relabelled, kElementLabel, kElementLabels);
    return true;
}

}  // namespace

bool wrortep(const ExportSource& src, std::FILE* f) {
    const Document& from = src.doc;
    const int set = src.set;
    const ExportOptions& opts = src.opts;
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    long relabelled = 0;
    const std::vector<std::string> labels = orteplabels(from, set, relabelled);
    // The symmetry cards come from the matrices of the set's lines, built
    // afresh, and the temperature factors' conversions take its reciprocal
    // cell.
    CrystalDataSet d = from.xtal[set];
    symmats(d);
    reccell(d);
    std::fprintf(f, "%s\n", from.title.c_str());
    std::fprintf(f, "%9.5f%9.5f%9.5f%9.4f%9.4f%9.4f\n", d.cell[0], d.cell[1], d.cell[2], cellangle(d, 0),
                 cellangle(d, 1), cellangle(d, 2));
    const std::vector<ExplicitOp> ops = explicitops(d);
    for (std::size_t k = 0; k < ops.size(); ++k) {
        for (int p = 0; p < 3; ++p) {
            char marker = p == 0 && k + 1 == ops.size() ? '1' : ' ';
            std::fprintf(f, "%1c%14.8f%3.0f%3.0f%3.0f", marker, ops[k].t[p], ops[k].r[p][0], ops[k].r[p][1],
                         ops[k].r[p][2]);
        }
        std::fprintf(f, "\n");
    }
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        std::string card = labels[std::size_t(i)];
        card.resize(6, ' ');
        card += "   ";
        // Two zeros in columns 10-27, x, y, z in 28-54: ORTEP's columns,
        // which the reader takes them from.
        card += fitfield(0, 9, 6) + fitfield(0, 9, 6);
        for (int k = 0; k < 3; ++k) card += fitfield(a.xyz[k], 9, 6);
        std::fprintf(f, "%s\n", card.c_str());

        double b[6] = {};
        const TfValues tv = tfconv(d, a, -2, opts);
        int type = tv.type;
        if (type == TfIsoB || type == TfIsoRms || type == TfIsoU) {
            b[0] = tfconv(d, a, TfIsoB).iso;
            type = TfIsoB;
        } else if (type < 0) {
            b[0] = 1;
            type = 0;
        } else {
            for (int k = 0; k < 6; ++k) b[k] = tv.ani[k];
        }
        // Eight columns for the first coefficient, nine for the others,
        // whatever their size: the cards keep their columns.
        card = i + 1 == n ? "1" : " ";
        card += fitfield(b[0], 8, 6);
        for (int k = 1; k < 6; ++k) card += fitfield(b[k], 9, 6);
        char t[16];
        std::snprintf(t, sizeof t, "%9.0f", double(type));
        std::fprintf(f, "%s%s\n", card.c_str(), t);
    }
    return true;
}

const FormatWriter kOrtepWriter = {"ORTEP", "Write an ORTEP File", "ort", "ORTEP Files", CellUse::None, ortepcheck,
                                   [](const ExportSource& src, std::FILE* f) { return wrortep(src, f); }};
