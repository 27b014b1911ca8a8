// Every structure-file writer against its own reader: six structures written
// and read back, compared for cell, group, atom count, positions and, where
// the file carries them, site occupancies; and data sets whose group is not
// the one their name makes, compared for what their unit cell holds.
//
// What each format carries of the occupancy (the `occ` column of kFormats):
//   free-form, CAN/SND, ORTEP, Ravel ATOMS   no occupancy at all
//   ICSD RETRIEVE and Original                two decimals (the records' layout)
//   SHELX, DBWS, LHPM, RIETAN, FULLPROF       per general position (multiplicity
//                                             x occupancy / N), turned back into
//                                             the site occupancy by the import
//   CIF, GSAS                                 the site occupancy
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cellexp.h"
#include "core/defs.h"
#include "core/document.h"  // docstate.filepath
#include "core/elements.h"  // elementno, elementsymbol
#include "core/tempfactor.h"
#include "core/testing/scripted_ui.h"
#include "core/build.h"  // addinat
#include "core/testing/structure.h"  // makestructure
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym, xfsettings
#include "core/xtal.h"
#include "formats/export.h"  // exportfile
#include "formats/import.h"
#include "formats/options.h"
#include "formats/owndata.h"  // wrdata, rddata
#include "formats/symgroup.h"
#include "docfixture.h"  // slurp
#include "importfixture.h"
#include "roundtrips.h"

namespace fs = std::filesystem;

namespace {

enum class Occ { None, Site, TwoDecimals };

std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The FULLPROF writer writes one phase block: it goes into a whole control
// file (the ceria file of the readers' tests) in place of its phase, with the
// block's cell in place of the file's cell line.
std::string inpcr(const std::string& block) {
    const std::vector<std::string> pcr = linesof(datatext("ce1_CeO2_Fm-3m.pcr"));
    const std::vector<std::string> phase = linesof(block);
    std::size_t cellat = phase.size();
    for (std::size_t k = 0; k < phase.size(); ++k)
        if (phase[k].find("Line 11-7-2") != std::string::npos) cellat = k;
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

struct Format {
    const char* name;
    FileFormat code;  // the writer's and the reader's format
    double xyztol;  // the positions' precision in the file
    Occ occ;
    // Makes the written file one that the reader takes, where the writer
    // writes only part of one.
    std::string (*wrap)(const std::string&) = nullptr;
};

const Format kFormats[] = {
    {"free-form", FmtFree, 1e-6, Occ::None},
    {"SHELX", FmtShelx, 1e-6, Occ::Site},
    {"CIF", FmtCif, 1e-6, Occ::Site},
    {"DBWS", FmtDbws, 1e-5, Occ::Site},
    {"LHPM", FmtLhpm, 1e-5, Occ::Site},
    {"ICSD RETRIEVE", FmtIcsdRetrieve, 1e-5, Occ::TwoDecimals},
    {"ICSD CAN/SND", FmtIcsdCanSnd, 1e-5, Occ::None},
    {"ICSD Original", FmtIcsdOriginal, 1e-5, Occ::TwoDecimals},
    {"ORTEP", FmtOrtep, 1e-5, Occ::None},
    {"RIETAN", FmtRietan, 1e-6, Occ::Site},
    {"GSAS", FmtGsas, 1e-6, Occ::Site},
    {"FULLPROF", FmtFullprof, 1e-6, Occ::Site, inpcr},
    {"Ravel ATOMS", FmtRavel, 1e-5, Occ::None},
};

struct Structure {
    const char* name;
    void (*make)();
};
const Structure kStructures[] = {
    {"NaCl", makenacl}, {"P21/c", makep21c}, {"fluorapatite", makeapatite}, {"C2/c operators", makec2cops},
    {"P1", makep1}, {"corundum (R on hexagonal axes)", makecorundum},
};

using Op = std::array<int, 12>;

// The whole group of data set 0 as a sorted list.
std::vector<Op> groupof() {
    const SymGroup g = symgroup(xtal[0]);
    std::vector<Op> out;
    for (const SeitzMx& m : g.ops) {
        Op op;
        std::copy(m.Rot, m.Rot + 9, op.begin());
        std::copy(m.Tr, m.Tr + 3, op.begin() + 9);
        out.push_back(op);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What is compared: the cell (lengths, angles in degrees), the group, and per
// atom the position and the site occupancy of its first occupant.
struct Snap {
    double cell[6];
    std::vector<Op> group;
    std::vector<std::array<double, 4>> atoms;
};

Snap snap() {
    Snap s;
    for (int k = 0; k < 6; ++k) s.cell[k] = k < 3 ? xtal[0].cell[k] : xtal[0].cell[k] / degtorad;
    s.group = groupof();
    for (int i = 0; i < natoms(0); ++i) {
        const AtomSite& a = inat[0][i];
        s.atoms.push_back({a.xyz[0], a.xyz[1], a.xyz[2], a.occ[0].sof});
    }
    return s;
}

double wrapped(double d) { return std::fabs(d - std::round(d)); }

// Writes structure st with format fm and reads the file back: what differs,
// one line each ("" when nothing does).
std::string roundtrip(const Structure& st, const Format& fm) {
    freshstate();
    st.make();
    exportoptions = ExportOptions{};
    iset = 0;
    const Snap want = snap();
    const std::string path = writefile("out.txt", "");
    {
        ScriptedUi user;
        user.expect_file(path);
        user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
        if (!exportfile(doc, iset, fm.code, exportoptions, xfsettings)) return "the writer failed\n";
    }
    if (fm.wrap) spill(path, fm.wrap(slurp(path)));
    ScriptedUi user;
    // Every question of the space-group assignment (centring, inversion) is
    // answered Yes.
    user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
    if (!importpath(fm.code, path)) return "the reader failed\n" + slurp(path);
    const Snap got = snap();
    std::ostringstream out;
    // A writer's file is one its reader takes without complaint.
    for (const ScriptedUi::Message& m : user.messages)
        if (m.caption == "Error") out << "the reader said: " << m.text << "\n";
    for (int k = 0; k < 6; ++k)
        if (std::fabs(got.cell[k] - want.cell[k]) > 1e-4) out << "cell " << k << ": " << got.cell[k] << "\n";
    if (got.group != want.group)
        out << "group of " << got.group.size() << " operators, want " << want.group.size() << "\n";
    if (got.atoms.size() != want.atoms.size()) out << got.atoms.size() << " atoms, want " << want.atoms.size() << "\n";
    for (std::size_t i = 0; i < want.atoms.size() && i < got.atoms.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            if (wrapped(got.atoms[i][k] - want.atoms[i][k]) > fm.xyztol)
                out << "atom " << i << " coordinate " << k << ": " << got.atoms[i][k] << "\n";
        const double tol = fm.occ == Occ::TwoDecimals ? 0.005 : 1e-4;
        if (fm.occ != Occ::None && std::fabs(got.atoms[i][3] - want.atoms[i][3]) > tol)
            out << "atom " << i << " occupancy " << got.atoms[i][3] << ", want " << want.atoms[i][3] << "\n";
    }
    if (!out.str().empty()) out << slurp(path);
    return out.str();
}

}  // namespace

TEST(RoundTrip, EveryWriterThroughItsReader) {
    for (const Structure& st : kStructures)
        for (const Format& fm : kFormats) {
            const std::string diff = roundtrip(st, fm);
            const std::string row = std::string(st.name) + " through " + fm.name;
            if (!diff.empty()) ADD_FAILURE() << row << "\n" << diff;
        }
}

namespace {

// ---- The unit-cell content through every writer.

// One occupant of one position of a unit cell.
struct Position {
    std::string element;
    double xyz[3];
    double occ;
};

std::string elementof(const SiteOccupant& o) {
    if (iselementcode(o.type)) return elementsymbol(o.type);
    const int n = elementno(o.element);
    return n >= 1 ? elementsymbol(n) : "?";
}

// What the unit cell of data set `set` holds: every occupant of every
// position its group makes of its atoms.
std::vector<Position> cellcontent(int set) {
    const int saved = iset;
    iset = set;
    trlisting = 0;
    const ExpandedCell cell = countcell(doc, set, vecsym != 0);
    std::vector<Position> out;
    const AtomSite* atoms = inat[set == 0 ? 0 : 1].data();
    for (const CellAtom& p : cell.sites) {
        const AtomSite& a = atoms[p.source - 1];
        for (int k = 0; k < std::clamp(a.nocc, 1, kMaxOcc); ++k) {
            Position q{elementof(a.occ[k]), {}, a.occ[k].sof};
            for (int c = 0; c < 3; ++c) q.xyz[c] = p.xyz[c] - std::floor(p.xyz[c]);
            out.push_back(q);
        }
    }
    iset = saved;
    return out;
}

// What differs between two cell contents, one line each ("" when nothing):
// positions of one element within 2e-4 of a cell edge are one position.
std::string contentdiff(const std::vector<Position>& want, const std::vector<Position>& got, Occ occ) {
    std::vector<bool> used(got.size());
    std::ostringstream out;
    int missing = 0;
    for (const Position& w : want) {
        bool found = false;
        for (std::size_t g = 0; g < got.size() && !found; ++g) {
            if (used[g] || got[g].element != w.element) continue;
            bool same = true;
            for (int c = 0; c < 3 && same; ++c) same = wrapped(got[g].xyz[c] - w.xyz[c]) < 2e-4;
            const double tol = occ == Occ::TwoDecimals ? 0.005 : 1e-4;
            if (same && occ != Occ::None) same = std::fabs(got[g].occ - w.occ) <= tol;
            if (same) used[g] = found = true;
        }
        if (!found && ++missing <= 3)
            out << "no " << w.element << " " << w.occ << " at " << w.xyz[0] << " " << w.xyz[1] << " " << w.xyz[2] << "\n";
    }
    const long extra = std::count(used.begin(), used.end(), false);
    if (missing || extra)
        out << missing << " of " << want.size() << " positions missing, " << extra << " of " << got.size()
            << " read back not in the original\n";
    return out.str();
}

Answer yes(const ScriptedUi::Question&) { return Answer::Yes; }
Answer no(const ScriptedUi::Question&) { return Answer::No; }

// The data sets of the table; each makes its set and returns the set's number.
// The reverse setting of R -3 m: the 36 operators with the centring
// +(1/3 2/3 1/3), +(2/3 1/3 2/3), read with the file's symbol 'R -3 m' (which
// names the obverse setting), or without a symbol (named from the lines; the
// user keeps the inversion among them).
int reversenamed() {
    freshstate();
    ScriptedUi user;
    user.answerer = yes;
    EXPECT_TRUE(importpath(FmtCif, datafile("own/R-3m_reverse_setting_ops.cif")));
    EXPECT_EQ(xtal[0].nsymline, 36);
    return 0;
}

int reverseunnamed() {
    std::string text = datatext("own/R-3m_reverse_setting_ops.cif");
    text.erase(text.find("_symmetry_space_group_name_H-M"), std::string("_symmetry_space_group_name_H-M 'R -3 m'\n").size());
    const std::string path = writefile("reverse_unnamed.cif", text);
    freshstate();
    ScriptedUi user;
    user.answerer = no;
    EXPECT_TRUE(importpath(FmtCif, path));
    EXPECT_EQ(xtal[0].nsymline, 36);
    return 0;
}

// P 1 21/c 1 on the cell 2a x b x c (makenewaxes): the old operators on the
// new axes with the translation a/2, named after the old group.
int newaxes() {
    ScriptedUi user;
    makenewaxes(writefile("transform.vxd", ""));
    EXPECT_EQ(std::string(xtal[1].hmsymbol), "P 1 21/c 1 (new axes)");
    EXPECT_EQ(xtal[1].symkind, int(SymCustom));
    EXPECT_TRUE(user.messages.empty());
    return 1;
}

int ordinary() {
    makep21c();
    return 0;
}

// Files that list every operator of a table setting (no symbol): the group is
// named from the lines, the user removing the centring and inversion images.
template <const char* File>
int listed() {
    freshstate();
    ScriptedUi user;
    user.answerer = yes;
    EXPECT_TRUE(importpath(FmtCif, datafile(std::string("wide/own/writers/") + File)));
    return 0;
}
constexpr char kFd3m1[] = "Fd-3m_origin1_ops192.cif";
constexpr char kI41amd1[] = "I41amd_origin1_ops32.cif";
constexpr char kP42n1[] = "P42n_origin1_ops8.cif";
constexpr char kR3cH[] = "R-3cH_ops36.cif";

struct DataSetKind {
    const char* name;
    int (*make)();
    bool table;  // the group is a setting of the table
    // A centring that no lattice letter names: FULLPROF, which adds the
    // letter's centring to the operators listed, writes no file.
    bool centringofitsown = false;
};
const DataSetKind kKinds[] = {
    {"R -3 m in the reverse setting, named 'R -3 m'", reversenamed, false, true},
    {"R -3 m in the reverse setting, named from its lines", reverseunnamed, false, true},
    {"P 1 21/c 1 on new axes 2a x b x c", newaxes, false},
    {"P 1 21/c 1", ordinary, true},
    {"F d -3 m origin 1, 192 operators listed", listed<kFd3m1>, true},
    {"I 41/a m d origin 1, 32 operators listed", listed<kI41amd1>, true},
    {"P 42/n origin 1, 8 operators listed", listed<kP42n1>, true},
    {"R -3 c on hexagonal axes, 36 operators listed", listed<kR3cH>, true},
};

// The formats whose files give the symmetry by a space-group symbol only.
bool symbolonlyformat(const std::string& name) {
    for (const char* f : {"DBWS", "LHPM", "ICSD CAN/SND", "ICSD Original", "GSAS", "Ravel ATOMS"})
        if (name == f) return true;
    return false;
}

using Ops = std::vector<Op>;
Ops opsof(int set) {
    const SymGroup g = symgroup(xtal[set]);
    Ops out;
    for (const SeitzMx& m : g.ops) {
        Op op;
        std::copy(m.Rot, m.Rot + 9, op.begin());
        std::copy(m.Tr, m.Tr + 3, op.begin() + 9);
        out.push_back(op);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Writes set `kind` with format fm (own data when fm is null) and reads the
// file back: what differs, one line each ("" when nothing).
std::string keepscontent(const DataSetKind& kind, const Format* fm) {
    const int set = kind.make();
    exportoptions = ExportOptions{};
    iset = set;
    // The own data file holds data set 0 whole and of data set 1 the
    // symmetry (its atoms come from the transformation when it runs again).
    const int back = fm ? 0 : set;
    const std::vector<Position> want = cellcontent(fm ? set : 0);
    const Ops group = opsof(set);
    double cell[6];
    std::copy(xtal[set].cell, xtal[set].cell + 6, cell);
    const std::string path = writefile("out.txt", "");
    std::remove(path.c_str());
    std::ostringstream out;
    bool moved = false;
    const bool symbolonly = fm && !kind.table && symbolonlyformat(fm->name);
    const bool fullprof = fm && kind.centringofitsown && std::string(fm->name) == "FULLPROF";
    const bool refuse = symbolonly || fullprof;
    {
        ScriptedUi user;
        user.answerer = yes;
        if (!refuse) user.expect_file(path);
        if (fm == nullptr) copytext(docstate.filepath, path.c_str());
        const bool wrote = fm ? exportfile(doc, iset, fm->code, exportoptions, xfsettings) : wrdata();
        if (opsof(set) != group) out << "the writer changed the data set's group\n";
        if (refuse) {
            // One message naming the format, and no file.
            const std::string names = fullprof ? "a FULLPROF phase can carry" : std::string(fm->name) + " files give";
            if (wrote || user.messages.size() != 1 || !user.said_part(names) || !user.said_part("file not written") ||
                fs::exists(path))
                out << "not refused with one message: " << (user.messages.empty() ? "" : user.messages[0].text)
                    << "\n";
            return out.str();
        }
        if (!wrote) return out.str() + "the writer failed\n";
        for (const ScriptedUi::Message& m : user.messages) {
            // What the format cannot hold, said before the file: occupancies
            // (which an Occ::None format is not compared by) and a move to
            // origin choice 2.
            const bool note = m.caption == "Warning" &&
                              m.text.find(" files cannot hold all of this data set") != std::string::npos;
            moved = moved || (note && m.text.find("to origin choice 2") != std::string::npos);
            const bool occupancy = note && m.text.find("written as fully occupied") != std::string::npos;
            if (!(note && (occupancy || moved)) || (occupancy && fm && fm->occ != Occ::None))
                out << "the writer said: " << m.text << "\n";
        }
    }
    if (fm && fm->wrap) spill(path, fm->wrap(slurp(path)));
    ScriptedUi user;
    user.answerer = yes;
    if (!(fm ? importpath(fm->code, path) : rddata(path.c_str()))) return out.str() + "the reader failed\n" + slurp(path);
    for (const ScriptedUi::Message& m : user.messages)
        if (m.caption == "Error") out << "the reader said: " << m.text << "\n";
    if (fm) {
        for (int k = 0; k < 6; ++k)
            if (std::fabs(xtal[0].cell[k] - cell[k]) > 1e-4 * (k < 3 ? 1 : degtorad))
                out << "cell " << k << ": " << xtal[0].cell[k] << "\n";
    } else if (opsof(back) != group) {
        out << "the group of data set " << back << " changed\n";
    }
    if (moved) {
        // The atoms moved by the shift between the two origins: the same
        // group order and each element's atoms per cell.
        if (opsof(0).size() != group.size()) out << "a group of " << opsof(0).size() << " operators\n";
        std::map<std::string, double> was, is;
        // (Positions alone where the format holds no occupancy.)
        const bool none = fm->occ == Occ::None;
        for (const Position& p : want) was[p.element] += none ? 1 : p.occ;
        for (const Position& p : cellcontent(0)) is[p.element] += none ? 1 : p.occ;
        for (const auto& [el, n] : was)
            if (std::fabs(is[el] - n) > 1e-3) out << el << ": " << is[el] << " atoms per cell, was " << n << "\n";
    } else {
        out << contentdiff(want, cellcontent(0), fm ? fm->occ : Occ::Site);
    }
    if (!out.str().empty()) out << slurp(path);
    return out.str();
}

}  // namespace

// The content of the unit cell after a write and a read equals the
// original's, for sets whose group is not the one their name makes (custom
// lines of no table setting) as for a set of a table setting. A format that
// gives the symmetry by a symbol only refuses, with one message, a group that
// no symbol names; no writer changes the set it writes.
TEST(RoundTrip, EveryWriterKeepsTheCellContent) {
    for (const DataSetKind& kind : kKinds) {
        for (const Format& fm : kFormats) {
            const std::string diff = keepscontent(kind, &fm);
            if (!diff.empty()) ADD_FAILURE() << kind.name << " through " << fm.name << "\n" << diff;
        }
        const std::string diff = keepscontent(kind, nullptr);
        if (!diff.empty()) ADD_FAILURE() << kind.name << " through the own data file\n" << diff;
    }
}

namespace {

// Carbon atoms in P 1 on a grid of 24ths of a 30 A cell (at most 13,824),
// each labelled by its number.
void makemany(int count) {
    makestructure(30, 30, 30, 90, 90, 90, "P 1", {});
    for (int i = 0; i < count; ++i) {
        AtomSite a{};
        const std::string label = "C" + std::to_string(i + 1);
        copytext(a.label, label.c_str());
        copytext(a.occ[0].label, label.c_str());
        a.xyz[0] = (i % 24 + 0.25) / 24;
        a.xyz[1] = (i / 24 % 24 + 0.25) / 24;
        a.xyz[2] = (i / 576 + 0.25) / 24;
        a.tftype = TfNone;
        a.nocc = 1;
        a.occ[0].sof = 1;
        addinat(doc, a, a.label, "C", importoptions);
    }
}

}  // namespace

// A writer's file holds every atom of the set, as its reader reads it back,
// or the writer writes nothing and names the format's limit: a GSAS file
// numbers its atoms in three columns (AT999A), an ICSD Original file the
// atoms of each element in three, DBWS and LHPM files give the count in four
// columns.
TEST(RoundTrip, EveryWriterKeepsEveryAtomOrNamesItsLimit) {
    for (int count : {1500, 12000})
        for (const Format& fm : kFormats) {
            SCOPED_TRACE(std::string(fm.name) + ", " + std::to_string(count) + " atoms");
            freshstate();
            makemany(count);
            exportoptions = ExportOptions{};
            iset = 0;
            const std::string path = writefile("many.txt", "");
            bool written = false;
            std::vector<ScriptedUi::Message> said;
            {
                ScriptedUi user;
                user.expect_file(path);
                user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
                written = exportfile(doc, iset, fm.code, exportoptions, xfsettings);
                said = user.messages;
            }
            if (!written) {
                ASSERT_EQ(said.size(), 1u);
                EXPECT_EQ(said[0].text.rfind("The data set holds " + std::to_string(count) + " ", 0), 0u)
                    << said[0].text;
                EXPECT_NE(said[0].text.find(std::string(" and ") + fm.name + " files hold at most "),
                          std::string::npos)
                    << said[0].text;
                EXPECT_EQ(slurp(path), "");
                continue;
            }
            if (fm.wrap) spill(path, fm.wrap(slurp(path)));
            ScriptedUi user;
            user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
            ASSERT_TRUE(importpath(fm.code, path));
            EXPECT_EQ(natoms(0), count);
            int errors = 0;
            for (const ScriptedUi::Message& m : user.messages)
                if (m.caption == "Error" && ++errors == 1) ADD_FAILURE() << m.text;
            // The last atom is the last one written.
            if (natoms(0) == count) {
                EXPECT_NEAR(inat[0][count - 1].xyz[2], ((count - 1) / 576 + 0.25) / 24, 1e-4);
            }
        }
}
