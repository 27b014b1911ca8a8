// The space group that an import takes from a file's symbol or operators,
// through every reader: R groups on rhombohedral cells, R operators in the
// reverse setting, and symbols that name no group. The unit-cell counts are
// counted again by gemmi, and the names of the groups by cctbx
// (oracle/cell_counts.py).
#include <gtest/gtest.h>

#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "importfixture.h"

namespace {

// An R group named without its axes, by symbol or by number, on a cell of
// rhombohedral shape: R -3 m on rhombohedral axes (Bi at 1a, O on the
// general position: 1 + 12 positions), without a message, from each reader.
TEST(SymbolAssignment, RGroupsOnRhombohedralCellsTakeTheRhombohedralAxes) {
    struct Fixture {
        FileFormat format;
        const char* file;
    };
    const Fixture fixtures[] = {
        {FmtCif, "own/R-3m_number_only_rhombohedral.cif"},
        {FmtCif, "own/R-3m_angles_apart_rhombohedral.cif"},
        {FmtFree, "own/R-3m_rhombohedral_free.inp"},
        {FmtAmc, "own/R-3m_rhombohedral.amc"},
        {FmtFullprof, "own/R-3m_rhombohedral.pcr"},
        // Angles refined 0.1 degrees apart: no hexagonal cell either.
        {FmtCif, "own/R-3m_angles_0.1_apart.cif"},
        {FmtAmc, "own/R-3m_angles_0.1_apart.amc"},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(f.format, datafile(f.file)));
        EXPECT_STREQ(xtal[0].sgnumtext, "166:R");
        EXPECT_EQ(xtal[0].axestype, AxesTrigonal);
        EXPECT_EQ(xtal[0].rhombaxes, 1);
        EXPECT_EQ(xtal[0].latcode, LatP);
        EXPECT_EQ(cellcount(), 13);
        EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
    }
}

// An R group named without its axes on a cell that is hexagonal within one
// per cent and one degree (gamma 119.9, b 0.2 % longer than a, alpha 89.5) is
// on hexagonal axes, as gemmi reads it and cctbx accepts it: R -3 m:H, Bi at
// the origin and O at x, 2x, z (3 + 18 positions), with a warning
// that names the cell; an exact hexagonal cell says nothing, and one two
// degrees off is neither hexagonal nor rhombohedral (refused, as cctbx does).
TEST(SymbolAssignment, RGroupsOnNearlyHexagonalCells) {
    const struct {
        const char* cell;   // a b c alpha beta gamma
        const char* shown;  // as the messages show it
        bool hexagonal;
        bool warned;
    } cells[] = {
        {"5 5 13 90 90 119.9", "5.0000 5.0000 13.0000 90.000 90.000 119.900", true, true},
        {"5 5.01 13 90 90 120", "5.0000 5.0100 13.0000 90.000 90.000 120.000", true, true},
        {"5 5 13 89.5 90 120", "5.0000 5.0000 13.0000 89.500 90.000 120.000", true, true},
        {"5 5 13 90 90 120", "", true, false},
        {"5 5 13 88 90 120", "5.0000 5.0000 13.0000 88.000 90.000 120.000", false, false},
    };
    for (const auto& c : cells) {
        std::string cell = c.cell;
        const std::string a = cell.substr(0, cell.find(' ')), rest = cell.substr(cell.find(' ') + 1);
        std::string cif = "data_r\n_symmetry_space_group_name_H-M 'R -3 m'\n";
        const char* const names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                                     "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
        std::size_t at = 0;
        for (const char* name : names) {
            const std::size_t end = cell.find(' ', at);
            cif += std::string(name) + " " + cell.substr(at, end - at) + "\n";
            at = end == std::string::npos ? cell.size() : end + 1;
        }
        cif += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
               "Bi1 0 0 0\nO1 .1 .2 .3\n";
        const struct {
            FileFormat format;
            std::string text;
        } files[] = {
            {FmtCif, cif},
            {FmtAmc, std::string("  R-3m\n  ") + c.cell + " R-3m\n  atom    x    y    z\n  Bi1     0    0    0\n"
                         "  O1     .1   .2   .3\n"},
            {FmtFree, std::string("TITLE R\nCELL ") + c.cell + "\nSPGP R -3 m\nBI1 0 0 0\nO1 0.1 0.2 0.3\n"},
        };
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(c.cell) + " " + formatname(f.format));
            freshstate();
            ScriptedUi user;
            const bool imported = importpath(f.format, writefile("near.txt", f.text));
            ASSERT_EQ(imported, c.hexagonal);
            const std::string warning = std::string("The cell (") + c.shown +
                                        ") is hexagonal only within 1 % and 1 degree - the R group is taken on "
                                        "hexagonal axes";
            if (!c.hexagonal) {
                EXPECT_TRUE(user.said(std::string("Space-group symbol '") + (f.format == FmtAmc ? "R-3m" : "R -3 m") +
                                          "' is an R group and the cell (" + c.shown +
                                          ") is neither hexagonal nor rhombohedral - file not imported",
                                      "Error"))
                    << user.messages.back().text;  // the free-form reader reads its lines in capitals
                continue;
            }
            EXPECT_EQ(xtal[0].rhombaxes, 0);
            EXPECT_EQ(xtal[0].latcode, LatR);
            EXPECT_EQ(cellcount(), 21);
            if (c.warned) {
                ASSERT_EQ(user.messages.size(), 1u) << user.messages.back().text;
                EXPECT_TRUE(user.said(warning, "Warning"));
            } else {
                EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
            }
        }
    }
}

// The operators of R -3 m on rhombohedral axes listed beside 'R -3 m' on the
// cell refined 0.1 degrees apart: the letter R adds no centring to them (13
// positions, as by the symbol; three times as many with it).
TEST(SymbolAssignment, RhombohedralOperatorsOnACellOfNoExactShape) {
    std::string text = datatext("own/R-3m_angles_0.1_apart.cif");
    const std::string loop = "loop_\n_atom_site_label";
    ASSERT_NE(text.find(loop), std::string::npos);
    std::string ops = "loop_\n_symmetry_equiv_pos_as_xyz\n";
    for (const char* op : {"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x", "-x,-y,-z", "-z,-x,-y",
                           "-y,-z,-x", "y,x,z", "x,z,y", "z,y,x"})
        ops += std::string("'") + op + "'\n";
    text.insert(text.find(loop), ops);
    freshstate();
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    ASSERT_TRUE(importpath(FmtCif, writefile("ops.cif", text)));
    EXPECT_EQ(xtal[0].latcode, LatP);
    EXPECT_EQ(cellcount(), 13);
}

// A Hall symbol for hexagonal axes on a rhombohedral cell gives way to the
// H-M symbol beside it (the 13 positions of R -3 m on rhombohedral axes, as
// gemmi takes them); alone it is refused naming the cell, as cctbx refuses the
// pair. So is an R group on a cell of neither shape, in the CIF and American
// Mineralogist readers, and a group number outside the tables. No refusal
// follows a message of error, and none an import.
TEST(SymbolAssignment, SymbolsThatFitNoCellAreRefused) {
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtCif, datafile("own/R-3m_hexagonal_hall_rhombohedral.cif")));
        EXPECT_STREQ(xtal[0].sgnumtext, "166:R");
        EXPECT_EQ(cellcount(), 13);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("Space-group symbol '-R 3 2\"' is for hexagonal axes and the cell (5.0000 5.0000 5.0000 "
                              "50.000 50.000 50.000) is not hexagonal - 'R -3 m' used instead",
                              "Message"));
    }
    const std::string hall = datatext("own/R-3m_hexagonal_hall_rhombohedral.cif");
    const std::string hm = "_symmetry_space_group_name_H-M  'R -3 m'\n";
    ASSERT_NE(hall.find(hm), std::string::npos);
    std::string hallonly = hall;
    hallonly.erase(hallonly.find(hm), hm.size());
    std::string number = hallonly;
    number.replace(number.find("_symmetry_space_group_name_Hall  '-R 3 2\"'"), 42, "_symmetry_Int_Tables_number 300");
    const struct {
        FileFormat format;
        std::string text;
        const char* said;
    } cases[] = {
        {FmtCif, hallonly,
         "Space-group symbol '-R 3 2\"' is for hexagonal axes and the cell (5.0000 5.0000 5.0000 50.000 50.000 "
         "50.000) is not hexagonal - file not imported"},
        {FmtCif, number, "Space-group number 300 not found in Int. Tables list - file not imported"},
        {FmtAmc, "  R-3m on a cell of no R shape\n  5.0 6.0 7.0 90 90 90 R-3m\n  atom x y z\n  Bi1 0 0 0\n",
         "Space-group symbol 'R-3m' is an R group and the cell (5.0000 6.0000 7.0000 90.000 90.000 90.000) is "
         "neither hexagonal nor rhombohedral - file not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        freshstate();
        ScriptedUi user;
        EXPECT_FALSE(importpath(c.format, writefile(c.format == FmtCif ? "misfit.cif" : "misfit.amc", c.text)));
        ASSERT_EQ(user.messages.size(), 1u) << user.messages[0].text;
        EXPECT_TRUE(user.said(c.said, "Error")) << user.messages[0].text;
    }
}

// The 36 operators of R -3 m on hexagonal axes in the reverse setting
// (centring 1/3 2/3 1/3), with Sr at 0 0 0 and Bi at 0 0 0.226: 3 + 6
// positions by the file's own operators, whatever the symbol says. The
// symbol's lattice letter adds no obverse centring to them; without a
// symbol the group is named from the operators as cctbx names it, whether the
// user removes the inversion's images or keeps them.
TEST(SymbolAssignment, ReverseSettingOperatorsKeepTheirOwnCentring) {
    const std::string fixture = datatext("own/R-3m_reverse_setting_ops.cif");
    const std::string symbolline = "_symmetry_space_group_name_H-M 'R -3 m'\n";
    ASSERT_NE(fixture.find(symbolline), std::string::npos);
    struct Variant {
        const char* name;
        const char* symbolline;
        bool named;  // the group is named from the operators
    };
    const Variant variants[] = {
        {"the symbol R -3 m", "_symmetry_space_group_name_H-M 'R -3 m'\n", false},
        {"a symbol that names no group", "_symmetry_space_group_name_H-M 'R -3 m HR'\n", false},
        {"the number only", "_symmetry_Int_tables_number 166\n", true},
        {"no symbol", "", true},
    };
    for (const Variant& v : variants)
        for (Answer answer : {Answer::Yes, Answer::No}) {
            SCOPED_TRACE(std::string(v.name) + (answer == Answer::Yes ? ", extra operators removed" : ""));
            std::string text = fixture;
            text.replace(text.find(symbolline), symbolline.size(), v.symbolline);
            freshstate();
            ScriptedUi user;
            user.answerer = [answer](const ScriptedUi::Question&) { return answer; };
            ASSERT_TRUE(importpath(FmtCif, writefile("reverse.cif", text)));
            EXPECT_EQ(xtal[0].symkind, SymCustom);
            EXPECT_EQ(xtal[0].latcode, LatP);
            EXPECT_EQ(cellcount(), 9);
            if (v.named) {
                EXPECT_EQ(xtal[0].sgnumber, 166);
                EXPECT_STREQ(xtal[0].hmsymbol, "R_-3_m:H (-a,-b,c)");
            }
            EXPECT_FALSE(user.said_part("apparently invalid"));
            EXPECT_FALSE(user.said_part("Unable to assign"));
            // The inversion kept among the lines (No) agrees with the flag
            // that adds none: nothing is wrong to report.
            EXPECT_FALSE(user.said_part("Incorrect centric/acentric"));
        }
}

// A symbol that names no group, with no operators beside it, refuses the
// import in one message that names it, as the reader read it; the open
// document stays. The FULLPROF symbol field is its first 19 columns with tabs
// expanded, which leaves "P n m" of "P<tab>n<tab>m<tab>a".
TEST(SymbolAssignment, SymbolsNamingNoGroupAreRefused) {
    struct Fixture {
        FileFormat format;
        const char* file;
        const char* symbol;
    };
    const Fixture fixtures[] = {
        {FmtCif, "own/unknown_symbol_P4xmm.cif", "P 4/x m m"},
        {FmtCif, "own/R3c_in_words_hexagonal.cif", "R 3 c {rhombohedral axes}"},
        {FmtFullprof, "own/unknown_symbol_Pnxa.pcr", "P n x a"},
        {FmtFullprof, "own/unknown_symbol_tabs.pcr", "P       n       m"},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        EXPECT_FALSE(importpath(f.format, datafile(f.file)));
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said(std::string("Space-group symbol '") + f.symbol +
                                  "' not found in Int. Tables list - file not imported",
                              "Error"));
        before.expectsame();
    }
}

}  // namespace
