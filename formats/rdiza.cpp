// The reader of the zeolite framework data of the International Zeolite
// Association: title, material name, space group and cell, then the atoms.
#include "formats/rdwien.h"
#include "core/textutil.h"  // copytext

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/build.h"    // resetset
#include "core/xtal.h"
#include "core/textcursor.h"
#include "formats/importkit.h"  // centricp1, nonumbertext, missingtext, NoNumberNote
#include "formats/readrecord.h"
#include "formats/textlines.h"

namespace {

// The next line of in that is not empty, without its line end; false at the end.
bool nonempty(TextCursor& in, std::string& out) {
    char buf[128];
    while (in.line(buf, sizeof buf)) {
        out.assign(buf, strnlen(buf, sizeof buf));
        if (!out.empty() && out.back() == '\n') out.pop_back();
        if (!out.empty()) return true;
    }
    return false;
}

// Fields 3, 7 and 11 of line into v; false, with the note error in out,
// when the line holds none. A value that is missing, or there and no number
// ("1/4", "nan"), is never read as one: the first such value's name from
// names and its text ("" when missing) go to bad, and missing says which.
bool threevalues(const std::string& line, double* v, const char* error, const char* const* names,
                 std::pair<std::string, std::string>& bad, bool& missing, ReadRecord& out) {
    std::vector<std::string> f = blankwords(line);
    if (f.empty()) {
        out.note(error, "Error");
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        std::size_t i = std::size_t(2 + 4 * k);
        v[k] = 0;
        if (!bad.first.empty() || missing) continue;
        if (i >= f.size()) {
            bad = {names[k], ""};
            missing = true;
        } else if (!wholenumber(f[i], v[k])) {
            bad = {names[k], f[i]};
        }
    }
    return true;
}

}  // namespace

void readiza(const ReadInput& input, ReadRecord& out) {
    TextCursor in(input.text);
    Document& d = out.structure;
    // The identity as the one operator line; the symbol gives the group.
    resetset(d, 2);
    out.useops = true;
    if (!allocinat(out, 20)) return out.refuse();
    ImportHeader& h = out.header;
    h = centricp1();
    h.cellfound = true;
    for (int k = 0; k < 3; ++k) {
        h.cell[k] = 1;
        h.cell[k + 3] = 90;
    }

    std::string title, line;
    std::pair<std::string, std::string> badcell;  // a cell value that is no number: its name and text
    bool cellmissing = false;                    // or that is missing
    bool first = true, atoms = false;
    while (!atoms) {
        if (!nonempty(in, line)) {
            out.note("End of file or read error", "Error");
            break;
        }
        if (first) {
            title = line.substr(0, 75);
            first = false;
        } else if (startsnocase(line, "Material name:")) {
            title += '-';
            if (line.size() > 15) title += line.substr(15, 60);
        } else if (startsnocase(line, "Crystal data:")) {
            std::vector<std::string> f = blankwords(line);
            if (f.empty()) out.note("Error reading Space Group line", "Error");
            h.hallsymbol[0] = 0;
            if (f.size() >= 5) copytext(h.hmsymbol, f[4].c_str());
            // Without the seventh field there is no number.
            if (f.size() >= 7) {
                std::string number = f[6].substr(0, f[6].size() - 1);
                copytext(h.sgnumtext, number.c_str());
                h.sgnumber = roundwithin(leadingnumber(number), 0, 1000);
            } else {
                h.sgnumtext[0] = 0;
                h.sgnumber = 0;
            }
            if (!nonempty(in, line)) {
                out.note("a, b, c line not found", "Error");
                continue;
            }
            static const char* const kEdges[] = {"a", "b", "c"}, *const kAngles[] = {"alpha", "beta", "gamma"};
            threevalues(line, h.cell, "Error reading a, b, c line", kEdges, badcell, cellmissing, out);
            if (!nonempty(in, line)) {
                out.note("alpha, beta, gamma line not found", "Error");
                continue;
            }
            threevalues(line, h.cell + 3, "Error reading alpha, beta, gamma line", kAngles, badcell, cellmissing, out);
        } else if (startsnocase(line, "Atomic coordinates")) {
            atoms = true;
        }
    }
    if (!badcell.first.empty()) {
        out.note(cellmissing ? missingtext(badcell.first) : nonumbertext(badcell.first, badcell.second), "Error");
        return out.refuse();
    }
    copytext(h.title, title.substr(0, 79).c_str());
    NoNumberNote leftout;
    while (atoms && nonempty(in, line)) {
        std::vector<std::string> f = blankwords(line);
        const std::size_t given = f.size();
        f.resize(7);
        AtomSite a{};
        a.tftype = TfIsoB;
        a.nocc = 1;
        copytext(a.label, f[0].c_str());
        copytext(a.occ[0].label, a.label);
        // x, y, z, the occupancy and B: one that is missing or no number
        // leaves the atom out, with a note, rather than put it at 0 (an
        // occupancy below zero is none).
        static const char* const kItems[] = {"label", "element", "x", "y", "z", "occupancy", "B"};
        double v[7] = {};
        bool whole = true;
        for (std::size_t k = 2; k < 7 && whole; ++k) {
            if (k >= given) {
                leftout.missing(a.label, kItems[k]);
                whole = false;
            } else if (!wholenumber(f[k], v[k])) {
                leftout.add(a.label, kItems[k], f[k]);
                whole = false;
            } else if (k == 5 && v[k] < 0) {
                leftout.refuse(a.label, kItems[k], f[k], "is negative");
                whole = false;
            }
        }
        if (!whole) continue;
        for (int k = 0; k < 3; ++k) a.xyz[k] = v[2 + k];
        a.occ[0].sof = v[5];
        a.tfiso = a.tfaniso[0] = v[6];
        if (!addinat(out, a, a.label, f[1].substr(0, 3).c_str(), input.options)) return out.refuse();
    }
    if (!leftout.empty()) out.note(leftout.text(), "Message");
}
