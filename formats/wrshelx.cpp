// The SHELX instruction file writer.
#include <cstring>
#include <string>
#include <vector>

#include "core/defs.h"        // degtorad
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/ui.h"
#include "formats/symgroup.h"  // symgroup: lattice number, centre, SYMM lines
#include "formats/writers.h"

namespace {

// U iso written for an atom without a temperature factor: the value SHELX
// itself gives a new atom.
constexpr double kDefaultUiso = 0.05;

// SHELX reads 80 columns: a longer line is continued with " =" and the rest on
// an indented line.
void shelxline(std::FILE* f, std::string line) {
    while (line.size() > 79) {
        std::size_t cut = line.rfind(' ', 77);
        if (cut == std::string::npos || cut == 0) break;
        std::fprintf(f, "%s =\n", line.substr(0, cut).c_str());
        line = "   " + line.substr(cut + 1);
    }
    std::fprintf(f, "%s\n", line.c_str());
}

std::string format(const char* fmt, double a, double b, double c) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

}  // namespace

bool wrshelx(Document& from, int set, const ExportOptions& opts) {
    std::FILE* f = openexport(from.state, "Write a SHELX (.ins) File", "ins", "SHELX (.ins) Files");
    if (!f) return false;
    CrystalDataSet& d = from.xtal[set];
    AtomSite* atoms = from.inat[set == 0 ? 0 : 1];
    const int n = from.natoms(set);

    reccell(from.xtal[set]);
    // The multiplicities must be those of this set and of the atoms as they are
    // now, so the cell is filled on every export.
    fillmults(from, set);
    // The lattice number, centre and SYMM lines come from the complete group,
    // so that a list that holds the centring translations or the inversion
    // written out is not completed a second time by the reader.
    const SymGroup group = symgroup(d);
    const int npos = group.ok ? int(group.ops.size()) : genpositions(d);
    const int latcode = group.ok ? group.latcode : d.latcode;
    // LATT's sign adds the inversion to the SYMM lines: only where the lines
    // leave it out (a list whose inversion cannot be left out is written
    // whole, with a negative LATT).
    const bool centric = group.ok ? group.inversionfactored : d.acentric == 0;

    std::fprintf(f, "TITL %s\n", from.title);
    const bool withtf = tfkindof(from, set) != 0;
    bool missingu = !withtf;
    for (int i = 0; atoms && i < n; ++i) missingu = missingu || atoms[i].tftype < 0;
    if (missingu)
        std::fprintf(f, "REM Atoms without a temperature factor are written with Uiso %.2f\n", kDefaultUiso);
    std::fprintf(f, "CELL 1.0 %f %f %f %f %f %f\n", d.cell[0], d.cell[1], d.cell[2],
                 d.cell[3] / degtorad, d.cell[4] / degtorad, d.cell[5] / degtorad);
    int latt;
    switch (latcode) {
        case LatA: latt = 5; break;
        case LatB: latt = 6; break;
        case LatC: latt = 7; break;
        case LatF: latt = 4; break;
        case LatI: latt = 2; break;
        case LatR: latt = 3; break;
        default: latt = 1; break;
    }
    std::fprintf(f, "LATT %d\n", centric ? latt : -latt);
    std::vector<std::string> ops;
    if (group.ok) {
        for (std::size_t i = 1; i < group.reps.size(); ++i) ops.push_back(optext(group, d, group.reps[i]));
    } else {
        for (int i = 1; i < d.nsymline && i < kMaxSym; ++i) ops.push_back(d.symline[i]);
    }
    for (std::string& op : ops) {
        for (char& c : op)
            if (c == ';') c = ' ';
        std::fprintf(f, "SYMM  %s\n", op.c_str());
    }

    const Answer sfac =
        askbox("Do you want to write an SFAC line, with new scattering numbers?", "", Buttons::YesNo);
    // Escape stops the export: no file, and the atoms keep their numbers.
    if (sfac == Answer::Cancel) {
        dropexport(f);
        return false;
    }
    if (sfac == Answer::Yes) {
        std::vector<std::string> symbols;
        for (int i = 0; atoms && i < n; ++i) {
            for (int k = 0; k < noccwritten(atoms[i], opts); ++k) {
                SiteOccupant& o = atoms[i].occ[k];
                std::size_t j = 0;
                while (j < symbols.size() && symbols[j] != o.element) ++j;
                if (j == symbols.size()) symbols.push_back(o.element);
                o.type = int(j) + 1;
            }
        }
        std::fprintf(f, "SFAC ");
        for (const std::string& s : symbols) {
            char w[16];
            orstar(w, s.c_str());
            std::fprintf(f, " %s", w);
        }
        std::fprintf(f, "\n");
    }

    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        bool iso = opts.tfmode == 2;
        TfValues tv;
        if (withtf) tv = tfconv(from.xtal[set], from.inat[set][i], iso ? TfIsoU : TfUTwice);
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            char lab[10];
            orstar(lab, o.label);
            // The occupancy relative to the general position; a set without
            // operator lines keeps the site occupancy.
            double occ = npos < 1 ? o.sof : a.mult * o.sof / npos;
            char head[128];
            // Six decimals keep the site occupancy within 1e-4 even for an
            // atom on a site of multiplicity 1 among 192 positions.
            std::snprintf(head, sizeof head, "%-6.6s %3d %8.6f %8.6f %8.6f %9.6f", lab, o.type,
                          a.xyz[0], a.xyz[1], a.xyz[2], occ);
            std::string line = head;
            if (!withtf || a.tftype < 0) {
                // Strict readers refuse an atom line without U; the remark line
                // says which value stands in for it.
                line += format(" %.2f", kDefaultUiso, 0, 0);
            } else {
                if (iso) {
                    line += format(" %f", tv.iso, 0, 0);
                } else {
                    line += format(" %f %f %f", tv.ani[0], tv.ani[1], tv.ani[2]);
                    line += format(" %f %f %f", tv.ani[5], tv.ani[4], tv.ani[3]);
                }
            }
            shelxline(f, line);
        }
    }
    // SHELX files end with the reflection-data format and END.
    std::fprintf(f, "HKLF 4\nEND\n");
    return closeexport(f);
}
