// The CIF writer.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/defs.h"        // degtorad
#include "core/tempfactor.h"  // tfconv, reccell
#include "core/transform_settings.h"
#include "formats/export.h"    // tfwani
#include "formats/symgroup.h"  // groupnames, optext: the group the set uses and its names
#include "formats/writers.h"

bool wrcif(Document& from, int set, const ExportOptions& opts) {
    std::FILE* f = openexport(from.state, "Write a CIF File", "cif", "CIF Files");
    if (!f) return false;
    CrystalDataSet& d = from.xtal[set];
    const int n = from.natoms(set);

    reccell(from.xtal[set]);
    // A data-block name holds no white space.
    std::string block = from.title;
    std::size_t b = block.find_first_not_of(" \t\r\n");
    std::size_t e = block.find_last_not_of(" \t\r\n");
    block = b == std::string::npos ? std::string() : block.substr(b, e - b + 1);
    for (char& c : block)
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    std::fprintf(f, "data_%s\n", block.empty() ? "Untitled" : block.c_str());
    // The symbols and the operators are those of the group the set uses (its
    // lines with the centring and inversion its lattice code and centric flag
    // add), never the group its name would make, and so is the crystal
    // system: a set in P 1 is triclinic whatever its cell looks like.
    const GroupNames names = groupnames(d);
    std::string system = crystalsystem(names.group);
    if (system.empty()) {
        // Lines that make no group: the system of the set's axes.
        switch (d.axestype) {
            case AxesTriclinic: system = "triclinic"; break;
            case AxesMonoclinic: system = "monoclinic"; break;
            case AxesOrthorhombic: system = "orthorhombic"; break;
            case AxesTrigonal: system = "trigonal"; break;
            case AxesTetragonal: system = "tetragonal"; break;
            case AxesHexagonal: system = "hexagonal"; break;
            default: system = "?"; break;
        }
    }
    std::fprintf(f, "_symmetry_cell_setting     %s\n", system.c_str());
    // A symbol, Hall symbol or number is written only where it names exactly
    // that group on these axes, and every operator is listed.
    // A value in quotes that a quote inside does not end (in CIF a quote ends
    // a value only where white space follows it).
    auto quoted = [](const std::string& s) {
        if (s.empty()) return std::string("?");
        const char q = s.find("' ") == std::string::npos ? '\'' : '"';
        return q + s + q;
    };
    if (names.hm.empty() && !names.label.empty())
        std::fprintf(f, "# Symmetry %s: the operators listed below\n", names.label.c_str());
    std::fprintf(f, "_symmetry_space_group_name_H-M   %s\n", quoted(names.hm).c_str());
    std::fprintf(f, "_symmetry_space_group_name_Hall   %s\n", quoted(names.hall).c_str());
    if (names.number > 0)
        std::fprintf(f, "_symmetry_Int_Tables_number   %d\n", names.number);
    else
        std::fprintf(f, "_symmetry_Int_Tables_number   ?\n");

    std::fprintf(f, "loop_\n");
    std::fprintf(f, "  _symmetry_equiv_pos_as_xyz\n");
    std::vector<std::string> lines;
    if (names.group.ok) {
        for (std::size_t k = 0; k < names.group.ops.size(); ++k) lines.push_back(optext(names.group, d, k));
    } else {
        for (int i = 0; i < d.nsymline && i < kMaxSym; ++i) lines.push_back(d.symline[i]);
    }
    for (const std::string& line : lines) {
        // Lower case, without the ";" and without blanks: a blank inside an
        // unquoted operator would split it into two values.
        std::string op;
        for (char c : line)
            if (c != ';' && !std::isspace(static_cast<unsigned char>(c)))
                op += char(std::tolower(static_cast<unsigned char>(c)));
        std::fprintf(f, "    %s\n", op.c_str());
    }

    std::fprintf(f, "_cell_length_a      %f\n", d.cell[0]);
    std::fprintf(f, "_cell_length_b      %f\n", d.cell[1]);
    std::fprintf(f, "_cell_length_c      %f\n", d.cell[2]);
    // An angle the program set from its degree constant (a new document's
    // right angle, stored as 1.570796 and so 89.99998 degrees) is within
    // 1e-4 degrees of a whole degree: written as that degree, it reads back
    // as 90, not as 89.99998, and a measured angle loses nothing its
    // precision holds.
    for (int k = 3; k < 6; ++k) {
        static const char* const tags[] = {"_cell_angle_alpha  ", "_cell_angle_beta   ", "_cell_angle_gamma  "};
        const double deg = d.cell[k] / degtorad;
        const double whole = std::round(deg);
        if (std::fabs(deg - whole) < 1e-4) std::fprintf(f, "%s %.0f\n", tags[k - 3], whole);
        else std::fprintf(f, "%s %f\n", tags[k - 3], deg);
    }

    std::fprintf(f, "loop_\n");
    std::fprintf(f, "  _atom_site_label\n");
    std::fprintf(f, "  _atom_site_fract_x\n");
    std::fprintf(f, "  _atom_site_fract_y\n");
    std::fprintf(f, "  _atom_site_fract_z\n");
    std::fprintf(f, "  _atom_site_U_iso_or_equiv\n");
    std::fprintf(f, "  _atom_site_occupancy\n");
    std::fprintf(f, "  _atom_site_type_symbol\n");
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1];
    for (int i = 0; atoms && i < n; ++i) {
        const AtomSite& a = atoms[i];
        const double uiso = tfconv(from.xtal[set], from.inat[set][i], TfIsoU).iso;
        for (int k = 0; k < noccwritten(a, opts); ++k) {
            const SiteOccupant& o = a.occ[k];
            char lab[10], el[10];
            orstar(lab, o.label);
            orstar(el, o.element);
            std::fprintf(f, "    %-6.6s", lab);
            for (double v : a.xyz) std::fprintf(f, numfmtsp, v);
            // Four decimals keep an occupancy such as 1/3 within 1e-4.
            std::fprintf(f, " %6.3f %6.4f %s\n", uiso, o.sof, el);
        }
    }
    std::fprintf(f, "\n");
    if (tfwani(from, set, opts)) {
        std::fprintf(f, "loop_\n");
        std::fprintf(f, "  _atom_site_aniso_label\n");
        std::fprintf(f, "  _atom_site_aniso_U_11\n");
        std::fprintf(f, "  _atom_site_aniso_U_22\n");
        std::fprintf(f, "  _atom_site_aniso_U_33\n");
        std::fprintf(f, "  _atom_site_aniso_U_12\n");
        std::fprintf(f, "  _atom_site_aniso_U_13\n");
        std::fprintf(f, "  _atom_site_aniso_U_23\n");
        for (int i = 0; atoms && i < n; ++i) {
            const AtomSite& a = atoms[i];
            const TfValues tv = tfconv(from.xtal[set], from.inat[set][i], TfUTwice);
            for (int k = 0; k < noccwritten(a, opts); ++k) {
                char lab[10];
                orstar(lab, a.occ[k].label);
                std::fprintf(f, "     %-6.6s %f %f %f %f %f %f\n", lab, tv.ani[0], tv.ani[1],
                             tv.ani[2], tv.ani[3], tv.ani[4], tv.ani[5]);
            }
        }
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "\n");
    return closeexport(f);
}
