// The CIF and mmCIF reader: a line-oriented reader of a fixed list of data
// names, not a full CIF parser. Single items give the cell and symbols; loops
// give atom sites, anisotropic displacements, operators, the mmCIF
// fractionalisation matrix and crystal faces.
#include "formats/rdcif.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "core/build.h"    // resetset, allocinat, addinat, addsymline, settfbylabel, ...
#include "core/helpers.h"  // copytext, busyon
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/importkit.h"
#include "formats/textlines.h"
#include "core/textutil.h"  // copytext

namespace {

constexpr std::size_t kMaxRowValues = 36;  // values kept of one loop row
constexpr std::size_t kValueLen = 63;      // characters kept of one value

// The data names a loop's columns are matched against (whole names, case ignored).
enum Tag {
    Label, TypeSymbol, FractX, FractY, FractZ, UIso, BIso, Wyckoff, Occupancy, Disorder,
    AnisoLabel, U11, U22, U33, U12, U13, U23,
    BetaLabel, B11, B22, B33, B12, B13, B23,
    MmLabel, MmType, CartX, CartY, CartZ, GroupPdb, CompId, AsymId, AuthSeq, LabelSeq, MmId, AltId,
    SymXyz, SymOpXyz, SymSiteId,
    Fract11, Fract12, Fract13, Fract21, Fract22, Fract23, Fract31, Fract32, Fract33,
    FractV1, FractV2, FractV3,
    FaceH, FaceK, FaceL, FaceDist,
    NTags
};

const char* const kTagNames[NTags] = {
    "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
    "_atom_site_fract_z", "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv",
    "_atom_site_wyckoff_symbol", "_atom_site_occupancy", "_atom_site_disorder_group",
    "_atom_site_aniso_label", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
    "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23",
    "_xact_atom_site_aniso_label", "_xact_atom_site_aniso_beta_11", "_xact_atom_site_aniso_beta_22",
    "_xact_atom_site_aniso_beta_33", "_xact_atom_site_aniso_beta_12", "_xact_atom_site_aniso_beta_13",
    "_xact_atom_site_aniso_beta_23",
    "_atom_site.label_atom_id", "_atom_site.type_symbol", "_atom_site.cartn_x", "_atom_site.cartn_y",
    "_atom_site.cartn_z", "_atom_site.group_pdb", "_atom_site.label_comp_id", "_atom_site.label_asym_id",
    "_atom_site.auth_seq_id", "_atom_site.label_seq_id", "_atom_site.id", "_atom_site.label_alt_id",
    "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz", "_symmetry_equiv_pos_site_id",
    "_atom_sites.fract_transf_matrix[1][1]", "_atom_sites.fract_transf_matrix[1][2]",
    "_atom_sites.fract_transf_matrix[1][3]", "_atom_sites.fract_transf_matrix[2][1]",
    "_atom_sites.fract_transf_matrix[2][2]", "_atom_sites.fract_transf_matrix[2][3]",
    "_atom_sites.fract_transf_matrix[3][1]", "_atom_sites.fract_transf_matrix[3][2]",
    "_atom_sites.fract_transf_matrix[3][3]", "_atom_sites.fract_transf_vector[1]",
    "_atom_sites.fract_transf_vector[2]", "_atom_sites.fract_transf_vector[3]",
    "_exptl_crystal_face_index_h", "_exptl_crystal_face_index_k", "_exptl_crystal_face_index_l",
    "_exptl_crystal_face_perp_dist",
};

// A loop needs one of these to be read row by row.
// Atoms the atom loop makes room for at once, at most.
constexpr std::size_t kPresized = std::size_t(1) << 20;

constexpr Tag kRowTags[] = {FractX, CartX, U11, B11, SymOpXyz, SymSiteId, SymXyz};

bool iswhite(char c) { return c == ' ' || c == '\t'; }

// "?" and "." stand for an unknown or inapplicable value.
bool unknown(const std::string& v) { return v.empty() || v == "?" || v == "."; }

// Operator text as an operator line: without blanks.
std::string opline(const std::string& v) {
    std::string op;
    for (char c : v)
        if (!iswhite(c)) op += c;
    return op;
}

// The values of one line of loop rows: separated by blanks and tabs; a value
// that starts with a quote ends at the next quote of its kind followed by a
// blank, a tab or the line end (so 'C1'' reads C1'), two such quotes in a
// row inside it stand for one; an unclosed quote ends at the line end.
void splitvalues(std::string_view line, std::vector<std::string>& out) {
    std::size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && iswhite(line[i])) ++i;
        if (i >= n) break;
        std::string v;
        if (cifquote(line[i])) {
            char q = line[i++];
            while (i < n) {
                if (line[i] == q) {
                    if (i + 1 >= n || iswhite(line[i + 1])) {
                        ++i;
                        break;
                    }
                    if (line[i + 1] == q) {
                        v += q;
                        i += 2;
                        continue;
                    }
                }
                v += line[i++];
            }
        } else {
            while (i < n && !iswhite(line[i])) v += line[i++];
        }
        out.push_back(std::move(v));
    }
}

class CifReader {
public:
    CifReader(const TextLines& lines, ImportHeader& h) : lines_(lines), h_(h) {}
    // Enters the block names as data sets; their count.
    int listblocks();
    // Reads the n-th block (1-based).
    void readblock(int n);
    bool cartesian() const { return cartesian_; }
    // Atom rows left out for their disorder group.
    int otherdisorder() const { return otherdisorder_; }
    // The alternate location kept of an mmCIF file ("" when it has none).
    const std::string& altloc() const { return altloc_; }

private:
    const TextLines& lines_;
    ImportHeader& h_;
    std::size_t at_ = 0;  // next line to read
    bool csd_ = false;
    bool cartesian_ = false;
    int col_[NTags];
    bool mmcif_ = false;   // the loop has mmCIF atom details
    bool firstrow_ = true;
    int otherdisorder_ = 0;
    std::string altloc_;  // the first label_alt_id met
    // Anisotropic rows, given to their atoms when the whole block is read,
    // since the anisotropic loop may come before the atom loop.
    struct Aniso {
        char label[8];
        double u[6];
        int tftype;
    };
    std::vector<Aniso> aniso_;

    void readbody(int n);
    // The next data line (trimmed, never empty) at or after at_, passing over
    // comments and blank lines; false at the end of the file. A text field is
    // skipped, or, when field is given, returned there with line empty.
    bool next(std::string_view& line, std::string* field = nullptr);
    void loop();
    void row(const std::vector<std::string>& v);
    void item(std::string_view line);
    // The value of column t in row v; null when the loop has no such column
    // or the value is "?" or "." (a label stays a label whatever it reads).
    const std::string* value(const std::vector<std::string>& v, Tag t) const {
        int c = col_[t];
        if (c < 0 || std::size_t(c) >= v.size()) return nullptr;
        const std::string& s = v[std::size_t(c)];
        return t == Label || t == MmLabel || !unknown(s) ? &s : nullptr;
    }
    void fract(int index, double v);
};

bool CifReader::next(std::string_view& line, std::string* field) {
    while (at_ < lines_.size()) {
        std::string_view raw = lines_[at_++];
        if (!raw.empty() && raw[0] == ';') {
            // A text field runs to the next line that begins with ";".
            std::string text(trimview(raw.substr(1)));
            while (at_ < lines_.size() && (lines_[at_].empty() || lines_[at_][0] != ';')) {
                if (field && text.size() < kValueLen) {
                    if (!text.empty()) text += ' ';
                    text += trimview(lines_[at_]);
                }
                ++at_;
            }
            if (at_ < lines_.size()) ++at_;
            if (field) {
                *field = text.substr(0, kValueLen);
                line = std::string_view();
                return true;
            }
            continue;
        }
        std::string_view t = trimview(raw);
        if (t.empty() || t[0] == '#') continue;
        line = t;
        return true;
    }
    return false;
}

int CifReader::listblocks() {
    int n = 0;
    at_ = 0;
    std::string_view line;
    while (next(line)) {
        if (!startsnocase(line, "data_")) continue;
        std::string name(line.substr(5));
        if (!adddataset(name.c_str(), n + 1)) break;
        ++n;
    }
    return n;
}

void CifReader::readblock(int n) {
    aniso_.clear();
    readbody(n);
    for (const Aniso& a : aniso_) settfbylabel(a.label, a.u, 0, a.tftype, false);
}

void CifReader::readbody(int n) {
    copytext(h_.title, impsetname(n));
    csd_ = std::strncmp(impsetname(n), "CSD_CIF_", 8) == 0;
    at_ = 0;
    std::string_view line;
    // The n-th data_ line opens the block.
    for (int seen = 0; seen < n;) {
        if (!next(line)) return;
        if (startsnocase(line, "data_")) ++seen;
    }
    while (next(line)) {
        if (startsnocase(line, "data_")) return;
        if (startsnocase(line, "loop_")) loop();
        else item(line);
    }
}

void CifReader::loop() {
    for (int& c : col_) c = -1;
    mmcif_ = false;
    firstrow_ = true;
    int ncols = 0;
    std::string_view line;
    std::size_t mark = at_;
    // Column names. The header ends at the first value, which may stand on
    // the line of the last name ("_publ_author_name  'Oftedal, I'").
    std::string_view first;
    while (next(line)) {
        if (line.empty() || line[0] != '_') break;
        std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        std::string_view name = line.substr(0, end);
        for (int t = 0; t < NTags; ++t)
            if (name.size() == std::strlen(kTagNames[t]) && startsnocase(name, kTagNames[t])) col_[t] = ncols;
        ++ncols;
        mark = at_;
        first = trimview(line.substr(end));
        if (!first.empty() && first[0] == '#') first = std::string_view();  // a comment after the name
        if (!first.empty()) break;
    }
    at_ = mark;
    bool rows = false;
    for (Tag t : kRowTags) rows = rows || col_[t] >= 0;
    for (int t = GroupPdb; t <= MmId; ++t) mmcif_ = mmcif_ || col_[t] >= 0;
    if (ncols == 0) return;
    if (col_[FractX] >= 0 || col_[CartX] >= 0) {
        // Room for one atom per line of the loop at once (rows seldom share a
        // line), so that a large atom list is not copied as it grows; a loop
        // of more lines than any real atom list grows as it is read.
        std::size_t end = at_;
        while (end < lines_.size()) {
            std::string_view l = lines_[end];
            if (!l.empty() && l[0] == '_') break;
            if (startsnocase(l, "loop_") || startsnocase(l, "data_")) break;
            ++end;
        }
        const std::size_t want = std::size_t(natin) + (end - at_) + 1;
        if (want > std::size_t(maxatin) && want <= kPresized) allocinat(int(want));
    }
    // The values run on over lines; every ncols of them make one row.
    std::vector<std::string> values, row;
    std::size_t count = 0;
    for (;;) {
        mark = at_;
        std::string field;
        values.clear();
        if (!first.empty()) {
            splitvalues(first, values);
            first = std::string_view();
        } else if (!next(line, &field)) {
            break;
        } else if (!line.empty()) {
            if (line[0] == '_' || startsnocase(line, "loop_") || startsnocase(line, "data_")) {
                at_ = mark;
                break;
            }
            splitvalues(line, values);
        } else {
            values.push_back(field);
        }
        for (std::string& v : values) {
            if (count < kMaxRowValues) {
                if (v.size() > kValueLen) v.resize(kValueLen);
                row.push_back(std::move(v));
            }
            if (++count == std::size_t(ncols)) {
                if (rows) this->row(row);
                row.clear();
                count = 0;
            }
        }
    }
}

void CifReader::fract(int index, double v) {
    // The matrix is kept column by column: element [i][j] goes to cartmat[j][i].
    if (index < 9) {
        h_.cartmat[index % 3][index / 3] = v;
        if (index == 0) h_.hascartmat = true;
    } else {
        h_.carttrans[index - 9] = v;
    }
}

void CifReader::row(const std::vector<std::string>& v) {
    AtomSite atom;
    std::memset(static_cast<void*>(&atom), 0, sizeof atom);
    atom.tftype = TfNone;
    atom.nocc = 1;
    atom.occ[0].sof = 1.0;
    bool isatom = false;
    std::string label, type;
    for (Tag t : {Label, MmLabel})
        if (const std::string* s = value(v, t)) {
            label = *s;
            isatom = true;
        }
    for (Tag t : {TypeSymbol, MmType})
        if (const std::string* s = value(v, t)) type = *s;
    bool fractional = false;
    for (int k = 0; k < 3; ++k) {
        if (const std::string* s = value(v, Tag(FractX + k))) {
            atom.xyz[k] = cifreal(*s);
            fractional = true;
        }
        if (const std::string* s = value(v, Tag(CartX + k))) {
            atom.xyz[k] = cifreal(*s);
            cartesian_ = true;
        }
    }
    if (const std::string* s = value(v, UIso)) {
        atom.tftype = TfIsoU;
        atom.tfiso = cifreal(*s);
    }
    if (const std::string* s = value(v, BIso)) {
        atom.tftype = TfIsoB;
        atom.tfiso = cifreal(*s);
    }
    if (const std::string* s = value(v, Wyckoff)) copytext(atom.typesym, s->c_str());
    if (const std::string* s = value(v, Occupancy)) atom.occ[0].sof = cifreal(*s);
    // Only the first alternative of a disordered part is imported.
    if (const std::string* s = value(v, Disorder); s && cifreal(*s) > 1) {
        ++otherdisorder_;
        return;
    }
    // Of alternative conformations only the first met is imported, as the
    // PDB reader keeps the first alternate location.
    if (const std::string* s = value(v, AltId); s && isatom) {
        if (altloc_.empty()) altloc_ = *s;
        if (*s != altloc_) return;
    }
    if (isatom && csd_ && fractional && !label.empty()) {
        char last = label.back();
        if (!std::isdigit(static_cast<unsigned char>(last)) && last != '?' && stubzero() == 0) return;
    }
    if (mmcif_) {
        if (firstrow_) {
            setpdbcif();
            if (maxatin < 50) allocinat(50);
        }
        int comp = 0, chain = 0, auth = 0, hetero = 0, serial = 0;
        if (const std::string* s = value(v, CompId))
            for (std::size_t k = 0; k < 3 && k < s->size(); ++k) comp = comp * 256 + static_cast<unsigned char>((*s)[k]);
        if (const std::string* s = value(v, AsymId); s && !s->empty()) chain = static_cast<unsigned char>((*s)[0]);
        if (const std::string* s = value(v, GroupPdb); s && startsnocase(*s, "HETA")) hetero = 1;
        if (const std::string* s = value(v, AuthSeq)) auth = cifint(*s);
        // A residue without a sequence number ("." in the column) is no polymer.
        if (col_[LabelSeq] >= 0) {
            const std::string* s = value(v, LabelSeq);
            if (!s || cifint(*s) < 1) hetero = 1;
        }
        if (const std::string* s = value(v, MmId)) serial = cifint(*s);
        cifextra(comp, chain, auth, hetero, serial, 0);
    }
    firstrow_ = false;
    if (isatom) {
        char text[8] = {};
        copytext(text, label.c_str());
        copytext(atom.label, text);
        copytext(atom.occ[0].label, text);
        addinat(atom, atom.label, type.empty() ? atom.label : type.c_str());
    }
    for (Tag first : {AnisoLabel, BetaLabel}) {
        const std::string* s = value(v, first);
        if (!s) continue;
        Aniso a{};
        copytext(a.label, s->c_str());
        for (int k = 0; k < 6; ++k)
            if (const std::string* e = value(v, Tag(first + 1 + k))) a.u[k] = cifreal(*e);
        a.tftype = first == AnisoLabel ? 8 : 0;
        aniso_.push_back(a);
    }
    for (Tag t : {SymXyz, SymOpXyz})
        if (const std::string* s = value(v, t)) {
            addsymline(opline(*s).c_str());
            h_.hasops = true;
            break;
        }
    for (int k = 0; k < 12; ++k)
        if (const std::string* s = value(v, Tag(Fract11 + k))) fract(k, cifreal(*s));
    if (value(v, FaceH) || value(v, FaceDist)) {
        auto num = [&](Tag t) { const std::string* s = value(v, t); return s ? cifreal(*s) : 0.0; };
        setform(num(FaceH), num(FaceK), num(FaceL), num(FaceDist));
    }
}

// One tag and its value outside a loop. Tags are compared whole (case
// ignored); "?" and "." are no value and change nothing.
void CifReader::item(std::string_view line) {
    std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    std::string_view tag = line.substr(0, end);
    std::string_view rest = trimview(line.substr(end));
    std::string value;
    if (rest.empty()) {
        // The value may stand on the next line, or be a text field.
        std::size_t mark = at_;
        std::string_view nextline;
        std::string field;
        if (next(nextline, &field)) {
            if (nextline.empty()) {
                value = field;
            } else if (nextline[0] != '_' && !startsnocase(nextline, "loop_") && !startsnocase(nextline, "data_")) {
                std::vector<std::string> vals;
                splitvalues(nextline, vals);
                if (!vals.empty()) value = vals[0];
            } else {
                at_ = mark;
            }
        }
    } else {
        // Between the first quote and the last quote of its kind, when one follows.
        std::size_t q = rest.find_first_of("'\"");
        std::size_t last = q == std::string_view::npos ? q : rest.find_last_of(rest[q]);
        if (q != std::string_view::npos && last > q) rest = trimview(rest.substr(q + 1, last - q - 1));
        value = std::string(rest);
    }

    enum Effect { Len, LenNm, LenPm, Angle, Setting, Op, Hall, HM, Number };
    struct Entry {
        const char* name;
        Effect effect;
        int index;
    };
    static const Entry kItems[] = {
        {"_cell_length_a", Len, 0}, {"_cell_length_b", Len, 1}, {"_cell_length_c", Len, 2},
        {"_cell.length_a", Len, 0}, {"_cell.length_b", Len, 1}, {"_cell.length_c", Len, 2},
        {"_cell_length_a_nm", LenNm, 0}, {"_cell_length_b_nm", LenNm, 1}, {"_cell_length_c_nm", LenNm, 2},
        {"_cell_length_a_pm", LenPm, 0}, {"_cell_length_b_pm", LenPm, 1}, {"_cell_length_c_pm", LenPm, 2},
        {"_cell_angle_alpha", Angle, 3}, {"_cell_angle_beta", Angle, 4}, {"_cell_angle_gamma", Angle, 5},
        {"_cell.angle_alpha", Angle, 3}, {"_cell.angle_beta", Angle, 4}, {"_cell.angle_gamma", Angle, 5},
        {"_symmetry_cell_setting", Setting, 0},
        {"_symmetry_equiv_pos_as_xyz", Op, 0}, {"_space_group_symop_operation_xyz", Op, 0},
        {"_symmetry_space_group_name_hall", Hall, 0}, {"_symmetry.space_group_name_hall", Hall, 0},
        {"_symmetry_space_group_name_h-m", HM, 0}, {"_symmetry.space_group_name_h-m", HM, 0},
        {"_symmetry_int_tables_number", Number, 0}, {"_symmetry.int_tables_number", Number, 0},
    };
    // A data name ends at white space: _cell.length_a_esd is not _cell.length_a.
    const Entry* found = nullptr;
    for (const Entry& e : kItems)
        if (tag.size() == std::strlen(e.name) && startsnocase(tag, e.name)) found = &e;
    if (unknown(value)) return;
    for (int k = 0; k < 12; ++k)
        if (tag.size() == std::strlen(kTagNames[Fract11 + k]) && startsnocase(tag, kTagNames[Fract11 + k])) {
            fract(k, cifreal(value));
            return;
        }
    if (!found) return;
    switch (found->effect) {
    case Len: h_.cell[found->index] = cifreal(value); break;
    case LenNm: h_.cell[found->index] = cifreal(value) * 10; break;
    case LenPm: h_.cell[found->index] = cifreal(value) / 100; break;
    case Angle: h_.cell[found->index] = cifreal(value); break;
    case Setting: {
        static const char* const kSettings[] = {"triclinic", "monoclinic", "orthorhombic", "trigonal",
                                                "rhombohedral", "tetragonal", "hexagonal", "cubic"};
        static const int kAxes[] = {1, 2, 3, 4, 4, 5, 6, 7};
        for (int k = 0; k < 8; ++k)
            if (strcasecmp(value.c_str(), kSettings[k]) == 0) h_.axestype = kAxes[k];
        break;
    }
    case Op:
        addsymline(opline(value).c_str());
        h_.hasops = true;
        break;
    case Hall: copytext(h_.hallsymbol, value.c_str()); break;
    case HM:
        // The PDB names an R lattice on hexagonal axes "H" ("H 3", "H 3 2").
        if (value.size() > 2 && (value[0] == 'H' || value[0] == 'h') && iswhite(value[1]))
            value = "R" + value.substr(1) + ":H";
        copytext(h_.hmsymbol, value.c_str());
        break;
    case Number: h_.sgnumber = cifint(value); break;
    }
}

// The text up to its first "(".
std::string beforeparen(const std::string& text) { return text.substr(0, text.find('(')); }

}  // namespace

bool cifquote(char c) { return c == '\'' || c == '"'; }

double cifreal(const std::string& text) {
    std::string t = beforeparen(text);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::isfinite(v) ? v : 0;
}

int cifint(const std::string& text) {
    double v = cifreal(text);
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483647.0) return -2147483647;
    return int(v);
}

bool rdcifp(ImportHeader& header) {
    header = ImportHeader{};
    // A CIF lists every operator: the list is complete as it stands.
    header.acentric = 1;
    // An angle the file does not give is 90 degrees, as the CIF dictionary has it.
    for (int i = 3; i < 6; ++i) header.cell[i] = 90;
    TextLines lines(impfp);
    CifReader reader(lines, header);
    int blocks = reader.listblocks();
    if (blocks == 0) {
        msgbox("No data_ line found", "Error");
        return false;
    }
    int chosen = blocks == 1 ? 1 : pickset();
    if (chosen == 0) return false;
    busyon();
    reader.readblock(chosen);
    if (!reader.altloc().empty())
        msgbox("Atoms in alternate locations found - accepted only those designated '" + reader.altloc() + "'",
               "Message");
    if (int n = reader.otherdisorder(); n > 0)
        msgbox(std::to_string(n) + (n == 1 ? " atom" : " atoms") +
                   " of disorder groups above 1 not imported - only group 1 is read",
               "Message");
    if (reader.cartesian()) {
        header.axestype = AxesUnitCartesian;
        for (int i = 0; i < 3; ++i) {
            header.cell[i] = 1;
            header.cell[i + 3] = 90;
        }
        header.cellfound = true;
    } else if (std::fabs(header.cell[0]) > 0.01 && std::fabs(header.cell[1]) > 0.01 &&
               std::fabs(header.cell[2]) > 0.01) {
        header.cellfound = true;
    } else {
        msgbox(" Cell dimension(s) missing!", "Warning");
    }
    return true;
}

bool rdcif(int open) {
    setfmt(3);
    ImportExit done;
    if (!impbegin(open)) return false;
    resetset(0);
    if (!allocinat(20)) return false;
    ImportHeader header;
    if (!rdcifp(header)) return false;
    impclose();
    return impfinish(false, header);
}
