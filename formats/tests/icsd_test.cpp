// The ICSD text files: zincite in each of the five entry styles under each of
// the four format codes, the classifier's listing and choice of entries, and
// the reading rules' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/build.h"  // adddataset
#include "core/cellexp.h"
#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/icsd.h"
#include "formats/import.h"
#include "formats/importkit.h"  // ImportText
#include "icsdfixture.h"
#include "importfixture.h"
#include "core/import_options.h"      // importoptions
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

std::string times(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

const AtomSite& icsdatom(int i) { return inat[0][i]; }

// The site labelled label, or null.
const AtomSite* site(const char* label) {
    for (int i = 0; i < natoms(0); ++i)
        if (std::strcmp(inat[0][i].label, label) == 0) return &inat[0][i];
    return nullptr;
}

// Hands text to the reader of code as the text of a file, from a fresh state.
bool import(const std::string& text, FileFormat code = FmtIcsdRetrieve) {
    freshstate();
    return readimport(doc, code, ImportText{"icsd.txt", text});
}

// Hands text straight to the reader with the user (readrecord), past what
// readimport does before it: the data-set names of an earlier import stay.
bool icsdparse(const std::string& text, FileFormat code = FmtIcsdRetrieve) {
    return readrecord(doc, code, readicsd, ImportText{"icsd.txt", text}, importoptions, xfsettings);
}

// Positions of the imported atoms in the unit cell.
int cellpositions() {
    return countcell(doc, 0, vecsym != 0).count();
}

void expectu(const AtomSite& a, const double (&u)[6]) {
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.tfaniso[k], u[k], 1e-9) << k;
}

constexpr double kZnU[6] = {0.0108, 0.0108, 0.0104, 0.0054, 0, 0};

// What every style gives for zincite; CAN/SND carries less.
void expectzincite(bool cansnd) {
    ASSERT_EQ(natoms(0), 2);
    EXPECT_STREQ(title.c_str(), "Zincite");
    EXPECT_EQ(xtal[0].sgnumber, 186);
    EXPECT_NEAR(xtal[0].cell[0], 3.2495, 1e-9);
    EXPECT_NEAR(xtal[0].cell[1], 3.2495, 1e-9);
    EXPECT_NEAR(xtal[0].cell[2], 5.2069, 1e-9);
    EXPECT_NEAR(xtal[0].cell[5], 120 * degtorad, 1e-9);
    const AtomSite* zn = site("Zn1");
    const AtomSite* o = site("O1");
    ASSERT_TRUE(zn && o);
    EXPECT_STREQ(zn->occ[0].element, "Zn");
    EXPECT_EQ(zn->type, 30);
    EXPECT_EQ(o->type, 8);
    EXPECT_EQ(zn->tftype, 8);
    expectu(*zn, kZnU);
    if (cansnd) {
        EXPECT_DOUBLE_EQ(zn->xyz[0], 0.33333);
        EXPECT_DOUBLE_EQ(o->xyz[2], 0.3819);
        EXPECT_EQ(zn->occ[0].charge, 0);
        EXPECT_STREQ(zn->typesym, "");
        EXPECT_EQ(o->tftype, -1);
    } else {
        EXPECT_DOUBLE_EQ(zn->xyz[0], 0.333333333333);
        EXPECT_DOUBLE_EQ(zn->xyz[1], 0.666666666667);
        EXPECT_DOUBLE_EQ(o->xyz[2], 0.3819);
        EXPECT_EQ(zn->occ[0].charge, 2);
        EXPECT_EQ(o->occ[0].charge, -2);
        EXPECT_STREQ(zn->typesym, "2b");
        EXPECT_STREQ(o->typesym, "2b");
        EXPECT_EQ(o->tftype, 6);
        EXPECT_DOUBLE_EQ(o->tfiso, 0.43);
    }
    EXPECT_DOUBLE_EQ(zn->occ[0].sof, 1);
    // gemmi: 2b of P 63 m c has 2 positions, so 2 + 2.
    EXPECT_EQ(cellpositions(), 4);
}

TEST(Icsd, ZinciteInEveryStyleUnderEveryCode) {
    for (const char* name : kZinciteFiles) {
        for (FileFormat code : {FmtIcsdRetrieve, FmtIcsdCanSnd, FmtIcsdOriginal, FmtIcsdFindit}) {
            SCOPED_TRACE(std::string(name) + " code " + std::to_string(code));
            ScriptedUi user;
            ASSERT_TRUE(import(icsdfile(name), code));
            EXPECT_EQ(ifmt, code);
            for (const auto& m : user.messages) ADD_FAILURE() << m.text;
            expectzincite(std::strstr(name, ".can") != nullptr);
            EXPECT_FALSE(user.busynow);
        }
    }
    // Once through the dispatcher with a path, as the command line gives one.
    ScriptedUi user;
    freshstate();
    ASSERT_TRUE(rdformat(FmtIcsdRetrieve, writefile("icsd.txt", icsdfile("zincite.ret"))));
    EXPECT_FALSE(user.busynow);
    expectzincite(false);
}

TEST(Icsd, ThroughTheImportCommand) {
    ScriptedUi user;
    freshstate();
    std::string path = writefile("zincite.ret", icsdfile("zincite.ret"));
    user.expect_dialog("IMPGEN", 1);
    user.expect_file(path);
    std::string imported;
    ASSERT_TRUE(runimport(FmtIcsdFindit, "", imported));
    EXPECT_EQ(imported, path);
    ASSERT_EQ(user.filerequests.size(), 1u);
    EXPECT_EQ(user.filerequests[0].title, "Import " + std::string(formatname(FmtIcsdFindit)) + " File");
    expectzincite(false);
    // Cancel in the options dialog or in the chooser: nothing is read.
    user.expect_dialog("IMPGEN", 0);
    EXPECT_FALSE(runimport(FmtIcsdRetrieve, "", imported));
    user.expect_dialog("IMPGEN", 1);
    user.expect_file("");
    EXPECT_FALSE(runimport(FmtIcsdRetrieve, "", imported));
    EXPECT_EQ(natoms(0), 2);  // the open document stays
    EXPECT_FALSE(user.busynow);
    EXPECT_EQ(user.pending(), 0u);
}

// A RETRIEVE entry: header, optional name lines, one atom.
std::string entry(int code, const char* name, const char* atomline = "      Na   1  1.000    4a 0 0 0") {
    std::string s = " COL  Collection Code " + std::to_string(code) + "\n";
    if (name) s += std::string(" MINR ") + name + "\n";
    return s + " CELL a=5.64 b=5.64 c=5.64 a=90 b=90 g=90\n SGR  F m -3 m\n PARM\n" + atomline + "\n";
}

TEST(Icsd, Classifier) {
    {
        SCOPED_TRACE("two entries: listed, and either one read alone");
        const std::string two = icsdfile("two.ret");
        for (int pick : {1, 2}) {
            ScriptedUi user;
            user.expect_dialog("CIF_LIST", pick);
            ASSERT_TRUE(import(two));
            EXPECT_EQ(shownsets.count, 2);
            EXPECT_STREQ(shownsets.name(1), "67454 Zincite");
            EXPECT_STREQ(shownsets.name(2), "9161 Rutile");
            ASSERT_EQ(natoms(0), 2);
            EXPECT_STREQ(icsdatom(0).label, pick == 1 ? "Zn1" : "Ti1");
            EXPECT_STREQ(title.c_str(), pick == 1 ? "Zincite" : "Rutile");
            EXPECT_EQ(xtal[0].sgnumber, pick == 1 ? 186 : 136);
            EXPECT_EQ(icsdatom(0).tftype, 8);
            EXPECT_EQ(icsdatom(1).tftype, 6);
            EXPECT_TRUE(user.messages.empty());
            EXPECT_FALSE(user.busynow);
        }
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 0);
        EXPECT_FALSE(import(two));
        EXPECT_EQ(natoms(0), 0);
        EXPECT_FALSE(user.busynow);
    }
    {
        SCOPED_TRACE("the ICSD header without a date is a RETRIEVE header");
        // A second entry, so that the chooser shows the first one's code.
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 1);
        std::string text = entry(1, "Halite");
        text.replace(0, text.find('\n'), " COL  ICSD Collection Code 12345");
        ASSERT_TRUE(import(text + entry(2, "Rutile")));
        EXPECT_STREQ(shownsets.name(1), "12345 Halite");
        ASSERT_EQ(natoms(0), 1);
        EXPECT_STREQ(icsdatom(0).label, "Na1");
    }
    {
        SCOPED_TRACE("RETRIEVE, then CAN/SND: the CAN/SND reader runs");
        ScriptedUi user;
        user.expect_dialog("CIF_LIST", 1);
        ASSERT_FALSE(import(entry(5, "Halite") + icsdfile("zincite.can")));
        int conflicts = 0;
        for (const auto& m : user.messages) conflicts += m.text == "Conflicting file types" && m.caption == "Error";
        EXPECT_EQ(conflicts, 1);
        EXPECT_STREQ(shownsets.name(2), "67454 Zincite");
        EXPECT_TRUE(user.said("No atoms found in import file", "Error"));
    }
    {
        SCOPED_TRACE("a header within the six lines after the last is not counted");
        ScriptedUi user;
        ASSERT_TRUE(import(" COL  Collection Code 1\n COL  Collection Code 2\n" + entry(3, "Halite")));
        EXPECT_TRUE(user.dialogs.empty()) << "one entry: no chooser";
        EXPECT_EQ(natoms(0), 1);
    }
    {
        SCOPED_TRACE("no header");
        ScriptedUi user;
        EXPECT_FALSE(import("data_x\n_cell_length_a 5\n"));
        EXPECT_TRUE(user.said("ICSD file type not identified", "Error"));
        EXPECT_EQ(natoms(0), 0);
        EXPECT_FALSE(user.busynow);
    }
    {
        SCOPED_TRACE("an entry without a name is listed by its code, never by a stale name");
        // Straight to the reader: the dispatcher clears the names itself.
        ScriptedUi user;
        freshstate();
        DataSetNames stale;
        adddataset(stale, "stale name", 2);
        showsets(stale);
        user.expect_dialog("CIF_LIST", 2);
        ASSERT_TRUE(icsdparse(entry(7, "Halite") + entry(9161, nullptr, "      K    1  1.000    4a 0 0 0")));
        EXPECT_STREQ(shownsets.name(2), "9161");
        ASSERT_EQ(natoms(0), 1);
        EXPECT_STREQ(icsdatom(0).label, "K1");
    }
    {
        SCOPED_TRACE("101 entries: one refusal, the first 100 offered");
        ScriptedUi user;
        std::string text;
        for (int k = 1; k <= 101; ++k) text += entry(1000 + k, "Halite");
        user.expect_dialog("CIF_LIST", 100);
        ASSERT_TRUE(import(text));
        int refusals = 0;
        for (const auto& m : user.messages) refusals += m.text == "More than 100 data sets: remainder ignored";
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(shownsets.count, 100);
        EXPECT_STREQ(shownsets.name(100), "1100 Halite");
        EXPECT_EQ(natoms(0), 1);
        EXPECT_FALSE(user.busynow);
    }
}

// The text with every occurrence of from replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Every line end the files may carry, and none after the last line, read as
// line feeds; a NUL ends its line.
TEST(Icsd, LineEndsAndNul) {
    for (const char* name : kZinciteFiles) {
        const std::string lf = icsdfile(name);
        for (const char* end : {"\r\n", "\r", "\n\r"}) {
            SCOPED_TRACE(std::string(name) + " with line end " + (end[0] == '\r' ? "CR" : "LF") +
                         (end[1] ? (end[1] == '\r' ? " CR" : " LF") : ""));
            ScriptedUi user;
            std::string text = replaced(lf, "\n", end);
            ASSERT_TRUE(import(text.substr(0, text.size() - std::strlen(end)), FmtIcsdCanSnd));
            for (const auto& m : user.messages) ADD_FAILURE() << m.text;
            expectzincite(std::strstr(name, ".can") != nullptr);
        }
    }
    ScriptedUi user;
    const std::string nul("4a 0 0 0\0 0.5\n", 14);
    ASSERT_TRUE(import(replaced(entry(1, "Halite"), "4a 0 0 0\n", nul)));
    ASSERT_EQ(natoms(0), 1);
    EXPECT_DOUBLE_EQ(icsdatom(0).occ[0].sof, 1);
    EXPECT_TRUE(user.messages.empty());
}

TEST(Icsd, EveryStyleReadsOnlyTheChosenEntry) {
    for (const char* name : kZinciteFiles) {
        SCOPED_TRACE(name);
        const std::string first = icsdfile(name);
        const std::string second =
            replaced(replaced(replaced(first, "67454", "9161"), "Zn", "Cd"), "Zincite", "Greenockite");
        for (int pick : {1, 2}) {
            ScriptedUi user;
            user.expect_dialog("CIF_LIST", pick);
            ASSERT_TRUE(import(first + second, FmtIcsdFindit));
            EXPECT_EQ(shownsets.count, 2);
            EXPECT_EQ(std::string(shownsets.name(1)).rfind("67454 ", 0), 0u) << shownsets.name(1);
            EXPECT_EQ(std::string(shownsets.name(2)).rfind("9161 ", 0), 0u) << shownsets.name(2);
            ASSERT_EQ(natoms(0), 2);
            EXPECT_STREQ(icsdatom(0).occ[0].element, pick == 1 ? "Zn" : "Cd");
            EXPECT_STREQ(title.c_str(), pick == 1 ? "Zincite" : "Greenockite");
            EXPECT_EQ(icsdatom(0).tftype, 8);
            EXPECT_EQ(user.pending(), 0u);
        }
    }
}

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> messages;  // exactly these, in order
    std::function<void()> check;
    bool ok = true;  // the import succeeds
};

const std::string kRetHead = " COL  Collection Code 1\n MINR X\n CELL a=5 b=6 c=7 a=80 b=85 g=95\n";
const std::string kDatedHead = " COL  ICSD Collection Code 1 DATE=2000\n MINR X\n CELL a=5 b=6 c=7 a=80 b=85 g=95\n";
const std::string kOrgHead = " **** COLLECTION CODE COL= 1\n MINR X\n SGR  P 1\n";
const std::string kNa = " SGR  P 1\n PARM\n      Na   1  1.000    1a 0.1 0.2 0.3\n      Na   2  1.000    1a 0.4 0.5 0.6\n";

TEST(Icsd, EdgeCases) {
    const Case cases[] = {
        {"uncertainty dropped from a cell value", kRetHead + " CELL a=5.6402(3) b=6 c=7 a=80 b=85 g=95\n" + kNa,
         {}, [] { EXPECT_DOUBLE_EQ(xtal[0].cell[0], 5.6402); }},
        {"a cell value that is no number refuses the file naming it",
         " COL  Collection Code 1\n CELL a=6 b=7 c=x a=80 b=85 g=95\n" + kNa,
         {"c 'x' is no number - file not imported"}, [] {}, false},
        {"a cell value that is missing refuses the file naming it",
         " COL  Collection Code 1\n CELL a=6 b=7 c=8 a=80 b=85\n" + kNa, {"gamma missing - file not imported"}, [] {},
         false},
        {"a fraction with a sign is the fraction signed, never its leading digits",
         kRetHead + " SGR  P 1\n PARM\n      Na   1  1.000    1a -1/2 1/4 5/6\n", {},
         [] {
             EXPECT_DOUBLE_EQ(icsdatom(0).xyz[0], -0.5);
             EXPECT_DOUBLE_EQ(icsdatom(0).xyz[1], 0.25);
             EXPECT_DOUBLE_EQ(icsdatom(0).xyz[2], 0.833333333333);
         }},
        {"a fraction beyond the table is evaluated; text after a number or fraction makes none",
         kRetHead + " SGR  P 1\n PARM\n      Na   1  1.000    1a 1/12 -5/7 0\n"
                    "      Cl   1 -1.000    1a 1/4x 0 0\n      K    1  1.000    1a 0.25x 0 0\n"
                    "      O    1 -2.000    1a 0 1/23 0\n",
         {"Cl1: x '1/4x' is no number - atom not imported\nK1: x '0.25x' is no number - atom not imported"},
         [] {
             ASSERT_EQ(natoms(0), 2);
             EXPECT_DOUBLE_EQ(icsdatom(0).xyz[0], 1.0 / 12);
             EXPECT_DOUBLE_EQ(icsdatom(0).xyz[1], -5.0 / 7);
             EXPECT_DOUBLE_EQ(icsdatom(1).xyz[1], 1.0 / 23);  // not 1/2 by its first characters
         }},
        {"an unreadable coordinate loses its atom",
         kRetHead + " SGR  P 1\n PARM\n      Na   1  1.000    1a x 0 0\n      Cl   1 -1.000    1a 0 0 0 0.5\n",
         {"Na1: x 'x' is no number - atom not imported"},
         [] {
             ASSERT_EQ(natoms(0), 1);
             EXPECT_DOUBLE_EQ(icsdatom(0).occ[0].sof, 0.5);
         }},
        {"a classic atom line of six items leaves its atom out, said",
         kRetHead + " SGR  P 1\n PARM\n      Na   1  1.000    1a 0 0\n      Cl   1 -1.000    1a 0 0 0\n",
         {"Na1: z missing - atom not imported"}, [] { EXPECT_EQ(natoms(0), 1); }},
        {"SGR symbol cut at its number, rhombohedral axes by R behind",
         " COL  Collection Code 1\n CELL a=5 b=5 c=5 a=80 b=80 g=80\n SGR  R -3 m R   (166)\n PARM\n"
         "      Na   1  1.000    1a 0 0 0\n", {},
         [] {
             EXPECT_EQ(xtal[0].rhombaxes, 1);
             EXPECT_EQ(xtal[0].sgnumber, 166);
         }},
        {"hexagonal axes by H behind",
         " COL  Collection Code 1\n CELL a=5 b=5 c=12 a=90 b=90 g=120\n SGR  R -3 m H   (166)\n PARM\n"
         "      Na   1  1.000    3a 0 0 0\n", {},
         [] {
             EXPECT_EQ(xtal[0].rhombaxes, 0);
             EXPECT_EQ(xtal[0].sgnumber, 166);
         }},
        {"TF heading U(1,1)", kRetHead + kNa + "\n TF   Atom   U(1,1)  U(2,2)\n      Na 1   1 2 3 4 5 6\n", {},
         [] { EXPECT_EQ(icsdatom(0).tftype, 8); }},
        {"TF heading B(1,1)", kRetHead + kNa + "\n TF   Atom   B(1,1)  B(2,2)\n      Na 2   1 2 3 4 5 6\n", {},
         [] {
             EXPECT_EQ(icsdatom(1).tftype, 4);
             EXPECT_DOUBLE_EQ(icsdatom(1).tfaniso[5], 6);
         }},
        {"TF heading beta", kRetHead + kNa + "\n TF   Atom   \xEF\xBF\xBD(1,1)\n      Na 1   1 2 3 4 5 6\n", {},
         [] { EXPECT_EQ(icsdatom(0).tftype, 0); }},
        {"an ITF line for sodium 2 only", kRetHead + kNa + " ITF  Na  2   B= 1.2\n", {},
         [] {
             EXPECT_EQ(icsdatom(0).tftype, -1);
             EXPECT_EQ(icsdatom(1).tftype, 6);
             EXPECT_DOUBLE_EQ(icsdatom(1).tfiso, 1.2);
         }},
        {"an ITF line without its value leaves its atom out", kRetHead + kNa + " ITF  Na  2\n",
         {"Na2: U missing - atom not imported"}, [] { EXPECT_EQ(natoms(0), 1); }},
        {"an operator too long for an operator line is refused, not cut",
         kRetHead + " SYM  X+0.5000000,Y+0.5000000,Z+0.50000000\n SYM  X,Y,Z\n" + kNa, {"Error reading SYM line"},
         [] {
             ASSERT_EQ(xtal[0].nsymline, 1);
             EXPECT_STREQ(xtal[0].symline[0], "X,Y,Z");
         }},
        {"MINR after NAME wins; NAME after MINR does not",
         " COL  Collection Code 1\n NAME Sodium\n MINR Natrite\n NAME Other\n" + kRetHead.substr(kRetHead.find(" CELL")) + kNa, {},
         [] { EXPECT_STREQ(title.c_str(), "Natrite"); }},
        {"dated: an empty line after RVAL", kDatedHead + " SGR  P 1\n PARM\n      Na    1  1.0 1a 0 0 0\n RVAL 0.05\n\n",
         {"Error reading iso tf line"}, [] { EXPECT_EQ(natoms(0), 1); }},
        {"Original: AL= angle and an occupancy column; a one-digit value",
         kOrgHead + " CELL A=5 B=6 C=7 AL=80.5(1) BE=85 GA=95\n At   Nr\n Na    1  1     1a  0 0 0  0.5\n"
                    " K     1  1     1a  0.5 0.5 0.5\n",
         {}, [] {
             EXPECT_NEAR(xtal[0].cell[3], 80.5 * degtorad, 1e-9);
             EXPECT_DOUBLE_EQ(icsdatom(0).occ[0].sof, 0.5);
             EXPECT_DOUBLE_EQ(icsdatom(1).occ[0].sof, 1);
         }},
        {"Original: an astatine line is an atom, not the table's heading",
         kOrgHead + " CELL A=5 B=6 C=7 AL=80 BE=85 GA=95\n At   Nr\n Na    1  1     1a  0 0 0\n"
                    " At  1 -1     1a  0.5 0.5 0.5  0.5\n At    2 -1     1a  0.2 0.2 0.2\n",
         {}, [] {
             ASSERT_EQ(natoms(0), 3);
             EXPECT_STREQ(icsdatom(1).occ[0].element, "At");
             EXPECT_DOUBLE_EQ(icsdatom(1).xyz[0], 0.5);
             EXPECT_DOUBLE_EQ(icsdatom(1).occ[0].sof, 0.5);
             EXPECT_STREQ(icsdatom(2).label, "At2");
         }},
        {"Original: B= written with its value is no isotropic line",
         kOrgHead + " CELL A=5 B=6 C=7.000 AL=80 BE=85 GA=95\n At   Nr\n Na    1  1     1a  0 0 0\n\n Na 1 B=1.2\n"
                    " Na   1  B= 1.23\n",
         {}, [] {
             EXPECT_EQ(icsdatom(0).tftype, 6);
             EXPECT_DOUBLE_EQ(icsdatom(0).tfiso, 1.23);
         }},
        {"Original: an occupancy or displacement that is no number, or a negative occupancy, leaves its atom out",
         kOrgHead + " CELL A=5 B=6 C=7 AL=80 BE=85 GA=95\n At   Nr\n Na    1  1     1a  0 0 0  0,5\n"
                    " K     1  1     1a  0.5 0.5 0.5 -0.5\n Cl    1 -1     1a  0.2 0.2 0.2\n"
                    " Br    1 -1     1a  0.3 0.3 0.3\n\n Br   1  B= 1.2x\n",
         {"Na1: occupancy '0,5' is no number - atom not imported\nK1: occupancy '-0.5' is negative - atom not "
          "imported\nBr1: B '1.2x' is no number - atom not imported"},
         [] {
             ASSERT_EQ(natoms(0), 1);
             EXPECT_STREQ(icsdatom(0).label, "Cl1");
             EXPECT_EQ(icsdatom(0).occ[0].orig, 1);
         }},
        {"Original: the coefficients stand in ten columns from column 11, each read as a number up to its '('",
         kOrgHead + " CELL A=5 B=6 C=7 AL=80 BE=85 GA=95\n At   Nr\n Na    1  1     1a  0 0 0\n"
                    " K     1  1     1a  0.1 0 0\n Cl    1 -1     1a  0.2 0 0\n Br    1 -1     1a  0.3 0 0\n"
                    " Rb    1  1     1a  0.4 0 0\n Cs    1  1     1a  0.5 0 0\n\n"
                    " Atom      U(1,1)    U(2,2)    U(3,3)    U(1,2)    U(1,3)    U(2,3)\n"
                    " Na   1    0.01080   0.0108(2) 0.01040   0.00540   0.00000   0.00000\n K    1    0.01080   0.0108(   0.01040   0.00540   0.00000   0.00000\n Cl   1    0.01080   .0108     0.01040   0.00540   0.00000   0.00000\n Br   1    0.01080   1e-2      0.01040   0.00540   0.00000   0.00000\n Rb   1    0.01080   0.0108x   0.01040   0.00540   0.00000   0.00000\n Cs   1    0.01080             0.01040   0.00540   0.00000   0.00000\n",
         {"Rb1: U22 '0.0108x' is no number - atom not imported\nCs1: U22 missing - atom not imported"},
         [] {
             ASSERT_EQ(natoms(0), 4);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(icsdatom(i).tftype, 8);
                 EXPECT_DOUBLE_EQ(icsdatom(i).tfaniso[2], 0.0104);
             }
             EXPECT_DOUBLE_EQ(icsdatom(0).tfaniso[1], 0.0108);
             EXPECT_DOUBLE_EQ(icsdatom(1).tfaniso[1], 0.0108);
             EXPECT_DOUBLE_EQ(icsdatom(2).tfaniso[1], 0.0108);
             EXPECT_DOUBLE_EQ(icsdatom(3).tfaniso[1], 0.01);
         }},
        {"CAN/SND: a cubic cell from A= and SYS=C",
         "ID: 1\nNA: Salt\nCE: A=5.64(1) SYS=C SPGR=Fm-3m\nnot read\nAT COORDS:\n           Na1       0 0 0\n---\n", {},
         [] {
             for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(xtal[0].cell[k], 5.64);
             for (int k = 3; k < 6; ++k) EXPECT_NEAR(xtal[0].cell[k], 90 * degtorad, 1e-9);
             EXPECT_EQ(xtal[0].sgnumber, 225);
             EXPECT_EQ(natoms(0), 1);
         }},
        {"CAN/SND: the last NA:/MN: line is the title; a label of five characters in the table matches nothing",
         "ID: 1\nNA: One\nMN: Two\nNA: Three\nCE: A=5 SYS=C SPGR=Pm-3m\n    \nAT COORDS:\n           Na123     0 0 0\n"
         "ANISOTROPIC TEMPERATURE FACTORS: B FORM\nNa123" + times("1.0         ", 6) + "\n---\n",
         {"Temperature factor atom label not identified"}, [] { EXPECT_STREQ(title.c_str(), "Three"); }},
        {"FINDIT: three operators, O12 matched through 12, no oxidation column",
         "*data for ICSD #5\nMin Name    Test\nSpace Group P 1\nUnit Cell   5 5 5 90 90 90\n"
         "Symmetry                 x, y, z\n            ...          -x, -y, z\n            ...          x, -y, -z\n\n"
         "Atom  #  SITE  x y z SOF H ITF(U)\n O   12  1 a  0.1 0.2 0.3 1. 0 0.01\n O    2  1 a  0.5 0.5 0.5\n*end\n"
         "Lbl  Type       U11\nO12  O2-  0.1         0.2         0.3         0           0           0\n*end\n",
         {}, [] {
             ASSERT_EQ(xtal[0].nsymline, 3);
             EXPECT_STREQ(xtal[0].symline[2], "x,-y,-z");
             ASSERT_EQ(natoms(0), 2);
             EXPECT_EQ(icsdatom(0).occ[0].charge, 0);
             EXPECT_STREQ(icsdatom(0).typesym, "1a");
             EXPECT_EQ(icsdatom(0).tftype, 8);
             EXPECT_DOUBLE_EQ(icsdatom(0).tfaniso[2], 0.3);
             EXPECT_EQ(icsdatom(1).tftype, -1);
         }},
        {"FINDIT: a long Space Group text is cut to its field",
         "*data for ICSD #5\nSpace Group P 1" + std::string(100, ' ') + "\nUnit Cell   5 6 7 80 85 95\n"
         "Atom  #\n Na 1 1 a 0 0 0\n*end\n",
         {}, [] { EXPECT_EQ(natoms(0), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi user;
        ASSERT_EQ(import(c.text), c.ok);
        std::vector<std::string> got;
        for (const auto& m : user.messages) got.push_back(m.text);
        EXPECT_EQ(got, c.messages);
        c.check();
        EXPECT_FALSE(user.busynow);
    }
}

}  // namespace
