// The CCDC FDAT reader: fixed-column records of 80 characters, each entry led
// by a record beginning with "#", read through the Fortran-FORMAT reader. An
// entry gives its reference code, crystal system, cell, space group, symmetry
// operators and atoms; the user picks one entry of several.
#include "formats/fdat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/build.h"    // addsymmat, adddataset
#include "core/xtal.h"
#include "core/textcursor.h"
#include "formats/fortran.h"
#include "formats/importkit.h"  // NoNumberNote, nonumbertext
#include "formats/readrecord.h"
#include "core/textutil.h"  // copytext, squeeze

namespace {

// The entries' names go to names; the position of each entry record is
// returned. Entries beyond the chooser's room are left out, said once.
std::vector<long> scanentries(FortranUnit& unit, DataSetNames& names, ReadRecord& out) {
    std::vector<long> starts;
    TextCursor& in = *futext(unit);
    char line[80];
    for (;;) {
        long pos = in.tell();
        if (!in.line(line, sizeof line)) break;
        if (line[0] != '#') continue;
        char name[10] = "";
        std::strncpy(name, line, 9);
        name[0] = ' ';
        for (char& c : name)
            if (c == '\n' || c == '\r') c = 0;
        if (int(starts.size()) + 1 > maxdsets) {
            out.note("More than 100 data sets: remainder ignored", "Message");
            break;
        }
        adddataset(names, name, int(starts.size()) + 1);
        starts.push_back(pos);
    }
    return starts;
}

bool failed(const FortranUnit& unit, int section, ReadRecord& out) {
    if (fuerr(unit) == kFuOk) return false;
    out.note("Read failed for FDAT file (" + std::to_string(section) + ")", section == 6 ? "Message" : "Error");
    return true;
}

// Text with leading and trailing blanks removed, into the field dst.
template <std::size_t N>
void trimmed(char (&dst)[N], const char* text) {
    char buf[80];
    copytext(buf, text);
    squeeze(buf, true, true, false, sizeof buf);
    copytext(dst, buf);
}

// Axes from the crystal-system code of the entry record.
void axesof(int code, ImportHeader& h) {
    const char* s = h.hmsymbol;
    h.rhombaxes = 1;
    switch (code) {
    case 1:
    case 2:
    case 3: h.axestype = code; break;
    case 4: h.axestype = AxesTetragonal; break;
    case 5: {
        char c = s[0] == '-' ? s[1] : s[0];
        h.axestype = c == '3' ? AxesTrigonal : c == '6' ? AxesHexagonal : AxesTetragonal;
        break;
    }
    case 6: h.axestype = AxesCubic; break;
    case 7: {
        h.axestype = AxesTrigonal;
        std::size_t n = std::strlen(s);
        if (n && (s[n - 1] == 'r' || s[n - 1] == 'R')) h.rhombaxes = 2;
        break;
    }
    default: h.rhombaxes = 0; break;
    }
}

// The monoclinic unique axis from the symbol after its lattice letter
// ("P1121" c, "P121" b, "P2111" a).
int uniqueaxisof(const char* symbol) {
    const char* s = symbol[0] ? symbol + 1 : symbol;
    if (std::strncmp(s, "11", 2) == 0) return 2;
    if (s[0] == '1') return 0;
    int n = int(std::strlen(s));
    for (int i = 7; i >= 1; --i)
        if (i + 1 < n && std::strncmp(s + i, "11", 2) == 0) return 1;
    return 0;
}

// Reads the entry at the unit's position into the record's header and
// structure; false after its message.
bool readentry(FortranUnit& unit, ReadRecord& out, const ImportOptions& opts) {
    Document& d = out.structure;
    ImportHeader& h = out.header;
    char hash[2] = "", code[9] = "";
    std::int32_t system[2] = {}, unused6 = 0, counts[11] = {}, flags[22] = {}, unused2 = 0;
    furead(unit, "(1a,a8,2i1,i6,6x,11i3,22i1,i2)", "%s %s %Ad %d %Ad %Ad %d", hash, code, 2, fuarray(system),
           &unused6, 11, fuarray(counts), 22, fuarray(flags), &unused2);
    if (failed(unit, 1, out)) return false;
    trimmed(h.title, code);
    h.acentric = flags[3] - 1;
    int textchars = 0;
    for (int k = 1; k <= 4; ++k) textchars += counts[k];
    const int nsym = counts[5], npairs = counts[6], ntaken = counts[7], nfurther = counts[8];
    if (!allocinat(out, (ntaken > 0 ? ntaken : 0) + 10)) return false;

    if (flags[0] != 0) {
        std::int32_t v[6] = {}, dec[6] = {}, sd[6] = {}, unused[2] = {}, sg = 0;
        char symbol[9] = "";
        furead(unit, "(6i6,6i1,6i2,2i3,i3,a8)", "%Ad %Ad %Ad %Ad %d %s", 6, fuarray(v), 6, fuarray(dec), 6,
               fuarray(sd), 2, fuarray(unused), &sg, symbol);
        // A cell value that is no whole number refuses the entry naming it.
        if (fuerr(unit) > 0 && fuerr(unit) != kFuEnd) {
            int at = 0, width = 0;
            const int k = fubadfield(unit.record, "(6i6,6i1,6i2,2i3,i3,a8)", &at, &width);
            static const char* const kCell[] = {"a", "b", "c", "alpha", "beta", "gamma"};
            if (k >= 0 && k < 6) {
                std::string text(unit.record + at, std::size_t(std::min(width, int(std::strlen(unit.record)) - at)));
                text.erase(0, text.find_first_not_of(' '));
                out.note(nonumbertext(kCell[k], text), "Error");
                return false;
            }
        }
        if (failed(unit, 2, out)) return false;
        for (int k = 0; k < 6; ++k) {
            double value = v[k];
            for (int d = 0; d < dec[k]; ++d) value /= 10;
            h.cell[k] = value;
        }
        h.cellfound = true;
        h.sgnumber = sg;
        trimmed(h.hmsymbol, symbol);
        axesof(system[0], h);
    }

    if (textchars > 0) {
        for (int k = 0; k < textchars; ++k) {
            if (k % 80 == 0) furead(unit, "(80a1)", "");
            char c[2];
            if (fuerr(unit) == kFuOk) fumore(unit, "%s", c);
            if (failed(unit, 3, out)) return false;
        }
    }

    if (h.sgnumber != 0 || h.hmsymbol[0]) {
        static const char kOps[] = "(5(3i1,i2,3i1,i2,3i1,i2),5x)";
        for (int k = 0; k < nsym && fuerr(unit) == kFuOk; ++k) {
            if (k % 5 == 0 && furead(unit, kOps, "") == 0) break;
            std::int32_t e[12] = {};
            fumore(unit, "%Ad", 12, fuarray(e));
            if (fuerr(unit) != kFuOk) {
                // The operator and its value that is no whole number are named.
                int at = 0, width = 0;
                const int field = fuerr(unit) == kFuEnd ? -1 : fubadfield(unit.record, kOps, &at, &width);
                if (field >= 0) {
                    std::string text(unit.record + at,
                                     std::size_t(std::max(0, std::min(width, int(std::strlen(unit.record)) - at))));
                    text.erase(0, text.find_first_not_of(' '));
                    out.note("Symmetry operator " + std::to_string(k / 5 * 5 + field / 12 + 1) + ": '" + text +
                                 "' is no whole number - file not imported",
                             "Error");
                    return false;
                }
                break;
            }
            double m[3][4];
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) m[r][c] = e[r * 4 + c] - 1;
                m[r][3] = e[r * 4 + 3] / 12.0;
            }
            if (!addsymmat(d.xtal[d.iset], m)) {
                out.note("Symmetry operator " + std::to_string(k + 1) + " is none (" + symmattext(m) +
                             ") - file not imported",
                         "Error");
                return false;
            }
            h.hasops = true;
        }
        if (failed(unit, 4, out)) return false;
    }

    for (int k = 0; k < npairs && fuerr(unit) == kFuOk; k += 16) furead(unit, "(16(a2,i3))", "");
    if (failed(unit, 5, out)) return false;

    // A coordinate that is no whole number leaves its atom out, said once;
    // the other atoms of its record are read.
    NoNumberNote leftout;
    for (int k = 0; k < ntaken + nfurther; ++k) {
        if (k % 3 == 0) furead(unit, "(a5,3i7,1x,a5,3i7,1x,a5,3i7)", "");
        // This atom's fields: 27 columns from the record's start for each
        // atom before it.
        const int j = k % 3;
        const std::string record(unit.record);
        const int bad = fuerr(unit) == kFuOk && record.size() > std::size_t(27 * j)
                            ? fubadfield(record.c_str() + 27 * j, "(a5,3i7)")
                            : -1;
        char label[6] = "";
        std::int32_t xyz[3] = {};
        if (fuerr(unit) == kFuOk) {
            fumore(unit, "%s %Ad", label, 3, fuarray(xyz));
            if (bad >= 0) unit.error = kFuOk;
        }
        if (failed(unit, 6, out)) return false;
        if (k >= ntaken) continue;
        AtomSite atom{};
        int n = 0;
        for (char c : label)
            if (c && c != ' ') atom.label[n++] = c;
        if (bad >= 0) {
            static const char* const kXyz[] = {"x", "y", "z"};
            std::string text = record.substr(std::min(record.size(), std::size_t(27 * j + 5 + 7 * bad)), 7);
            text.erase(0, text.find_first_not_of(' '));
            leftout.add(atom.label, kXyz[bad], text);
            continue;
        }
        copytext(atom.occ[0].label, atom.label);
        atom.nocc = 1;
        atom.tftype = TfNone;
        atom.occ[0].sof = 1;
        for (int i = 0; i < 3; ++i) {
            double v = xyz[i] / 100000.0;
            if (v > 1) v -= 1;
            else if (v < -1) v += 1;
            atom.xyz[i] = v;
        }
        addinat(out, atom, atom.label, "", opts);
    }
    if (!leftout.empty()) out.note(leftout.text(), "Message");
    return true;
}

}  // namespace

void readfdat(const ReadInput& in, ReadRecord& out) {
    // The unit belongs to this run: a run left at a question drops it.
    FortranUnit unit;
    unit.say = [&out](const std::string& text) { out.note(text, "Message"); };
    fuopentext(unit, in.text);

    DataSetNames names;
    const std::vector<long> starts = scanentries(unit, names, out);
    // The entry chosen of two or more, the only one, or the start.
    long start = 0;
    if (!out.choosestart(starts, names, start)) return out.refuse();
    futext(unit)->seek(start);

    ImportHeader& header = out.header;
    header.acentric = 1;
    if (!readentry(unit, out, in.options)) return out.refuse();
    fuclose(unit);
    if (header.axestype == AxesMonoclinic) header.uniqueaxis = uniqueaxisof(header.hmsymbol);
    copytext(header.lattice, "P");
    header.latcode = LatP;
}
