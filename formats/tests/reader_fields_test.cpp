// Every field of the CIF, mmCIF and PDB readers: a value that the field
// cannot take leaves its atom out with a note naming the atom and the field
// (the other atoms as they were), or refuses the file naming it; operators
// that make no group are completed (judged by gemmi); a model without atoms
// before the first one read is said.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/defs.h"
#include "core/testing/command.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "formats/rdpdb.h"  // readpdb
#include "formats/readrecord.h"
#include "importfixture.h"

namespace {

const AtomSite* fieldsatom(const char* label) {
    for (int i = 0; i < natoms(0); ++i)
        if (std::strcmp(inat[0][i].label, label) == 0) return &inat[0][i];
    return nullptr;
}

// Every message the user was shown, for a failure's report.
std::string fieldssaid(const ScriptedUi& user) {
    std::string all;
    for (const ScriptedUi::Message& m : user.messages) all += m.caption + ": " + m.text + "\n";
    return all;
}

const char kFieldsHead[] = "data_t\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                           "_symmetry_space_group_name_H-M 'P 1'\n";

}  // namespace

// Each CIF field that gives no value for its atom leaves that atom (Na2) out
// with the note naming it and the field; Na1 stays as it was. "?" is no value
// and leaves the atom without it.
TEST(CifFields, ValuesTheFieldCannotTake) {
    const std::string iso = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n_atom_site_B_iso_or_equiv\n"
                            "Na1 .1 .2 .3 1 .01 ?\n";
    const std::string aniso = "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                              "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
                              "_atom_site_aniso_U_23\nNa1 .01 .01 .01 0 0 0\n";
    const struct {
        const char* row;      // Na2's atom row
        const char* anisorow; // Na2's anisotropic row, or null
        const char* note;
    } cases[] = {
        {"Na2 .2 .3 .4 1 1/4 ?", nullptr, "Na2: _atom_site_u_iso_or_equiv '1/4' is no number - atom not imported"},
        {"Na2 .2 .3 .4 1 ? nan", nullptr, "Na2: _atom_site_b_iso_or_equiv 'nan' is no number - atom not imported"},
        {"Na2 .2 .3 .4 -0.5 .01 ?", nullptr, "Na2: _atom_site_occupancy '-0.5' is negative - atom not imported"},
        // A diagonal element read as 0 would be no tensor.
        {"Na2 .2 .3 .4 1 .01 ?", "Na2 0,01 .01 .01 0 0 0",
         "Na2: _atom_site_aniso_u_11 '0,01' is no number - atom not imported"},
        {"Na2 .2 .3 .4 1 .01 ?", "Na2 .01 .01 ? 0 0 0", "Na2: _atom_site_aniso_u_33 missing - atom not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row + std::string(" / ") + (c.anisorow ? c.anisorow : ""));
        freshstate();
        ScriptedUi user;
        std::string text = std::string(kFieldsHead) + iso + c.row + "\n" + aniso;
        if (c.anisorow) text += std::string(c.anisorow) + "\n";
        ASSERT_TRUE(importpath(FmtCif, writefile("fields.cif", text)));
        ASSERT_EQ(natoms(0), 1);
        ASSERT_NE(fieldsatom("Na1"), nullptr);
        EXPECT_EQ(fieldsatom("Na1")->tftype, TfUTwice);
        EXPECT_DOUBLE_EQ(fieldsatom("Na1")->tfaniso[0], 0.01);
        EXPECT_TRUE(user.said(c.note, "Message")) << fieldssaid(user);
    }
    // The aniso loop before the atoms: the atom is left out all the same.
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, writefile("fields.cif", std::string(kFieldsHead) + aniso + "Na2 1/100 .01 .01 0 0 0\n" +
                                                               iso + "Na2 .2 .3 .4 1 .01 ?\n")));
    ASSERT_EQ(natoms(0), 1);
    EXPECT_STREQ(inat[0][0].label, "Na1");
    EXPECT_EQ(inat[0][0].occ[0].orig, 1);
    EXPECT_TRUE(user.said("Na2: _atom_site_aniso_u_11 '1/100' is no number - atom not imported", "Message"));
}

// mmCIF: a B that is no number leaves the atom out naming it; an atom name
// (label_atom_id) names no element, so a row whose type symbol is "?", "." or
// missing gives its atom none (CA is no calcium), and the import names it.
TEST(CifFields, MmcifBAndRowsWithoutTypeSymbol) {
    const std::string head = "data_m\nloop_\n_atom_site.group_PDB\n_atom_site.label_atom_id\n_atom_site.type_symbol\n"
                             "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
                             "_atom_site.B_iso_or_equiv\n";
    {
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(FmtCif, writefile("mmb.cif", head + "ATOM N N 1 2 3 1 10\nATOM CA C 2 3 4 1 0,5\n")));
        ASSERT_EQ(natoms(0), 1);
        EXPECT_TRUE(user.said("CA: _atom_site.b_iso_or_equiv '0,5' is no number - atom not imported", "Message"));
    }
    for (const char* type : {"?", "."}) {
        SCOPED_TRACE(type);
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(FmtCif, writefile("mmt.cif", head + "ATOM N N 1 2 3 1 10\nATOM CA " + type +
                                                                " 2 3 4 1 10\n")));
        ASSERT_EQ(natoms(0), 2);
        EXPECT_EQ(fieldsatom("N")->type, 7);
        EXPECT_LT(fieldsatom("CA")->type, 1) << "C-alpha read as calcium";
        EXPECT_TRUE(user.said("1 atom names no element and is imported without one: CA", "Message"));
    }
}

// A cell edge of 0 or less or an angle outside 0 to 180 degrees refuses the
// file naming it, never read as a missing cell or by its size; the document
// stays as it was.
TEST(CifFields, CellValuesThatMakeNoCell) {
    const struct {
        const char* item;
        const char* note;
    } cases[] = {
        {"_cell_length_a 0", "_cell_length_a '0' is no cell edge - file not imported"},
        {"_cell_length_a -5", "_cell_length_a '-5' is no cell edge - file not imported"},
        {"_cell_angle_beta 0", "_cell_angle_beta '0' is no cell angle - file not imported"},
        {"_cell_angle_gamma 200(1)", "_cell_angle_gamma '200(1)' is no cell angle - file not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        const std::string text = std::string(kFieldsHead) + c.item +
                                 "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                 "_atom_site_fract_z\nNa1 .1 .2 .3\n";
        EXPECT_FALSE(importpath(FmtCif, writefile("cell.cif", text)));
        EXPECT_TRUE(user.said(c.note, "Error")) << fieldssaid(user);
        before.expectsame();
    }
}

// A cell edge given as "?" (unknown) or "." (inapplicable), or an angle
// given as "?", makes no cell: the file is refused naming the value, after
// the missing-dimensions warning for an edge. An angle "." takes the
// dictionary's default of 90 degrees; a Cartesian mmCIF file's cell is none
// of the structure's and is not read.
TEST(CifFields, UnknownCellValues) {
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "_atom_site_disorder_group\nNa1 .1 .2 .3 1\nNa2 .1 .2 .31 2\n";
    const struct {
        const char* from;
        const char* to;
        const char* note;  // "" where the file is read
    } cases[] = {
        {"_cell_length_a 5", "_cell_length_a ?", "_cell_length_a '?' (unknown) gives no cell edge - file not imported"},
        {"_cell_length_b 6", "_cell_length_b .", "_cell_length_b '.' (inapplicable) gives no cell edge - file not imported"},
        {"_cell_length_c 7", "_cell_length_c_nm ?", "_cell_length_c_nm '?' (unknown) gives no cell edge - file not imported"},
        {"_cell_length_c 7", "_cell_length_c 7\n_cell_angle_beta ?",
         "_cell_angle_beta '?' (unknown) gives no cell angle - file not imported"},
        {"_cell_length_c 7", "_cell_length_c 7\n_cell_angle_beta .", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        std::string text = std::string(kFieldsHead) + atoms;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        const bool read = importpath(FmtCif, writefile("unknowncell.cif", text));
        if (!*c.note) {
            ASSERT_TRUE(read) << fieldssaid(user);
            EXPECT_NEAR(xtal[0].cell[4] * 180 / M_PI, 90.0, 1e-4);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(user.said(c.note, "Error")) << fieldssaid(user);
        EXPECT_EQ(user.said(" Cell dimension(s) missing!", "Warning"), std::strstr(c.note, "edge") != nullptr);
        before.expectsame();
    }
    // Cartesian atoms: the cell "?" of an mmCIF file is not the structure's.
    freshstate();
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    ASSERT_TRUE(importpath(FmtCif, writefile("mmcell.cif", "data_m\n_cell.length_a ?\n_cell.angle_beta ?\nloop_\n"
                                                            "_atom_site.label_atom_id\n_atom_site.type_symbol\n"
                                                            "_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                                                            "_atom_site.Cartn_z\nN N 1 2 3\n")))
        << fieldssaid(user);
    EXPECT_EQ(natoms(0), 1);
}

// An atom of a disorder group left out for a value that is no number (a
// coordinate, its occupancy, its Uiso) leaves the choice of groups as the
// file's, and is said: C2 of MAPbBr3's second orientation lies on C1 of the
// first, so group 2 is an alternative of group 1 whatever C2's x reads. A
// group none of whose atoms gives a place or an occupancy cannot be told to
// be anyone's alternative: the file is refused naming the value.
TEST(CifFields, ValuesThatAreNoNumberLeaveTheDisorderChoice) {
    const std::string head = "data_m\n_cell_length_a 5.901\n_cell_length_b 5.901\n_cell_length_c 5.901\n"
                             "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                             "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                             "_atom_site_U_iso_or_equiv\n_atom_site_disorder_group\n"
                             "Pb1 Pb 0 0 0 1 .01 .\nC1 C 0.5 0.5 0.5 0.333 .01 1\nN1 N 0.62 0.5 0.5 0.333 .01 1\n";
    const struct {
        const char* c2;     // C2's row
        const char* note;   // the note that names it
    } leftout[] = {
        {"C2 C 0,5 0.5 0.5 0.333 .01 2", "1 atom without coordinates not imported: C2"},
        {"C2 C 0.5 ? 0.5 0.333 .01 2", "1 atom without coordinates not imported: C2"},
        {"C2 C 0.5 0.5 0.5 1/3 .01 2", "1 atom whose occupancy is no number not imported: C2"},
        {"C2 C 0.5 0.5 0.5 0.333 0.01x 2", "C2: _atom_site_u_iso_or_equiv '0.01x' is no number - atom not imported"},
    };
    for (const auto& c : leftout) {
        SCOPED_TRACE(c.c2);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtCif, writefile("mapb.cif", head + c.c2 + "\nN2 N 0.5 0.62 0.5 0.333 .01 2\n"
                                                                          "C3 C 0.5 0.5 0.5 0.333 .01 3\n"
                                                                          "N3 N 0.5 0.5 0.62 0.333 .01 3\n")))
            << fieldssaid(user);
        EXPECT_EQ(natoms(0), 3) << fieldssaid(user);
        EXPECT_EQ(fieldsatom("N2"), nullptr) << "group 2 read in part";
        EXPECT_EQ(fieldsatom("N3"), nullptr);
        EXPECT_TRUE(user.said(c.note, "Message")) << fieldssaid(user);
    }
    for (const char* c2 : {"C2 C x 0.5 0.5 0.333 .01 2", "C2 C 0.5 0.5 0.5 0,333 .01 2"}) {
        SCOPED_TRACE(c2);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        EXPECT_FALSE(importpath(FmtCif, writefile("mapb1.cif", head + c2 + "\nC3 C 0.5 0.5 0.5 0.333 .01 3\n")));
        const std::string named = std::strchr(c2, 'x') ? "C2: _atom_site_fract_x 'x' is no number"
                                                        : "C2: _atom_site_occupancy '0,333' is no number";
        EXPECT_TRUE(user.said(named + ", and no other atom of disorder group 2 tells which groups are its "
                                      "alternatives - file not imported",
                              "Error"))
            << fieldssaid(user);
        before.expectsame();
    }
}

// A CIF operator that cannot be read refuses the file naming it (a decimal
// comma is no superspace coordinate), and the document stays as it was.
TEST(CifFields, OperatorsThatCannotBeReadRefuseTheFile) {
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "Na1 .1 .2 .3\n";
    for (const char* op : {"x,y,z+0,5", "-x,q,-z", "x,y", "2x,y,z"}) {
        SCOPED_TRACE(op);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        const std::string text = "data_t\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
                                 "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'" +
                                 std::string(op) + "'\n-x,-y,-z\nx,1/2-y,1/2+z\n" + atoms;
        EXPECT_FALSE(importpath(FmtCif, writefile("ops.cif", text)));
        EXPECT_TRUE(user.said("The symmetry operator '" + std::string(op) +
                                  "' (_symmetry_equiv_pos_as_xyz) cannot be read as an operator of the positions - "
                                  "file not imported",
                              "Error"))
            << fieldssaid(user);
        EXPECT_FALSE(user.said_part("superspace"));
        before.expectsame();
    }
}

// A real COD file in P n a 21 lists three operators and leaves x,y,z out:
// the crystal takes the group they generate, and the note says so. gemmi
// judges: the group its operators complete to (GroupOps.add_missing_elements)
// and the positions of its unit cell.
TEST(CifFields, OperatorsCompletedToTheGroupTheyGenerate) {
    const std::string path = datafile("cif/codtools_8103382_Pna21_no_identity.cif");
    // gemmi judges once per test run, in the normal build; the sanitizer
    // build checks the counts by hand (P n a 21: four operators, the ten
    // sites of the file on general positions, 40 in the cell).
    int ops = 4, positions = 40;
#if !defined(__SANITIZE_ADDRESS__)
    int status = 0;
    const std::string gemmi = runcommand(
        "/usr/bin/python3 -c 'import gemmi,sys\n"
        "b = gemmi.cif.read(sys.argv[1]).sole_block()\n"
        "g = gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(o)) for o in b.find_loop(\"_symmetry_equiv_pos_as_xyz\")])\n"
        "g.add_missing_elements()\n"
        "print(len(g.sym_ops), len(gemmi.read_small_structure(sys.argv[1]).get_all_unit_cell_sites()))' '" +
            path + "'",
        status);
    ASSERT_EQ(status, 0) << gemmi;
    ASSERT_EQ(std::sscanf(gemmi.c_str(), "%d %d", &ops, &positions), 2) << gemmi;
#endif

    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtCif, path));
    EXPECT_EQ(xtal[0].nsymline, ops);
    EXPECT_EQ(cellcount(), positions);
    EXPECT_TRUE(user.said("The 3 symmetry operators of the file make no group: X,Y,Z was added, 4 operators in all",
                          "Message"))
        << fieldssaid(user);
}

// Operators whose products give others than the identity (a translation
// changed, half a group listed) make no group of the file's: the file is
// refused naming them, and the document stays as it was.
TEST(CifFields, OperatorsOfNoGroupRefuseTheFile) {
    const struct {
        const char* ops;
        const char* note;
    } cases[] = {
        {"x,y,z\n-x,-y,-z\nx,1/4-y,1/2+z\n",
         // By hand, with g = x,1/4-y,1/2+z and i the inversion: gi, ig, g(ig),
         // i(gi), and the translation 0,1/2,0 they make.
         "The 3 symmetry operators of the file make no group: their products give 5 more (-X,1/4+Y,1/2-Z, "
         "-X,3/4+Y,1/2-Z, X,3/4-Y,1/2+Z, -X,1/2-Y,-Z and ...) - file not imported"},
        {"x,y,z\n-y,x,z\n",
         "The 2 symmetry operators of the file make no group: their products give 2 more (-X,-Y,Z and Y,-X,Z) - file "
         "not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ops);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        const std::string text = std::string(kFieldsHead) + "loop_\n_symmetry_equiv_pos_as_xyz\n" + c.ops +
                                 "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                 "_atom_site_fract_z\nNa1 .1 .2 .3\n";
        EXPECT_FALSE(importpath(FmtCif, writefile("nogroup.cif", text)));
        EXPECT_TRUE(user.said(c.note, "Error")) << fieldssaid(user);
        before.expectsame();
    }
}

// PDB: an occupancy or B that is no number, or a negative occupancy, leaves
// the atom out naming it and the field; blank columns give a full atom
// without a B.
TEST(PdbFields, OccupancyAndB) {
    const char* const kGood = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00 10.00           N\n";
    const struct {
        const char* occ;  // columns 55-60
        const char* b;    // columns 61-66
        const char* note; // null: Na kept
        double sof;
    } cases[] = {
        {"  0,5 ", " 10.00", "CA: occupancy '0,5' is no number - atom not imported", 0},
        {"  nan ", " 10.00", "CA: occupancy 'nan' is no number - atom not imported", 0},
        {"  1/4 ", " 10.00", "CA: occupancy '1/4' is no number - atom not imported", 0},
        {" -0.50", " 10.00", "CA: occupancy '-0.50' is negative - atom not imported", 0},
        {"  1.00", " 1O.00", "CA: B '1O.00' is no number - atom not imported", 0},
        {"      ", "      ", nullptr, 1.0},
        {"  0.50", "      ", nullptr, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.occ) + "|" + c.b);
        freshstate();
        ScriptedUi user;
        const std::string line = std::string("ATOM      2  CA  ALA A   1      12.000   7.000  -6.000") + c.occ + c.b +
                                 "           C\n";
        ASSERT_TRUE(importpath(FmtPdb, writefile("fields.pdb", std::string(kGood) + line)));
        ASSERT_EQ(natoms(0), c.note ? 1 : 2);
        EXPECT_STREQ(inat[0][0].label, "N");
        EXPECT_DOUBLE_EQ(inat[0][0].occ[0].sof, 1.0);
        if (c.note) {
            EXPECT_TRUE(user.said(c.note, "Message")) << fieldssaid(user);
        } else {
            EXPECT_DOUBLE_EQ(inat[0][1].occ[0].sof, c.sof);
            EXPECT_EQ(inat[0][1].tftype, TfNone);
        }
    }
}

// A coordinate that is no number or blank leaves its atom out, the note
// naming the atom and the coordinate beside the record's own note; a CRYST1
// cell field that holds no number refuses the file naming it.
TEST(PdbFields, CoordinatesAndCellNamed) {
    const char* const kAtom = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00 10.00           N\n";
    {
        freshstate();
        ScriptedUi user;
        const std::string text = std::string(kAtom) +
                                 "ATOM      2  CA  ALA A   1      12.000   0,500  -6.000  1.00 10.00           C\n"
                                 "ATOM      3  C   ALA A   1      13.000   7.000          1.00 10.00           C\n";
        ASSERT_TRUE(importpath(FmtPdb, writefile("xyz.pdb", text)));
        ASSERT_EQ(natoms(0), 1);
        EXPECT_TRUE(user.said("Error reading atom coordinate line\n2 atoms not imported", "Message"));
        EXPECT_TRUE(user.said("CA: y '0,500' is no number - atom not imported\nC: z missing - atom not imported",
                              "Message"))
            << fieldssaid(user);
    }
    {
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        const std::string text = "CRYST1   10.000   1O.000   12.000  90.00  90.00  90.00 P 1           1\n" +
                                 std::string(kAtom);
        EXPECT_FALSE(importpath(FmtPdb, writefile("cryst1.pdb", text)));
        EXPECT_TRUE(user.said("CRYST1 b '1O.000' is no number - file not imported", "Error")) << fieldssaid(user);
        before.expectsame();
    }
}

// A first model without atoms: the atoms of the next are read, and the note
// says which model was read and why.
TEST(PdbFields, EmptyFirstModelIsSaid) {
    freshstate();
    ScriptedUi user;
    const std::string text = "MODEL        1\nENDMDL\nMODEL        2\n"
                             "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00 10.00           N\n"
                             "ENDMDL\nMODEL        3\n"
                             "ATOM      1  N   ALA A   1      21.104   6.134  -6.504  1.00 10.00           N\n"
                             "ENDMDL\nEND\n";
    ASSERT_TRUE(importpath(FmtPdb, writefile("models.pdb", text)));
    ASSERT_EQ(natoms(0), 1);
    EXPECT_NEAR(inat[0][0].xyz[0], 11.104, 1e-9);
    EXPECT_TRUE(user.said("Model 1 holds no atoms - the atoms of model 2 were read\nThe file holds 2 models - only the "
                          "atoms of model 2 were read",
                          "Message"))
        << fieldssaid(user);
}

// The cell of the first model is the first CRYST1 record's: a later record
// (the next model's) changes nothing, and a change of the first changes the
// cell; edges of 0 give none.
TEST(PdbFields, TheFirstModelsCell) {
    const std::string atom = "ATOM      1  CA  ALA A   1      11.104   6.134  -6.504  1.00 10.00           C\n";
    const struct {
        const char* first;  // the first model's CRYST1 a (columns 7-15)
        double a;
    } cells[] = {{"   22.000", 22.0}, {"     1e-2", 0.01}, {"      +.5", 0.5}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.first);
        const std::string text = "MODEL        1\nCRYST1" + std::string(c.first) +
                                 "   22.000   22.000  90.00  90.00  90.00 P 1           1\n" + atom +
                                 "ENDMDL\nMODEL        2\nCRYST1   30.000   31.000   32.000  80.00  90.00  90.00 P 1"
                                 "           1\n" + atom + "ENDMDL\nEND\n";
        const ReadRecord rec = readscripted(readpdb, text);
        ASSERT_EQ(rec.end, ReadRecord::Done);
        EXPECT_DOUBLE_EQ(rec.header.cell[0], c.a);
        EXPECT_DOUBLE_EQ(rec.header.cell[1], 22.0);
        EXPECT_DOUBLE_EQ(rec.header.cell[3], 90.0);
    }
    // Edges of 0 (a molecule's record) give no cell, whatever the angles.
    {
        const ReadRecord rec = readscripted(
            readpdb, "CRYST1     1e-2    0.000    0.000   1e-2   0.00   0.00 P 1           1\n" + atom);
        ASSERT_EQ(rec.end, ReadRecord::Done);
        EXPECT_EQ(rec.header.cell[0], 0.0);
    }
}

// The forms a CIF number takes, in each kind of field of the CIF and mmCIF
// rows and the cell: an uncertainty after it, a point with no digits on one
// side, an exponent, a sign; an unclosed uncertainty or text after the number
// makes none, which leaves the atom out naming it and the field (the cell:
// refuses the file naming it). Other atoms stay as they were.
TEST(CifFields, NumberFormsInEveryField) {
    const struct {
        const char* text;
        bool number;  // 0.25 (75 in a cell) when true
    } forms[] = {{"0.25(1)", true}, {".25", true},      {"25.e-2", true},   {"2.5E-1", true}, {"+.25", true},
                 {"0.25(", false},  {"0.25(1", false},  {"0.25x", false},   {"0.25()x", false}, {".e1", false}};
    const struct {
        const char* tag;      // the field
        bool mmcif;           // an mmCIF row (Cartesian), else a CIF row
        double AtomSite::*iso;  // the isotropic value read, or null
    } fields[] = {{"_atom_site_fract_x", false, nullptr},     {"_atom_site_occupancy", false, nullptr},
                  {"_atom_site_U_iso_or_equiv", false, &AtomSite::tfiso}, {"_atom_site_B_iso_or_equiv", false, &AtomSite::tfiso},
                  {"_atom_site_aniso_U_11", false, nullptr},  {"_atom_site.Cartn_x", true, nullptr},
                  {"_atom_site.occupancy", true, nullptr},    {"_atom_site.B_iso_or_equiv", true, &AtomSite::tfiso}};
    for (const auto& fd : fields)
        for (const auto& fm : forms) {
            SCOPED_TRACE(std::string(fd.tag) + " " + fm.text);
            const std::string tag = fd.tag;
            std::string text;
            if (fd.mmcif) {
                const bool x = tag == "_atom_site.Cartn_x";
                text = "data_m\nloop_\n_atom_site.label_atom_id\n_atom_site.type_symbol\n_atom_site.Cartn_x\n"
                       "_atom_site.Cartn_y\n_atom_site.Cartn_z\n" + (x ? std::string() : tag + "\n") +
                       "N N 1 2 3" + (x ? "" : " 1") + "\nO O " + (x ? fm.text : "1.5") + " 2 3" +
                       (x ? "" : std::string(" ") + fm.text) + "\n";
            } else if (tag == "_atom_site_aniso_U_11") {
                text = std::string(kFieldsHead) + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                       "_atom_site_fract_z\nNa1 .1 .2 .3\nNa2 .3 .2 .1\nloop_\n_atom_site_aniso_label\n"
                       "_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n"
                       "_atom_site_aniso_U_13\n_atom_site_aniso_U_23\nNa2 " + fm.text + " .02 .02 0 0 0\n";
            } else {
                const bool x = tag == "_atom_site_fract_x";
                text = std::string(kFieldsHead) + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                       "_atom_site_fract_z\n" + (x ? std::string() : tag + "\n") + "Na1 .1 .2 .3" +
                       (x ? "" : " 0.5") + "\nNa2 " + (x ? fm.text : ".3") + " .2 .1" +
                       (x ? "" : std::string(" ") + fm.text) + "\n";
            }
            freshstate();
            ScriptedUi user;
            user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
            ASSERT_TRUE(importpath(FmtCif, writefile("forms.cif", text))) << fieldssaid(user);
            const char* const changed = fd.mmcif ? "O" : "Na2";
            const AtomSite* a = fieldsatom(changed);
            ASSERT_NE(fieldsatom(fd.mmcif ? "N" : "Na1"), nullptr);
            if (!fm.number) {
                EXPECT_EQ(a, nullptr) << "a text that is no number read as a value";
                const std::string said = fieldssaid(user);
                EXPECT_NE(said.find(changed), std::string::npos) << said;
                std::string lower = tag;
                for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
                const bool named = said.find(lower) != std::string::npos ||
                                   (tag.find("_x") != std::string::npos && said.find("coordinates") != std::string::npos) ||
                                   (tag.find("occupancy") != std::string::npos && said.find("occupancy") != std::string::npos);
                EXPECT_TRUE(named) << said;
                continue;
            }
            ASSERT_NE(a, nullptr) << fieldssaid(user);
            if (tag.find("_x") != std::string::npos) EXPECT_DOUBLE_EQ(a->xyz[0], 0.25);
            else if (tag.find("occupancy") != std::string::npos) EXPECT_DOUBLE_EQ(a->occ[0].sof, 0.25);
            else if (fd.iso) EXPECT_DOUBLE_EQ(a->*fd.iso, 0.25);
            else EXPECT_DOUBLE_EQ(a->tfaniso[0], 0.25);
        }
    // The cell: the same forms of 75 give 75, the others refuse the file.
    const struct {
        const char* text;
        bool number;
    } cellforms[] = {{"75.0(1)", true}, {"75.", true}, {"7.5e1", true}, {"+75", true},
                     {"75(", false},    {"75(1", false}, {"75x", false}, {".e1", false}};
    for (const char* item : {"_cell_length_a", "_cell_angle_alpha"})
        for (const auto& fm : cellforms) {
            SCOPED_TRACE(std::string(item) + " " + fm.text);
            const bool edge = std::string(item) == "_cell_length_a";
            std::string text = std::string(kFieldsHead) + "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                               "_atom_site_fract_y\n_atom_site_fract_z\nNa1 .1 .2 .3\n";
            if (edge) text.erase(text.find("_cell_length_a 5\n"), 17);
            text.insert(text.find("_symmetry"), std::string(item) + " " + fm.text + "\n");
            freshstate();
            ScriptedUi user;
            const bool read = importpath(FmtCif, writefile("cellforms.cif", text));
            EXPECT_EQ(read, fm.number) << fieldssaid(user);
            if (!fm.number)
                EXPECT_TRUE(user.said(std::string(item) + " '" + fm.text + "' is no number - file not imported", "Error"))
                    << fieldssaid(user);
            else
                EXPECT_NEAR(edge ? xtal[0].cell[0] : xtal[0].cell[3] * 180 / M_PI, 75, 1e-4);
        }
}
