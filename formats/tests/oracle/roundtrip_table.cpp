// Writes each structure file named on the command line through every writer
// and reads each export back with the program's own reader, printing what the
// unit cell holds before and after: roundtrip_table.py compares the two and
// judges the exports with outside readers.
//
// Arguments: the folder for the exports, then K:CODE:SET:PATH per file (K a
// number that names the file's exports, the format code, the data set to
// choose, 1 for the first). Each file is imported as the command line imports
// it (formats_cellcontent's user: the first button of every question, the
// symmetry from the file's operator lines, each atom's element from its type
// symbol), and written with the default export options by each writer into
// K_<code>.<ext> in the folder; a FULLPROF phase block is also put into a whole
// control file (K_14_whole.pcr), which is what is read back. One JSON object a
// line per file:
//   {"arg": ..., "ok": bool, "said": [...], "original": CRYSTAL,
//    "exports": [{"code": n, "name": ..., "path": ..., "read": ..., "written": bool,
//                 "said": [...], "back": CRYSTAL or null, "backsaid": [...]}]}
// where CRYSTAL is {"cell": [a, b, c, alpha, beta, gamma], "nonperiodic": [..],
// "hm": ..., "ops": [[9 rotation entries, 3 translations in twelfths], ...] or
// null when the lines make no group, "sites": [[element, x, y, z, occupancy],
// ...]}: every occupant of every position of the cell.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/cellexp.h"
#include "core/defs.h"
#include "core/elements.h"
#include "core/import_options.h"
#include "core/transform_settings.h"  // vecsym, xfsettings
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/export.h"  // exportfile
#include "formats/formattable.h"
#include "formats/import.h"
#include "formats/options.h"
#include "formats/symgroup.h"
#include "shell/defaults.h"

namespace {

// A user who accepts every default: the first button of each question, the
// first data set, OK in any other dialog; the file chooser answers `path`.
class TableUser final : public UserInterface {
public:
    int set = 1;
    std::string path;
    std::vector<std::string> said;

    void message(const std::string& text, const std::string& caption, MsgIcon) override {
        said.push_back(caption + ": " + text);
    }
    Answer ask(const std::string& text, const std::string&, Buttons buttons, MsgIcon) override {
        said.push_back("? " + text);
        return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string& out) override {
        if (path.empty()) return false;
        out = path;
        return true;
    }
    int rundialog(const std::string& key) override { return key == "CIF_LIST" ? set : 1; }
};

std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c >= 0x80) {
            // Texts of files in any encoding: each byte as the character of
            // that code (the messages are compared by their ASCII parts).
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string jsonlist(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t k = 0; k < items.size(); ++k) out += (k ? "," : "") + json(items[k]);
    return out + "]";
}

std::string num(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The element of an occupant as formats_cellcontent names it.
std::string elementof(const SiteOccupant& o) {
    if (o.type >= 1 && o.type <= 99) return elementsymbol(o.type);
    int n = elementno(o.element);
    if (n >= 1) return elementsymbol(n);
    return "?";
}

// What data set 0 of the open document is: cell, group and every occupant
// of every position of its unit cell.
std::string crystal() {
    iset = 0;
    CrystalDataSet& d = xtal[0];
    std::string out = "{\"cell\":[";
    for (int k = 0; k < 6; ++k) out += (k ? "," : "") + num(k < 3 ? d.cell[k] : d.cell[k] * 180 / M_PI);
    out += "],\"nonperiodic\":[" + std::to_string(d.nonperiodic[0]) + "," + std::to_string(d.nonperiodic[1]) + "," +
           std::to_string(d.nonperiodic[2]) + "],\"hm\":" + json(d.hmsymbol) + ",\"ops\":";
    const SymGroup g = symgroup(d);
    if (g.ok) {
        out += "[";
        for (std::size_t k = 0; k < g.ops.size(); ++k) {
            out += k ? ",[" : "[";
            for (int i = 0; i < 9; ++i) out += std::to_string(g.ops[k].Rot[i]) + ",";
            out += std::to_string(g.ops[k].Tr[0]) + "," + std::to_string(g.ops[k].Tr[1]) + "," +
                   std::to_string(g.ops[k].Tr[2]) + "]";
        }
        out += "]";
    } else {
        out += "null";
    }
    out += ",\"sites\":[";
    const ExpandedCell cell = countcell(doc, 0, vecsym != 0);
    bool first = true;
    for (const CellAtom& p : cell.sites) {
        const AtomSite& a = inat[0][p.source - 1];
        const int n = a.nocc < 1 ? 1 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
        for (int k = 0; k < n; ++k) {
            out += first ? "[" : ",[";
            first = false;
            out += json(elementof(a.occ[k])) + "," + num(p.xyz[0]) + "," + num(p.xyz[1]) + "," + num(p.xyz[2]) +
                   "," + num(a.occ[k].sof) + "]";
        }
    }
    return out + "]}";
}

// Imports path as code into the open document: true when the reader took it
// and it holds atoms; what was said goes to said.
bool importfile(FileFormat code, int set, const std::string& path, std::vector<std::string>& said) {
    initdefs();
    setdefaults();
    doc = Document{};
    symsrc = 0;  // the symmetry from the operator lines when the file has them
    typsrc = 1;  // an atom's element from its type symbol when the file gives one
    TableUser user;
    user.set = set;
    UserInterface* previous = setui(&user);
    std::string imported;
    const bool ok = runimport(code, path, imported);
    setui(previous);
    said = user.said;
    return ok && natoms(0) > 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A one-phase control file (the ceria file of the readers' tests) with the
// phase block of the FULLPROF writer in place of its phase and the block's
// cell line in place of its cell line, its empty lines left out. The column-heading comment that
// FULLPROF writes before the phase flags ("!Nat Dis ...") stands before the
// block's flags line, so that a reader that finds the phase by it finds it.
std::string wholepcr(const std::string& skeleton, const std::string& block) {
    const std::vector<std::string> pcr = linesof(skeleton);
    // The block without its empty lines: a control file has comment lines
    // only between its lines.
    std::vector<std::string> phase;
    for (const std::string& l : linesof(block))
        if (l.find_first_not_of(" \t\r") != std::string::npos) phase.push_back(l);
    std::size_t cellat = phase.size();
    for (std::size_t k = 0; k < phase.size(); ++k) {
        if (phase[k].find("Line 11-7-2") != std::string::npos) cellat = k;
        if (phase[k].find("Line 11-2 ") != std::string::npos)
            phase[k] = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More";
    }
    std::string text;
    std::size_t i = 0;
    for (; i < pcr.size() && pcr[i].find("Data for PHASE") == std::string::npos; ++i) text += pcr[i] + "\n";
    while (i < pcr.size() && pcr[i].find("Profile Parameters") == std::string::npos) ++i;
    for (std::size_t k = 0; k < cellat; ++k) text += phase[k] + "\n";
    for (; i < pcr.size(); ++i) {
        const bool cell = i > 0 && pcr[i - 1].find("#Cell Info") != std::string::npos;
        text += (cell && cellat + 1 < phase.size() ? phase[cellat + 1] : pcr[i]) + "\n";
    }
    return text;
}

void roundtrip(const std::string& folder, const std::string& skeleton, const char* arg) {
    int key = 0, code = 0, set = 1, used = 0;
    if (std::sscanf(arg, "%d:%d:%d:%n", &key, &code, &set, &used) < 3 || used == 0) {
        std::printf("{\"arg\":%s,\"ok\":false,\"said\":[\"bad argument\"]}\n", json(arg).c_str());
        return;
    }
    const std::string path = arg + used;
    std::vector<std::string> said;
    std::string out = "{\"arg\":" + json(arg);
    if (!importfile(FileFormat(code), set, path, said)) {
        std::printf("%s,\"ok\":false,\"said\":%s}\n", out.c_str(), jsonlist(said).c_str());
        std::fflush(stdout);
        return;
    }
    out += ",\"ok\":true,\"said\":" + jsonlist(said) + ",\"original\":" + crystal() + ",\"exports\":[";
    // Data set 0 as the file imported it, given back to every writer (a
    // writer may renumber the occupants or fill the multiplicities).
    const CrystalDataSet saved = xtal[0];
    const std::vector<AtomSite> atoms(&inat[0][0], &inat[0][0] + natoms(0));
    bool first = true;
    for (int w = 0; w < kNumImportCodes; ++w) {
        const FormatTraits& t = formattraits(FormatCode(w));
        if (!t.writer) continue;
        xtal[0] = saved;
        std::copy(atoms.begin(), atoms.end(), &inat[0][0]);
        const std::string target = folder + "/" + std::to_string(key) + "_" + std::to_string(w) + kFormatNames[w].ext;
        std::remove(target.c_str());
        TableUser user;
        user.path = target;
        UserInterface* previous = setui(&user);
        ExportOptions opts = exportoptions;
        const bool written = exportfile(doc, 0, FileFormat(w), opts, xfsettings);
        setui(previous);
        std::string read = target;
        if (written && w == FmtFullprof) {
            read = folder + "/" + std::to_string(key) + "_" + std::to_string(w) + "_whole.pcr";
            std::ofstream(read, std::ios::binary) << wholepcr(skeleton, slurp(target));
        }
        out += first ? "{" : ",{";
        first = false;
        out += "\"code\":" + std::to_string(w) + ",\"name\":" + json(formatname(w)) + ",\"path\":" + json(target) +
               ",\"read\":" + json(read) + ",\"written\":" + (written ? "true" : "false") +
               ",\"said\":" + jsonlist(user.said);
        if (written) {
            // Read back into a document of its own; the imported one waits.
            Document kept;
            std::swap(doc, kept);
            std::vector<std::string> back;
            const bool ok = importfile(FileFormat(w), 1, read, back);
            out += ",\"back\":" + (ok ? crystal() : std::string("null")) + ",\"backsaid\":" + jsonlist(back);
            std::swap(doc, kept);
        }
        out += "}";
    }
    std::printf("%s]}\n", out.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SKELETON.pcr K:CODE:SET:PATH...\n", argv[0]);
        return 2;
    }
    const std::string skeleton = slurp(argv[2]);
    for (int i = 3; i < argc; ++i) roundtrip(argv[1], skeleton, argv[i]);
    return 0;
}
