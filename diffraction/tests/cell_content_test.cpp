// The content of the unit cell after an import or a transformation, judged by
// gemmi and cctbx (oracle/cell_content.py, run with the system's python3; a
// judge that cannot run fails the test). The program writes what it holds
// (every occupant of every position of the cell, the powder list and a few
// structure factors) into a fresh folder beside the file or the
// transformation it came from; the judge makes the same cell from the file
// (gemmi for CIF, cctbx for SHELX) or from the old structure carried to the
// new axes, and compares element by element, position by position and
// reflection by reflection.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/build.h"  // addinat
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/testing/command.h"
#include "core/elements.h"
#include "core/import_options.h"  // symsrc, typsrc
#include "core/matrix.h"  // dspacing, inv3
#include "core/testing/scripted_ui.h"
#include "core/testing/structure.h"
#include "core/transform.h"
#include "core/transform_settings.h"
#include "core/textutil.h"  // copytext
#include "core/xtal.h"
#include "diffraction/powder.h"
#include "diffraction/scatfac.h"
#include "diffraction/settings.h"
#include "formats/import.h"
#include "shell/defaults.h"
#include "core/tests/transform_test_util.h"  // setxmat, keepsymmetry
#include "core/paths.h"  // programfolders

namespace fs = std::filesystem;

namespace {

using Hkl = std::array<int, 3>;

fs::path freshdir() {
    std::string tmpl = (fs::temp_directory_path() / "cellcontentXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    const char* made = mkdtemp(buf.data());
    return made ? fs::path(made) : fs::path();
}

class CellContent : public ::testing::Test {
protected:
    void SetUp() override {
        structuredefaults = setdefaults;
        initdefs();
        setdefaults();
        symsrc = 0;
        typsrc = 0;
        dir = freshdir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string readfile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string write(const std::string& name, const std::string& text) const {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // Runs the judge on the cases; its verdict (empty when all agree).
    std::string judge(const std::string& cases) const {
        const fs::path data = dir / "cell_content.txt";
        std::ofstream(data) << cases;
        const std::string script = std::string(TESSARO_SOURCE_DIR) + "/diffraction/tests/oracle/cell_content.py";
        int status = 0;
        const std::string said = runcommand("/usr/bin/python3 '" + script + "' '" + data.string() + "'", status);
        if (status == -1) return "the judge cannot start";
        return status == 0 ? std::string() : said;
    }

    fs::path dir;
};

// Element symbol of occupant o of a site (hydrogen for deuterium and tritium).
std::string elementof(const AtomSite& a, int o) {
    int t = o == 0 ? a.type : a.occ[o].type;
    if (t <= 0) t = elementno(a.occ[o].element);
    t = atomicnumber(t);
    return t > 0 ? elementsymbol(t) : std::string("X");
}

// What data set `set` holds, as the judge reads it: its cell, every occupant
// of every position of its cell, and (with `patterns`) its powder list and the
// structure factors of the reflections named.
std::string content(int set, bool patterns, const std::vector<Hkl>& named = {}) {
    std::string out;
    char line[200];
    const CrystalDataSet& d = xtal[set];
    if (patterns) {
        PowderChoice pc = powderchoice(doc, powsettings);
        pc.set = set;
        pc.radkind = 0;
        pc.anode = 4;
        EXPECT_TRUE(setpowderchoice(doc, powsettings, pc));
        maxrefl = kMaxRefl;
        thetamax = 30;
        const std::optional<ReflectionList> list = powcalc(programfolders(), doc, iset, powsettings, vecsym != 0);
        EXPECT_TRUE(list);
        std::snprintf(line, sizeof line, "radiation %.8f %.6f %.6f\n", lambda[0], 2 * thetamax, defb);
        out += line;
        for (const Reflection& r : list ? list->refl : std::vector<Reflection>{}) {
            std::snprintf(line, sizeof line, "refl %d %d %d %d %.6f %.6f\n", r.h, r.k, r.l, r.mult, r.d, r.fabs);
            out += line;
        }
    }
    std::snprintf(line, sizeof line, "new %.6f %.6f %.6f %.6f %.6f %.6f\n", d.cell[0], d.cell[1], d.cell[2],
                  d.cell[3] / degtorad, d.cell[4] / degtorad, d.cell[5] / degtorad);
    out += line;
    iset = set;
    const ExpandedCell cell = countedcell(doc, iset, vecsym != 0);
    const AtomSite* atoms = inat[set].data();
    for (const CellAtom& p : cell.sites) {
        const AtomSite& a = atoms[p.source - 1];
        for (int o = 0; o < std::clamp(a.nocc, 1, kMaxOcc); ++o) {
            std::snprintf(line, sizeof line, "pos %s %.6f %.6f %.6f %.6f\n", elementof(a, o).c_str(), p.xyz[0],
                          p.xyz[1], p.xyz[2], a.occ[o].sof);
            out += line;
        }
    }
    const std::optional<ScatteringTable> table = loadscat(programfolders(), kPowderScatRows);
    EXPECT_TRUE(table);
    for (const Hkl& h : named) {
        double A = 0, B = 0;
        const double f2 = table ? strfac(doc, iset, cell, powsettings, *table, h[0], h[1], h[2], dspacing(xtal[iset].cell, h[0], h[1], h[2]), &A, &B, Radiation::XRays) : 0;
        std::snprintf(line, sizeof line, "f %d %d %d %.6f\n", h[0], h[1], h[2], std::sqrt(std::max(f2, 0.0)));
        out += line;
    }
    return out;
}

// Imports a file (every question answered No: Cartesian atoms stay
// Cartesian) and returns the case for the judge.
std::string importcase(const char* name, FileFormat code, const char* kind, const std::string& path, bool patterns,
                       const std::vector<Hkl>& named = {}) {
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    std::string imported;
    EXPECT_TRUE(runimport(code, path, imported)) << name;
    return std::string("case ") + name + "\nsource " + kind + " " + path + "\n" + content(0, patterns, named) +
           "end\n";
}

const char kP3Thirds[] =
    "data_thirds\n"
    "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
    "_symmetry_space_group_name_H-M 'P 3'\n"
    "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-y,x-y,z'\n'-x+y,-x,z'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_occupancy\n"
    "Cl1 Cl 0.2 0.1 0.3 0.3333\n"
    "Cl2 Cl -0.1 0.1 0.3 0.3333\n"
    "Cl3 Cl -0.1 -0.2 0.3 0.3333\n"
    "Na1 Na 0.3333 0.6667 0.1 1\n";

const char kP3ThirdsShelx[] =
    "TITL thirds\nCELL 1.5418 6 6 7 90 90 120\nZERR 1 0 0 0 0 0 0\nLATT -1\n"
    "SYMM -Y, X-Y, Z\nSYMM -X+Y, -X, Z\nSFAC CL NA\nUNIT 3 1\nFVAR 1.0\n"
    "CL1 1 0.2 0.1 0.3 10.33333 0.02\n"
    "CL2 1 -0.1 0.1 0.3 10.33333 0.02\n"
    "CL3 1 -0.1 -0.2 0.3 10.33333 0.02\n"
    "NA1 2 0.33333 0.66667 0.1 11.0 0.015\n"
    "HKLF 4\nEND\n";

// Two disorder parts of a half on one orbit of P -1 (the second is the first
// inverted), beside a whole atom.
const char kHalvesShelx[] =
    "TITL halves\nCELL 0.71073 5 6 7 80 85 95\nZERR 1 0 0 0 0 0 0\nLATT 1\n"
    "SFAC C O\nUNIT 2 2\nFVAR 1.0\n"
    "PART 1\nC1 1 0.1 0.2 0.3 10.5 0.03\n"
    "PART 2\nC2 1 0.9 0.8 0.7 10.5 0.03\n"
    "PART 0\nO1 2 0.35 0.15 0.25 11.0 0.02\n"
    "HKLF 4\nEND\n";

// Atoms that a file lists once per position of the orbit, parts of a third
// or a half: each position holds the parts' sum, as the judges count it, and
// the patterns are theirs (|F|(1 0 0) of the chlorine thirds 45.37).
TEST_F(CellContent, PartsOfOneSiteKeepTheirOccupancy) {
    std::string cases;
    cases += importcase("P 3 thirds, CIF", FmtCif, "cif", write("thirds.cif", kP3Thirds), true, {{1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(natoms(0), 2);
    EXPECT_NEAR(inat[0][0].occ[0].sof, 0.9999, 1e-9);
    cases += importcase("P 3 thirds, SHELX", FmtShelx, "shelx", write("thirds.res", kP3ThirdsShelx), true,
                        {{1, 0, 0}});
    EXPECT_EQ(natoms(0), 2);
    cases += importcase("P -1 halves in two parts, SHELX", FmtShelx, "shelx", write("halves.res", kHalvesShelx),
                        true, {{1, 0, 0}, {0, 1, 1}});
    EXPECT_EQ(natoms(0), 2);
    // A real refinement: the methyl hydrogens at a third on the threefold
    // axes of P -3 1 c (content only: its atoms carry their own factors).
    cases += importcase("P -3 1 c methyl hydrogens, SHELX", FmtShelx, "shelx",
                        std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/shelx/shelxfile_p-31c.res", false);
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// Cartesian atoms of an mmCIF file, read without the conversion (answer No,
// or no fractionalisation matrix to offer it), are a molecule on the unit
// cell of 1 A: P 1, each atom once, whatever group the file names (gemmi
// keeps the same atoms).
TEST_F(CellContent, CartesianAtomsOnTheUnitCellAreP1) {
    const std::string head =
        "data_TINY\n_cell.length_a 20.0\n_cell.length_b 30.0\n_cell.length_c 40.0\n"
        "_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 90\n"
        "_symmetry.space_group_name_H-M 'P 21 21 21'\n";
    const std::string matrix =
        "_atom_sites.fract_transf_matrix[1][1] 0.05\n_atom_sites.fract_transf_matrix[1][2] 0\n"
        "_atom_sites.fract_transf_matrix[1][3] 0\n_atom_sites.fract_transf_matrix[2][1] 0\n"
        "_atom_sites.fract_transf_matrix[2][2] 0.033333\n_atom_sites.fract_transf_matrix[2][3] 0\n"
        "_atom_sites.fract_transf_matrix[3][1] 0\n_atom_sites.fract_transf_matrix[3][2] 0\n"
        "_atom_sites.fract_transf_matrix[3][3] 0.025\n_atom_sites.fract_transf_vector[1] 0\n"
        "_atom_sites.fract_transf_vector[2] 0\n_atom_sites.fract_transf_vector[3] 0\n";
    const std::string atoms =
        "loop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
        "_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n"
        "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
        "_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n_atom_site.pdbx_PDB_model_num\n"
        "_atom_site.B_iso_or_equiv\n"
        "ATOM 1 N N . GLY A 1 1.234 2.345 3.456 1.00 1 A 1 20.0\n"
        "ATOM 2 C CA . GLY A 1 2.100 2.900 3.700 1.00 1 A 1 20.0\n"
        "HETATM 3 O O . HOH B . 5.500 6.700 7.800 1.00 2 B 1 30.0\n";
    std::string cases;
    typsrc = 1;  // elements from the type symbols: an atom named CA is carbon
    for (bool withmatrix : {true, false}) {
        const std::string name = withmatrix ? "mmCIF, conversion declined" : "mmCIF without a matrix";
        cases += importcase(name.c_str(), FmtCif, "cif",
                            write(withmatrix ? "tiny_matrix.cif" : "tiny.cif", head + (withmatrix ? matrix : "") + atoms),
                            false);
        EXPECT_STREQ(xtal[0].hmsymbol, "P1") << name;
        EXPECT_EQ(xtal[0].nsymline, 1) << name;
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// A cluster and a slab of the .ONX reader (axes without lattice translations):
// atoms whole cells apart along such an axis are other atoms, never merged;
// the cell holds every atom the file lists.
TEST_F(CellContent, NoAtomMergesAlongAnAxisWithoutLatticeTranslations) {
    struct Case {
        const char* name;
        const char* cell;      // the .ONX cell record
        double edges[3];
        const char* latt;
        std::vector<TestAtom> atoms;
        std::vector<const char*> elements;
        std::vector<int> types;
    };
    const Case all[] = {
        {"FeO6 cluster", "1 1 1", {1, 1, 1}, "1 1 1",
         {{"Fe1", 0, 0, 0}, {"O1", 2, 0, 0}, {"O2", -2, 0, 0}, {"O3", 0, 2, 0}, {"O4", 0, -2, 0}, {"O5", 0, 0, 2},
          {"O6", 0, 0, -2}},
         {"Fe", "O", "O", "O", "O", "O", "O"}, {26, 8, 8, 8, 8, 8, 8}},
        {"MoS slab of three layers", "3.2 3.2 3.1", {3.2, 3.2, 3.1}, "0 0 1",
         {{"Mo1", 0, 0, 0}, {"S1", 0.5, 0.5, 0.5}, {"Mo2", 0, 0, 1}, {"S2", 0.5, 0.5, 1.5}, {"Mo3", 0, 0, 2}},
         {"Mo", "S", "Mo", "S", "Mo"}, {42, 16, 42, 16, 42}},
    };
    std::string cases;
    for (const Case& c : all) {
        std::string onx = std::string(c.name) + "\nVERS 3.2\nINTN P 1\nCELL " + c.cell +
                          " 1.5707963 1.5707963 1.5707963\nLATT " + c.latt + "\n";
        char line[160];
        for (std::size_t i = 0; i < c.atoms.size(); ++i) {
            std::snprintf(line, sizeof line, "ATOM %d %s %d %g %g %g\n", int(i + 1), c.atoms[i].label, c.types[i],
                          c.atoms[i].x, c.atoms[i].y, c.atoms[i].z);
            onx += line;
        }
        ScriptedUi user;
        std::string imported;
        ASSERT_TRUE(runimport(FmtOnx, write("structure.onx", onx), imported)) << c.name;
        EXPECT_EQ(natoms(0), int(c.atoms.size())) << c.name;
        cases += std::string("case ") + c.name + "\n";
        std::snprintf(line, sizeof line, "old %g %g %g 90 90 90|P 1\n", c.edges[0], c.edges[1], c.edges[2]);
        cases += line;
        for (std::size_t i = 0; i < c.atoms.size(); ++i) {
            std::snprintf(line, sizeof line, "atom %s %s %g %g %g 1\n", c.atoms[i].label, c.elements[i], c.atoms[i].x,
                          c.atoms[i].y, c.atoms[i].z);
            cases += line;
        }
        cases += "matrix 1 0 0 0 1 0 0 0 1\n" + content(0, false) + "end\n";
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

struct OldAtom {
    const char* label;
    const char* element;
    double x, y, z, occ;
};

struct Transformation {
    const char* name;
    double cell[6];
    const char* symbol;       // the program's symbol
    const char* cctbxsymbol;  // the same group for cctbx
    std::vector<OldAtom> atoms;
    double m[3][3];
    double pre[3], post[3];   // pre-matrix and post-matrix translations
    bool cells;               // full unit cells (else input atoms only)
    std::vector<Hkl> named;
    bool patterns = true;
    double postol = 2e-4;
};

// Transforms the structure with the old group kept (what the dialog offers)
// and returns the case for the judge; what the user was told is left in user.
std::string transformcase(const Transformation& t, const fs::path& dir, ScriptedUi& user) {
    std::vector<TestAtom> atoms;
    for (const OldAtom& a : t.atoms) atoms.push_back({a.label, a.x, a.y, a.z});
    makestructure(t.cell[0], t.cell[1], t.cell[2], t.cell[3], t.cell[4], t.cell[5], t.symbol, {});
    for (const TestAtom& a : atoms) {
        AtomSite s{};
        copytext(s.label, a.label);
        s.xyz[0] = a.x, s.xyz[1] = a.y, s.xyz[2] = a.z;
        s.tftype = TfNone;
        s.nocc = 1;
        s.occ[0].sof = 1;
        addinat(doc, s, a.label, "", ImportOptions{});
    }
    for (std::size_t i = 0; i < t.atoms.size(); ++i) inat[0][i].occ[0].sof = t.atoms[i].occ;
    user.clear();
    keepsymmetry();
    setxmat(t.m);
    for (int c = 0; c < 3; ++c) {
        mattrans[c] = t.pre[c];
        pretrans[c] = t.post[c];
    }
    newsymopt = 0;
    const std::string listing = (dir / "transform.vxd").string();
    if (t.cells) listedrun(listing.c_str(), [&] { return transcell(doc, xfsettings); });
    else listedrun(listing.c_str(), [&] { return transatoms(doc, xfsettings); });
    char line[200];
    std::string out = std::string("case ") + t.name + "\n";
    std::snprintf(line, sizeof line, "old %g %g %g %g %g %g|%s\n", t.cell[0], t.cell[1], t.cell[2], t.cell[3],
                  t.cell[4], t.cell[5], t.cctbxsymbol);
    out += line;
    for (const OldAtom& a : t.atoms) {
        std::snprintf(line, sizeof line, "atom %s %s %.8f %.8f %.8f %.6f\n", a.label, a.element, a.x, a.y, a.z, a.occ);
        out += line;
    }
    std::snprintf(line, sizeof line, "matrix %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g %.12g\n", t.m[0][0],
                  t.m[0][1], t.m[0][2], t.m[1][0], t.m[1][1], t.m[1][2], t.m[2][0], t.m[2][1], t.m[2][2]);
    out += line;
    std::snprintf(line, sizeof line, "shift %.12g %.12g %.12g %.12g %.12g %.12g\n", t.pre[0], t.pre[1], t.pre[2],
                  t.post[0], t.post[1], t.post[2]);
    out += line;
    std::snprintf(line, sizeof line, "postol %g\n", t.postol);
    out += line;
    return out + content(1, t.patterns, t.named) + "end\n";
}


// Input atoms only, the old group kept but trimmed on the new axes (an origin
// shift finer than twelfths, a doubled cubic or hexagonal edge): the atoms that
// the operators the new group lacks made come in as atoms of their own, so
// that the new cell holds what cctbx carries there (P 21/c: four zinc, (0 0 1)
// absent), and one message names the limit met.
TEST_F(CellContent, InputAtomsWithATrimmedGroupKeepEveryAtom) {
    const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double twoa[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Expect {
        int atoms;
        const char* message;
    };
    std::vector<std::pair<Transformation, Expect>> all = {
        {{"P 21/c zinc, origin moved by 0.1 0.2 0.3", {5, 6, 7, 90, 100, 90}, "P 1 21/c 1", "P 1 21/c 1",
          {{"Zn1", "Zn", 0.15, 0.27, 0.33, 1}}, {}, {0, 0, 0}, {0.1, 0.2, 0.3}, false, {{0, 0, 1}, {0, 1, 0}}},
         {4, "The old space group needs translations finer than 1/12 on the new axes - the new cell gets space "
             "group P1"}},
        {{"P 21 3 on 2a x b x c", {6.2, 6.2, 6.2, 90, 90, 90}, "P 21 3", "P 21 3",
          {{"S1", "S", 0.1, 0.2, 0.3, 1}, {"O1", "O", 0.4, 0.4, 0.4, 1}}, {}, {0, 0, 0}, {0, 0, 0}, false,
          {{1, 0, 0}, {1, 1, 1}}},
         {0, "The old space group does not fit the new cell - the new cell keeps the subgroup that fits: "}},
        {{"P 63/m on 2a x b x c", {8, 8, 5, 90, 90, 120}, "P 63/m", "P 63/m",
          {{"K1", "K", 0.1, 0.3, 0.05, 1}, {"Cl1", "Cl", 1.0 / 3, 2.0 / 3, 0.25, 1}}, {}, {0, 0, 0}, {0, 0, 0},
          false, {{1, 0, 0}, {0, 0, 1}}},
         {0, "The old space group does not fit the new cell - the new cell keeps the subgroup that fits: "}},
    };
    std::memcpy(all[0].first.m, id, sizeof id);
    std::memcpy(all[1].first.m, twoa, sizeof twoa);
    std::memcpy(all[2].first.m, twoa, sizeof twoa);
    std::string cases;
    for (const auto& [t, want] : all) {
        SCOPED_TRACE(t.name);
        ScriptedUi user;
        cases += transformcase(t, dir, user);
        if (want.atoms) { EXPECT_EQ(natoms(1), want.atoms); }
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text.rfind(want.message, 0), 0u) << user.messages[0].text;
        EXPECT_TRUE(user.questions.empty());
        EXPECT_NE(readfile((dir / "transform.vxd").string())
                      .find("Atoms made by operators of the old group that the new cell's group lacks:"),
                  std::string::npos);
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// Full unit cells with the old group kept: a chlorine at a half 0.12 A from
// an inversion centre of P 2/c has its own image 0.24 A away, inside the
// tolerance. Both images stay (each holds its half), on new axes c, a, b and
// on a doubled a, as cctbx carries them; (0 0 1) and the rest of the
// pattern are cctbx's.
TEST_F(CellContent, PartialAtomBesideAnInversionCentreKeepsBothImages) {
    const double cab[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const double twoa[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Transformation> all(2, Transformation{"", {7, 6, 8, 90, 100, 90}, "P 1 2/c 1", "P 1 2/c 1",
                                                      {{"Cl1", "Cl", 0.012, 0.011, 0.008, 0.5},
                                                       {"Fe1", "Fe", 0.25, 0.31, 0.12, 1}},
                                                      {}, {0, 0, 0}, {0, 0, 0}, true, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
    all[0].name = "P 2/c half chlorine, c,a,b";
    std::memcpy(all[0].m, cab, sizeof cab);
    all[1].name = "P 2/c half chlorine, 2a";
    std::memcpy(all[1].m, twoa, sizeof twoa);
    std::string cases;
    for (const Transformation& t : all) {
        SCOPED_TRACE(t.name);
        ScriptedUi user;
        cases += transformcase(t, dir, user);
        EXPECT_TRUE(user.questions.empty());
        EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        // One chlorine and one iron: the images of each are one atom's.
        EXPECT_EQ(natoms(1), 2);
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// Full unit cells: atoms of one element closer than the tolerance whose
// occupancies add up to more than one (chlorines of 0.7 and 0.6 0.25 A
// apart, an oxygen of 1 and one of 0.5 0.3 A apart) both stay, each with its
// occupancy, as cctbx carries them. Partners adding up to at most one (0.5
// and 0.3, 0.2 A apart) become one site at their occupancy-weighted mean,
// which the listing gives; the judge finds both occupancies there.
TEST_F(CellContent, PartnersOverAWholeSiteStayAndPartnersWithinOneMeetAtTheirMean) {
    const double ntoc[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
    const double a = 7.21, b = 6.13;
    Transformation over{"P 21/c partners over one", {a, b, 9.34, 90, 104.5, 90}, "P 1 21/c 1", "P 1 21/c 1",
                        {{"Cl1", "Cl", 0.30, 0.10, 0.20, 0.7},
                         {"Cl2", "Cl", 0.30 + 0.25 / a, 0.10, 0.20, 0.6},
                         {"O1", "O", 0.60, 0.35, 0.40, 1.0},
                         {"O2", "O", 0.60, 0.35 + 0.3 / b, 0.40, 0.5}},
                        {}, {0, 0, 0}, {0, 0, 0}, true, {{1, 0, 0}, {0, 1, 1}}};
    std::memcpy(over.m, ntoc, sizeof ntoc);
    Transformation within = over;
    within.name = "P 21/c partners within one";
    within.atoms = {{"Cl1", "Cl", 0.30, 0.10, 0.20, 0.5}, {"Cl2", "Cl", 0.30 + 0.2 / a, 0.10, 0.20, 0.3}};
    within.named.clear();
    within.patterns = false;
    within.postol = 0.03;
    std::string cases;
    {
        ScriptedUi user;
        cases += transformcase(over, dir, user);
        EXPECT_TRUE(user.questions.empty());
        EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        EXPECT_EQ(natoms(1), 4);
    }
    {
        ScriptedUi user;
        cases += transformcase(within, dir, user);
        EXPECT_TRUE(user.questions.empty());
        ASSERT_EQ(natoms(1), 1);
        ASSERT_EQ(inat[1][0].nocc, 2);
        // 0.2 A along a at weights 0.5 and 0.3: the site moves 0.075 A.
        const std::string text = readfile((dir / "transform.vxd").string());
        EXPECT_NE(text.find("    Cl1    site at the occupancy-weighted mean of its occupants (moved 0.0750 A):"),
                  std::string::npos)
            << text;
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

}  // namespace

// One chlorine orbit listed atom by atom, each at an occupancy printed
// rounded (or at full occupancy), with the group's operators.
struct RoundedOrbit {
    const char* name;
    const char* symbol;
    const char* cell;
    std::vector<const char*> ops;
    std::vector<std::array<double, 3>> images;  // the orbit's positions, listed as atoms
    const char* occ;                            // each atom's occupancy as printed
    bool repeats;                               // copies of one atom: the cell holds the first alone
};

std::string roundedcif(const RoundedOrbit& r, std::size_t atoms) {
    std::string text = std::string("data_rounded\n") + r.cell + "_symmetry_space_group_name_H-M '" + r.symbol +
                       "'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
    for (const char* op : r.ops) text += std::string("'") + op + "'\n";
    text += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
            "_atom_site_fract_z\n_atom_site_occupancy\n";
    char line[160];
    for (std::size_t i = 0; i < atoms && i < r.images.size(); ++i) {
        std::snprintf(line, sizeof line, "Cl%d Cl %.6f %.6f %.6f %s\n", int(i + 1), r.images[i][0], r.images[i][1],
                      r.images[i][2], r.occ);
        text += line;
    }
    return text + "Na1 Na 0.45 0.35 0.1 1\n";
}

// Parts of one site whose printed occupancies add up to a little more than
// one (1/3 printed 0.34 or 0.3367, a quarter 0.26, a sixth 0.17, a half 0.51)
// keep every part: the cell holds what gemmi reads (the chlorine thirds at
// 0.34 give cctbx's |F|(0 0 1) 48.21, not the 16.07 of one part). Copies at
// full occupancy (1.0, or 0.6 + 0.6) repeat one atom: the cell holds what
// gemmi reads from the file listing it once.
TEST_F(CellContent, RoundedOccupanciesOfOneSiteAddUp) {
    const char* hexcell = "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 120\n";
    const char* tetcell = "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    const char* tricell = "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 80\n"
                          "_cell_angle_beta 85\n_cell_angle_gamma 95\n";
    const std::vector<const char*> p3 = {"x,y,z", "-y,x-y,z", "-x+y,-x,z"};
    const std::vector<std::array<double, 3>> thirds = {{0.2, 0.1, 0.3}, {-0.1, 0.1, 0.3}, {-0.1, -0.2, 0.3}};
    const std::vector<std::array<double, 3>> halves = {{0.2, 0.1, 0.3}, {-0.2, -0.1, -0.3}};
    const RoundedOrbit all[] = {
        {"P 3 thirds at 0.33 (0.99)", "P 3", hexcell, p3, thirds, "0.33", false},
        {"P 3 thirds at 0.3333 (1.00)", "P 3", hexcell, p3, thirds, "0.3333", false},
        {"P 3 thirds at 0.3367 (1.01)", "P 3", hexcell, p3, thirds, "0.3367", false},
        {"P 3 thirds at 0.34 (1.02)", "P 3", hexcell, p3, thirds, "0.34", false},
        {"P 4 quarters at 0.26 (1.04)", "P 4", tetcell, {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"},
         {{0.2, 0.1, 0.3}, {-0.1, 0.2, 0.3}, {-0.2, -0.1, 0.3}, {0.1, -0.2, 0.3}}, "0.26", false},
        {"P 6 sixths at 0.17 (1.02)", "P 6", hexcell,
         {"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"},
         {{0.2, 0.1, 0.3}, {0.1, 0.2, 0.3}, {-0.1, 0.1, 0.3}, {-0.2, -0.1, 0.3}, {-0.1, -0.2, 0.3}, {0.1, -0.1, 0.3}},
         "0.17", false},
        {"P -1 halves at 0.51 (1.02)", "P -1", tricell, {"x,y,z", "-x,-y,-z"}, halves, "0.51", false},
        {"P 3 copies at 1.0", "P 3", hexcell, p3, thirds, "1.0", true},
        {"P -1 copies at 0.6", "P -1", tricell, {"x,y,z", "-x,-y,-z"}, halves, "0.6", true},
    };
    std::string cases;
    int n = 0;
    for (const RoundedOrbit& r : all) {
        SCOPED_TRACE(r.name);
        const std::string file = write("rounded" + std::to_string(++n) + ".cif", roundedcif(r, r.images.size()));
        // The judge reads the file, or for copies of one atom the file that lists it once.
        const std::string judged = r.repeats ? write("once" + std::to_string(n) + ".cif", roundedcif(r, 1)) : file;
        std::string one = importcase(r.name, FmtCif, "cif", file, true, {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}});
        one.replace(one.find(file), file.size(), judged);
        cases += one;
        ASSERT_EQ(natoms(0), 2);
        const double printed = std::atof(r.occ);
        EXPECT_NEAR(inat[0][0].occ[0].sof, r.repeats ? printed : printed * double(r.images.size()), 1e-9);
    }
    // A SHELX refinement's methyl-like thirds with site factors 10.34.
    std::string shelx = kP3ThirdsShelx;
    for (std::size_t at; (at = shelx.find("10.33333")) != std::string::npos;) shelx.replace(at, 8, "10.34");
    cases += importcase("P 3 thirds at 0.34, SHELX", FmtShelx, "shelx", write("thirds34.res", shelx), true,
                        {{0, 0, 1}, {1, 0, 0}});
    EXPECT_NEAR(inat[0][0].occ[0].sof, 1.02, 1e-9);
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// A SHELX result file's residual-density peaks are no atoms, whether the atom
// types come from the labels or from the SFAC numbers (a peak of SFAC number
// 1 would be iron): the cell holds the four iron and four carbon atoms cctbx
// reads, whatever the option.
TEST_F(CellContent, ShelxPeaksAreNoAtoms) {
    const std::string res = write("peaks.res",
                                  "TITL peaks\nCELL 0.71073 8 9 10 90 105 90\nZERR 4 0 0 0 0 0 0\nLATT 1\n"
                                  "SYMM -X, 1/2+Y, 1/2-Z\nSFAC FE C\nUNIT 4 8\nFVAR 1.0\n"
                                  "FE1 1 0.1 0.2 0.3 11.0 0.02\nC1 2 0.3 0.2 0.1 11.0 0.03\n"
                                  "Q1 1 0.4 0.4 0.4 11.0 0.05 1.52\nQ2 1 0.6 0.1 0.2 11.0 0.05 1.10\n"
                                  "Q3 2 0.7 0.3 0.9 11.0 0.05 0.95\nHKLF 4\nEND\n");
    std::string cases;
    for (int source : {1, 0}) {
        typsrc = source;
        cases += importcase(source ? "P 21/c peaks, types from SFAC" : "P 21/c peaks, types from labels", FmtShelx,
                            "shelx", res, false);
        EXPECT_EQ(natoms(0), 2);
    }
    typsrc = 0;
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

namespace {

// One import of the cases below: the file, the format, how the judge reads
// it (cif, shelx or pymatgen), the file the judge reads when it is another
// (the same structure listed as its refinement lists it), the setting the
// judge expands a bare symbol with where the case says which origin choice
// the file takes, and the structure factors compared with cctbx.
struct StepCase {
    std::string name;
    FileFormat code;
    const char* kind;
    std::string path;
    std::string judged;  // empty: the file itself
    const char* group;   // empty: the file's symmetry as the judge reads it
    std::vector<Hkl> named;
    std::string said;    // a message the import gives (empty: none asked for)
};

// Imports the case (every question answered Yes) and returns it for the
// judge; the messages given are checked against the case's.
std::string stepimport(const StepCase& c) {
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
    std::string imported;
    EXPECT_TRUE(runimport(c.code, c.path, imported)) << c.name;
    if (!c.said.empty()) {
        std::string all;
        for (const auto& m : user.messages) all += "\n  " + m.text;
        EXPECT_TRUE(user.said(c.said, "Message")) << c.name << ": the messages were" << all;
    }
    std::string out = "case " + c.name + "\nsource " + c.kind + " " + (c.judged.empty() ? c.path : c.judged) + "\n";
    if (c.group[0]) out += std::string("judgegroup ") + c.group + "\n";
    // Atoms of a file at one place within the import's tolerance (5e-4 on
    // each axis) are one site.
    out += "postol 5e-4\n";
    return out + content(0, false, c.named) + "end\n";
}

std::string stepdata(const char* relative) { return std::string(TESSARO_SOURCE_DIR) + "/formats/tests/data/" + relative; }

const char kStepCubic[] = "_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

// A CIF of the given cell text, symbol, atom columns beyond the label, type
// and coordinates, and rows.
std::string stepcif(const char* cell, const char* symbol, const std::string& columns, const std::string& rows) {
    return std::string("data_step\n") + cell + "_symmetry_space_group_name_H-M '" + symbol +
           "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n" + columns + rows;
}

}  // namespace

// Symmetry given only as magnetic operators with their centring
// translations: the crystal is their positional part (the time sign set
// aside), which pymatgen expands too: MnO 32 + 32 on its doubled cell,
// HoNiO3 16/16/48, Ca3CoMnO6 under the older tags, and a small fixture whose
// centring is an anti-translation. Said once.
TEST_F(CellContent, MagneticOperatorsGiveTheCrystalsSymmetry) {
    const std::string own = write(
        "anti.mcif",
        "data_anti\n_cell_length_a 10\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 100\n_cell_angle_gamma 90\n"
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
        "1 x,y,z,+1\n2 -x,y+1/2,-z+1/2,-1\n3 -x,-y,-z,+1\n4 x,-y+1/2,z+1/2,-1\n"
        "loop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n"
        "1 x,y,z,+1\n2 x+1/2,y,z,-1\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_occupancy\nFe1 Fe 0.1 0.2 0.3 1\nO1 O 0 0 0 1\n"
        "loop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n_atom_site_moment.crystalaxis_y\n"
        "_atom_site_moment.crystalaxis_z\nFe1 1.5 0 0\n");
    const char* magnetic = "The symmetry is given as magnetic operators (_space_group_symop_magn_operation.xyz with "
                           "_space_group_symop_magn_centering.xyz): the crystal takes their positional part, ";
    const StepCase cases[] = {
        {"MnO, magnetic operators", FmtCif, "pymatgen", stepdata("peers/cif/dansdiff_MnO.mcif"), "", "",
         {{1, 1, 1}, {2, 0, 0}}, std::string(magnetic) + "128 operators; the time reversal and the magnetic moments "
                                                          "are left out"},
        {"HoNiO3, magnetic operators", FmtCif, "pymatgen", stepdata("peers/cif/cfml_HoNiO3.mcif"), "", "",
         {{1, 0, 1}}, std::string(magnetic) + "4 operators; the time reversal and the magnetic moments are left out"},
        {"Ca3CoMnO6, the older magnetic tags", FmtCif, "pymatgen", stepdata("peers/cif/dansdiff_Ca3CoMnO6.mcif"), "",
         "", {{1, 0, 1}},
         "The symmetry is given as magnetic operators (_space_group_symop.magn_operation_xyz with "
         "_space_group_symop.magn_centering_xyz): the crystal takes their positional part, 18 operators; the time "
         "reversal and the magnetic moments are left out"},
        {"anti-translation on a doubled cell", FmtCif, "pymatgen", own, "", "", {{1, 0, 0}, {1, 1, 1}},
         std::string(magnetic) + "8 operators; the time reversal and the magnetic moments are left out"},
    };
    std::string all;
    for (const StepCase& c : cases) all += stepimport(c);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// A bare symbol of a group with two origin choices takes the choice whose
// site multiplicities or Wyckoff letters the file gives, else the one in
// which the atoms take fewer positions, else the one in which no two atoms
// stand closer than they can (spinel in either origin's coordinates: Mg 8,
// Al 16, O 32 per cell, MgAl2O4, where the other choice swaps Mg and Al),
// else the table's (origin choice 2); the judge expands the choice each case
// names. gemmi and pymatgen read "F d -3 m" as origin choice 1: Si at 0 0 0
// is 8 there, 16 in choice 2.
TEST_F(CellContent, BareSymbolOfTwoOriginsTakesTheAtomsChoice) {
    const std::string mult = "_atom_site_symmetry_multiplicity\n";
    const std::string letter = "_atom_site_Wyckoff_symbol\n";
    const char* why = "Space-group symbol 'F d -3 m' has two origin choices and the file names neither - origin choice ";
    const StepCase cases[] = {
        {"Si 0 0 0 of multiplicity 8", FmtCif, "cif",
         write("si_m8.cif", stepcif(kStepCubic, "F d -3 m", mult, "Si1 Si 0 0 0 8\n")), "", "F d -3 m:1",
         {{1, 1, 1}, {2, 2, 0}},
         std::string(why) + "1 is taken: the site multiplicities the file gives are those of origin choice 1"},
        {"Si 1/8 of multiplicity 8", FmtCif, "cif",
         write("si_m8_2.cif", stepcif(kStepCubic, "F d -3 m", mult, "Si1 Si 0.125 0.125 0.125 8\n")), "",
         "F d -3 m:2", {{1, 1, 1}, {2, 2, 2}},
         std::string(why) + "2 is taken: the site multiplicities the file gives are those of origin choice 2"},
        {"Si 1/8 of Wyckoff letter a", FmtCif, "cif",
         write("si_a.cif", stepcif(kStepCubic, "F d -3 m", letter, "Si1 Si 0.125 0.125 0.125 a\n")), "",
         "F d -3 m:2", {{1, 1, 1}},
         std::string(why) + "2 is taken: the Wyckoff letters the file gives are those of origin choice 2"},
        {"Si 0 0 0 alone", FmtCif, "cif", write("si.cif", stepcif(kStepCubic, "F d -3 m", "", "Si1 Si 0 0 0\n")),
         "", "F d -3 m:1", {{1, 1, 1}},
         std::string(why) + "1 is taken: the atoms take fewer positions in the cell with it (8 against 16)"},
        {"spinel, as many positions in either", FmtCif, "cif",
         write("spinel.cif", stepcif("_cell_length_a 8.08\n_cell_length_b 8.08\n_cell_length_c 8.08\n"
                                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n",
                                     "F d -3 m", "",
                                     "Mg1 Mg 0.125 0.125 0.125\nAl1 Al 0.5 0.5 0.5\nO1 O 0.2624 0.2624 0.2624\n")),
         "", "F d -3 m:2", {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}},
         std::string(why) + "2 is taken: the atoms take as many positions with either, and with origin choice 1 O1 "
                            "would stand 0.28 A from an image of itself, closer than any two atoms can"},
        {"spinel in origin-1 coordinates, as many positions in either", FmtCif, "cif",
         write("spinel1.cif", stepcif("_cell_length_a 8.08\n_cell_length_b 8.08\n_cell_length_c 8.08\n"
                                      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n",
                                      "F d -3 m", "",
                                      "Mg1 Mg 0 0 0\nAl1 Al 0.625 0.625 0.625\nO1 O 0.387 0.387 0.387\n")),
         "", "F d -3 m:1", {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}},
         std::string(why) + "1 is taken: the atoms take as many positions with either, and with origin choice 2 Al1 "
                            "would stand 0.17 A from O1, closer than any two atoms can"},
        {"P n n n, an atom on 1/4 1/4 1/4", FmtCif, "cif",
         write("pnnn.cif", stepcif("_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                                   "_cell_angle_beta 90\n_cell_angle_gamma 90\n",
                                   "P n n n", "", "Cu1 Cu 0.25 0.25 0.25\nO1 O 0.1 0.2 0.3\n")),
         "", "P n n n:2", {{1, 1, 1}, {1, 0, 0}},
         "Space-group symbol 'P n n n' has two origin choices and the file names neither - origin choice 2 is "
         "taken: the atoms take fewer positions in the cell with it (10 against 12)"},
        {"the group's number alone, Si 0 0 0", FmtCif, "cif",
         write("si_number.cif", std::string("data_n\n") + kStepCubic +
                                    "_symmetry_Int_Tables_number 227\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                                    "_atom_site_fract_y\n_atom_site_fract_z\nSi1 0 0 0\n"),
         "", "F d -3 m:1", {{1, 1, 1}},
         "Space-group number 227 has two origin choices and the file names neither - origin choice 1 is taken: the "
         "atoms take fewer positions in the cell with it (8 against 16)"},
        {"eta-alumina (COD 1101168), no multiplicities", FmtCif, "cif",
         stepdata("peers/cif/fpapp_cod-1101168.cif"), "", "F d -3 m:1", {{1, 1, 1}, {4, 0, 0}},
         std::string(why) + "1 is taken: the atoms take fewer positions in the cell with it (120 against 176)"},
    };
    std::string all;
    for (const StepCase& c : cases) all += stepimport(c);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

namespace {

const char kStepTriclinic[] = "_cell_length_a 7\n_cell_length_b 8\n_cell_length_c 9\n_cell_angle_alpha 80\n"
                              "_cell_angle_beta 85\n_cell_angle_gamma 95\n";
const char kStepMonoclinic[] = "_cell_length_a 8\n_cell_length_b 9\n_cell_length_c 10\n_cell_angle_alpha 90\n"
                               "_cell_angle_beta 100\n_cell_angle_gamma 90\n";
const std::string kStepOcc = "_atom_site_occupancy\n";

// The asymmetric unit of a molecule on an inversion centre of P -1: C1 whole,
// C2 and C3 two places of one atom (0.7 and 0.3), and an oxygen apart.
const char kStepMolecule[] = "C1 C 0.05 0.06 0.07 1\nC2 C 0.15 0.12 0.05 0.7\nC3 C 0.17 0.10 0.08 0.3\n"
                             "O1 O 0.3 0.3 0.3 1\n";
// The same molecule listed whole, as a viewer grows it: the images of C1, C2
// and C3 under labels of their own.
const char kStepGrown[] = "C1i C -0.05 -0.06 -0.07 1\nC2i C -0.15 -0.12 -0.05 0.7\nC3i C -0.17 -0.10 -0.08 0.3\n";

// Two sets of alternatives of one assembly numbered across each other:
// carbon in groups 1 and 3 (0.6 and 0.4), oxygen in groups 2 and 4 (0.4 and
// 0.6).
const char kStepCrossedRows[] = "C1 C 0.10 0.10 0.10 1 . .\nC2A C 0.20 0.15 0.12 0.6 . 1\n"
                                "O1A O 0.40 0.30 0.35 0.4 . 2\n";
const char kStepCrossedOthers[] = "C2B C 0.22 0.18 0.10 0.4 . 3\nO1B O 0.42 0.28 0.38 0.6 . 4\n";

std::string stepmono(const std::string& columns, const std::string& rows) {
    return stepcif(kStepMonoclinic, "P 1 21/c 1", columns, rows);
}

}  // namespace

// The same molecule in SHELX: two places of C2 as parts 1 and 2 of a free
// variable, and the images that a viewer's export adds under the same labels.
const char kStepShelxMolecule[] = "C1 1 0.05 0.06 0.07 11.0 0.02\nPART 1\nC2 1 0.15 0.12 0.05 21.0 0.02\nPART 2\n"
                                  "C3 1 0.17 0.10 0.08 -21.0 0.02\nPART 0\nO1 2 0.3 0.3 0.3 11.0 0.02\n";
const char kStepShelxGrown[] = "C1 1 -0.05 -0.06 -0.07 11.0 0.02\nPART 1\nC2 1 -0.15 -0.12 -0.05 21.0 0.02\n"
                               "PART 2\nC3 1 -0.17 -0.10 -0.08 -21.0 0.02\nPART 0\n";

// A listing that repeats its atoms at their images (a viewer's grown
// export) holds copies, whatever their occupancy: the SHELX export of a
// molecule on an inversion centre (the labels repeated, as a real export
// does, shelxfile_2240189_EXPORTED.res, which the table of every file judges)
// holds the C 4.0 of its refinement file (cctbx), not 4.6 with the copies of
// the 0.3 part summed; its CIF form, the images under labels of their own,
// the C 4.0 of its asymmetric unit (gemmi).
TEST_F(CellContent, GrownListingsHoldTheirCopiesOnce) {
    const std::string shelxhead = "TITL grown\nCELL 0.71073 7 8 9 80 85 95\nZERR 2 0 0 0 0 0 0\nLATT 1\nSFAC C O\n"
                                  "UNIT 8 2\nFVAR 1.0 0.7\n";
    const StepCase cases[] = {
        {"SHELX export of a grown structure", FmtShelx, "shelx",
         write("grown.res", shelxhead + kStepShelxMolecule + kStepShelxGrown + "HKLF 4\nEND\n"),
         write("molecule.res", shelxhead + kStepShelxMolecule + "HKLF 4\nEND\n"), "", {{1, 0, 0}, {0, 1, 1}},
         "3 atoms repeat earlier atoms on symmetry-equivalent positions (2 of the same label, 1 with occupancies "
         "adding up to more than one) and were left out"},
        {"CIF of a molecule listed whole", FmtCif, "cif",
         write("grown.cif", stepcif(kStepTriclinic, "P -1", kStepOcc, std::string(kStepMolecule) + kStepGrown)),
         write("molecule.cif", stepcif(kStepTriclinic, "P -1", kStepOcc, kStepMolecule)), "",
         {{1, 0, 0}, {0, 1, 1}, {1, 1, 1}},
         "3 atoms repeat earlier atoms on symmetry-equivalent positions (2 of the same occupancy in a listing that "
         "repeats its whole atoms, 1 with occupancies adding up to more than one) and were left out"},
    };
    std::string all;
    for (const StepCase& c : cases) all += stepimport(c);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// Disorder groups of one assembly numbered across two sets: carbon 1/3,
// oxygen 2/4. Oxygen of group 2 is no alternative of carbon of group 1,
// whatever their occupancies add up to: groups 1 and 2 are read (gemmi on
// the file without groups 3 and 4: O 1.6 per cell, not 0), and the note
// names each group's true partner. The same structure as SHELX parts keeps
// every part (cctbx).
TEST_F(CellContent, CrossedDisorderGroupsKeepOneAlternativeOfEachSet) {
    const std::string columns = kStepOcc + "_atom_site_disorder_assembly\n_atom_site_disorder_group\n";
    const std::string shelx =
        "TITL crossed\nCELL 0.71073 8 9 10 90 100 90\nZERR 4 0 0 0 0 0 0\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n"
        "SFAC C O\nUNIT 8 4\nFVAR 1.0 0.6\n"
        "C1 1 0.10 0.10 0.10 11.0 0.02\nPART 1\nC2A 1 0.20 0.15 0.12 21.0 0.02\nPART 2\n"
        "O1A 2 0.40 0.30 0.35 -21.0 0.02\nPART 3\nC2B 1 0.22 0.18 0.10 -21.0 0.02\nPART 4\n"
        "O1B 2 0.42 0.28 0.38 21.0 0.02\nPART 0\nHKLF 4\nEND\n";
    const StepCase cases[] = {
        {"CIF, groups 1/3 of carbon and 2/4 of oxygen", FmtCif, "cif",
         write("crossed.cif", stepmono(columns, std::string(kStepCrossedRows) + kStepCrossedOthers)),
         write("crossed_read.cif", stepmono(columns, kStepCrossedRows)), "", {{1, 0, 0}, {0, 1, 1}, {1, 1, 1}},
         "2 atoms of disorder groups not imported - each an alternative of a group that is read: group 3 of group 1 "
         "(the same elements beside it, occupancies adding up to one); group 4 of group 2 (the same elements beside "
         "it, occupancies adding up to one)"},
        {"SHELX, parts 1 to 4", FmtShelx, "shelx", write("crossed.res", shelx), "", "", {{1, 0, 0}, {0, 1, 1}}, ""},
    };
    std::string all;
    for (const StepCase& c : cases) all += stepimport(c);
    EXPECT_EQ(natoms(0), 5);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// Parts of one orbit refined with their uncertainties, adding up to 1.4 to
// 3.2 % over one: within three of their uncertainties (added, as the parts
// are refined together) they are one site, and every part stays (gemmi; the
// chlorine thirds give cctbx's |F|(0 0 1) 48.40, not 16.13). The site holds
// more than one all the same, beyond the rounding of the printed values, and
// that is said, as it is for the thirds printed without uncertainties.
TEST_F(CellContent, RefinedPartsWithUncertaintiesAreOneSite) {
    const char* hexcell = "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 120\n";
    const char* tetcell = "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    const std::vector<const char*> p3 = {"x,y,z", "-y,x-y,z", "-x+y,-x,z"};
    const std::vector<std::array<double, 3>> thirds = {{0.2, 0.1, 0.3}, {-0.1, 0.1, 0.3}, {-0.1, -0.2, 0.3}};
    const RoundedOrbit orbits[] = {
        {"P 3 thirds at 0.342(3)", "P 3", hexcell, p3, thirds, "0.342(3)", false},
        {"P 4 quarters at 0.258(4)", "P 4", tetcell, {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"},
         {{0.2, 0.1, 0.3}, {-0.1, 0.2, 0.3}, {-0.2, -0.1, 0.3}, {0.1, -0.2, 0.3}}, "0.258(4)", false},
        {"P 6 sixths at 0.172(2)", "P 6", hexcell, {"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"},
         {{0.2, 0.1, 0.3}, {0.1, 0.2, 0.3}, {-0.1, 0.1, 0.3}, {-0.2, -0.1, 0.3}, {-0.1, -0.2, 0.3}, {0.1, -0.1, 0.3}},
         "0.172(2)", false},
        {"P 3 thirds at 0.342, no uncertainties", "P 3", hexcell, p3, thirds, "0.342", false},
        {"P 2 halves at 0.507(3)", "P 1 2 1", tetcell, {"x,y,z", "-x,y,-z"}, {{0.2, 0.1, 0.3}, {-0.2, 0.1, -0.3}},
         "0.507(3)", false},
    };
    std::string all;
    int n = 0;
    for (const RoundedOrbit& r : orbits) {
        SCOPED_TRACE(r.name);
        const std::size_t k = r.images.size();
        std::string parts;
        for (std::size_t p = 1; p <= k; ++p)
            parts += (p == 1 ? "" : p == k ? " and " : ", ") + std::string("Cl") + std::to_string(p);
        char sum[16];
        std::snprintf(sum, sizeof sum, "%.6g", std::atof(r.occ) * double(k));
        const std::string said = "Occupancy above one - a site holds at most one atom: Cl1 " + std::string(sum) +
                                 " (the parts " + parts + " of one site overfill it)";
        const std::string file = write("esd" + std::to_string(++n) + ".cif", roundedcif(r, r.images.size()));
        const StepCase c{r.name, FmtCif, "cif", file,
                         "", "", {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}}, said};
        all += stepimport(c);
        ASSERT_EQ(natoms(0), 2);
        EXPECT_NEAR(inat[0][0].occ[0].sof, std::atof(r.occ) * double(r.images.size()), 1e-9);
    }
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// An occupancy above one is no crystal: the import keeps what the file says
// (gemmi, cctbx) and says it once, naming the atom and the value it came
// from: as the file gives it, or relative to the general position (SHELX
// 11.0 on an inversion centre is a site of 2).
TEST_F(CellContent, OccupanciesAboveOneAreSaid) {
    const StepCase cases[] = {
        {"CIF, O1 at 1.5", FmtCif, "cif",
         write("over.cif", stepcif(kStepTriclinic, "P -1", kStepOcc, "C1 C 0.1 0.2 0.3 1\nO1 O 0.3 0.2 0.1 1.5\n")),
         "", "", {{1, 0, 0}, {1, 1, 1}}, "Occupancy above one - a site holds at most one atom: O1 1.5 (as the file gives it)"},
        {"SHELX, C1 at 11.5", FmtShelx, "shelx",
         write("over.res", "TITL over\nCELL 0.71073 5 6 7 80 85 95\nZERR 1 0 0 0 0 0 0\nLATT 1\nSFAC C O\nUNIT 2 2\n"
                           "FVAR 1.0\nC1 1 0.1 0.2 0.3 11.5 0.02\nO1 2 0.3 0.2 0.1 11.0 0.02\nHKLF 4\nEND\n"),
         "", "", {{1, 0, 0}, {0, 1, 1}}, "Occupancy above one - a site holds at most one atom: C1 1.5 (as the file gives it)"},
        {"SHELX, C1 at 11.0 on an inversion centre", FmtShelx, "shelx",
         write("centre.res", "TITL centre\nCELL 0.71073 5 6 7 80 85 95\nZERR 1 0 0 0 0 0 0\nLATT 1\nSFAC C O\n"
                             "UNIT 2 2\nFVAR 1.0\nC1 1 0 0 0 11.0 0.02\nO1 2 0.3 0.2 0.1 10.5 0.02\nHKLF 4\nEND\n"),
         "", "", {{1, 0, 0}, {0, 1, 1}},
         "Occupancy above one - a site holds at most one atom: C1 2 (the file's occupancy 1 relative to the general "
         "position: 2 positions over the site's 1)"},
    };
    std::string all;
    for (const StepCase& c : cases) all += stepimport(c);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

namespace {

const char kNearCell[] = "_cell_length_a 7\n_cell_length_b 8\n_cell_length_c 9\n_cell_angle_alpha 90\n"
                         "_cell_angle_beta 100\n_cell_angle_gamma 90\n";
const std::string kNearOcc = "_atom_site_occupancy\n";
// P 21/m, mirrors at y = 1/4 and 3/4: Mo1 given 0.002 of b (0.016 A) off the
// mirror at full occupancy, O1 on it, C1 on a general position.
const char kNearRows[] = "Mo1 Mo 0.1 0.252 0.2 1\nO1 O 0.35 0.25 0.3 1\nC1 C 0.2 0.9 0.45 1\n";
const char kNearSaid[] = "Images of one atom closer than 0.35 A whose occupancies add up to more than one cannot all "
                         "be present - each such group is one position, at their mean, where the atom is placed: ";

std::string nearcif(const std::string& rows) { return stepcif(kNearCell, "P 1 21/m 1", kNearOcc, rows); }

}  // namespace

// Images of one atom a few hundredths of an angstrom apart whose occupancies
// together exceed one are one position, at their mean, and that is said:
// Mo1 0.016 A off a mirror at full occupancy stands on it, two per cell as
// cctbx puts it (its sites within 0.5 A of their images on the special
// position), with cctbx's |F|; an atom listed again beside the mirror image
// of another (C2' 0.004 A from C2's image, both whole) is that atom once, as
// cctbx reads the file without it. Images whose occupancies add up to at
// most one stay apart, each with its occupancy: Cl1 at a half 0.028 A off
// the mirror (gemmi, every image), quarter atoms of a SHELX PART -1 0.08 A
// from their image across a twofold axis (cctbx placing no site on a special
// position, as SHELXL refines a negative PART), and a SHELX site factor of
// 10.5 relative to the general position, whose scaling leaves four halves.
TEST_F(CellContent, ImagesOfOneAtomCloserThanAContactAreOnePosition) {
    const std::string twice = "C2 C 0.1 0.2485 0.6 1\nC2' C 0.1005 0.2517 0.6 1\nO1 O 0.35 0.25 0.3 1\n";
    const std::string quarters = "TITL quarters\nCELL 0.71073 7 8 9 90 100 90\nZERR 2 0 0 0 0 0 0\nLATT -1\n"
                                 "SYMM -X, Y, -Z\nSFAC C O\nUNIT 1 2\nFVAR 1.0\nPART -1\n"
                                 "C1 1 0.003 0.3 0.004 10.25 0.02\nPART 0\nO1 2 0.3 0.2 0.1 11.0 0.02\nHKLF 4\nEND\n";
    // A site factor relative to the general position: 10.5 is half of the
    // four general positions, whose images, a half each, may all stand; the
    // scaling leaves them so, two Mo per cell.
    const std::string halfsof = "TITL half\nCELL 0.71073 7 8 9 90 100 90\nZERR 2 0 0 0 0 0 0\nLATT 1\n"
                                "SYMM -X, 1/2+Y, -Z\nSFAC MO O\nUNIT 2 2\nFVAR 1.0\n"
                                "MO1 1 0.1 0.252 0.2 10.5 0.02\nO1 2 0.35 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n";
    const StepCase cases[] = {
        {"a whole atom 0.016 A off a mirror", FmtCif, "cctbxcif", write("near.cif", nearcif(kNearRows)), "", "",
         {{0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 2, 1}},
         std::string(kNearSaid) + "Mo1 (4 images up to 0.032 A apart in 2 positions)"},
        {"an atom listed again beside another's image", FmtCif, "cctbxcif", write("twice.cif", nearcif(twice)),
         write("once.cif", nearcif("C2 C 0.1 0.2485 0.6 1\nO1 O 0.35 0.25 0.3 1\n")), "", {{0, 1, 0}, {1, 1, 1}},
         "1 atom repeats an earlier atom on symmetry-equivalent positions (occupancies adding up to more than one) "
         "and was left out"},
        {"a half atom 0.028 A off a mirror", FmtCif, "cif",
         write("halves.cif", nearcif("Cl1 Cl 0.6 0.25175 0.7 0.5\nO1 O 0.35 0.25 0.3 1\n")), "", "",
         {{0, 1, 0}, {1, 1, 1}}, ""},
        {"quarter atoms of PART -1 0.08 A from their image", FmtShelx, "shelxgeneral", write("quarters.res", quarters),
         "", "", {{1, 0, 0}, {0, 0, 1}}, ""},
        {"site factor 10.5 (relative to the general position) 0.016 A off a mirror", FmtShelx, "shelxgeneral",
         write("halfsof.res", halfsof), "", "", {{0, 1, 0}, {1, 1, 1}}, ""},
    };
    std::string all;
    for (const StepCase& c : cases) {
        all += stepimport(c);
        if (c.path.find("near.cif") != std::string::npos) {
            // The multiplicity the import leaves: one position on each
            // mirror, where the atom now stands (y 1/4, by hand).
            ASSERT_EQ(natoms(0), 3);
            EXPECT_EQ(inat[0][0].mult, 2);
            EXPECT_NEAR(inat[0][0].xyz[1], 0.25, 1e-12);
            EXPECT_NEAR(inat[0][0].xyz[0], 0.1, 1e-12);
        }
        if (c.path.find("halfsof.res") != std::string::npos) {
            EXPECT_EQ(inat[0][0].mult, 4);
            EXPECT_NEAR(inat[0][0].occ[0].sof, 0.5, 1e-9);
        }
        if (c.path.find("twice.cif") != std::string::npos) EXPECT_EQ(natoms(0), 2);
        if (c.path.find("halves.cif") != std::string::npos || c.path.find("quarters.res") != std::string::npos) {
            EXPECT_EQ(inat[0][0].mult, c.code == FmtShelx ? 2 : 4);
        }
    }
    // The powder pattern of the one position, against cctbx's.
    all += importcase("near.cif, its pattern", FmtCif, "cctbxcif", (dir / "near.cif").string(), true);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// The users of the expansion take the one position: a transformation of full
// cells (c, a, b) and one of the input atoms (a doubled) carry Mo1 to the new
// axes on its mirror, as cctbx carries the atom taken onto it (y 1/4, where
// cctbx's special position puts it); the new cell holds 2 and 4 Mo.
TEST_F(CellContent, TransformationsCarryTheOnePosition) {
    const double cab[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const double twoa[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Transformation> all(2, Transformation{"", {7, 8, 9, 90, 100, 90}, "P 1 21/m 1", "P 1 21/m 1",
                                                      {{"Mo1", "Mo", 0.1, 0.252, 0.2, 1}, {"O1", "O", 0.35, 0.25, 0.3, 1}},
                                                      {}, {0, 0, 0}, {0, 0, 0}, true, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
    all[0].name = "P 21/m Mo1 off its mirror, full cells c,a,b";
    std::memcpy(all[0].m, cab, sizeof cab);
    all[1].name = "P 21/m Mo1 off its mirror, input atoms on 2a";
    all[1].cells = false;
    std::memcpy(all[1].m, twoa, sizeof twoa);
    std::string cases;
    const int mo[2] = {2, 4};
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].name);
        ScriptedUi user;
        std::string one = transformcase(all[k], dir, user);
        // The judge's old structure holds Mo1 on the mirror.
        const std::string given = "atom Mo1 Mo 0.10000000 0.25200000", onmirror = "atom Mo1 Mo 0.10000000 0.25000000";
        ASSERT_NE(one.find(given), std::string::npos);
        one.replace(one.find(given), given.size(), onmirror);
        cases += one;
        int n = 0;
        const ExpandedCell cell = countedcell(doc, 1, false);
        for (const CellAtom& p : cell.sites) n += inat[1][p.source - 1].type == 42;
        EXPECT_EQ(n, mo[k]);
    }
    const std::string verdict = judge(cases);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// One whole atom listed again at its image (K1') is a slip of one line, no
// listing that repeats its atoms at their images (that repeats them all, O1
// and O2 among them): three differently named parts of one chlorine orbit,
// 0.34 each at the three images of P 3, stay parts (Cl 3.06 per cell, gemmi
// on the file without K1'), not copies of one another (1.02).
TEST_F(CellContent, AnAtomListedAgainMarksNoGrownListing) {
    const char* hexcell = "_cell_length_a 6\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                          "_cell_angle_beta 90\n_cell_angle_gamma 120\n";
    const std::string rows = "Cl1 Cl 0.2 0.1 0.3 0.34\nCl2 Cl -0.1 0.1 0.3 0.34\nCl3 Cl -0.1 -0.2 0.3 0.34\n"
                             "K1 K 0.45 0.35 0.1 1\nO1 O 0.1 0.6 0.7 1\nO2 O 0.7 0.2 0.55 1\n";
    const std::string again = "K1' K 0.65 0.1 0.1 1\n";
    const StepCase c{"three parts of one orbit beside an atom listed again", FmtCif, "cif",
                     write("slip.cif", stepcif(hexcell, "P 3", kStepOcc, rows + again)),
                     write("once.cif", stepcif(hexcell, "P 3", kStepOcc, rows)), "", {{0, 0, 1}, {1, 0, 0}},
                     "3 atoms lie on symmetry-equivalent positions of earlier atoms: 1 repeats an earlier atom "
                     "(occupancies adding up to more than one) and was left out, 2 were merged into their sites"};
    const std::string all = stepimport(c);
    ASSERT_EQ(natoms(0), 4);
    EXPECT_NEAR(inat[0][0].occ[0].sof, 1.02, 1e-9);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}

// An ORTEP card names no element: the label's first two letters of one case
// name one (HO2 holmium, CL1 chlorine, CO1 cobalt). HO2 stands 0.96 A from
// O2, where no holmium can (half the sum of the covalent radii, 1.29 A): it
// is the hydrogen of its first letter, and that is said; CL1 1.6 A from C1
// and CO1 apart from every atom stay chlorine and cobalt. The cell holds what
// gemmi reads from the same atoms with their type symbols.
TEST_F(CellContent, AnAllCapitalLabelTooCloseForItsTwoLettersIsTheFirstLetters) {
    auto card = [](const char* label, double x, double y, double z, bool last) {
        char t[200];
        std::snprintf(t, sizeof t, "%-6s   0.000000 0.000000 %.6f %.6f %.6f        0\n%c0.000000 0.000000 0.000000 "
                      "0.000000 0.000000 0.000000        0\n", label, x, y, z, last ? '1' : ' ');
        return std::string(t);
    };
    const std::string ortep = "Title\n 10.0     10.0     10.0     90.0     90.0     90.0\n"
                              "             .0  1  0  0             .0  0  1  0             .0  0  0  1\n"
                              "1            .0 -1  0  0             .0  0 -1  0             .0  0  0 -1\n" +
                              card("O2", 0.3, 0.3, 0.3, false) + card("HO2", 0.3, 0.3, 0.396, false) +
                              card("C1", 0.3, 0.44, 0.3, false) + card("CL1", 0.3, 0.6, 0.3, false) +
                              card("CO1", 0.8, 0.15, 0.65, true);
    const std::string cif = stepcif("_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
                                    "_cell_angle_beta 90\n_cell_angle_gamma 90\n",
                                    "P -1", "",
                                    "O2 O 0.3 0.3 0.3\nHO2 H 0.3 0.3 0.396\nC1 C 0.3 0.44 0.3\nCL1 Cl 0.3 0.6 0.3\n"
                                    "CO1 Co 0.8 0.15 0.65\n");
    const StepCase c{"HO2 beside O2", FmtOrtep, "cif", write("ho2.dat", ortep), write("ho2.cif", cif), "",
                     {{1, 0, 0}, {0, 1, 1}},
                     "The first two letters of a label name an element that no atom could be so close to - the first "
                     "letter's element is taken: HO2 is H, not Ho (0.96 A from O2, closer than 1.29 A)"};
    const std::string all = stepimport(c);
    ASSERT_EQ(natoms(0), 5);
    EXPECT_EQ(inat[0][1].type, 1);
    EXPECT_EQ(inat[0][3].type, 17);
    EXPECT_EQ(inat[0][4].type, 27);
    const std::string verdict = judge(all);
    EXPECT_TRUE(verdict.empty()) << verdict;
}
