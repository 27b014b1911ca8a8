// Imports each structure file named on the command line through the import
// entry point, as the command line does, with a user who answers every
// question with its first button (OK, Yes) and picks the data set asked for,
// and prints what the unit cell of data set 0 holds: per element, the sum of
// the occupancies over every position of the cell. cell_content.py compares
// these sums with what gemmi and cctbx make of the same files.
//
// Each argument is CODE:SET:PATH (the format code, the data set to choose when
// the file holds several, 1 for the first). The import options are the
// program's defaults (atom types from the labels where the file names no
// element), or with an argument --type before the files atom types from the
// type symbols; with --atoms each line ends with the input atoms' elements.
// One line per argument, fields separated by tabs:
//   path  set  ok  data-sets  input-atoms  cell-positions  El=sum,El=sum  set  messages  [atoms]
// where set is data set 0's cell (edges, angles in degrees), symbol and
// number of operator lines, messages every message and question, and atoms
// each input atom of data set 0 in order as its label, a unit separator (0x1f)
// and its element ("?" for none), the atoms separated by record separators
// (0x1e).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/cellexp.h"
#include "core/defs.h"
#include "core/elements.h"
#include "core/import_options.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "core/transform_settings.h"  // vecsym
#include "formats/import.h"
#include "shell/defaults.h"
#include "formats/tests/oracle/tableprogram.h"

namespace {


// One line of text: tabs and line ends become blanks.
std::string oneline(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

void importone(const char* arg, int typesource, bool atoms) {
    int code = 0, set = 1, used = 0;
    if (std::sscanf(arg, "%d:%d:%n", &code, &set, &used) < 2 || used == 0) {
        std::printf("%s\t0\t0\t0\t0\t0\t\tbad argument\n", arg);
        return;
    }
    const std::string path = arg + used;
    initdefs();
    setdefaults();
    doc = Document{};
    typsrc = typesource;
    DefaultUser user;
    user.set = set;
    UserInterface* previous = setui(&user);
    std::string imported;
    const bool ok = runimport(static_cast<FileFormat>(code), path, imported);
    std::map<std::string, double> content;
    int positions = 0;
    if (ok && natoms(0) > 0) {
        iset = 0;
        const ExpandedCell cell = countcell(doc, 0, vecsym != 0);
        positions = cell.count();
        for (const CellAtom& p : cell.sites) {
            const AtomSite& a = inat[0][p.source - 1];
            const int n = a.nocc < 1 ? 1 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
            for (int k = 0; k < n; ++k) content[elementof(a.occ[k])] += a.occ[k].sof;
        }
    }
    setui(previous);
    std::string sums;
    for (const auto& [el, sum] : content) {
        char v[64];
        std::snprintf(v, sizeof v, "%s=%.6f", el.c_str(), sum);
        if (!sums.empty()) sums += ',';
        sums += v;
    }
    std::string said;
    for (const std::string& s : user.said) {
        if (!said.empty()) said += " | ";
        said += oneline(s);
    }
    std::string listed;
    if (atoms && ok) {
        for (int i = 0; i < natoms(0); ++i) {
            if (i > 0) listed += '\x1e';
            listed += oneline(inat[0][i].label) + '\x1f' + elementof(inat[0][i].occ[0]);
        }
    }
    const CrystalDataSet& d = xtal[0];
    char dataset[160];
    std::snprintf(dataset, sizeof dataset, "%.4f %.4f %.4f %.3f %.3f %.3f '%s' %d", d.cell[0], d.cell[1],
                  d.cell[2], d.cell[3] * 180 / M_PI, d.cell[4] * 180 / M_PI, d.cell[5] * 180 / M_PI,
                  oneline(d.hmsymbol).c_str(), d.nsymline);
    std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s%s%s\n", oneline(path).c_str(), set, ok ? 1 : 0, shownsets.count,
                ok ? natoms(0) : 0, positions, sums.c_str(), ok ? dataset : "", said.c_str(), atoms ? "\t" : "",
                listed.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1, typesource = 0;
    bool atoms = false;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--type") == 0) typesource = 1;
        else if (std::strcmp(argv[first], "--atoms") == 0) atoms = true;
    }
    for (int i = first; i < argc; ++i) importone(argv[i], typesource, atoms);
    return 0;
}
