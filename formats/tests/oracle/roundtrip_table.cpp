// Writes each structure file named on the command line through every writer
// and reads each export back with the program's own reader, printing what the
// unit cell holds before and after: roundtrip_table.py compares the two and
// judges the exports with outside readers.
//
// Arguments: the folder for the exports, the control file that FULLPROF phase
// blocks are put into, then K:CODE:SET:PATH per file (K a number that names
// the file's exports, the format code, the data set to choose, 1 for the
// first). Each file is imported as the command line imports it, under the
// program's default settings (a user who answers every question with its
// first button), and written with the default export options by each writer
// into K/K_<code>.<ext> in the folder; a FULLPROF phase block is also put into
// a whole control file (K/K_14_whole.pcr), which is what is read back. Every
// import, the first and each read-back, runs once under each setting of "Atom
// type numbers from:": Label (the default) and Type. Under Type the file is
// written again (into K-type/) only where its import differs from the one
// under Label; where neither the import nor any read-back differs, one line
// says so in place of a second record.
//
// Two JSON objects a line per file, the first under Label, the second under
// Type:
//   {"arg": ..., "setting": "label" or "type", "ok": bool, "said": [...],
//    "original": CRYSTAL,
//    "exports": [{"code": n, "name": ..., "path": ..., "read": ..., "written": bool,
//                 "said": [...], "back": CRYSTAL or null, "backsaid": [...]}]}
// or, under Type, {"arg": ..., "setting": "type", "same": true}. CRYSTAL is
// {"cell": [a, b, c, alpha, beta, gamma], "nonperiodic": [..], "hm": ..., "ops":
// [[9 rotation entries, 3 translations in twelfths], ...] or null when the
// lines make no group, "sites": [[element, x, y, z, occupancy, its esd], ...]}:
// every occupant of every position of the cell.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "formats/tests/oracle/tableprogram.h"

namespace {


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
                   "," + num(a.occ[k].sof) + "," + num(a.occ[k].sofesd) + "]";
        }
    }
    return out + "]}";
}

// Imports path as code into the open document under the program's default
// settings, with atom types from the labels (typesource 0) or the type
// symbols (1): true when the reader took it and it holds atoms; what was said
// goes to said.
bool importfile(FileFormat code, int set, const std::string& path, int typesource, std::vector<std::string>& said) {
    initdefs();
    setdefaults();
    doc = Document{};
    typsrc = typesource;
    DefaultUser user;
    user.set = set;
    UserInterface* previous = setui(&user);
    std::string imported;
    const bool ok = runimport(code, path, imported);
    setui(previous);
    said = user.said;
    return ok && natoms(0) > 0;
}

// What a writer is given of the open document, beside the crystal: every
// atom's label, type and occupants. Two imports alike in this and in their
// crystal write the same files.
std::string atomsof() {
    std::ostringstream out;
    for (int i = 0; i < natoms(0); ++i) {
        const AtomSite& a = inat[0][i];
        out.write(a.label, std::streamsize(strnlen(a.label, sizeof a.label)));
        out << ' ' << a.type << ' ' << a.nocc;
        for (int k = 0; k < kMaxOcc && k < std::max(a.nocc, 1); ++k) {
            const SiteOccupant& o = a.occ[k];
            out << ' ';
            out.write(o.element, std::streamsize(strnlen(o.element, sizeof o.element)));
            out << ':' << o.type << ':' << o.scatno << ':' << num(o.sof);
        }
        out << '\n';
    }
    return out.str();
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

// One export of data set 0: the writer's format code, the file it wrote, the
// file that is read back (a FULLPROF block's whole control file) and what the
// writer said.
struct Export {
    int code = 0;
    std::string target, read;
    bool written = false;
    std::vector<std::string> said;
};

// Writes data set 0 of the open document with every writer into dir, each
// writer given the set as the file imported it (a writer may renumber the
// occupants or fill the multiplicities); the document is left as it was.
std::vector<Export> writeall(const std::string& dir, const std::string& key, const std::string& skeleton) {
    std::filesystem::create_directories(dir);
    const CrystalDataSet saved = xtal[0];
    const std::vector<AtomSite> atoms(inat[0].begin(), inat[0].end());
    std::vector<Export> out;
    for (int w = 0; w < kNumImportCodes; ++w) {
        const FormatTraits& t = formattraits(FormatCode(w));
        if (!t.writer) continue;
        xtal[0] = saved;
        std::copy(atoms.begin(), atoms.end(), &inat[0][0]);
        Export e;
        e.code = w;
        e.target = dir + "/" + key + "_" + std::to_string(w) + kFormatNames[w].ext;
        e.read = e.target;
        std::remove(e.target.c_str());
        DefaultUser user;
        user.path = e.target;
        UserInterface* previous = setui(&user);
        ExportOptions opts = exportoptions;
        e.written = exportfile(doc, 0, FileFormat(w), opts, xfsettings);
        setui(previous);
        e.said = user.said;
        if (e.written && w == FmtFullprof) {
            e.read = dir + "/" + key + "_" + std::to_string(w) + "_whole.pcr";
            std::ofstream(e.read, std::ios::binary) << wholepcr(skeleton, slurp(e.target));
        }
        out.push_back(e);
    }
    xtal[0] = saved;
    std::copy(atoms.begin(), atoms.end(), &inat[0][0]);
    return out;
}

// Reads an export back into a document of its own under the atom-type
// setting typesource (the open document waits): its "back" and "backsaid"
// members.
std::string readback(const Export& e, int typesource) {
    Document kept;
    std::swap(doc, kept);
    std::vector<std::string> said;
    const bool ok = importfile(FileFormat(e.code), 1, e.read, typesource, said);
    std::string out = ",\"back\":" + (ok ? crystal() : std::string("null")) + ",\"backsaid\":" + jsonlist(said);
    std::swap(doc, kept);
    return out;
}

// The record of one file under one setting.
std::string record(const char* arg, const char* setting, const std::vector<std::string>& said,
                   const std::string& original, const std::vector<Export>& exports,
                   const std::vector<std::string>& backs) {
    std::string out = "{\"arg\":" + json(arg) + ",\"setting\":\"" + setting + "\",\"ok\":true,\"said\":" +
                      jsonlist(said) + ",\"original\":" + original + ",\"exports\":[";
    for (std::size_t k = 0; k < exports.size(); ++k) {
        const Export& e = exports[k];
        out += (k ? ",{" : "{") + std::string("\"code\":") + std::to_string(e.code) +
               ",\"name\":" + json(formatname(e.code)) + ",\"path\":" + json(e.target) + ",\"read\":" +
               json(e.read) + ",\"written\":" + (e.written ? "true" : "false") + ",\"said\":" + jsonlist(e.said) +
               backs[k] + "}";
    }
    return out + "]}";
}

void printline(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void refused(const char* arg, const char* setting, const std::vector<std::string>& said) {
    printline("{\"arg\":" + json(arg) + ",\"setting\":\"" + setting + "\",\"ok\":false,\"said\":" +
              jsonlist(said) + "}");
}

void roundtrip(const std::string& folder, const std::string& skeleton, const char* arg) {
    int key = 0, code = 0, set = 1, used = 0;
    if (std::sscanf(arg, "%d:%d:%d:%n", &key, &code, &set, &used) < 3 || used == 0) {
        refused(arg, "label", {"bad argument"});
        refused(arg, "type", {"bad argument"});
        return;
    }
    const std::string path = arg + used;
    const std::string name = std::to_string(key);
    // Under Label, the program's default.
    std::vector<std::string> said;
    std::string original, atoms;
    std::vector<Export> exports;
    std::vector<std::string> backs;
    const bool ok = importfile(FileFormat(code), set, path, 0, said);
    if (ok) {
        original = crystal();
        atoms = atomsof();
        exports = writeall(folder + "/" + name, name, skeleton);
        for (const Export& e : exports) backs.push_back(e.written ? readback(e, 0) : std::string());
        printline(record(arg, "label", said, original, exports, backs));
    } else {
        refused(arg, "label", said);
    }
    // Under Type: the same files where the import is the same.
    std::vector<std::string> tsaid;
    if (!importfile(FileFormat(code), set, path, 1, tsaid)) {
        if (!ok && tsaid == said) printline("{\"arg\":" + json(arg) + ",\"setting\":\"type\",\"same\":true}");
        else refused(arg, "type", tsaid);
        return;
    }
    const std::string toriginal = crystal();
    std::vector<Export> texports;
    const bool alike = ok && toriginal == original && atomsof() == atoms;
    if (alike) texports = exports;
    else texports = writeall(folder + "/" + name + "-type", name, skeleton);
    std::vector<std::string> tbacks;
    for (const Export& e : texports) tbacks.push_back(e.written ? readback(e, 1) : std::string());
    if (alike && tbacks == backs) printline("{\"arg\":" + json(arg) + ",\"setting\":\"type\",\"same\":true}");
    else printline(record(arg, "type", tsaid, toriginal, texports, tbacks));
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
