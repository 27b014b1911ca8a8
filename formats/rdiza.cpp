// The reader of the zeolite framework data of the International Zeolite
// Association: title, material name, space group and cell, then the atoms.
#include "formats/rdwien.h"
#include "core/textutil.h"  // copytext

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/build.h"    // resetset, allocinat, addinat
#include "core/xtal.h"
#include "core/textcursor.h"
#include "formats/importkit.h"  // centricp1, nonumbertext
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

// Fields 3, 7 and 11 of line into v (those missing 0); false, with the note
// error in out, when the line holds none. A value that is there and is no
// number ("1/4", "nan") is never read as one: the first such value's name
// from names and its text go to bad.
bool threevalues(const std::string& line, double* v, const char* error, const char* const* names,
                 std::pair<std::string, std::string>& bad, ReadRecord& out) {
    std::vector<std::string> f = blankwords(line);
    if (f.empty()) {
        out.note(error, "Error");
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        std::size_t i = std::size_t(2 + 4 * k);
        v[k] = 0;
        if (i < f.size() && !wholenumber(f[i], v[k]) && bad.first.empty()) bad = {names[k], f[i]};
    }
    return true;
}

// Labels as a note names them: all, or the first ones and "...".
std::string listof(const std::vector<std::string>& labels, int count) {
    std::string text;
    for (std::size_t i = 0; i < labels.size(); ++i) text += (i ? ", " : "") + labels[i];
    if (std::size_t(count) > labels.size()) text += ", ...";
    return text;
}

}  // namespace

void readiza(const ReadInput& input, ReadRecord& out) {
    TextCursor in(input.text);
    Document& d = out.structure;
    // The identity as the one operator line; the symbol gives the group.
    resetset(d, 2);
    out.useops = true;
    if (!allocinat(d, 20)) return out.refuse();
    ImportHeader& h = out.header;
    h = centricp1();
    h.cellfound = true;
    for (int k = 0; k < 3; ++k) {
        h.cell[k] = 1;
        h.cell[k + 3] = 90;
    }

    std::string title, line;
    std::pair<std::string, std::string> badcell;  // a cell value that is no number: its name and text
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
            threevalues(line, h.cell, "Error reading a, b, c line", kEdges, badcell, out);
            if (!nonempty(in, line)) {
                out.note("alpha, beta, gamma line not found", "Error");
                continue;
            }
            threevalues(line, h.cell + 3, "Error reading alpha, beta, gamma line", kAngles, badcell, out);
        } else if (startsnocase(line, "Atomic coordinates")) {
            atoms = true;
        }
    }
    if (!badcell.first.empty()) {
        out.note(nonumbertext(badcell.first, badcell.second), "Error");
        return out.refuse();
    }
    copytext(h.title, title.substr(0, 79).c_str());
    std::vector<std::string> leftout;
    int nleft = 0;
    while (atoms && nonempty(in, line)) {
        std::vector<std::string> f = blankwords(line);
        f.resize(7);
        AtomSite a{};
        a.tftype = TfIsoB;
        a.tfiso = a.tfaniso[0] = leadingnumber(f[6]);
        a.nocc = 1;
        copytext(a.label, f[0].c_str());
        copytext(a.occ[0].label, a.label);
        // Coordinates and an occupancy that are no numbers leave the atom
        // out, with a note, rather than put it at 0.
        bool whole = wholenumber(f[5], a.occ[0].sof);
        for (int k = 0; k < 3; ++k) whole = wholenumber(f[std::size_t(2 + k)], a.xyz[k]) && whole;
        if (!whole) {
            if (leftout.size() < 10) leftout.push_back(a.label);
            ++nleft;
            continue;
        }
        if (!addinat(d, a, a.label, f[1].substr(0, 3).c_str(), input.options)) return out.refuse();
    }
    if (nleft > 0)
        out.note(std::to_string(nleft) + (nleft == 1 ? " atom" : " atoms") +
                     " without numbers for their coordinates or occupancy not imported: " + listof(leftout, nleft),
                 "Message");
}
