// Writing and reading the own data file, and its File > Open command.
#include "formats/owndata.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/build.h"    // axesfromcell
#include "core/elements.h"  // namedelement, typescatno, kTritium
#include "core/defs.h"
#include "core/document.h"  // DocumentState
#include "core/getfname.h"
#include "core/helpers.h"  // copytext, fontdefaults
#include "core/savefile.h"
#include "core/powder_settings.h"   // powder settings
#include "core/textfile.h"  // opentext, longline
#include "core/transform_settings.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "diffraction/settings.h"  // precession settings, diffont
#include "formats/textlines.h"  // blankwords
#include "core/textutil.h"  // copytext

namespace {

bool isblankc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isblankc(s[b])) ++b;
    while (e > b && isblankc(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// ---------------------------------------------------------------- writing

// The shortest text without an exponent that reads back as exactly v (with
// one where that would not fit).
std::string shortest(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ec == std::errc() ? r.ptr : buf);
}

// A number as the file writes it: with six decimals where they give back
// exactly the value (as files always had it), else with as many digits as it
// takes, so that a saved and reopened document holds what was saved (an angle
// of 90 degrees, 1.57079635 radians, would come back as 89.99998).
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    if (!std::isfinite(v) || std::strtod(buf, nullptr) == v) return buf;
    return shortest(v);
}

// Values each after a blank.
std::string nums(std::initializer_list<double> vs) {
    std::string out;
    for (double v : vs) out += " " + num(v);
    return out;
}

// The file's lines, in the order the reader expects them.
void writelines(std::FILE* f, const Document& d, const TransformSettings& xf,
                const PowderSettings& pow, const PrecessionSettings& pre) {
    std::fprintf(f, "TESSARO\n");
    std::fprintf(f, "%-s\n", d.title.c_str());
    std::fprintf(f, "VERS %s \n", num(0.9).c_str());
    std::fprintf(f, "CELL ");
    for (double v : d.xtal[0].cell) std::fprintf(f, "%s ", num(v).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "XMAT");
    for (auto& row : xf.xmat)
        for (double v : row) std::fprintf(f, " %s", num(v).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "TRNS");
    for (double v : xf.pretrans) std::fprintf(f, " %s", num(v).c_str());
    for (double v : xf.mattrans) std::fprintf(f, " %s", num(v).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "TRNX");
    for (double v : xf.posttrans) std::fprintf(f, " %s", num(v).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "FLG1 %d %d %d %d %d %d\n", d.natoms(0), d.trlisting, tfkindof(d, 0), d.tfuform,
                 d.inpfields, xf.xfmode);
    std::fprintf(f, "FLT1 %s \n", num(xf.xftol).c_str());
    for (int s = 0; s < 2; ++s) {
        const CrystalDataSet& x = d.xtal[s];
        int nlines = x.nsymline < 0 ? 0 : x.nsymline > kMaxSym ? kMaxSym : x.nsymline;
        std::fprintf(f, "SYMA%d %d %d %d %d %d %d %d %d \n", s, nlines, x.sgnumber, x.axestype,
                     x.acentric, x.rhombaxes, x.latcode, x.symsource, x.cartesian);
        std::fprintf(f, "SYMB%d %d %d %d %d %d %d %d\n", s, x.pgfound, x.invoffset, x.symkind,
                     x.uniqueaxis, x.volchoice, x.pgnumber, x.sglistentry);
        char w1[8], w2[8], w3[40], w4[8];
        orstar(w1, x.pgschoen);
        orstar(w2, x.pgsymbol);
        orstar(w3, x.sgnumtext);
        orstar(w4, x.lattice);
        std::fprintf(f, "SSTR%d %s %s %s %s\n", s, w1, w2, w3, w4);
        std::fprintf(f, "INTN%d %-s\n", s, x.hmsymbol);
        std::fprintf(f, "HALL%d %-s\n", s, x.hallsymbol);
        for (int i = 0; i < nlines; ++i) {
            // The reader drops the blanks of an operator line; writing it without
            // them makes a saved and reopened document save to the same bytes.
            char op[kSymLineLen];
            int k = 0;
            for (const char* p = x.symline[i]; *p && k < kSymLineLen - 1; ++p)
                if (!isblankc(*p)) op[k++] = *p;
            op[k] = '\0';
            std::fprintf(f, "XYZL%d %s\n", s, op);
        }
        if (x.cartesian) std::fprintf(f, "CART%d %s\n", s, d.carttext);
        std::fprintf(f, "TRAN%d %d %d %d\n", s, x.nonperiodic[0], x.nonperiodic[1],
                     x.nonperiodic[2]);
    }
    for (const AtomSite& a : d.inat[0]) {
        char lab[8], sym[10];
        orstar(lab, a.label);
        orstar(sym, a.typesym);
        int nocc = a.nocc < 0 ? 0 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
        std::fprintf(f, "ATOM %s %d %d %d %s %d\n", lab, a.type, nocc, a.tftype, sym, a.hasvec);
        std::fprintf(f, "    %s\n", nums({a.xyz[0], a.xyz[1], a.xyz[2], a.tfiso, a.veclen}).c_str());
        std::fprintf(f, "    %s\n", nums({a.tfaniso[0], a.tfaniso[1], a.tfaniso[2], a.tfaniso[3], a.tfaniso[4],
                                       a.tfaniso[5]}).c_str());
        std::fprintf(f, "    %s \n", nums({a.vec[0], a.vec[1], a.vec[2]}).c_str());
        for (int k = 0; k < nocc; ++k) {
            const SiteOccupant& o = a.occ[k];
            char olab[10], el[10];
            // The first occupant is read back with the site's label and the
            // scattering number of the site's type: it is written so, and a
            // reopened document saves to the same bytes.
            orstar(olab, k == 0 ? a.label : o.label);
            orstar(el, o.element);
            std::fprintf(f, "     SUBA %s %d %d %s %s %s %d\n", olab, o.orig, o.type, num(o.sof).c_str(),
                         num(o.charge).c_str(), el, k == 0 ? typescatno(a.type) : o.scatno);
        }
    }
    std::fprintf(f, "SPCA%s \n",
                 nums({pow.thetamax, pow.vscale, pow.fwhm, pow.linewid, pow.tthmax, pow.tthmin,
                       pre.prangle, pre.prifac}).c_str());
    std::fprintf(f, "SPCB%s\n",
                 nums({pow.xlambda, pow.imax, pow.betaint, pow.defb, pre.prfact, pre.prfilm,
                       pre.prlam}).c_str());
    std::fprintf(f, "SPCC %d %d %d %d %d %d %d %d %d %d \n", pow.powout, pow.powgraph, pow.anode,
                 pow.radkind, pre.prgrid, pre.praxis[0], pre.praxis[1], pre.praxis[2], pre.prlevel,
                 pre.prfitwin);
    std::fprintf(f, "SPCD %d %d %d\n", pre.lastpat, pre.prrad, pre.prgrid);
    std::fprintf(f, "FNDS %d %s \n", xf.newsymopt, shortest(xf.findsymtol).c_str());
}

// ---------------------------------------------------------------- reading

// Longest line kept; the longest the writer produces is a CART line (6 + 255).
constexpr std::size_t kMaxLine = 1024;

// Reads one line (LF, CR, CR LF and LF CR each end one) without its line end.
// False at end of file before the first character.
bool getline(std::FILE* f, std::string& s) {
    s.clear();
    int c;
    bool any = false;
    while ((c = getc_unlocked(f)) != EOF) {
        any = true;
        if (c == '\n' || c == '\r') {
            int d = getc_unlocked(f);
            if (d != EOF && !((c == '\n' && d == '\r') || (c == '\r' && d == '\n'))) std::ungetc(d, f);
            return true;
        }
        if (s.size() < kMaxLine) s += char(c);
    }
    return any;
}

// Destinations of the words of a line.
struct Text {
    char* p;
    std::size_t n;
};
template <std::size_t N>
Text text(char (&a)[N]) { return {a, N}; }

bool conv(const std::string& w, double* d) {
    if (w.empty() || w.find('\0') != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(w.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    *d = v;
    return true;
}
bool conv(const std::string& w, int* i) {
    if (w.empty() || w.find('\0') != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(w.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < -2147483647L || v > 2147483647L) return false;
    *i = int(v);
    return true;
}
bool conv(const std::string& w, Text t) {
    if (w.find('\0') != std::string::npos) return false;
    copytext(t.p, t.n, w.c_str());  // a longer word is cut to its field
    return true;
}

// Converts words w[first..] into the destinations in order, stopping at the
// first that does not convert; returns how many converted.
inline int convall(const std::vector<std::string>&, std::size_t) { return 0; }
template <class D, class... R>
int convall(const std::vector<std::string>& w, std::size_t k, D d, R... rest) {
    if (k >= w.size() || !conv(w[k], d)) return 0;
    return 1 + convall(w, k + 1, rest...);
}

// Converts the values of a keyed line (after its key word); at least one must.
template <class... D>
bool keyed(const std::string& line, D... d) {
    return convall(blankwords(line), 1, d...) >= 1;
}

// Text from column 6 on, cut to n characters and stripped of leading and
// trailing blanks.
std::string tail(const std::string& line, std::size_t n) {
    std::string t = trim(line.size() > 5 ? line.substr(5) : std::string());
    std::size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    if (t.size() > n) t.resize(n);
    return trim(t);
}

// Reads the lines of a data file into a document and the settings records the
// file carries, as a file leaves them: what the file does not set stays as the
// caller handed it.
class Reader {
public:
    Reader(std::FILE* f, Document& d, TransformSettings& xf, PowderSettings& pow,
           PrecessionSettings& pre)
        : f_(f), d_(d), xf_(xf), pow_(pow), pre_(pre) {}

    // Reads every line after the title; false after "File read error: " and
    // the line that could not be read, or, without a message, when a read of
    // the file failed (the stream's error flag set): a line cut there is not
    // taken for a line of the file.
    bool lines() {
        std::string line;
        while (getline(f_, line)) {
            if (std::ferror(f_)) return false;
            if (!one(line)) return shown_ ? false : fail(line);
        }
        if (std::ferror(f_)) return false;
        return true;
    }

    // Room for n input atoms; false after "New allocation for input atoms
    // failed", the file then refused with that message alone.
    bool room(int n) {
        try {
            d_.inat[0].reserve(std::size_t(std::max(n, 0)));
            return true;
        } catch (const std::exception&) {
            msgbox("New allocation for input atoms failed", "Message");
            shown_ = true;
            return false;
        }
    }

    bool versionseen = false;
    int natoms = 0;  // the atom count the file announces
    int nsetlines[2] = {0, 0};

    bool fail(const std::string& line) {
        std::string shown = line.substr(0, 20);
        std::size_t nul = shown.find('\0');
        if (nul != std::string::npos) shown.resize(nul);
        msgbox("File read error: " + shown, "Message");
        return false;
    }

private:
    bool one(const std::string& line) {
        if (line.size() < 4) return true;
        std::string key = line.substr(0, 4);
        int s = line.size() > 4 && line[4] == '0' ? 0 : 1;
        CrystalDataSet& x = d_.xtal[s];
        if (key == "VERS") {
            double v;
            if (!keyed(line, &v)) return false;
            versionseen = true;
        } else if (key == "CELL") {
            double* c = d_.xtal[0].cell;
            return keyed(line, c, c + 1, c + 2, c + 3, c + 4, c + 5);
        } else if (key == "XMAT") {
            double* m = &xf_.xmat[0][0];
            return keyed(line, m, m + 1, m + 2, m + 3, m + 4, m + 5, m + 6, m + 7, m + 8);
        } else if (key == "TRNS") {
            double* pre = xf_.pretrans;
            double* mat = xf_.mattrans;
            return keyed(line, pre, pre + 1, pre + 2, mat, mat + 1, mat + 2);
        } else if (key == "TRNX") {
            return keyed(line, xf_.posttrans, xf_.posttrans + 1, xf_.posttrans + 2);
        } else if (key == "FLG1") {
            // The codes keep the numbers the line gives; a value that is not
            // read leaves its code as it was.
            int kind = d_.tfkind, fields = d_.inpfields;
            bool ok = keyed(line, &natoms, &d_.trlisting, &kind, &d_.tfuform, &fields, &xf_.xfmode);
            d_.tfkind = TfKind(kind);
            d_.inpfields = InputFields(fields);
            // Room for the atoms announced (a count far beyond any real file is
            // not trusted: the array then grows as the atoms come).
            if (ok && natoms > 0 && d_.inat[0].empty() && d_.inat[0].capacity() < std::size_t(natoms))
                return room(std::min(natoms, 100000));
            return ok;
        } else if (key == "FLT1") {
            return keyed(line, &xf_.xftol);
        } else if (key == "SYMA") {
            return keyed(line, &x.nsymline, &x.sgnumber, &x.axestype, &x.acentric, &x.rhombaxes,
                         &x.latcode, &x.symsource, &x.cartesian);
        } else if (key == "SYMB") {
            return keyed(line, &x.pgfound, &x.invoffset, &x.symkind, &x.uniqueaxis, &x.volchoice,
                         &x.pgnumber, &x.sglistentry);
        } else if (key == "SSTR") {
            // The lattice text is read back too: a reopened document would
            // otherwise lose its lattice letter. "*" stands for an empty one.
            char lat[sizeof x.lattice] = {};
            std::vector<std::string> w = blankwords(line);
            int n = convall(w, 1, text(x.pgschoen), text(x.pgsymbol), text(x.sgnumtext), text(lat));
            if (n == 4) copytext(x.lattice, std::strcmp(lat, "*") == 0 ? "" : lat);
            for (char* t : {x.pgschoen, x.pgsymbol, x.sgnumtext})
                if (std::strcmp(t, "*") == 0) t[0] = '\0';
            return n >= 1;
        } else if (key == "INTN") {
            copytext(x.hmsymbol, tail(line, 39).c_str());
        } else if (key == "HALL") {
            copytext(x.hallsymbol, tail(line, 39).c_str());
        } else if (key == "XYZL") {
            if (nsetlines[s] >= kMaxSym) return false;
            std::string t = tail(line, kSymLineLen - 1);
            std::string op;
            for (char c : t)
                if (!isblankc(c)) op += c;
            copytext(x.symline[nsetlines[s]++], op.c_str());
        } else if (key == "CART") {
            copytext(d_.carttext, tail(line, sizeof d_.carttext - 1).c_str());
        } else if (key == "TRAN") {
            return keyed(line, x.nonperiodic, x.nonperiodic + 1, x.nonperiodic + 2);
        } else if (key == "FNDS") {
            return convall(blankwords(line), 1, &xf_.newsymopt, &xf_.findsymtol) == 2;
        } else if (key == "ATOM") {
            return atom(line);
        } else if (key == "SPCA") {
            PowderSettings& p = pow_;
            return keyed(line, &p.thetamax, &p.vscale, &p.fwhm, &p.linewid, &p.tthmax, &p.tthmin,
                         &pre_.prangle, &pre_.prifac);
        } else if (key == "SPCB") {
            PowderSettings& p = pow_;
            return keyed(line, &p.xlambda, &p.imax, &p.betaint, &p.defb, &pre_.prfact, &pre_.prfilm,
                         &pre_.prlam);
        } else if (key == "SPCC") {
            PowderSettings& p = pow_;
            PrecessionSettings& r = pre_;
            if (!keyed(line, &p.powout, &p.powgraph, &p.anode, &p.radkind, &r.prgrid, r.praxis,
                       r.praxis + 1, r.praxis + 2, &r.prlevel, &r.prfitwin))
                return false;
            // The two in-plane precession axes must be two of a, b and c; the
            // normal is the third (files of earlier versions stored 0 there).
            r.praxis[2] = 3 - r.praxis[0] - r.praxis[1];
            return praxesvalid(r.praxis);
        } else if (key == "SPCD") {
            return keyed(line, &pre_.lastpat, &pre_.prrad, &pre_.prgrid);
        }
        return true;
    }

    // An ATOM line with its three value lines and its occupant lines.
    bool atom(const std::string& line) {
        AtomSite a{};
        if (convall(blankwords(line), 1, text(a.label), &a.type, &a.nocc, &a.tftype, text(a.typesym),
                    &a.hasvec) < 1)
            return false;
        if (a.nocc < 0 || a.nocc > kMaxOcc) return false;
        // A type symbol written as "*" was empty.
        if (std::strcmp(a.typesym, "*") == 0) a.typesym[0] = '\0';
        std::string v;
        auto values = [&](auto... d) {
            if (!getline(f_, v)) {
                v.clear();
                return false;
            }
            return convall(blankwords(v), 0, d...) >= 2;
        };
        if (!values(a.xyz, a.xyz + 1, a.xyz + 2, &a.tfiso, &a.veclen) ||
            !values(a.tfaniso, a.tfaniso + 1, a.tfaniso + 2, a.tfaniso + 3, a.tfaniso + 4,
                    a.tfaniso + 5) ||
            !values(a.vec, a.vec + 1, a.vec + 2))
            return failat(v);
        for (int k = 0; k < a.nocc; ++k) {
            SiteOccupant& o = a.occ[k];
            if (!getline(f_, v)) return failat(std::string());
            std::vector<std::string> w = blankwords(v);
            if (w.empty() || w[0] != "SUBA" ||
                convall(w, 1, text(o.label), &o.orig, &o.type, &o.sof, &o.charge, text(o.element),
                        &o.scatno) < 1)
                return failat(v);
            // An element written as "*" was empty.
            if (std::strcmp(o.element, "*") == 0) o.element[0] = '\0';
            // Tritium and deuterium are typed 98 and 99 in files of earlier
            // versions, which are Cf and Es now: their element says which.
            if ((o.type == 98 || o.type == 99) && namedelement(o.element) >= kTritium) {
                o.type = namedelement(o.element);
                if (k == 0) a.type = o.type;
            }
        }
        a.occ[0].scatno = typescatno(a.type);
        if (a.occ[0].sof == 0) a.occ[0].sof = 1;
        copytext(a.occ[0].label, a.label);
        try {
            d_.inat[0].push_back(a);
        } catch (const std::exception&) {
            msgbox("New allocation for input atoms failed", "Message");
            shown_ = true;
            return false;
        }
        return true;
    }

    // A failure inside an atom, reported at the line where it was found.
    bool failat(const std::string& line) {
        shown_ = true;
        // A read that failed is said by the caller, with the file's name.
        if (std::ferror(f_)) return false;
        return fail(line);
    }

    std::FILE* f_;
    Document& d_;
    TransformSettings& xf_;
    PowderSettings& pow_;
    PrecessionSettings& pre_;
    bool shown_ = false;
};

}  // namespace

int tfkindof(const Document& d, int set) {
    if (d.tfkind != 0) return d.tfkind;
    bool iso = false, ani = false;
    const AtomSite* a = d.inat[set == 0 ? 0 : 1].data();
    int n = d.natoms(set == 0 ? 0 : 1);
    for (int i = 0; a && i < n; ++i) {
        int t = a[i].tftype;
        if (t == TfIsoB || t == TfIsoRms || t == TfIsoU) iso = true;
        else if (anisotropic(t)) ani = true;
    }
    return iso && ani ? 3 : ani ? 2 : iso ? 1 : 0;
}

int tfuformof(const Document& d, int set) {
    if (d.tfkind != 0) return d.tfuform;
    const AtomSite* a = d.inat[set == 0 ? 0 : 1].data();
    int n = d.natoms(set == 0 ? 0 : 1);
    for (int i = 0; a && i < n; ++i) {
        int t = a[i].tftype;
        if (t >= 0) return t == 8 || t == 9 || t == 10 ? 1 : 0;
    }
    return 0;
}


void orstar(char* field, std::size_t n, const char* text) {
    if (n == 0) return;
    std::string t = trim(text ? text : "");
    for (char& c : t)
        if (isblankc(c)) c = '_';
    copytext(field, n, t.empty() ? "*" : t.c_str());
}

bool writedata(const char* path, const Document& d, const TransformSettings& xf,
               const PowderSettings& pow, const PrecessionSettings& pre, FileStamp* stamp) {
    SaveFile out(path);
    std::FILE* f = out.stream();
    if (!f) {
        msgbox(savefailed("File open for write failed"), "Message");
        return false;
    }
    writelines(f, d, xf, pow, pre);
    if (!out.commit()) {
        msgbox(savefailed("File write failed"), "Message");
        return false;
    }
    if (stamp) *stamp = out.stamp();
    return true;
}

bool wrdata() {
    DocumentState& st = doc.state;
    // Another program, or another window of this one, may have written the
    // file since this document read or saved it: it is replaced only when the
    // user says so.
    if (changedsince(st.stamp, st.filepath) &&
        askbox(std::string("The file ") + st.filepath +
                   " has changed on disk since this document was opened or last saved: another program, or "
                   "another window of this one, wrote it. Saving replaces what it holds now with this document.\n"
                   "Replace it?",
               "", Buttons::YesNo, MsgIcon::Warning) != Answer::Yes)
        return false;
    FileStamp saved;
    if (!writedata(st.filepath, doc, xfsettings, powsettings, presettings, &saved)) return false;
    st.stamp = saved;
    return true;
}

namespace {

// Reads the data file at path into d, an empty document, and the settings
// records, which hold the program's settings for what the file does not set.
// False after a message, d and the records then half read.
bool readdata(const char* path, Document& d, TransformSettings& xf, PowderSettings& pow,
              PrecessionSettings& pre, FileStamp& stamp) {
    clearlongline();
    errno = 0;
    std::FILE* f = path && *path ? opentext(path) : nullptr;
    if (!f) {
        msgbox(path && *path ? fileopenfailed(path, errno) : std::string("File open failed"), "Message");
        return false;
    }
    // The file as it is read, for the save that replaces it later.
    stamp = filestamp(::fileno(f), path);
    // A read of the file that failed is said with the file's name, whatever
    // was read of it before (a line too long was said by the stream).
    auto cut = [&] {
        std::fclose(f);
        if (!longline()) msgbox(filereadfailed(path), "Message");
        return false;
    };
    // A save into the file that was cut off may have left it part new.
    saynewercopy(path);
    Reader rd(f, d, xf, pow, pre);
    std::string line;
    const bool first = getline(f, line);
    if (std::ferror(f)) return cut();
    if (!first) {
        std::fclose(f);
        return rd.fail(std::string());
    }
    if (line.compare(0, 7, "TESSARO") != 0) {
        std::fclose(f);
        msgbox("Not a valid TESSARO file", "Message");
        return false;
    }
    const bool second = getline(f, line);
    if (std::ferror(f)) return cut();
    if (!second) {
        std::fclose(f);
        return rd.fail(std::string());
    }
    if (line.size() > kTitleMax) line.resize(kTitleMax);
    d.title = trim(line).c_str();
    d.inpfields = FieldsUnread;
    xf.xfmode = 2;
    bool read = rd.lines();
    if (std::ferror(f)) return cut();
    std::fclose(f);
    // A line beyond the length cap ended the reading (after its message).
    if (!read || longline()) return false;

    if (rd.natoms != d.natoms(0)) msgbox("Discrepancy in number of input atoms", "Message");
    static const char* const kSetNames[2] = {"old crystal", "new crystal"};
    for (int s = 0; s < 2; ++s) {
        if (rd.nsetlines[s] != d.xtal[s].nsymline) {
            msgbox(std::string("Discrepancy in number of symmetry operators - ") + kSetNames[s],
                   "Message");
            d.xtal[s].nsymline = rd.nsetlines[s];
        }
    }
    if (!rd.versionseen) {
        msgbox("Not a valid TESSARO file", "Message");
        return false;
    }
    axesfromcell(d.xtal[d.iset]);
    d.xtal[0].matvalid = 0;
    d.xtal[1].matvalid = 0;
    return true;
}

}  // namespace

bool rddata(const char* path) {
    // The file is read into a fresh document; the settings records start as
    // the program has them, for the fields a file does not carry.
    auto fresh = std::make_unique<Document>();
    TransformSettings xf = xfsettings;
    PowderSettings pow = powsettings;
    PrecessionSettings pre = presettings;
    FileStamp stamp;
    if (!readdata(path, *fresh, xf, pow, pre, stamp)) return false;
    // The open document (its atoms, transformed data and cell positions) goes
    // with `fresh`; its file's names and folders stay for the command to set,
    // beside the file as it was read.
    fresh->state = std::move(doc.state);
    doc.swap(*fresh);
    doc.state.stamp = stamp;
    xfsettings = xf;
    powsettings = pow;
    presettings = pre;
    fontdefaults(&diffont, false);
    return true;
}

int getdata() {
    char path[256];
    if (!getfname(doc.state, 0, "Open a TESSARO Data File", "vxo", "TESSARO data files", path)) return 0;
    if (!rddata(path)) return 0;
    std::filesystem::path p(path);
    std::string folder = p.parent_path().string();
    DocumentState& st = doc.state;
    st.modified = false;
    st.savedir = folder;
    st.curfile = p.filename().string();
    copytext(st.filepath, path);
    copytext(st.datadir, folder.c_str());
    return 1;
}
