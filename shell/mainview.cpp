#include "shell/mainview.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/build.h"       // assignsg
#include "core/document.h"    // docstate
#include "core/transform_settings.h"  // xfsettings
#include "core/defs.h"        // degtorad
#include "core/helpers.h"     // malgen, copytext
#include "core/tempfactor.h"  // tfconv
#include "core/ui.h"
#include "core/xtal.h"
#include "core/textutil.h"  // copytext

namespace {

bool inrange(int i) { return i >= 0 && i < natoms(0); }

std::string format(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

std::string atomrow(int i) {
    if (!inrange(i)) return {};
    const AtomSite& a = inat[0][i];
    const AtomList& shown = inat[iset == 1 ? 1 : 0];
    const TfValues tv = tfconv(xtal[iset], std::size_t(i) < shown.size() ? shown[std::size_t(i)] : AtomSite{}, 6);
    double beq = tv.type >= 0 ? tv.iso : 0.0;
    double sof = 0;
    int nocc = a.nocc < 0 ? 0 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
    for (int k = 0; k < nocc; ++k) sof += a.occ[k].sof;
    char label[sizeof a.label + 1];
    copytext(label, a.label);
    return format(" %5d %-6s %3d %9.5f %9.5f %9.5f  %5.2f  %5.2f  %3d", i + 1, label, a.type,
                  a.xyz[0], a.xyz[1], a.xyz[2], beq, sof, a.nocc);
}

std::string tfdetail(int i) {
    if (!inrange(i)) return {};
    const AtomSite& a = inat[0][i];
    const double* b = a.tfaniso;
    auto six = [&](const char* what) {
        return format("ORTEP %d, %s = %f %f %f %f %f %f", a.tftype, what, b[0], b[1], b[2], b[3],
                      b[4], b[5]);
    };
    switch (a.tftype) {
    case TfBetaTwice: case TfBetaOnce: case TfBetaBase2Twice: case TfBetaBase2Once: return six("beta's");
    case TfBTwice: case TfBOnce: return six("B's");
    case TfIsoB: return format("ORTEP 6, Biso = %f", a.tfiso);
    case TfIsoRms: return format("ORTEP 7, mu = %f", a.tfiso);
    case TfUTwice: case TfUOnce: return six("U's");
    case TfIsoU: return format("ORTEP 10, Uiso = %f", a.tfiso);
    default:
        // Types above 10 are not ORTEP types: shown as what they are.
        return a.tftype < 0 ? "No temperature factor" : format("ORTEP %d", a.tftype);
    }
}

std::string vecdetail(int i) {
    if (!inrange(i)) return {};
    const AtomSite& a = inat[0][i];
    if (!a.hasvec) return "No vector";
    return format("Vector:  %g   %g   %g    Length: %f ", a.vec[0], a.vec[1], a.vec[2], a.veclen);
}

std::string symlabel() {
    const CrystalDataSet& d = xtal[0];
    char hm[sizeof d.hmsymbol + 1];
    copytext(hm, d.hmsymbol);
    if (d.symkind == SymFromSymbol) return format("Symmetry - Space group: %s", hm);
    if (d.symkind == SymCustom) return format("Symmetry - Custom: %s", hm);
    return {};
}

int clampatom(int i) {
    if (natoms(0) <= 0) return -1;
    return i < 0 ? 0 : i >= natoms(0) ? natoms(0) - 1 : i;
}

namespace {

// The length of the UTF-8 sequence that starts at s[i]: 1 for ASCII, 2 to 4
// for a whole sequence of a character, 0 for a byte that starts none (a stray
// continuation byte, a cut or overlong sequence, a surrogate).
std::size_t utf8seq(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned long cp;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// True when s[i..] is the start of a character that a cut to a byte count
// left unfinished: a lead byte followed only by continuation bytes, fewer
// than it needs. A lone lead byte ends a cut title only where the readers'
// limits cut (69 bytes and more); in a shorter one it is a Latin-1 letter
// ("Caf\xe9").
bool cutsequence(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len <= s.size()) return false;
    for (std::size_t k = i + 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    return i + 1 < s.size() || s.size() >= 69;
}

}  // namespace

std::string showntitle(const char* held) {
    const std::string s = held ? held : "";
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = utf8seq(s, i)) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        if (cutsequence(s, i)) break;
        // A byte of another character set: the Latin-1 letter of its value.
        const unsigned char c = static_cast<unsigned char>(s[i++]);
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

void storetitle(const std::string& text) {
    std::string t = showntitle(text.c_str());
    for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
    // 79 bytes and the end, never part of a character.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t n = utf8seq(t, i);
        if (i + n > 79) break;
        i += n;
        keep = i;
    }
    t.resize(keep);
    title = t.c_str();
}

void newstructure() {
    iset = 0;
    CrystalDataSet& d = xtal[0];
    d.axestype = AxesUnitCartesian;
    for (int k = 0; k < 3; ++k) {
        d.cell[k] = 1.0;
        d.cell[3 + k] = 90.0 * degtorad;
        d.nonperiodic[k] = 1;
    }
    copytext(d.hmsymbol, "P1");
    copytext(d.pgsymbol, "1");
    copytext(d.pgschoen, "C1");
    d.latcode = LatP;
    copytext(d.lattice, "P");
    d.acentric = 1;
    copytext(d.symline[0], "X,Y,Z;");
    d.nsymline = 1;
    d.matvalid = 0;
    title.clear();
}

bool newatoms() {
    try {
        AtomList fresh;
        fresh.reserve(40);
        fresh.emplace_back();
        fresh.back().tftype = TfNone;
        inat[0] = std::move(fresh);
    } catch (const std::bad_alloc&) {
        msgbox("** Failure of malloc in malgen()", "Message");
        return false;
    }
    return true;
}

int appendatom() {
    try {
        inat[0].emplace_back();
    } catch (const std::bad_alloc&) {
        msgbox("New allocation for input atoms failed", "Message");
        return -1;
    }
    inat[0].back().tftype = TfNone;
    return natoms(0) - 1;
}

bool deleteatom(int i) {
    if (!inrange(i)) return false;
    inat[0].erase(inat[0].begin() + i);
    return true;
}

bool newtoold() {
    AtomList atoms;
    try {
        atoms = inat[1];
    } catch (const std::bad_alloc&) {
        msgbox("** Failure of reallocation in malgen()", "Message");
        return false;
    }
    xtal[1].axestype = AxesTriclinic;
    xtal[0] = xtal[1];
    inat[0] = std::move(atoms);
    iset = 0;
    assignsg(xtal[0], xtal[0].symsource);
    return true;
}

void freshdocument() {
    Document fresh;
    fresh.state = std::move(docstate);
    // The old document is freed with `fresh`.
    doc.swap(fresh);
}

std::string documentcontent() {
    std::string out;
    auto add = [&out](const void* p, std::size_t n) {
        if (p && n) out.append(static_cast<const char*>(p), n);
    };
    const std::size_t titlebytes = title.size();
    add(&titlebytes, sizeof titlebytes);
    add(title.data(), title.size());
    add(carttext, sizeof carttext);
    add(xtal, sizeof xtal);
    for (const AtomList& atoms : inat) {
        const std::size_t n = atoms.size();
        add(&n, sizeof n);
        // Each atom's own fields, then its occupants (the further ones are
        // held apart from the record).
        for (const AtomSite& a : atoms) {
            add(&a, offsetof(AtomSite, occ));
            for (const SiteOccupant& o : a.occ) add(&o, sizeof o);
        }
    }
    add(&xfsettings, sizeof xfsettings);
    return out;
}

void markifchanged(const std::string& before) {
    if (documentcontent() != before) docstate.modified = true;
}
