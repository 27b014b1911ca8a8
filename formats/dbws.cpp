// The DBWS and LHPM control-file reader and writer. The reader follows the
// numbered lines of the control file through the Fortran-FORMAT record reader
// and imports one phase: its name, space-group symbol, atoms and cell. A DBWS
// file that does not fit the newer layout may be read again in the older one.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/build.h"       // resetset, adddataset, impdialog
#include "core/defs.h"        // degtorad
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/fortran.h"
#include "formats/importkit.h"
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/rietveld.h"
#include "formats/symgroup.h"  // generalpositions, symbolonly
#include "formats/writers.h"
#include "core/elements.h"  // elementsymbol
#include "core/textutil.h"  // copytext

namespace {

constexpr int kMaxPhases = 10;

// How a pass ended.
enum class Pass { Done, Failed, Retry, Choose };

class DbwsReader : public ReadFrame {
public:
    DbwsReader(const ReadInput& in, ReadRecord& out, int which)
        : ReadFrame(out, in.options), lhpm_(which == 1), newer_(which == 0) {
        unit_.say = [&out](const std::string& text) { out.note(text, "Message"); };
        fuopentext(unit_, in.text);
    }
    // False after the refusal (its note made), a cancelled choice or a failed
    // allocation.
    bool run();

private:
    FortranUnit unit_;
    const bool lhpm_;
    bool newer_;
    bool older_ = false;  // the user chose the older layout
    int chosen_ = 0;  // the phase the user chose, 0 before the choice
    DataSetNames sets_;  // the phases' names, for the chooser
    std::int32_t job_ = 0;
    bool bad_ = false;
    char name_[64] = {};  // the name of the last phase read
    char symbol_[32] = {};
    NoNumberNote leftout_;  // the atoms left out for a value that does not read
    bool cellrefused_ = false;  // a cell value that does not read refused the file (said)

    // Reads one record of the line numbered number by format into the list;
    // false on a read error (bad_ then set).
    template <class... A>
    bool line(double number, const char* format, const char* list, A&&... a) {
        lineno_ = number;
        furead(unit_, format, list, std::forward<A>(a)...);
        if (fuerr(unit_) > 0) bad_ = true;
        return !bad_;
    }
    bool skip(double number, const char* format, long count = 1) {
        for (long k = 0; k < count; ++k)
            if (!line(number, format, "")) return false;
        return true;
    }
    Pass pass();
    bool phase(int n, bool imported);
    bool atom(bool imported);
    // The read error at line lineno_ of the layout: said, or in a DBWS file
    // of the newer layout the question whether to read it again in the older.
    Pass misread();
};

Pass DbwsReader::misread() {
    if (cellrefused_) return Pass::Failed;
    // The older layout is offered once: an error in it ends the reading as
    // in an LHPM file, rather than asking the same question again and again.
    if (lhpm_ || !newer_) {
        lineerror();
        return Pass::Failed;
    }
    if (ask(linetext(lineno_) + " - do you want to try again assuming old (9002) format?", Buttons::OkCancel) !=
        Answer::Ok)
        return Pass::Failed;
    return Pass::Retry;
}

// The first of count F8.0 fields of rec, from column from, that does not
// read as a Fortran real: its index, -1 when every one reads.
int badfield(FortranUnit& unit, const char* rec, int from, int count) {
    for (int k = 0; k < count; ++k) {
        char format[32];
        const int skip = from - 1 + 8 * k;
        if (skip > 0) std::snprintf(format, sizeof format, "(%dX,F8.0)", skip);
        else std::snprintf(format, sizeof format, "(F8.0)");
        fuparse(unit, rec, 80, format);
        double v = 0;
        fulist(unit, "%f", &v);
        if (fuerr(unit) > 0) return k;
    }
    return -1;
}

// The text of an F8.0 field of rec, from column from, blanks around it removed.
std::string fieldof(const char* rec, int from) { return trimmedfield(rec, from, 8); }

bool DbwsReader::atom(bool imported) {
    char rec[96] = {};
    if (!line(11.41, "(A80)", "%s", rec)) return false;
    // Label and type in columns 1-8 when columns 9 and 11-14 are blank, else
    // an integer in 6-9 and the type in 11-14; x, y, z, B and the occupancy
    // in 17-56 either way.
    auto blank = [&rec](int from, int to) {
        for (int c = from; c <= to; ++c)
            if (rec[c - 1] && rec[c - 1] != ' ') return false;
        return true;
    };
    char label[16] = {}, type[16] = {};
    double v[5] = {};
    if (blank(9, 9) && blank(11, 14)) {
        fuparse(unit_, rec, 80, "(2A4,8X,5F8.0)");
        fumore(unit_, "%s %s %f %f %f %f %f", label, type, &v[0], &v[1], &v[2], &v[3], &v[4]);
    } else {
        std::int32_t unused = 0;
        fuparse(unit_, rec, 80, "(A4,1X,I4,1X,A4,2X,5F8.0)");
        fumore(unit_, "%s %d %s %f %f %f %f %f", label, &unused, type, &v[0], &v[1], &v[2], &v[3], &v[4]);
    }
    // A value of x, y, z, B and the occupancy that does not read leaves the
    // atom out with a line of the note (its other lines are read on): it is
    // a value of this atom, not a sign of another layout. A blank field is 0,
    // as Fortran reads it.
    static const char* const kItems[] = {"x", "y", "z", "B", "occupancy"};
    std::string leftout, lefttext;
    if (fuerr(unit_) > 0) {
        const int k = badfield(unit_, rec, 17, 5);
        if (k < 0) {
            bad_ = true;
            return false;
        }
        leftout = kItems[k];
        lefttext = fieldof(rec, 17 + 8 * k);
    } else if (v[4] < 0) {
        leftout = "occupancy";
        lefttext = fieldof(rec, 49);
    }
    if (!lhpm_ && !skip(11.42, "(16X,5F8.0)")) return false;
    double beta[6] = {};
    lineno_ = 11.43;
    furead(unit_, "(6F8.0)", "%f %f %f %f %f %f", &beta[0], &beta[1], &beta[2], &beta[3], &beta[4], &beta[5]);
    if (fuerr(unit_) > 0) {
        char betas[96] = {};
        copytext(betas, unit_.record);
        static const char* const kBeta[] = {"beta11", "beta22", "beta33", "beta12", "beta13", "beta23"};
        const int k = fuerr(unit_) == kFuEnd ? -1 : badfield(unit_, betas, 1, 6);
        if (k < 0) {
            bad_ = true;
            return false;
        }
        if (leftout.empty()) {
            leftout = kBeta[k];
            lefttext = fieldof(betas, 1 + 8 * k);
        }
    }
    if (!lhpm_ && !skip(11.44, "(6F8.0)")) return false;
    if (!imported) return true;
    if (!leftout.empty()) {
        std::string lab;
        for (std::size_t k = 0; k < 6 && label[k]; ++k)
            if (label[k] != ' ') lab += label[k];
        if (leftout == "occupancy" && lefttext.find_first_not_of("+-0123456789.") == std::string::npos)
            leftout_.refuse(lab, leftout, lefttext, "is negative");
        else
            leftout_.add(lab, leftout, lefttext);
        return true;
    }

    AtomSite a{};
    auto noblanks = [](const char* s, std::size_t most) {
        std::string out;
        for (std::size_t k = 0; k < most && s[k]; ++k)
            if (s[k] != ' ') out += s[k];
        return out;
    };
    std::string lab = noblanks(label, 6), typ = noblanks(type, 4);
    copytext(a.label, lab.c_str());
    copytext(a.occ[0].label, lab.c_str());
    copytext(a.occ[0].element, typ.c_str());
    a.occ[0].sof = v[4];
    a.nocc = 1;
    for (int k = 0; k < 3; ++k) a.xyz[k] = v[k];
    a.tftype = TfIsoB;
    a.tfiso = v[3];
    if (beta[0] != 0) {
        for (int k = 0; k < 6; ++k) a.tfaniso[k] = beta[k];
        if (beta[1] == 0) a.tfiso = beta[0];
        else a.tftype = TfBetaTwice;
    }
    return addinat(out_, a, typ.c_str(), typ.c_str(), opts_);
}

bool DbwsReader::phase(int n, bool imported) {
    if (!line(11.1, "(A60)", "%s", name_)) return false;
    if (chosen_ == 0) adddataset(sets_, name_, n);
    std::int32_t natom = 0;
    if (!line(11.2, "(I4)", "%d", &natom)) return false;
    if (!countfits(natom)) {
        bad_ = true;
        return false;
    }
    if (imported && !allocinat(out_, prealloc(natom) + 10)) return false;
    if (!line(11.3, "(A20)", "%s", symbol_)) return false;
    for (int i = 0; i < natom; ++i)
        if (!atom(imported)) return false;
    if (!skip(11.51, "(2F8.0)") || (!lhpm_ && !skip(11.52, "(2F8.0)"))) return false;
    if (!skip(11.61, "(6F8.0)") || (!lhpm_ && !skip(11.62, "(6F8.0)"))) return false;
    double c[6] = {};
    lineno_ = 11.71;
    furead(unit_, "(6F8.0)", "%f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
    if (fuerr(unit_) > 0) {
        // A cell value that does not read refuses the file naming it.
        char rec[96] = {};
        copytext(rec, unit_.record);
        const int k = fuerr(unit_) == kFuEnd ? -1 : badfield(unit_, rec, 1, 6);
        if (k >= 0 && imported) {
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            out_.note(nonumbertext(kCell[k], fieldof(rec, 1 + 8 * k)), "Error");
            cellrefused_ = true;
        }
        bad_ = true;
        return false;
    }
    for (int k = 0; k < 6; ++k) h_.cell[k] = c[k];
    h_.cellfound = true;
    if (!lhpm_ && !skip(11.72, "(6F8.0)")) return false;
    if (!skip(11.81, "(3F8.0)") || (!lhpm_ && !skip(11.82, "(3F8.0)"))) return false;
    if (!skip(11.91, "(3F8.0)") || (!lhpm_ && !skip(11.92, "(3F8.0)"))) return false;
    if (!lhpm_ && newer_ &&
        (!skip(11.93, "(3F8.0)") || !skip(11.94, "(3F8.0)") || !skip(11.95, "(3F8.0)") || !skip(11.96, "(3F8.0)")))
        return false;
    if (lhpm_ && job_ <= 2) {
        for (int i = 0; i < natom; ++i)
            if (!skip(111.11, "(5F8.0)") || !skip(111.12, "(6F8.0)")) return false;
        if (!skip(111.11, "(F8.0)") || !skip(111.12, "(F8.0)") || !skip(111.13, "(6F8.0)") ||
            !skip(111.14, "(3F8.0)") || !skip(111.15, "(3F8.0)"))
            return false;
    }
    return true;
}

Pass DbwsReader::pass() {
    resetset(doc_, 0);
    bad_ = false;
    leftout_ = NoNumberNote{};
    char first[96] = {};
    if (!line(1, "(A80)", "%s", first)) return misread();
    copytext(h_.title, first);
    std::int32_t nprof = 0, nphase = 0, nbckgd = 0, nexcrg = 0, nscat = 0;
    if (!line(2.1, "(6I4)", "%d %d %d %d %d %d", &job_, &nprof, &nphase, &nbckgd, &nexcrg, &nscat)) return misread();
    // A negative NPROF marks the newer layout, which a DBWS file is read in
    // first anyway; once the user has chosen the older layout for this file,
    // it stays chosen, so the question is not asked again and again.
    if (nprof < 0 && !lhpm_ && !older_) newer_ = true;
    if (nbckgd == -1 && !skip(2.1, "(I1)")) return misread();
    if (!skip(3, "(I1)") || !skip(4, "(F8.0)") || !skip(5, "(I4)")) return misread();
    if (nbckgd >= 2 && !skip(6, "(F8.2)", nbckgd)) return misread();
    if (nexcrg > 0 && !skip(7, "(F8.2)", nexcrg)) return misread();
    for (long k = 0; k < nscat; ++k) {
        if (!skip(8.1, "(A4)")) return misread();
        if (job_ != 0 && job_ != 2) continue;
        for (;;) {
            double v[3] = {};
            if (!line(8.2, "(3F8.0)", "%f %f %f", &v[0], &v[1], &v[2])) return misread();
            if (v[2] != 0 || v[0] == -100) break;
        }
    }
    if (!skip(9, "(I8)")) return misread();
    char rec[48] = {};
    if (!line(10.1, "(A32)", "%s", rec)) return misread();
    if (!lhpm_) {
        bool blank = std::strlen(rec) >= 32;
        for (int c = 16; c < 32 && blank; ++c) blank = rec[c] == ' ';
        if (!blank && !skip(10.1, "(A32)")) return misread();
    }
    if (nbckgd == 0 && (!skip(10.2, "(G12.6)") || !skip(10.2, "(G12.2)"))) return misread();

    if (nphase > kMaxPhases) {
        char text[80];
        std::snprintf(text, sizeof text, " Number of phases larger than %d - excess ignored", kMaxPhases);
        out_.note(text, "Error");
        nphase = kMaxPhases;
    }
    const int upto = chosen_ > 0 ? chosen_ : nphase;
    for (int n = 1; n <= upto; ++n) {
        const bool imported = nphase <= 1 || n == chosen_;
        if (!phase(n, imported)) return misread();
    }
    if (chosen_ == 0 && nphase >= 2) return Pass::Choose;
    if (nphase >= 1) copytext(h_.title, name_);
    return Pass::Done;
}

bool DbwsReader::run() {
    h_.acentric = 1;
    for (;;) {
        Pass p = pass();
        if (p == Pass::Failed) return false;
        if (p == Pass::Retry) {
            newer_ = false;
            older_ = true;
            chosen_ = 0;
            furewind(unit_);
            continue;
        }
        if (p == Pass::Choose) {
            chosen_ = out_.choose(sets_);
            if (chosen_ < 1) return false;
            furewind(unit_);
            continue;
        }
        break;
    }
    fuclose(unit_);
    if (!leftout_.empty()) out_.note(leftout_.text(), "Message");
    std::string s = symbol_;
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    copytext(h_.hmsymbol, s.c_str());
    const std::string moved = fromroutineorigin(h_.hmsymbol, lhpm_ ? "LHPM" : "DBWS", doc_);
    if (!moved.empty()) out_.note(moved, "Message");
    std::string t = h_.title;
    t.erase(t.find_last_not_of(' ') + 1);
    copytext(h_.title, t.c_str());
    return true;
}

}  // namespace

void readdbws(const ReadInput& in, ReadRecord& out) {
    DbwsReader reader(in, out, 0);
    if (!reader.run()) out.refuse();
}

void readlhpm(const ReadInput& in, ReadRecord& out) {
    DbwsReader reader(in, out, 1);
    if (!reader.run()) out.refuse();
}

namespace {

// The symbol a DBWS or LHPM file (which: 1 DBWS, 0 LHPM) names the set's group
// by (20 columns of the record), as the space-group routine of GSAS's lineage
// that both programs read it with takes it (routinesymbol: origin says how the
// atoms move; origin choice 2 named ":2", which the routine passes over);
// empty after one message when no symbol names the group, or when the atoms
// outnumber the atom count's four columns (I4).
RoutineSymbol lhpmsymbol(const ExportSource& src, int which) {
    const char* format = which == 1 ? "DBWS" : "LHPM";
    RoutineSymbol r = routinesymbol(src.doc.xtal[src.set], format, 20, true);
    if (r.symbol.empty() || !atomsfit(src.doc, src.set, 9999, format, src.opts)) return RoutineSymbol{};
    return r;
}

bool lhpmcheck(const ExportSource& src, int which, WriteNotes& notes) {
    const RoutineSymbol r = lhpmsymbol(src, which);
    if (r.symbol.empty()) return false;
    routinenote(r, which == 1 ? "DBWS" : "LHPM", notes);
    return true;
}

}  // namespace

bool wrlhpm(const ExportSource& src, std::FILE* f, int which) {
    const Document& from = src.doc;
    const int set = src.set;
    const ExportOptions& opts = src.opts;
    const bool dbws = which == 1;
    const RoutineSymbol routine = lhpmsymbol(src, which);
    const std::string& symbol = routine.symbol;
    const double* shift = routine.origin.shift;
    if (symbol.empty()) return false;
    // The temperature factors' conversions take the set's reciprocal cell; the
    // occupancies per general position the multiplicities of the atoms as
    // they are now (the cell the export expanded).
    CrystalDataSet d = from.xtal[set];
    reccell(d);
    const int npos = generalpositions(d);
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1].data();
    const int n = from.natoms(set);
    int count = 0;
    for (int i = 0; atoms && i < n; ++i) count += noccwritten(atoms[i], opts);
    std::fprintf(f, "%s dummy file produced by TESSARO\n", dbws ? "DBWS" : "LHPM");
    std::fprintf(f, "   0   0   1\n");
    // Blank records up to the phase: lines 3, 4, 5, 9, 10.1 and the two of
    // 10.2; DBWS reads a second 10.1 record after a short one.
    std::fprintf(f, "\n\n\n\n\n\n\n");
    if (dbws) std::fprintf(f, "\n");
    std::fprintf(f, "%s\n", from.title.c_str());
    std::fprintf(f, "%4d\n", count);
    std::fprintf(f, "%s\n", symbol.c_str());
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        const double b = tfconv(d, a, TfIsoB).iso;
        // Every number keeps its 8 columns (fewer decimals when it is wide).
        std::string values;
        for (int k = 0; k < 3; ++k) values += fitfield(a.xyz[k] + shift[k], 8, 5);
        values += fitfield(b, 8, 5);
        std::string betas = "     0.0     0.0     0.0     0.0     0.0     0.0     ";
        if (opts.tfmode == 3) {
            const TfValues tv = tfconv(d, a, TfBetaTwice);
            betas.clear();
            for (int k = 0; k < 6; ++k) {
                // "%7.5f " where that fits the 8 columns; a wider value
                // (a negative one) takes all 8.
                char v[400];
                std::snprintf(v, sizeof v, "%7.5f ", tv.ani[k]);
                betas += std::strlen(v) <= 8 ? std::string(v) : fitfield(tv.ani[k], 8, 5);
            }
        }
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            char lab[10];
            orstar(lab, o.label);
            lab[4] = 0;
            // Both programs take the occupancy per general position (multiplicity
            // x occupancy / N), as the reader does; six decimals where they fit
            // keep 1/48 of a site within 1e-4 of the occupancy.
            const std::string sof = fitfield(npos < 1 ? o.sof : src.mult(i) * o.sof / npos, 8, 6);
            // The scattering type in four columns: the element's symbol where
            // the occupant's text is longer or names it otherwise.
            std::string el = writtenelement(o);
            if (el.size() > 4 && occelement(o) >= 1) el = elementsymbol(occelement(o));
            if (dbws) {
                std::fprintf(f, "%-4s %4d %-4.4s  %s%s\n", lab, 0, el.c_str(), values.c_str(), sof.c_str());
                std::fprintf(f, "                     0.0     0.0     0.0     0.0     0.0\n");
            } else {
                std::fprintf(f, "%-4s%-4.4s        %s%s\n", lab, el.c_str(), values.c_str(), sof.c_str());
            }
            std::fprintf(f, "%s\n", betas.c_str());
            if (dbws) std::fprintf(f, "     0.0     0.0     0.0     0.0     0.0     0.0 \n");
        }
    }
    std::fprintf(f, "1.0\n");
    if (dbws) std::fprintf(f, "0.0\n");
    std::fprintf(f, "1.0\n");
    if (dbws) std::fprintf(f, "0.0\n");
    std::fprintf(f, "%8g%8g%8g%8g%8g%8g\n", d.cell[0], d.cell[1], d.cell[2], cellangle(d, 0), cellangle(d, 1),
                 cellangle(d, 2));
    // The records after the cell that each program reads, zero: DBWS the
    // cell codes and the preferred-orientation, asymmetry and further lines
    // of its newer layout; LHPM those lines and, for JOB 0, a pair of lines
    // per atom and the five lines that close the phase.
    const char* zeros = "     0.0     0.0     0.0\n";
    if (dbws) {
        std::fprintf(f, "     0.0     0.0     0.0     0.0     0.0     0.0\n");
        for (int k = 0; k < 8; ++k) std::fputs(zeros, f);
    } else {
        std::fputs(zeros, f);
        std::fputs(zeros, f);
        for (int k = 0; k < count; ++k)
            std::fprintf(f, "     0.0     0.0     0.0     0.0     0.0\n     0.0     0.0     0.0     0.0     0.0     0.0\n");
        std::fprintf(f, "     0.0\n     0.0\n     0.0     0.0     0.0     0.0     0.0     0.0\n");
        std::fputs(zeros, f);
        std::fputs(zeros, f);
    }
    return true;
}

const FormatWriter kLhpmWriter = {
    "LHPM", "Write a LHPM File", "lhp", "LHPM files", CellUse::AfterOpen,
    [](const ExportSource& src, WriteNotes& notes) { return lhpmcheck(src, 0, notes); },
    [](const ExportSource& src, std::FILE* f) { return wrlhpm(src, f, 0); }};
const FormatWriter kDbwsWriter = {
    "DBWS", "Write a DBWS File", "dbw", "DBWS files", CellUse::AfterOpen,
    [](const ExportSource& src, WriteNotes& notes) { return lhpmcheck(src, 1, notes); },
    [](const ExportSource& src, std::FILE* f) { return wrlhpm(src, f, 1); }};
