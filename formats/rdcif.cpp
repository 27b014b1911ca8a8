// The CIF and mmCIF reader: the record built from one data block that the
// CIF grammar (formats/cifgrammar.h) returns. A fixed list of data names is
// picked from the block: single items give the cell and symbols; loops give
// atom sites, anisotropic displacements, operators, the mmCIF
// fractionalisation matrix and crystal faces. Which disorder groups, alternate
// locations and models are read is chosen by formats/alternatives.h.
#include "formats/rdcif.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "core/build.h"    // allocinat, addinat, addsymline, settfof, setpdbcif
#include "core/elements.h"  // elementno
#include "core/sginfo.h"   // ParseSymXYZ, SeitzMxMultiply, RTMx2XYZ
#include "core/textutil.h"  // copytext
#include "core/xtal.h"
#include "formats/alternatives.h"  // DisorderGroups, AltLocations, Models
#include "formats/cifgrammar.h"
#include "formats/readframe.h"
#include "formats/readrecord.h"
#include "formats/textlines.h"  // blanknuls, startsnocase, trimview

namespace {

// The data names a loop's columns are matched against (whole names, case ignored).
enum Tag {
    Label, TypeSymbol, FractX, FractY, FractZ, UIso, BIso, Wyckoff, Occupancy, Disorder, Assembly,
    AnisoLabel, U11, U22, U33, U12, U13, U23,
    BetaLabel, B11, B22, B33, B12, B13, B23,
    MmLabel, MmType, CartX, CartY, CartZ, GroupPdb, CompId, AsymId, AuthSeq, LabelSeq, MmId, AltId, InsCode,
    MmOccupancy, MmBIso, ModelNum,
    SymXyz, SymOpXyz, SymSiteId,
    Fract11, Fract12, Fract13, Fract21, Fract22, Fract23, Fract31, Fract32, Fract33,
    FractV1, FractV2, FractV3,
    FaceH, FaceK, FaceL, FaceDist,
    CalcFlag, SiteMult,
    MagnOp, MagnOpDot, MagnCentring, MagnCentringDot,
    SsgOp, SsgOpAlg, SsgOpAlgDot, MagnSsgOp, MagnSsgOpDot,
    NTags
};

const char* const kTagNames[NTags] = {
    "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
    "_atom_site_fract_z", "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv",
    "_atom_site_wyckoff_symbol", "_atom_site_occupancy", "_atom_site_disorder_group",
    "_atom_site_disorder_assembly",
    "_atom_site_aniso_label", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
    "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23",
    "_xact_atom_site_aniso_label", "_xact_atom_site_aniso_beta_11", "_xact_atom_site_aniso_beta_22",
    "_xact_atom_site_aniso_beta_33", "_xact_atom_site_aniso_beta_12", "_xact_atom_site_aniso_beta_13",
    "_xact_atom_site_aniso_beta_23",
    "_atom_site.label_atom_id", "_atom_site.type_symbol", "_atom_site.cartn_x", "_atom_site.cartn_y",
    "_atom_site.cartn_z", "_atom_site.group_pdb", "_atom_site.label_comp_id", "_atom_site.label_asym_id",
    "_atom_site.auth_seq_id", "_atom_site.label_seq_id", "_atom_site.id", "_atom_site.label_alt_id",
    "_atom_site.pdbx_pdb_ins_code", "_atom_site.occupancy", "_atom_site.b_iso_or_equiv",
    "_atom_site.pdbx_pdb_model_num",
    "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz", "_symmetry_equiv_pos_site_id",
    "_atom_sites.fract_transf_matrix[1][1]", "_atom_sites.fract_transf_matrix[1][2]",
    "_atom_sites.fract_transf_matrix[1][3]", "_atom_sites.fract_transf_matrix[2][1]",
    "_atom_sites.fract_transf_matrix[2][2]", "_atom_sites.fract_transf_matrix[2][3]",
    "_atom_sites.fract_transf_matrix[3][1]", "_atom_sites.fract_transf_matrix[3][2]",
    "_atom_sites.fract_transf_matrix[3][3]", "_atom_sites.fract_transf_vector[1]",
    "_atom_sites.fract_transf_vector[2]", "_atom_sites.fract_transf_vector[3]",
    "_exptl_crystal_face_index_h", "_exptl_crystal_face_index_k", "_exptl_crystal_face_index_l",
    "_exptl_crystal_face_perp_dist",
    "_atom_site_calc_flag", "_atom_site_symmetry_multiplicity",
    "_space_group_symop_magn_operation.xyz", "_space_group_symop.magn_operation_xyz",
    "_space_group_symop_magn_centering.xyz", "_space_group_symop.magn_centering_xyz",
    "_symmetry_ssg_equiv_pos_as_xyz", "_space_group_symop_ssg_operation_algebraic",
    "_space_group_symop.ssg_operation_algebraic", "_space_group_symop_magn_ssg_operation.algebraic",
    "_space_group_symop.magn_ssg_operation_algebraic",
};

// The single items read outside loops, and what each sets.
enum Effect { Len, LenNm, LenPm, Angle, Setting, Op, Hall, HM, Number };
struct ItemName {
    const char* name;
    Effect effect;
    int index;
};
const ItemName kItems[] = {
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

// Atoms the atom loop makes room for at once, at most.
constexpr std::size_t kPresized = std::size_t(1) << 20;

// A loop needs one of these to be read row by row.
constexpr Tag kRowTags[] = {FractX, CartX, U11, B11, SymOpXyz, SymSiteId, SymXyz, MagnOp, MagnOpDot, MagnCentring,
                            MagnCentringDot, SsgOp, SsgOpAlg, SsgOpAlgDot, MagnSsgOp, MagnSsgOpDot};

// Labels named in a note, at most.
constexpr std::size_t kNamedLabels = 10;

bool iswhite(char c) { return c == ' ' || c == '\t'; }

// Operator text as an operator line: without blanks.
std::string opline(std::string_view v) {
    std::string op;
    for (char c : v)
        if (!cif::space(c)) op += c;
    return op;
}

// The rotation part of the identity.
constexpr int kIdentityRot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Whether an operator has more than three coordinates (a superspace
// group's "x1,x2,x3,x4" or "x,y,z,t,u,1"): more than three parts, none of its
// commas a decimal comma ("x,y,z+0,5": a comma between a number's digits, the
// digits before it no coordinate's index as in "x4,1").
bool superspaceop(std::string_view op) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 1; i + 1 < op.size(); ++i) {
        if (op[i] != ',' || !digit(op[i - 1]) || !digit(op[i + 1])) continue;
        std::size_t k = i;
        while (k > 0 && digit(op[k - 1])) --k;
        if (k == 0 || !std::isalpha(static_cast<unsigned char>(op[k - 1]))) return false;
    }
    return std::count(op.begin(), op.end(), ',') > 2;
}

// A list of texts as "a", "a and b", "a, b and c".
std::string andlist(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) s += i + 1 == items.size() ? " and " : ", ";
        s += items[i];
    }
    return s;
}

// An atom label as the anisotropic rows are matched to their atoms: the
// characters the atom's label field holds.
std::string labelkey(const char* label) {
    return std::string(label, strnlen(label, sizeof(AtomSite::label)));
}

// The group number of a disorder-group value: 0 for no group ("." or "?",
// text that is no whole number, and 0 or below, which mark no alternative
// listed beside it).
long groupof(const cif::Token* v) {
    double g = 0;
    if (!v || !cif::number(v->text, g) || g != std::floor(g) || g < 1 || g > 1e9) return 0;
    return long(g);
}

// The rows of one kind left out of a block: their count and the first labels.
struct LeftRows {
    int count = 0;
    std::vector<std::string> labels;
    void add(const std::string& label) {
        if (labels.size() < kNamedLabels) labels.push_back(label);
        ++count;
    }
    // The note: the count, what the rows are, why, and the labels (the first
    // of them in a long list); "" when none was left out.
    std::string note(const char* what, const char* why) const {
        if (count <= 0) return {};
        std::string text = std::to_string(count) + " " + what + (count == 1 ? "" : "s") + why;
        if (std::size_t(count) == labels.size()) {
            text += andlist(labels);
        } else {
            for (const std::string& l : labels) text += l + ", ";
            text += "...";
        }
        return text;
    }
};

class CifBuilder : public ReadFrame {
public:
    CifBuilder(ReadRecord& out, const ImportOptions& opts, std::string_view text)
        : ReadFrame(out, opts), text_(text) {}
    // Enters the block names as data sets (beyond the chooser's bound only a
    // note says there are more); their count.
    int listblocks();
    // The block names listblocks entered, for the chooser.
    const DataSetNames& blocknames() const { return names_; }
    // Reads the n-th block (1-based), noting each anisotropic row that names
    // no atom.
    void readblock(int n);
    bool cartesian() const { return cartesian_; }
    // The notes on the atom rows left out of the block: alternate locations,
    // disorder groups, rows without coordinates, models.
    void reportleftout() const;
    // The message on a loop read whose values are no whole number of rows
    // (the block is not read beyond it), or on a cell value that is no
    // number; "" when there is none.
    const std::string& badloop() const { return badloop_; }
    // The message on operators of more than three coordinates (a superspace
    // group of a modulated structure); "" when there are none.
    const std::string& superspace() const { return superspace_; }
    // A block that gives its symmetry as magnetic operators and no other
    // operators: the positional part of each (its first three components,
    // the time reversal set aside), combined with every centring translation,
    // becomes the set's operator lines. The note that says so ("" when the
    // block gives no magnetic operators or other operators too); refusal is
    // set instead when they make no list of operator lines.
    std::string magnetic(std::string& refusal);
    // The refusal of a block whose symmetry is given only by superspace
    // operators, which describe no crystal of three dimensions; "" otherwise.
    std::string superspaceonly() const;
    // A group number that names no group ("0", "166.5"); "" when there is none.
    const std::string& badnumber() const { return badnumber_; }
    // The first cell value the block gives as unknown: an edge "?" or "."
    // (an edge has no default), an angle "?" ("." is the dictionary's
    // default of 90 degrees), as "tag 'text'"; "" when there is none.
    // unknownedge tells an edge from an angle.
    const std::string& unknowncell() const { return unknowncell_; }
    bool unknownedge() const { return unknownedge_; }
    // The operators the block lists (outside magnetic and superspace lists):
    // each must read as an operator of the positions, else refusal names it.
    // Where they make no group (x,y,z left out, a product missing), the
    // operators they generate are added to the set's lines and the note
    // returned says so; "" when they are a group.
    std::string completegroup(std::string& refusal);

private:
    std::string_view text_;
    std::vector<const char*> blocks_;  // where each block's entries begin
    DataSetNames names_;               // the blocks' names, 1-based
    bool csd_ = false;
    bool cartesian_ = false;
    int col_[NTags];
    bool mmcif_ = false;  // the loop has mmCIF atom details
    bool firstrow_ = true;
    std::string badloop_;
    std::string superspace_;
    // Magnetic operators and centring translations as the block gives them,
    // with the tag of each list; the first superspace tag met.
    std::vector<std::string> magnops_, magncentrings_;
    std::string magnoptag_, magncentringtag_, ssgtag_;
    std::string badnumber_;
    std::string unknowncell_;
    bool unknownedge_ = false;
    void unknownitem(std::string_view tag, const std::string& value);
    // The operators read, as written, with the tag of each.
    std::vector<std::pair<std::string, std::string>> ops_;
    void addop(const std::string& text, const char* tag);
    // The current row's values, by column.
    const cif::Token* row_ = nullptr;

    DisorderGroups disorder_;
    // Of each disorder group, its first atom row whose place or occupancy is
    // no number (or not given): "label: tag 'text' is no number".
    std::map<DisorderGroups::Key, std::string> badgroup_;
    AltLocations alts_;
    Models models_;
    // Rows without coordinates, rows whose occupancy is no number, and dummy
    // sites (calc flag "dum": centroids and other points that are no atoms).
    LeftRows nocoords_, badocc_, dummies_;

    // Anisotropic rows, given to their atoms when the whole block is read,
    // since the anisotropic loop may come before the atom loop.
    // bad names the first of the six that gives no value (no number, or
    // missing), with its text ("" when missing): the atom is left out.
    struct Aniso {
        char label[8];
        double u[6];
        int tftype;
        const char* bad;
        std::string badtext;
    };
    std::vector<Aniso> aniso_;
    // The labels of the atom rows left out, as labelkey gives them.
    std::unordered_set<std::string> leftlabels_;
    void leftout(const std::string& label) {
        char name[8] = {};
        copytext(name, label.c_str());
        leftlabels_.insert(labelkey(name));
    }

    void readbody(int n);
    // Reads the loop at the block's position; false when it is a loop read
    // whose values are no whole number of rows.
    bool loop(cif::Block& block);
    // Whether the loop read so far is whole rows; else badloop_ says why.
    bool wholerows(const cif::Block& block);
    void presize(std::string_view rows);
    // The atoms of the disorder groups of the loop's rows, for the choice.
    void addgroups(cif::Block& block);
    // The crystal's operations as the block has given them so far, for the
    // choice of disorder groups: its operators, else the group its Hall
    // symbol, H-M symbol or number names; none when they cannot be read.
    std::vector<DisorderGroups::Operation> operations() const;
    bool keepdisorder();
    bool keepaltloc(std::string_view label);
    bool coordinates(double xyz[3]) const;
    // One row of a loop read: the atom site it gives, unless it is left
    // out, then the anisotropic row, operators and matrix elements it holds.
    void row();
    // The atom site of the row; false when the row is left out (nothing
    // more of it is read).
    bool site();
    // The residue details of an mmCIF atom row.
    void residue();
    void anisorow();
    void operatorrow();
    void item(std::string_view tag, const cif::Token& token);
    // The value of column t in the current row; null when the loop has no
    // such column or the value is "?" or "." (a label stays a label whatever
    // it reads).
    const cif::Token* value(Tag t) const {
        if (col_[t] < 0) return nullptr;
        const cif::Token& v = row_[col_[t]];
        return t == Label || t == MmLabel || !cif::unknown(v.text) ? &v : nullptr;
    }
    std::string text(Tag t) const {
        const cif::Token* v = value(t);
        return v ? cif::valuetext(*v) : std::string();
    }
    void fract(int index, double v);
};

int CifBuilder::listblocks() {
    bool more = false;
    const std::vector<cif::BlockStart> found = cif::blocks(text_, std::size_t(maxdsets), &more);
    for (const cif::BlockStart& b : found) {
        adddataset(names_, std::string(b.name).c_str(), int(blocks_.size()) + 1);
        blocks_.push_back(b.start);
    }
    if (more) message("More than 100 data sets: remainder ignored");
    return int(blocks_.size());
}

void CifBuilder::readblock(int n) {
    aniso_.clear();
    readbody(n);
    // The anisotropic rows of atoms left out are no atom's: passed over
    // (unless an atom read carries the same label).
    std::unordered_set<std::string> kept;
    if (!leftlabels_.empty())
        for (int i = 0; i < doc_.natoms(0); ++i) kept.insert(labelkey(doc_.inat[0][i].label));
    // An anisotropic row that gives no value for one of its six leaves its
    // atom out (read as 0, a diagonal 0 would be no tensor).
    std::unordered_set<std::string> bad;
    for (const Aniso& a : aniso_) {
        const std::string key = labelkey(a.label);
        if (leftlabels_.count(key) && !kept.count(key)) continue;
        if (a.bad) {
            if (!bad.insert(key).second) continue;
            if (a.badtext.empty()) leftout_.missing(a.label, a.bad);
            else leftout_.add(a.label, a.bad, a.badtext);
            continue;
        }
        if (!settfof(doc_, a.label, a.u, 0, a.tftype, false)) message(kTfLabelUnknown);
    }
    if (!bad.empty()) {
        AtomList& atoms = doc_.inat[0];
        atoms.erase(std::remove_if(atoms.begin(), atoms.end(),
                                   [&](const AtomSite& a) { return bad.count(labelkey(a.label)) > 0; }),
                    atoms.end());
        for (std::size_t i = 0; i < atoms.size(); ++i) atoms[i].occ[0].orig = int(i) + 1;
    }
}

void CifBuilder::readbody(int n) {
    copytext(h_.title, names_.name(n));
    csd_ = std::strncmp(names_.name(n), "CSD_CIF_", 8) == 0;
    if (n < 1 || std::size_t(n) > blocks_.size()) return;
    cif::Block block(text_, blocks_[std::size_t(n - 1)]);
    for (;;) {
        switch (block.next()) {
        case cif::Block::End: return;
        case cif::Block::Item: item(block.tag(), block.value()); break;
        case cif::Block::Loop:
            if (!loop(block)) return;
            break;
        }
    }
}

bool CifBuilder::loop(cif::Block& block) {
    for (int& c : col_) c = -1;
    mmcif_ = false;
    firstrow_ = true;
    const std::vector<std::string_view>& tags = block.tags();
    for (std::size_t i = 0; i < tags.size(); ++i)
        for (int k = 0; k < NTags; ++k)
            if (cif::sametag(tags[i], kTagNames[k])) col_[k] = int(i);
    bool byrow = false;
    for (Tag t : kRowTags) byrow = byrow || col_[t] >= 0;
    for (int t = GroupPdb; t <= MmId; ++t) mmcif_ = mmcif_ || col_[t] >= 0;
    // A loop of none of the names read row by row is passed over.
    if (!byrow) return true;
    if (col_[FractX] >= 0 || col_[CartX] >= 0) presize(block.rowtext());
    if (col_[Disorder] >= 0) {
        // The groups kept are known only once every row is seen: the rows
        // are read twice.
        addgroups(block);
        if (!wholerows(block)) return false;
        disorder_.choose(h_.cell, operations());
        // A group none of whose atoms gives a place (or an occupancy) that is
        // a number: which groups are alternatives of which is not known, and
        // any choice could read two alternatives of one site, or none.
        for (const DisorderGroups::Key& key : disorder_.untold())
            if (const auto bad = badgroup_.find(key); bad != badgroup_.end()) {
                badloop_ = bad->second + ", and no other atom of disorder group " + std::to_string(key.second) +
                           (key.first.empty() ? std::string() : " of assembly " + key.first) +
                           " tells which groups are its alternatives - file not imported";
                return false;
            }
        block.rewind();
    }
    while ((row_ = block.row())) row();
    return wholerows(block);
}

// A loop read must be whole rows: a value too many or too few shifts every
// column after it, and what the rows give is no longer the file's.
bool CifBuilder::wholerows(const cif::Block& block) {
    const std::size_t tags = block.tags().size();
    if (const std::size_t values = block.values(); values % tags != 0) {
        badloop_ = "Wrong number of values in the loop at line " + std::to_string(block.loopline()) + ": " +
                   std::to_string(values) + " values for " + std::to_string(tags) + " columns";
        return false;
    }
    return true;
}

// Room for one atom per line of the loop at once (rows seldom share a line),
// so that a large atom list is not copied as it grows; a loop of more lines
// than any real atom list grows as it is read.
void CifBuilder::presize(std::string_view rows) {
    std::size_t lines = 0;
    const char* end = rows.data() + rows.size();
    for (const char* p = rows.data(); p < end;) {
        const char* q = p;
        while (q < end && iswhite(*q)) ++q;
        std::string_view rest(q, std::size_t(end - q));
        // The words are looked at only where their first letter stands: most
        // lines begin with a label.
        const char c = q < end ? char(*q | 0x20) : 0;
        if (q < end && (*q == '_' || (c == 'l' && startsnocase(rest, "loop_")) ||
                        (c == 'd' && startsnocase(rest, "data_"))))
            break;
        ++lines;
        p = static_cast<const char*>(std::memchr(q, '\n', std::size_t(end - q)));
        if (!p) break;
        ++p;
    }
    const std::size_t want = std::size_t(doc_.natoms(0)) + lines + 1;
    if (want > doc_.inat[0].capacity() && want <= kPresized) allocinat(out_, int(want));
}

void CifBuilder::addgroups(cif::Block& block) {
    // Every atom row of a group counts, also one that is left out for a
    // value that is no number (a coordinate, its occupancy): the choice is the
    // file's, whatever an atom's values. A place or an occupancy the row does
    // not give as a number is unknown (not a number), which the choice passes
    // over; the group keeps its elements.
    const double unknown = std::nan("");
    badgroup_.clear();
    while ((row_ = block.row())) {
        double xyz[3];
        const long g = groupof(value(Disorder));
        if (g <= 0 || (!value(Label) && !value(MmLabel))) continue;
        const DisorderGroups::Key key{text(Assembly), g};
        const std::string label = value(Label) ? text(Label) : text(MmLabel);
        // The value as the note names it: "'0,25' is no number", "'?' gives no value".
        auto bad = [&](Tag t) {
            if (badgroup_.count(key)) return;
            const std::string v = col_[t] >= 0 ? cif::valuetext(row_[col_[t]]) : std::string();
            badgroup_[key] = label + ": " + kTagNames[t] + " '" + v +
                             (cif::unknown(v) ? "' gives no value" : "' is no number");
        };
        if (!coordinates(xyz)) {
            // A row without a place ("?", "." or no number) is no atom: it
            // counts in the choice with its element and occupancy.
            const Tag first = col_[CartX] >= 0 ? CartX : FractX;
            Tag t = first;
            for (int k = 2; k >= 0; --k)
                if (double v = 0; !value(Tag(first + k)) || !cif::number(value(Tag(first + k))->text, v))
                    t = Tag(first + k);
            bad(t);
            xyz[0] = xyz[1] = xyz[2] = unknown;
        }
        double occ = 1;
        if (const cif::Token* v = value(Occupancy); v && !cif::number(v->text, occ)) {
            occ = unknown;
            bad(Occupancy);
        } else if (const cif::Token* m = value(MmOccupancy); !v && m && !cif::number(m->text, occ)) {
            occ = 1;
        }
        std::string type = value(TypeSymbol) ? text(TypeSymbol) : text(MmType);
        if (type.empty()) type = label;
        disorder_.add(key, {xyz[0], xyz[1], xyz[2]}, occ, elementno(type.c_str()));
    }
}

std::vector<DisorderGroups::Operation> CifBuilder::operations() const {
    std::vector<DisorderGroups::Operation> out;
    auto add = [&out](const SeitzMx& m, int sign, const int lattice[3]) {
        DisorderGroups::Operation op{};
        for (int k = 0; k < 9; ++k) op[std::size_t(k)] = sign * m.Rot[k];
        for (int c = 0; c < 3; ++c) op[std::size_t(9 + c)] = (sign * m.Tr[c] + lattice[c]) / 12.0;
        out.push_back(op);
    };
    const int none[3] = {0, 0, 0};
    if (!ops_.empty()) {
        for (const auto& [text, tag] : ops_) {
            SeitzMx m;
            if (ParseSymXYZ(opline(text).c_str(), &m, 12) != 0) return {};
            add(m, 1, none);
        }
        return out;
    }
    std::string symbol;
    int kind = 1;
    if (h_.hallsymbol[0]) symbol = h_.hallsymbol;
    else if (h_.hmsymbol[0]) symbol = h_.hmsymbol, kind = 0;
    else if (h_.sgnumber > 0) symbol = std::to_string(h_.sgnumber), kind = 2;
    if (symbol.empty()) return {};
    SgInfo sg;
    if (MakeSgInfo(&sg, symbol.c_str(), kind, 0, 0) == 0) {
        // Every operation: each listed one, its inverse where the list gives
        // the proper ones only, with each lattice translation.
        const LatticeTr* lt = sg.Lattice ? sg.Lattice : LatticeFromCode('P');
        for (int i = 0; i < sg.ListCount; ++i)
            for (int sign : {1, -1}) {
                if (sign < 0 && sg.CentricCode != -1) continue;
                for (int v = 0; v < lt->nTrVector; ++v) add(sg.ListSeitzMx[i], sign, lt->TrVector[v]);
            }
    }
    FreeSgInfo(&sg);
    return out;
}

bool CifBuilder::keepdisorder() {
    if (col_[Disorder] < 0) return true;
    const long g = groupof(value(Disorder));
    return g == 0 || disorder_.keep({text(Assembly), g});
}

// Of an atom given in alternate locations the first location present is
// kept, and of a residue position the first residue met in one.
//
// A residue is keyed on its chain, its number and insertion code: the author's
// number where the row gives one, else the sequence number (the column the
// format requires; a file may leave the author's out). A row that gives
// neither (a water without numbers) is a residue of its own, of which nothing
// is left out: its location is kept whatever its letter, and the note says so
// apart from the locations chosen.
bool CifBuilder::keepaltloc(std::string_view label) {
    const cif::Token* alt = value(AltId);
    if (!alt) return true;
    std::string number;
    if (value(AuthSeq)) number = text(AuthSeq);
    else if (value(LabelSeq)) number = "label " + text(LabelSeq);
    else {
        alts_.unnumbered();
        return true;
    }
    if (alts_.other(text(AsymId) + '\x1f' + number + '\x1f' + text(InsCode), text(CompId), label)) return false;
    const std::string letter = cif::valuetext(*alt);
    alts_.met(letter);
    alts_.taken(letter);
    return true;
}

void CifBuilder::fract(int index, double v) {
    // The matrix is kept column by column: element [i][j] goes to cartmat[j][i].
    if (index < 9) {
        h_.cartmat[index % 3][index / 3] = v;
        if (index == 0) h_.hascartmat = true;
    } else {
        h_.carttrans[index - 9] = v;
    }
}

// Coordinates from the Cartesian columns when the loop has them, else from
// the fractional ones; false when x, y or z is no number ("?", "." or a
// missing column): such a row is no atom.
bool CifBuilder::coordinates(double xyz[3]) const {
    const Tag first = col_[CartX] >= 0 ? CartX : FractX;
    for (int k = 0; k < 3; ++k) {
        const cif::Token* v = value(Tag(first + k));
        if (!v || !cif::number(v->text, xyz[k])) return false;
    }
    return true;
}

void CifBuilder::row() {
    if (!site()) return;
    anisorow();
    operatorrow();
    for (int k = 0; k < 12; ++k)
        if (const cif::Token* v = value(Tag(Fract11 + k))) fract(k, cif::numberor0(v->text));
    if (value(FaceH) || value(FaceDist)) {
        auto num = [&](Tag t) {
            const cif::Token* v = value(t);
            return v ? cif::numberor0(v->text) : 0.0;
        };
        setform(num(FaceH), num(FaceK), num(FaceL), num(FaceDist));
    }
}

bool CifBuilder::site() {
    AtomSite atom{};
    atom.tftype = TfNone;
    atom.nocc = 1;
    atom.occ[0].sof = 1.0;
    bool isatom = false;
    std::string label, type;
    for (Tag t : {Label, MmLabel})
        if (value(t)) {
            // A plain value is taken as it stands, into the text's room.
            if (const cif::Token& v = row_[col_[t]]; !v.field) label.assign(v.text);
            else label = text(t);
            isatom = true;
        }
    for (Tag t : {TypeSymbol, MmType})
        if (const cif::Token* v = value(t)) {
            if (!v->field) type.assign(v->text);
            else type = text(t);
        }
    // A later model's atoms are not read: its atoms would lie on the first
    // model's.
    if (isatom && col_[ModelNum] >= 0) {
        const cif::Token* v = value(ModelNum);
        if (!models_.numbered(v ? v->text : std::string_view())) return false;
    }
    // Of an atom in alternate locations the first is chosen before any of
    // its values is read: a location left out for a value it lacks leaves
    // the atom out, never another location in its place.
    if (isatom && !keepaltloc(label)) return false;
    if (isatom && (col_[FractX] >= 0 || col_[CartX] >= 0)) {
        if (!coordinates(atom.xyz)) {
            nocoords_.add(label);
            leftout(label);
            return false;
        }
        if (col_[CartX] >= 0) cartesian_ = true;
        // A dummy site marks a point of the geometry (a ring centroid), no
        // atom: it is left out, so that its label does not make it one.
        if (const cif::Token* v = value(CalcFlag); v && v->text.size() == 3 && startsnocase(v->text, "dum")) {
            dummies_.add(label);
            leftout(label);
            return false;
        }
    }
    // A displacement that is no number leaves the atom out, with the note
    // naming it and the field ("?" or "." gives none: the atom has no U).
    for (const auto& [t, kind] : {std::pair{UIso, TfIsoU}, std::pair{BIso, TfIsoB}})
        if (const cif::Token* v = value(t)) {
            if (!cif::number(v->text, atom.tfiso)) {
                if (!isatom) continue;
                leftout_.add(label, kTagNames[t], cif::valuetext(*v));
                leftout(label);
                return false;
            }
            atom.tftype = kind;
        }
    if (value(Wyckoff)) copytext(atom.typesym, text(Wyckoff).c_str());
    // The site multiplicity the file gives (a whole number above 0; any
    // other value gives none): it tells which origin choice the atoms take
    // where the group has two.
    if (const cif::Token* v = value(SiteMult)) {
        double m = 0;
        if (cif::number(v->text, m) && m >= 1 && m <= 1e6 && m == std::floor(m)) atom.mult = int(m);
    }
    // An occupancy that is no number ("2/5", "0,5") is no occupancy: the row
    // is left out, with a note, rather than read as a part of its text. An
    // mmCIF atom's occupancy and B as the PDB reader takes them.
    if (isatom) {
        for (Tag t : {Occupancy, MmOccupancy}) {
            const cif::Token* v = value(t);
            if (!v) continue;
            if (!cif::number(v->text, atom.occ[0].sof)) {
                badocc_.add(label);
                leftout(label);
                return false;
            }
            // No part of a site is less than none of it.
            if (atom.occ[0].sof < 0) {
                leftout_.refuse(label, kTagNames[t], cif::valuetext(*v), "is negative");
                leftout(label);
                return false;
            }
            atom.occ[0].sofesd = cif::esd(v->text);
        }
        if (const cif::Token* v = value(MmBIso)) {
            double b = 0;
            if (!cif::number(v->text, b)) {
                leftout_.add(label, kTagNames[MmBIso], cif::valuetext(*v));
                leftout(label);
                return false;
            }
            atom.tftype = TfIsoB;
            atom.tfiso = b;
        }
        if (!keepdisorder()) {
            leftout(label);
            return false;
        }
        if (csd_ && col_[FractX] >= 0 && !label.empty()) {
            char last = label.back();
            if (!std::isdigit(static_cast<unsigned char>(last)) && last != '?' && stubzero() == 0) return false;
        }
    }
    if (mmcif_) residue();
    firstrow_ = false;
    if (isatom) {
        // The label as far as each field holds it (seven characters for the
        // occupant, six for the atom), measured once.
        const std::size_t n = strnlen(label.c_str(), sizeof atom.occ[0].label - 1);
        std::memcpy(atom.occ[0].label, label.data(), n);
        atom.occ[0].label[n] = 0;
        const std::size_t m = std::min(n, sizeof atom.label - 1);
        std::memcpy(atom.label, label.data(), m);
        atom.label[m] = 0;
        // An mmCIF atom's name (label_atom_id) names no element ("CA" is
        // C-alpha): a row whose type symbol is missing, "?" or "." gives the
        // atom none, which the finishing names.
        const bool named = col_[Label] >= 0 || !value(MmLabel);
        addinat(out_, atom, named ? atom.label : "", type.empty() ? (named ? atom.label : "") : type.c_str(), opts_);
    }
    return true;
}

void CifBuilder::residue() {
    if (firstrow_) {
        setpdbcif(doc_);
        if (doc_.inat[0].capacity() < 50) allocinat(out_, 50);
    }
    int comp = 0, chain = 0, auth = 0, hetero = 0, serial = 0;
    if (value(CompId)) {
        const std::string s = text(CompId);
        for (std::size_t k = 0; k < 3 && k < s.size(); ++k) comp = comp * 256 + static_cast<unsigned char>(s[k]);
    }
    if (const cif::Token* v = value(AsymId); v && !v->text.empty()) chain = static_cast<unsigned char>(v->text[0]);
    if (const cif::Token* v = value(GroupPdb); v && startsnocase(v->text, "HETA")) hetero = 1;
    if (const cif::Token* v = value(AuthSeq)) auth = cifint(v->text);
    // A residue without a sequence number ("." in the column) is no polymer.
    if (col_[LabelSeq] >= 0) {
        const cif::Token* v = value(LabelSeq);
        if (!v || cifint(v->text) < 1) hetero = 1;
    }
    if (const cif::Token* v = value(MmId)) serial = cifint(v->text);
    cifextra(comp, chain, auth, hetero, serial, 0);
}

void CifBuilder::anisorow() {
    for (Tag first : {AnisoLabel, BetaLabel}) {
        if (!value(first)) continue;
        Aniso a{};
        copytext(a.label, text(first).c_str());
        // A row that gives none of the six ("?" or "." in each, as a
        // database writes a tensor it does not hold) gives no tensor; one
        // that gives some of them leaves its atom out (bad).
        int given = 0;
        for (int k = 0; k < 6; ++k) given += value(Tag(first + 1 + k)) != nullptr;
        if (given == 0) continue;
        for (int k = 0; k < 6 && !a.bad; ++k) {
            const Tag t = Tag(first + 1 + k);
            const cif::Token* e = value(t);
            if (!e) a.bad = kTagNames[t];
            else if (!cif::number(e->text, a.u[k])) {
                a.bad = kTagNames[t];
                a.badtext = cif::valuetext(*e);
            }
        }
        a.tftype = first == AnisoLabel ? 8 : 0;
        aniso_.push_back(a);
    }
}

void CifBuilder::operatorrow() {
    for (Tag t : {SymXyz, SymOpXyz})
        if (value(t)) {
            // An operator of the coordinates x4, x5 (x,y,z,t,u,1) belongs to a
            // superspace group: its first three parts are no operator of the
            // crystal's positions.
            const std::string op = text(t);
            if (superspaceop(op) && superspace_.empty())
                superspace_ = "The symmetry operator '" + op +
                              "' has more than three coordinates: a superspace group (modulated structure) is "
                              "not read";
            addop(op, kTagNames[t]);
            break;
        }
    for (Tag t : {MagnOp, MagnOpDot})
        if (value(t)) {
            magnops_.push_back(text(t));
            if (magnoptag_.empty()) magnoptag_ = kTagNames[t];
            break;
        }
    for (Tag t : {MagnCentring, MagnCentringDot})
        if (value(t)) {
            magncentrings_.push_back(text(t));
            if (magncentringtag_.empty()) magncentringtag_ = kTagNames[t];
            break;
        }
    for (Tag t : {SsgOp, SsgOpAlg, SsgOpAlgDot, MagnSsgOp, MagnSsgOpDot})
        if (value(t) && ssgtag_.empty()) ssgtag_ = kTagNames[t];
}

// One tag and its value outside a loop. Tags are compared whole (case
// ignored); "?" and "." are no value and change nothing.
void CifBuilder::item(std::string_view tag, const cif::Token& token) {
    std::string value = token.field    ? cif::fieldline(token.text)
                        : token.quoted ? std::string(trimview(token.text))
                                       : std::string(token.text);
    if (cif::unknown(value)) {
        unknownitem(tag, value);
        return;
    }
    for (int k = 0; k < 12; ++k)
        if (cif::sametag(tag, kTagNames[Fract11 + k])) {
            fract(k, cif::numberor0(value));
            return;
        }
    // A list of one magnetic operator or centring, or a superspace operator,
    // given as a single item.
    for (Tag t : {MagnOp, MagnOpDot, MagnCentring, MagnCentringDot})
        if (cif::sametag(tag, kTagNames[t])) {
            const bool op = t == MagnOp || t == MagnOpDot;
            (op ? magnops_ : magncentrings_).push_back(value);
            std::string& first = op ? magnoptag_ : magncentringtag_;
            if (first.empty()) first = kTagNames[t];
            return;
        }
    for (Tag t : {SsgOp, SsgOpAlg, SsgOpAlgDot, MagnSsgOp, MagnSsgOpDot})
        if (cif::sametag(tag, kTagNames[t])) {
            if (ssgtag_.empty()) ssgtag_ = kTagNames[t];
            return;
        }
    const ItemName* found = nullptr;
    for (const ItemName& e : kItems)
        if (cif::sametag(tag, e.name)) found = &e;
    if (!found) return;
    switch (found->effect) {
    case Len:
    case LenNm:
    case LenPm:
    case Angle: {
        // A cell value that is no number makes no cell: the file is refused
        // naming it (as a broken loop is).
        double v = 0;
        if (!cif::number(value, v)) {
            if (badloop_.empty()) badloop_ = std::string(found->name) + " '" + value + "' is no number - file not imported";
            break;
        }
        v = found->effect == LenNm ? v * 10 : found->effect == LenPm ? v / 100 : v;
        // An edge of 0 or less and an angle outside 0 to 180 degrees make
        // no cell: refused naming the value, never taken for a cell that is
        // missing or read by its size.
        const bool edge = found->effect != Angle;
        if (edge ? v <= 0 : v <= 0 || v >= 180) {
            if (badloop_.empty())
                badloop_ = std::string(found->name) + " '" + value + (edge ? "' is no cell edge" : "' is no cell angle") +
                           " - file not imported";
            break;
        }
        h_.cell[found->index] = v;
        break;
    }
    case Setting: {
        static const char* const kSettings[] = {"triclinic", "monoclinic", "orthorhombic", "trigonal",
                                                "rhombohedral", "tetragonal", "hexagonal", "cubic"};
        static const int kAxes[] = {1, 2, 3, 4, 4, 5, 6, 7};
        for (int k = 0; k < 8; ++k)
            if (strcasecmp(value.c_str(), kSettings[k]) == 0) h_.axestype = kAxes[k];
        break;
    }
    case Op: addop(value, found->name); break;
    case Hall: copytext(h_.hallsymbol, value.c_str()); break;
    case HM:
        // The PDB names an R lattice on hexagonal axes "H" ("H 3", "H 3 2").
        if (value.size() > 2 && (value[0] == 'H' || value[0] == 'h') && iswhite(value[1])) {
            value[0] = 'R';
            value += ":H";
        }
        copytext(h_.hmsymbol, value.c_str());
        break;
    case Number: {
        // A group number is a whole number: "0", "166.5" or "x" names no
        // group and is never read as one (P 1, 166); the reader says what
        // stands in its place (badnumber).
        double v = 0;
        if (cif::number(value, v) && v == std::floor(v) && v != 0 && std::fabs(v) < 1e6) h_.sgnumber = int(v);
        else if (badnumber_.empty()) badnumber_ = value.substr(0, 40);
        break;
    }
    }
}

// A cell value given as "?" (unknown) or "." (inapplicable): an edge has
// none to stand in for it, and an unknown angle is no right angle; an angle
// "." takes the dictionary's default (90 degrees, the value already set).
void CifBuilder::unknownitem(std::string_view tag, const std::string& value) {
    if (!unknowncell_.empty() || value.empty()) return;
    const ItemName* found = nullptr;
    for (const ItemName& e : kItems)
        if (cif::sametag(tag, e.name)) found = &e;
    if (!found) return;
    const bool edge = found->effect == Len || found->effect == LenNm || found->effect == LenPm;
    if (!edge && !(found->effect == Angle && value == "?")) return;
    unknowncell_ = std::string(found->name) + " '" + value + "' (" + (value == "?" ? "unknown" : "inapplicable") +
                   ") gives no cell " + (edge ? "edge" : "angle");
    unknownedge_ = edge;
}

void CifBuilder::reportleftout() const {
    if (const std::string alt = alts_.note(); !alt.empty()) message(alt);
    if (const std::string groups = disorder_.note(); !groups.empty()) message(groups);
    // One note for each kind of row left out.
    for (const std::string& note : {dummies_.note("dummy site", " (calculation flag 'dum', no atoms) not imported: "),
                                    nocoords_.note("atom", " without coordinates not imported: "),
                                    badocc_.note("atom", " whose occupancy is no number not imported: ")})
        if (!note.empty()) message(note);
    sayleftout();
    if (const std::string models = models_.note(); !models.empty()) message(models);
}

std::string CifBuilder::magnetic(std::string& refusal) {
    if (h_.hasops || magnops_.empty()) return {};
    // The positional part of an operator: its first three components, the
    // fourth (the time reversal, +1 or -1) set aside. More components are
    // those of a superspace group.
    auto positional = [&](const std::string& text, const std::string& tag, SeitzMx& m) {
        std::string op = opline(text);
        const auto commas = std::count(op.begin(), op.end(), ',');
        if (commas == 3) op.erase(op.rfind(','));
        if (commas < 2 || commas > 3) {
            refusal = "The magnetic operator '" + text + "' (" + tag +
                      ") has no three coordinates: a superspace group is not read - file not imported";
            return false;
        }
        if (ParseSymXYZ(op.c_str(), &m, 12) != 0) {
            refusal = "The magnetic operator '" + text + "' (" + tag +
                      ") cannot be read as an operator of the positions - file not imported";
            return false;
        }
        return true;
    };
    std::vector<SeitzMx> ops, centrings;
    for (const std::string& t : magnops_) {
        SeitzMx m;
        if (!positional(t, magnoptag_, m)) return {};
        ops.push_back(m);
    }
    for (const std::string& t : magncentrings_) {
        SeitzMx m;
        if (!positional(t, magncentringtag_, m)) return {};
        centrings.push_back(m);
    }
    // The centrings hold the identity (a list that leaves it out, or a
    // single centring given alone, is completed by it).
    const SeitzMx identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    if (std::none_of(centrings.begin(), centrings.end(), [&](const SeitzMx& c) {
            return std::equal(c.Rot, c.Rot + 9, identity.Rot) && std::equal(c.Tr, c.Tr + 3, identity.Tr);
        }))
        centrings.insert(centrings.begin(), identity);
    // Every operator after every centring; an operation that two of them
    // make alike (they differ by their time reversal only) is one.
    std::vector<SeitzMx> all;
    std::set<std::array<int, 12>> seen;
    for (const SeitzMx& op : ops)
        for (const SeitzMx& c : centrings) {
            SeitzMx m;
            SeitzMxMultiply(&op, &c, &m);
            std::array<int, 12> key{};
            std::copy(m.Rot, m.Rot + 9, key.begin());
            std::copy(m.Tr, m.Tr + 3, key.begin() + 9);
            if (seen.insert(key).second) all.push_back(m);
        }
    if (all.size() > std::size_t(kMaxSym)) {
        refusal = "The magnetic operators with their centring translations make " + std::to_string(all.size()) +
                  " operators of the positions, more than " + std::to_string(kMaxSym) + " - file not imported";
        return {};
    }
    CrystalDataSet& d = doc_.xtal[doc_.iset];
    for (const SeitzMx& m : all) {
        char line[80];
        if (!RTMx2XYZ(&m, 1, 12, 0, 1, 0, ",", line, sizeof line)) continue;
        addsymline(d, line);
    }
    h_.hasops = true;
    return "The symmetry is given as magnetic operators (" + magnoptag_ +
           (magncentrings_.empty() ? std::string() : " with " + magncentringtag_) +
           "): the crystal takes their positional part, " + std::to_string(all.size()) +
           (all.size() == 1 ? " operator" : " operators") +
           "; the time reversal and the magnetic moments are left out";
}

void CifBuilder::addop(const std::string& text, const char* tag) {
    addsymline(doc_.xtal[doc_.iset], opline(text).c_str());
    ops_.emplace_back(text, tag);
    h_.hasops = true;
}

std::string CifBuilder::completegroup(std::string& refusal) {
    // An operator as a key: its rotation and its translation (in twelfths)
    // within the cell.
    using Key = std::array<int, 12>;
    auto keyof = [](SeitzMx& m) {
        Key k{};
        for (int i = 0; i < 3; ++i) m.Tr[i] = ((m.Tr[i] % 12) + 12) % 12;
        std::copy(m.Rot, m.Rot + 9, k.begin());
        std::copy(m.Tr, m.Tr + 3, k.begin() + 9);
        return k;
    };
    std::vector<SeitzMx> generators;
    std::set<Key> seen;
    for (const auto& [text, tag] : ops_) {
        SeitzMx m;
        const std::string line = opline(text);
        if (ParseSymXYZ(line.c_str(), &m, 12) != 0 || std::abs(DeterminantRotMx(m.Rot)) != 1) {
            refusal = "The symmetry operator '" + text.substr(0, 60) + "' (" + tag +
                      ") cannot be read as an operator of the positions - file not imported";
            return {};
        }
        if (seen.insert(keyof(m)).second) generators.push_back(m);
    }
    // Every product of the operators: each one found times each operator of
    // the file, until no new one comes.
    std::vector<SeitzMx> all = generators;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (const SeitzMx& g : generators) {
            SeitzMx m;
            SeitzMxMultiply(&g, &all[i], &m);
            if (!seen.insert(keyof(m)).second) continue;
            all.push_back(m);
            if (all.size() > std::size_t(kMaxSym)) {
                refusal = "The symmetry operators of the file generate more than " + std::to_string(kMaxSym) +
                          " operators: they make no space group - file not imported";
                return {};
            }
        }
    if (all.size() == generators.size()) return {};
    // The operators the products give besides the file's, as operator lines.
    std::vector<std::string> added;
    for (std::size_t i = generators.size(); i < all.size(); ++i) {
        char line[80];
        if (RTMx2XYZ(&all[i], 1, 12, 0, 1, 0, ",", line, sizeof line)) added.push_back(line);
    }
    std::vector<std::string> shown(added.begin(), added.begin() + std::ptrdiff_t(std::min<std::size_t>(4, added.size())));
    if (added.size() > shown.size()) shown.push_back("...");
    const std::string head = "The " + std::to_string(generators.size()) + " symmetry operators of the file make no group";
    // A list that leaves out x,y,z alone (as some files write it) is the
    // group with the identity added. Any other product missing means an
    // operator is not what the file's group holds (a translation changed):
    // read with the products, the crystal would be another.
    const SeitzMx& only = all.back();
    const bool identity = all.size() == generators.size() + 1 && std::equal(only.Rot, only.Rot + 9, kIdentityRot) &&
                          only.Tr[0] == 0 && only.Tr[1] == 0 && only.Tr[2] == 0;
    if (!identity) {
        refusal = head + ": their products give " + std::to_string(added.size()) + " more (" + andlist(shown) +
                  ") - file not imported";
        return {};
    }
    for (const std::string& line : added) addsymline(doc_.xtal[doc_.iset], line.c_str());
    return head + ": X,Y,Z was added, " + std::to_string(all.size()) + " operators in all";
}

std::string CifBuilder::superspaceonly() const {
    if (h_.hasops || ssgtag_.empty()) return {};
    return "The symmetry is given as superspace operators (" + ssgtag_ +
           "), which describe no crystal of three dimensions - file not imported";
}

// The header's cell after the block: a file of Cartesian atoms is a molecule
// in a cell of 1 A; a cell of three edges is found; else it is said missing.
void finishcell(ImportHeader& header, bool cartesian, ReadRecord& out) {
    // The fractionalisation matrix of an mmCIF header converts Cartesian
    // atoms: fractional atom sites are fractions of the file's cell whatever
    // else it carries, read with the file's group.
    if (!cartesian) header.hascartmat = false;
    if (cartesian) {
        header.axestype = AxesUnitCartesian;
        for (int i = 0; i < 3; ++i) {
            header.cell[i] = 1;
            header.cell[i + 3] = 90;
        }
        header.cellfound = true;
    } else if (header.cell[0] > 0 && header.cell[1] > 0 && header.cell[2] > 0) {
        // Every edge given (the values read are above 0, however small).
        header.cellfound = true;
    } else {
        out.note(" Cell dimension(s) missing!", "Warning");
        // Which: the file gives them no value (left out, "?" or ".").
        static const char* const kEdges[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
        std::vector<std::string> missing;
        for (int i = 0; i < 3; ++i)
            if (header.cell[i] <= 0) missing.emplace_back(kEdges[i]);
        out.note(andlist(missing) + " missing", "Warning");
    }
}

}  // namespace

double cifreal(std::string_view text) { return cif::numberor0(text); }

int cifint(std::string_view text) {
    double v = cifreal(text);
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483647.0) return -2147483647;
    return int(v);
}

void readcif(const ReadInput& in, ReadRecord& out) {
    ImportHeader& header = out.header;
    if (!allocinat(out, 20)) return out.refuse();
    // A CIF lists every operator: the list is complete as it stands.
    header.acentric = 1;
    // An angle the file does not give is 90 degrees, as the CIF dictionary has it.
    for (int i = 3; i < 6; ++i) header.cell[i] = 90;
    // A NUL reads as a blank: the text is copied only when it holds one.
    std::string blanked;
    std::string_view text = in.text;
    if (std::memchr(text.data(), 0, text.size())) text = blanked = blanknuls(text);
    CifBuilder builder(out, in.options, text);
    int blocks = builder.listblocks();
    if (blocks == 0) {
        out.note("No data_ line found", "Error");
        return out.refuse();
    }
    int chosen = blocks == 1 ? 1 : out.choose(builder.blocknames());
    if (chosen == 0) return out.refuse();
    builder.readblock(chosen);
    std::string magnetic, refusal, completed;
    if (builder.badloop().empty() && builder.superspace().empty()) {
        completed = builder.completegroup(refusal);
        if (refusal.empty()) magnetic = builder.magnetic(refusal);
        if (refusal.empty()) refusal = builder.superspaceonly();
    }
    // A cell value the file gives as unknown makes no cell (the cell of
    // Cartesian atoms is none of the structure's, and is not read).
    if (builder.badloop().empty() && !builder.unknowncell().empty() && !builder.cartesian()) {
        if (builder.unknownedge()) out.note(" Cell dimension(s) missing!", "Warning");
        out.note(builder.unknowncell() + " - file not imported", "Error");
        return out.refuse();
    }
    for (const std::string* r : {&builder.badloop(), &builder.superspace(), static_cast<const std::string*>(&refusal)})
        if (!r->empty()) {
            out.note(*r, "Error");
            return out.refuse();
        }
    if (!completed.empty()) out.note(completed, "Message");
    if (!magnetic.empty()) out.note(magnetic, "Message");
    if (!builder.badnumber().empty()) {
        // What stands in the number's place: a symbol, the operators, or
        // nothing, which refuses the file.
        const std::string named = "Space-group number '" + builder.badnumber() + "' not found in Int. Tables list";
        if (!header.hallsymbol[0] && !header.hmsymbol[0] && !header.hasops) {
            out.note(named + " - file not imported", "Error");
            return out.refuse();
        }
        out.note(named + (header.hallsymbol[0] || header.hmsymbol[0] ? " - the space-group symbol is used"
                                                                      : " - the file's symmetry operators are used"),
                 "Message");
    }
    builder.reportleftout();
    finishcell(header, builder.cartesian(), out);
}
