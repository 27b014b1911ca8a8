// The PDB reader: real files and small fixtures (the atoms as gemmi reads
// them, compared when the test runs), alternate locations, fixed coordinate
// columns, element texts, SCALE lines and the Cartesian conversion, and lines
// shorter than their columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/defs.h"
#include "core/elements.h"  // elementsymbol
#include "core/testing/command.h"
#include "core/import_options.h"  // typsrc
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"  // xmat
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"
#include "core/matrix.h"  // unitmat

namespace {

std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void expectp1() {
    const CrystalDataSet& d = xtal[0];
    EXPECT_STREQ(d.hmsymbol, "P1");
    EXPECT_STREQ(d.hallsymbol, "P 1");
    EXPECT_EQ(d.sgnumber, 1);
    EXPECT_EQ(d.acentric, 1);
    ASSERT_EQ(d.nsymline, 1);
    EXPECT_STREQ(d.symline[0], "X,Y,Z; ");
}

// 3dg1's fractionalisation matrix as SCALE lines (rows of the matrix).
const char kScale3dg1[] = "SCALE1      0.024155  0.000000  0.011718        0.00000\n"
                          "SCALE2     -0.000000  0.208986  0.000000        0.00000\n"
                          "SCALE3      0.000000 -0.000000  0.059776        0.00000\n";

TEST(Pdb, RealFiles) {
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, datafile("pdb/gemmi_4hhh_frag.pdb")));
        EXPECT_TRUE(user.questions.empty()) << "no SCALE lines: nothing to convert";
        EXPECT_EQ(natoms(0), 91);
        EXPECT_TRUE(user.said("Atoms in alternate locations found - accepted only those designated 'A'; 6 atoms not "
                              "imported",
                              "Message"));
        EXPECT_STREQ(inat[0][0].label, "N");
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], 21.482);
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[1], -86.728);
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[2], -3.372);
        EXPECT_EQ(std::string(title).rfind("4HHH LYASE", 0), 0u) << title;
        expectp1();
    }
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, datafile("pdb/biopython_disordered_1AH7.pdb")));
        // CZ without an alternate location is read, and CZ B beside it.
        EXPECT_EQ(natoms(0), 48);
        // CZ in B alone, NH1 and NH2 in A (given first): the note names both.
        EXPECT_TRUE(user.said("Atoms in alternate locations found - accepted the first location given of each atom: "
                              "'B' for 1 atom, 'A' for 2 atoms; 2 atoms not imported",
                              "Message"));
    }
    for (int source : {0, 1}) {
        freshstate();
        typsrc = source;
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, datafile("pdb/biopython_ions.pdb")));
        ASSERT_EQ(natoms(0), 2);
        EXPECT_EQ(inat[0][0].type, 12);
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], 17.366);
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[2], 50.463);
        EXPECT_NE(std::string(title).find("ION STRUCTURE"), std::string::npos) << title;
    }
}

TEST(Pdb, ScaleLinesSetUpTheConversion) {
    const std::string frag = readall(datafile("pdb/gemmi_4hhh_frag.pdb"));
    const std::string withscale = frag.substr(0, frag.find("ATOM")) + kScale3dg1 + frag.substr(frag.find("ATOM"));
    freshstate();
    unitmat(xmat);
    {
        ScriptedUi user;
        user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::Yes);
        ASSERT_TRUE(importpath(FmtPdb, writefile("scale.pdb", withscale)));
        EXPECT_EQ(user.pending(), 0u);
        const double rows[3][3] = {{41.3993, 0, 0}, {0, 4.785, 0}, {-8.1156, 0, 16.7291}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(xmat[i][j], rows[i][j], 5e-4) << i << j;
        EXPECT_STREQ(xtal[1].hmsymbol, "P 21 2 21");
        expectp1();
    }
    {
        // The next import without SCALE lines asks nothing; nor does one
        // whose SCALE lines are incomplete.
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, datafile("pdb/gemmi_4hhh_frag.pdb")));
        std::string cut = withscale;
        cut.replace(cut.find("SCALE2"), 60, "SCALE2     -0.000000  0.208986\n");
        ASSERT_TRUE(importpath(FmtPdb, writefile("cut.pdb", cut)));
        EXPECT_TRUE(user.questions.empty());
        EXPECT_TRUE(user.said("Error reading SCALE2 line", "Message"));
    }
}

TEST(Pdb, Lines) {
    const std::string atoms =
        "HETATM    1  CA  GLY A   1       1.000   2.000   3.000  1.00  0.00\n"
        "HETATM    2 CA    CA A   2       4.000   5.000   6.000\n"
        "ATOM      3 1HB  ALA A   3       7.000   8.000   9.000\n"
        "ATOM      4 FE   HEM A   4    -100.123-200.456   1.000\n"
        "ATOM      5  N\n";
    for (int source : {0, 1}) {
        freshstate();
        typsrc = source;
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, writefile("lines.pdb", atoms)));
        ASSERT_EQ(natoms(0), 4);
        // The name's alignment gives the element under either option: " CA "
        // carbon, "CA  " calcium, "1HB " a hydrogen.
        EXPECT_EQ(inat[0][0].type, 6);
        EXPECT_EQ(inat[0][1].type, 20);
        EXPECT_EQ(inat[0][2].type, 1);
        EXPECT_STREQ(inat[0][2].label, "1HB");
        // Coordinates that fill their columns meet without a blank.
        EXPECT_EQ(inat[0][3].type, 26);
        EXPECT_DOUBLE_EQ(inat[0][3].xyz[0], -100.123);
        EXPECT_DOUBLE_EQ(inat[0][3].xyz[1], -200.456);
        EXPECT_DOUBLE_EQ(inat[0][3].xyz[2], 1.0);
        // A line cut after z keeps a full occupant and no temperature factor.
        EXPECT_EQ(inat[0][1].tftype, TfNone);
        EXPECT_EQ(inat[0][1].occ[0].sof, 1.0);
        EXPECT_EQ(inat[0][0].tftype, TfIsoB);
        EXPECT_TRUE(user.said("Error reading atom coordinate line", "Message"));
        EXPECT_TRUE(user.said("Unit-cell not found - Cartesian axes will be used", "Message"));
        EXPECT_STREQ(title.c_str(), "");
    }
}

// Coordinates in every decimal form a number may take read as strtod reads
// them: a sign '+', an exponent, a value below the normal range; one out of
// range, not a number, hexadecimal, with an unfinished exponent, two numbers
// in one field's columns or a field left blank makes the line an error.
TEST(Pdb, CoordinateForms) {
    const char* const prefix = "ATOM      1  C   ALA A   1    ";  // columns 1..30
    const char* const good[] = {"    +1.5 -2.25e1    16.0", "  1.0000 -0.0000  1e-320", "     .25      7.  -1E+01"};
    const char* const bad[] = {"  1.0000  2.0000   1e400", "     nan  1.0000  2.0000", "    1.5e   2.000   3.000",
                               " 1.0 2.0  3.0000  4.0000", "  1.0000          3.0000", "  1.0000  2.0000    0x10"};
    std::string text;
    for (const char* c : good) text += std::string(prefix) + c + "\n";
    for (const char* c : bad) text += std::string(prefix) + c + "\n";
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtPdb, writefile("forms.pdb", text)));
    ASSERT_EQ(natoms(0), 3);
    for (int i = 0; i < 3; ++i) {
        const char* p = good[i];
        for (int k = 0; k < 3; ++k) {
            char* end = nullptr;
            const double want = std::strtod(p, &end);
            p = end;
            EXPECT_EQ(std::memcmp(&inat[0][i].xyz[k], &want, sizeof want), 0) << good[i] << " number " << k;
        }
    }
    // Said once for the import, with the number of atoms left out, and the
    // atoms with the coordinate each lacks in one more note.
    ASSERT_EQ(user.messages.size(), 3u);
    EXPECT_TRUE(user.said("Error reading atom coordinate line\n6 atoms not imported", "Message"));
    EXPECT_TRUE(user.said_part(": x '") || user.said_part(": y '") || user.said_part(": z '"));
}

// The atoms of each file as gemmi reads its first model (oracle/pdb_atoms.py,
// run on what the reader imported), of a residue position given as two
// residues the first residue, of each atom in alternate locations the first
// present, whatever its letter; coordinates, occupancies and B values from their own
// columns, also where they fill them; ANISOU and SIGUIJ records and a long
// header passed over.
TEST(Pdb, AtomsAsGemmiReadsThem) {
    const struct {
        const char* file;
        int atoms;
        char alternate;  // the letter the message names; 0: no message
        const char* others;  // atoms kept under several letters: each letter with its atoms
        int left;        // atom records left out, as the message counts them
    } cases[] = {
        // Side chain and waters only as B or C, SER in A (kept) and THR in B;
        // of two models the first: N, CA, CB A, OG A of SER 1; N, CA, CB B,
        // CG B, CD B of LYS 2; SER 3 in A; waters 101 B, 102 C, 103 A. Left
        // out: CB B, OG B, CD A, THR 3 (5 atoms), water 103 B.
        {"own/pdb_altloc_only_b.pdb", 16, 'A', "'A' for 7 atoms, 'B' for 4 atoms, 'C' for 1 atom", 9},
        {"own/pdb_coords_run_together.pdb", 6, 0, nullptr, 0},    // -50.189-100.667, occupancy meeting B
        {"own/pdb_anisou.pdb", 7, 0, nullptr, 0},                 // ANISOU and SIGUIJ after every atom
        {"pdb/cctbx_resname_mix_altlocs.pdb", 25, 'A', nullptr, 6},  // CSD in A, CYS in B at one residue number
        {"pdb/biopython_disordered_1AH7.pdb", 48, 'B', "'B' for 1 atom, 'A' for 2 atoms", 2},
        {"pdb/gemmi_4hhh_frag.pdb", 91, 'A', nullptr, 6},
        {"pdb/biopython_ions.pdb", 2, 0, nullptr, 0},
    };
    std::string args;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, datafile(c.file)));
        EXPECT_EQ(natoms(0), c.atoms);
        EXPECT_FALSE(user.said("Error reading atom coordinate line", "Message"));
        const std::string message =
            std::string("Atoms in alternate locations found - accepted only those designated '") + c.alternate + "'";
        const std::string others =
            std::string("Atoms in alternate locations found - accepted the first location given of each atom: ") +
            (c.others ? c.others : "");
        const std::string left = "; " + std::to_string(c.left) + " atoms not imported";
        EXPECT_EQ(user.said((c.others ? others : message) + left, "Message"), c.alternate != 0);
        std::string list;
        for (int i = 0; i < natoms(0); ++i) {
            const AtomSite& a = inat[0][i];
            char line[160];
            std::snprintf(line, sizeof line, "%s %.17g %.17g %.17g %.17g ", a.label, a.xyz[0], a.xyz[1], a.xyz[2],
                          a.occ[0].sof);
            list += line;
            if (a.tftype == TfIsoB) {
                std::snprintf(line, sizeof line, "%.17g\n", a.tfiso);
                list += line;
            } else {
                list += "-\n";
            }
        }
        std::string name = c.file;
        name = name.substr(name.rfind('/') + 1) + ".atoms";
        args += " '" + datafile(c.file) + "' '" + writefile(name, list) + "'";
    }
    int status = 0;
    const std::string said =
        runcommand("/usr/bin/python3 '" TESSARO_SOURCE_DIR "/formats/tests/oracle/pdb_atoms.py'" + args, status);
    EXPECT_EQ(status, 0) << said;
}

// Of an element symbol in columns 77-78 the atom takes that element under
// either setting of the atom-type option, whatever its name would read as
// (HG21 of THR, HE21, HO5', HD11 with a left-justified "H "): the elements
// gemmi reads from the file. Where the columns are blank the name decides
// (CB carbon). A file with CRYST1 and SCALE lines says that its Cartesian
// atoms are a molecule in P1, names the group, and asks the conversion
// question, without the notes of a missing cell or of a group that does not
// fit the axes.
TEST(Pdb, ElementColumnsAsGemmiReadsThem) {
    const std::string file = datafile("own/pdb_hydrogen_names.pdb");
    int status = 0;
    const std::string gemmi = runcommand(
        "/usr/bin/python3 -c 'import gemmi,sys\n"
        "for ch in gemmi.read_structure(sys.argv[1])[0]:\n"
        " for r in ch:\n"
        "  for a in r: print(a.name, a.element.name)' '" + file + "'",
        status);
    ASSERT_EQ(status, 0) << gemmi;
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        freshstate();
        typsrc = source;
        ScriptedUi user;
        user.expect_question("Set up transformation matrix for Cartesian-crystal conversion?", Answer::No);
        ASSERT_TRUE(importpath(FmtPdb, file));
        EXPECT_EQ(user.pending(), 0u);
        ASSERT_EQ(natoms(0), 13);
        std::string ours;
        for (int i = 0; i < natoms(0); ++i)
            ours += std::string(inat[0][i].label) + " " + elementsymbol(inat[0][i].type) + "\n";
        // The fixture lists its chains in order, as gemmi gives them back.
        EXPECT_EQ(ours, gemmi);
        EXPECT_TRUE(user.said("The coordinates are Cartesian - the structure is taken as a molecule in P1 "
                              "(CRYST1 gives space group 'P 21 21 21')",
                              "Message"));
        EXPECT_FALSE(user.said_part("Unit-cell not found"));
        EXPECT_FALSE(user.said_part("does not match axis type"));
        EXPECT_EQ(user.messages.size(), 1u);
        expectp1();
    }
}

// Names that the alignment gives no element (QQ, Q1 of a dummy site) give the
// atom none, under either option, and the note names them; water's oxygen
// named OW is oxygen by its convention.
TEST(Pdb, NamesOfNoElementAreSaid) {
    const std::string atoms =
        "HETATM    1 QQ   DUM A   1       1.000   2.000   3.000  1.00  0.00\n"
        "HETATM    2  Q1  DUM A   1       2.000   2.000   3.000  1.00  0.00\n"
        "HETATM    3 OW   SOL A   2       3.000   2.000   3.000  1.00  0.00\n"
        "HETATM    4 HW1  SOL A   2       4.000   2.000   3.000  1.00  0.00\n";
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        freshstate();
        typsrc = source;
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, writefile("dummies.pdb", atoms)));
        ASSERT_EQ(natoms(0), 4);
        EXPECT_EQ(inat[0][0].type, 0);
        EXPECT_EQ(inat[0][1].type, 0);
        EXPECT_EQ(inat[0][2].type, 8);
        EXPECT_EQ(inat[0][3].type, 1);
        EXPECT_TRUE(user.said("2 atoms name no element and are imported without one: QQ and Q1", "Message"));
        typsrc = 0;
    }
}

// A file of several models (an NMR ensemble, a trajectory) gives its first
// model's atoms, and says how many models it holds; the atoms of later
// models would lie on the first model's, and the same atom of two models
// would become one site of two atoms. Atoms after the last ENDMDL are a
// model of their own (as gemmi reads them, and as trajectory programs write
// frames ended by ENDMDL alone); atoms before the first MODEL record are the
// first model's. Alternate locations are looked at within the model read.
TEST(Pdb, OnlyTheFirstModelIsRead) {
    // An atom line named name (four columns) at x.
    auto atom = [](const char* name, double x) {
        char line[96];
        std::snprintf(line, sizeof line, "ATOM      1 %-5.5sALA A   1    %8.3f   0.000   0.000  1.00 10.00\n", name, x);
        return std::string(line);
    };
    const std::string water = "HETATM    9  O   HOH A 101       9.000   9.000   9.000  1.00 20.00\n";
    const std::string model1 = atom(" N", 0) + atom(" CA", 1.5);
    const std::string model2 = atom(" N", 0.2) + atom(" CA", 1.7);
    const struct {
        const char* name;
        std::string text;
        int atoms;
        double x0;         // the first atom's x
        const char* note;  // nullptr: no note of models
    } cases[] = {
        {"two models", "MODEL        1\n" + model1 + "ENDMDL\nMODEL        2\n" + model2 + "ENDMDL\nEND\n", 2, 0,
         "The file holds 2 models - only the atoms of model 1 were read"},
        {"an ENDMDL missing", "MODEL        3\n" + model2 + "MODEL        4\n" + model1 + "END\n", 2, 0.2,
         "The file holds 2 models - only the atoms of model 3 were read"},
        {"no MODEL records", model1 + water, 3, 0, nullptr},
        {"one model", "MODEL        1\n" + model1 + "ENDMDL\n", 2, 0, nullptr},
        {"frames ended by ENDMDL alone", model1 + "ENDMDL\n" + model2 + "ENDMDL\n" + model1 + "ENDMDL\n", 2, 0,
         "The file holds 3 models - only the atoms of the first model were read"},
        {"a water after the last ENDMDL", "MODEL        1\n" + model1 + "ENDMDL\n" + water + "END\n", 2, 0,
         "The file holds 2 models - only the atoms of model 1 were read"},
        {"a water before the first MODEL", water + "MODEL        1\n" + model1 + "ENDMDL\nMODEL        2\n" + model2 +
                                               "ENDMDL\n",
         3, 9, "The file holds 2 models - only the atoms of model 1 were read"},
        {"alternate locations in a later model only",
         "MODEL 1\n" + model1 + "ENDMDL\nMODEL\n" + atom(" N", 0.2) + atom(" CA A", 1.7) + atom(" CA B", 1.8) +
             "ENDMDL\n",
         2, 0, "The file holds 2 models - only the atoms of model 1 were read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtPdb, writefile("models.pdb", c.text)));
        ASSERT_EQ(natoms(0), c.atoms);
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], c.x0);
        if (c.note) EXPECT_TRUE(user.said(c.note, "Message"));
        else EXPECT_FALSE(user.said_part("models"));
        EXPECT_FALSE(user.said_part("alternate locations"));
        EXPECT_FALSE(user.said_part("Duplicate atoms"));
    }
}

TEST(Pdb, FailuresLeaveTheDocument) {
    openquartz();
    const Snapshot before;
    const int fds = openfds();
    ScriptedUi user;
    user.expect_dialog("IMPGEN", 1);
    user.expect_file("");
    std::string imported;
    EXPECT_FALSE(runimport(FmtPdb, "", imported));
    before.expectsame();
    EXPECT_EQ(openfds(), fds);
}

}  // namespace
