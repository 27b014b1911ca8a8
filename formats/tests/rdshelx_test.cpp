// The SHELX reader: real result files, free-variable codes and riding U's,
// continuation and include files, the ignore-list question, and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/build.h"  // shxignore, shxignored
#include "core/defs.h"
#include "core/import_options.h"  // typsrc, shxcmds
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "formats/rdshelx.h"
#include "formats/readrecord.h"
#include "importfixture.h"

namespace {

const AtomSite* shelxfind(const char* label) {
    for (int i = 0; i < natoms(0); ++i)
        if (std::strcmp(inat[0][i].label, label) == 0) return &inat[0][i];
    return nullptr;
}

const AtomSite& must(const char* label) {
    const AtomSite* a = shelxfind(label);
    if (!a) {
        ADD_FAILURE() << "no atom " << label;
        static AtomSite none{};
        return none;
    }
    return *a;
}

double shelxdeg(double radians) { return radians / degtorad; }

TEST(Shelx, RealFiles) {
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, datafile("shelx/water_FeCl3_R-3c.res")));
        const double cell[6] = {16.193, 16.193, 11.2421, 90, 90, 120};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(xtal[0].cell[i], cell[i], 1e-9);
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(shelxdeg(xtal[0].cell[i]), cell[i], 1e-4);
        EXPECT_STREQ(xtal[0].sgnumtext, "167:H");
        const AtomSite& fe = must("FE1");
        EXPECT_NEAR(fe.occ[0].sof, 1.00002, 1e-6);
        EXPECT_EQ(fe.tftype, 8);
        const double u[6] = {0.01569, 0.01569, 0.02514, 0.00785, 0, 0};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(fe.tfaniso[k], u[k], 1e-9) << k;
        EXPECT_EQ(fe.type, 26);
        EXPECT_EQ(cellcount(), 42);
    }
    {
        freshstate();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, datafile("shelx/u_codes.res")));
        EXPECT_EQ(xtal[0].sgnumber, 2);
        EXPECT_EQ(natoms(0), 7);
        // C3 10.05 fixed; C4 20.05 = 0.05 fv(2); C5 -20.05 = -0.05 (fv(2) - 1);
        // C2 rides on C1 (1.5 x 0.04), H1 on O1's Ueq (1.2 x 0.03).
        const struct {
            const char* label;
            double u;
        } want[] = {{"C1", .04}, {"C3", .05}, {"C4", .015}, {"C5", .035}, {"C2", .06}, {"H1", .036}};
        for (const auto& w : want) {
            EXPECT_EQ(must(w.label).tftype, 10) << w.label;
            EXPECT_NEAR(must(w.label).tfiso, w.u, 1e-9) << w.label;
        }
        EXPECT_EQ(must("O1").tftype, 8);
    }
    {
        freshstate();
        ScriptedUi user;
        user.expect_question("Inversion center detected - do you want to remove extra operators?", Answer::Yes);
        ASSERT_TRUE(importpath(FmtShelx, datafile("shelx/octane-ccdc_EXPORTED_P-1.res")));
        EXPECT_EQ(user.pending(), 0u);
        EXPECT_TRUE(user.said("LATT command not found - centric P lattice will be assumed", "Warning"));
        EXPECT_EQ(xtal[0].sgnumber, 2);
        // The file lists the whole molecule: C5 to C8 and C1, C2 are the
        // inverted images of C4 to C1 and C8, C7 (C1 = 1 - C8): four atoms
        // with eight positions in the cell.
        EXPECT_EQ(natoms(0), 4);
        EXPECT_TRUE(user.said("4 atoms repeat earlier atoms on symmetry-equivalent positions (occupancies adding "
                              "up to more than one) and were left out",
                              "Message"));
        EXPECT_EQ(cellcount(), 8);
        const AtomSite& c3 = must("C3");
        EXPECT_NEAR(c3.xyz[0], 0.6406, 1e-9);
        EXPECT_NEAR(c3.xyz[1], 0.3439, 1e-9);
        EXPECT_NEAR(c3.xyz[2], 0.66123, 1e-9);
    }
}

struct ShelxCase {
    const char* name;
    std::string text;
    std::function<void(ScriptedUi&)> check;
};

const char kShelxHead[] = "TITL t\nCELL 0.7 5 6 7 90 90 90\nLATT 1\nSFAC C H N O\nFVAR 1.0 0.6\n";

TEST(Shelx, Lines) {
    const ShelxCase cases[] = {
        {"coordinates only: occupancy 1, no temperature factor", std::string(kShelxHead) + "C1 1 .1 .2 .3\nEND\n",
         [](ScriptedUi&) {
             EXPECT_DOUBLE_EQ(must("C1").occ[0].sof, 1.0);
             EXPECT_EQ(must("C1").tftype, -1);
         }},
        {"free-variable codes",
         std::string(kShelxHead) + "C1 1 .1 .1 .1 11.0\nC2 1 .2 .2 .2 21.0\nC3 1 -10.1 .3 .3 -21.0 10.05\n"
                              "C4 1 .4 .4 16.0 11 17.0\nC5 1 .5 .5 .5 31.0\nEND\n",
         [](ScriptedUi&) {
             EXPECT_NEAR(must("C1").occ[0].sof, 1.0, 1e-12);
             EXPECT_NEAR(must("C2").occ[0].sof, 0.6, 1e-12);
             EXPECT_NEAR(must("C3").occ[0].sof, 0.4, 1e-12);
             EXPECT_NEAR(must("C3").xyz[0], -0.1, 1e-12);
             EXPECT_NEAR(must("C3").tfiso, 0.05, 1e-12);
             EXPECT_NEAR(must("C4").xyz[2], 6.0, 1e-12);
             EXPECT_NEAR(must("C4").tfiso, -3 * 0.6, 1e-12);
             // Free variable 3 was never given: C5 has no occupancy.
             EXPECT_EQ(shelxfind("C5"), nullptr);
         }},
        {"a continued anisotropic atom; a solution's peak height after U is not read",
         std::string(kShelxHead) + "O1 4 .1 .2 .3 11 .01 .02 =\n   .03 .004 .005 .006\nC9 1 .5 .5 .5 11 .05 1.2\nEND\n",
         [](ScriptedUi&) {
             const double u[6] = {.01, .02, .03, .006, .005, .004};
             for (int k = 0; k < 6; ++k) EXPECT_NEAR(must("O1").tfaniso[k], u[k], 1e-12) << k;
             EXPECT_EQ(must("O1").tftype, 8);
             EXPECT_EQ(must("C9").tftype, 10);
             EXPECT_DOUBLE_EQ(must("C9").tfiso, 0.05);
         }},
        {"short and long SFAC forms name the elements; the scattering number is the element",
         "CELL 0.7 5 6 7 90 90 90\nLATT 1\nSFAC C 2.31 20.8 1.02 10.2 1.59 0.57 0.87 51.7 0.22\n"
         "SFAC FE 11.8 4.8 7.4 0.3 3.6 12.0 1.3 89.0 1.2\nSFAC XX 1 2 3 4 5 6 7 8 9\n"
         "X1 1 .1 .1 .1\nX2 2 .2 .2 .2\nX3 3 .3 .3 .3\nX4 9 .4 .4 .4\nEND\n",
         [](ScriptedUi& u) {
             EXPECT_EQ(must("X1").occ[0].scatno, 6);
             EXPECT_EQ(must("X2").occ[0].scatno, 26);
             EXPECT_EQ(must("X3").occ[0].scatno, must("X3").type);
             EXPECT_EQ(shelxfind("X4"), nullptr);
             EXPECT_TRUE(u.said("X4: SFAC number '9' names no SFAC type (3 given) - atom not imported", "Message"));
         }},
        {"SYMM lines lose their blanks after the identity",
         "CELL 0.7 5 6 7 90 100 90\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\nSFAC C\nC1 1 .1 .2 .3\nEND\n",
         [](ScriptedUi&) {
             ASSERT_EQ(xtal[0].nsymline, 2);
             EXPECT_STREQ(xtal[0].symline[0], "X,Y,Z; ");
             EXPECT_STREQ(xtal[0].symline[1], "-X,1/2+Y,1/2-Z");
             EXPECT_EQ(xtal[0].sgnumber, 14);
         }},
        {"a negative LATT without SYMM is P1", "CELL 0.7 5 6 7 90 90 90\nLATT -1\nSFAC C\nC1 1 .1 .2 .3\nEND\n",
         [](ScriptedUi&) {
             EXPECT_EQ(xtal[0].sgnumber, 1);
             EXPECT_EQ(cellcount(), 1);
         }},
        {"no LATT: centric P with the warning", "CELL 0.7 5 6 7 90 90 90\nSFAC C\nC1 1 .1 .2 .3\nEND\n",
         [](ScriptedUi& u) {
             EXPECT_TRUE(u.said("LATT command not found - centric P lattice will be assumed", "Warning"));
             EXPECT_EQ(xtal[0].sgnumber, 2);
             EXPECT_EQ(cellcount(), 2);
         }},
        {"a PART's site factor replaces the atoms' own until the next PART; part 0 and a PART without one "
         "keep theirs",
         std::string(kShelxHead) + "PART 1 21\nC1 1 .1 .1 .1 11.0\nPART 2 -21\nC2 1 .2 .2 .2 11.0\n"
                                   "PART 0 21\nC3 1 .3 .3 .3 11.0\nPART 1\nC4 1 .4 .4 .4 10.5\nPART 0\nEND\n",
         [](ScriptedUi&) {
             EXPECT_NEAR(must("C1").occ[0].sof, 0.6, 1e-12);
             EXPECT_NEAR(must("C2").occ[0].sof, 0.4, 1e-12);
             EXPECT_NEAR(must("C3").occ[0].sof, 1.0, 1e-12);
             EXPECT_NEAR(must("C4").occ[0].sof, 0.5, 1e-12);
         }},
        {"atoms between FRAG and FEND are skipped",
         std::string(kShelxHead) + "FRAG 17\nQQ1 1 .1 .1 .1\nFEND\nC1 1 .2 .2 .2\nEND\n",
         [](ScriptedUi&) { EXPECT_EQ(natoms(0), 1); }},
        {"the end of the file is an END", std::string(kShelxHead) + "C1 1 .2 .2 .2\n",
         [](ScriptedUi& u) {
             EXPECT_TRUE(u.said("End of file or read error", "Error"));
             EXPECT_EQ(natoms(0), 1);
         }},
        {"eleven EXYZ lines", std::string(kShelxHead) + [] {
             std::string s;
             for (int i = 0; i < 11; ++i) s += "EXYZ C1 N1\n";
             return s;
         }() + "C1 1 .2 .2 .2\nEND\n",
         [](ScriptedUi& u) { EXPECT_TRUE(u.said("Limit reached for EXYZ commands (multi-atom positions): 10\n1 EXYZ line left out", "Warning")); }},
        {"a hundred free variables at most", std::string(kShelxHead) + [] {
             std::string s;
             for (int i = 0; i < 11; ++i) s += "FVAR 1 1 1 1 1 1 1 1 1 1\n";
             return s;
         }() + "C1 1 .2 .2 .2\nEND\n",
         [](ScriptedUi& u) { EXPECT_TRUE(u.said("Limit reached for free variables: 100\n12 free variables left out", "Warning")); }},
        {"a joined line holds 255 characters",
         std::string(kShelxHead) + "C1 1 .2 .2 .2 11" + std::string(100, ' ') + "=\n" + std::string(100, ' ') + "=\n" +
             std::string(60, ' ') + " 0.05\nEND\n",
         [](ScriptedUi&) { EXPECT_EQ(must("C1").tftype, -1); }},
    };
    for (const ShelxCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        ASSERT_TRUE(importpath(FmtShelx, writefile("t.ins", c.text)));
        c.check(user);
    }
}

// Residual-density peaks of a result file are no atoms, whether the atom
// types come from the labels or from the SFAC numbers (a Q peak of SFAC
// number 1 would be an iron atom).
TEST(Shelx, ResidualPeaksAreNoAtoms) {
    const std::string res = "TITL peaks\nCELL 0.71073 8 9 10 90 105 90\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n"
                            "SFAC FE C\nUNIT 4 8\nFVAR 1.0\nFE1 1 0.1 0.2 0.3 11.0 0.02\n"
                            "C1 2 0.3 0.2 0.1 11.0 0.03\nQ1 1 0.4 0.4 0.4 11.0 0.05 1.52\n"
                            "q2 1 0.6 0.1 0.2 11.0 0.05 1.10\nHKLF 4\nEND\n";
    for (int source : {0, 1}) {
        SCOPED_TRACE(source ? "types from the SFAC numbers" : "types from the labels");
        freshstate();
        typsrc = source;
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("peaks.res", res)));
        EXPECT_EQ(natoms(0), 2);
        EXPECT_EQ(shelxfind("Q1"), nullptr);
        EXPECT_EQ(must("FE1").type, 26);
        // Four iron atoms in the cell of P 21/c, as the file's UNIT says.
        EXPECT_EQ(cellcount(), 8);
        EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        typsrc = 0;
    }
}

TEST(Shelx, IncludeFiles) {
    freshstate();
    writefile("inner.inc", "C3 1 .3 .3 .3\nEND\nC9 1 .9 .9 .9\n");
    // Five files deep, each including the next.
    for (int i = 1; i <= 5; ++i)
        writefile("deep" + std::to_string(i) + ".inc", "+deep" + std::to_string(i + 1) + ".inc\n+deep" +
                                                         std::to_string(i + 1) + ".inc\nEND\n");
    {
        ScriptedUi user;
        // A folder is no include file.
        std::filesystem::create_directories(std::filesystem::path(writefile("inner.inc", "")).parent_path() / "dir.inc");
        writefile("inner.inc", "C3 1 .3 .3 .3\nEND\nC9 1 .9 .9 .9\n");
        ASSERT_TRUE(importpath(FmtShelx, writefile("main.ins", std::string(kShelxHead) +
                                                            "C1 1 .1 .1 .1\n+inner.inc\nC2 1 .2 .2 .2\n+missing.inc\n"
                                                            "+dir.inc\nEND\n")));
        EXPECT_EQ(natoms(0), 3);
        EXPECT_NE(shelxfind("C2"), nullptr);
        EXPECT_EQ(shelxfind("C9"), nullptr) << "END in an include file returns to the including file";
        // Both said in one message: the first by name, with the number.
        EXPECT_TRUE(user.said("Open failed for include file \"missing.inc\" \n2 include files could not be opened",
                              "Error"));
        EXPECT_EQ(user.messages.size(), 1u);
    }
    {
        const int fds = openfds();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("deep.ins", std::string(kShelxHead) + "+deep1.inc\nC1 1 .1 .1 .1\nEND\n")));
        // Said once, though the fifth file is named sixteen times.
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("Limit reached for nested include files: 5\n16 include lines left out", "Warning"));
        EXPECT_EQ(natoms(0), 1);
        EXPECT_EQ(openfds(), fds);
    }
}

// An include file ends at its end as at its END line: the reading goes on in
// the file that included it, with nothing said (only the main file's end
// without END is said). Files of instructions (restraints, HFIX lines) carry
// no END.
TEST(Shelx, IncludeFilesEndWithoutEnd) {
    freshstate();
    writefile("plain.inc", "C2 1 .2 .2 .2\n+nested.inc\nC4 1 .4 .4 .4");  // no line end either
    writefile("nested.inc", "C3 1 .3 .3 .3\n");
    writefile("empty.inc", "");
    {
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("plain.ins", std::string(kShelxHead) +
                                                                "C1 1 .1 .1 .1\n+plain.inc\n+empty.inc\n"
                                                                "C5 1 .5 .6 .7\nEND\n")));
        EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;
        EXPECT_EQ(natoms(0), 5);
        for (const char* label : {"C1", "C2", "C3", "C4", "C5"}) EXPECT_NE(shelxfind(label), nullptr) << label;
    }
    {
        // The main file's own end is still said, once, after its include
        // file's end said nothing.
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("open.ins", std::string(kShelxHead) + "+nested.inc\nC1 1 .1 .1 .1\n")));
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("End of file or read error", "Error"));
        EXPECT_EQ(natoms(0), 2);
    }
}

// A full ignore list takes no more words: the first answer Yes it cannot take
// is said once in the import (no box from the list itself, none when the
// dispatcher writes the words taken), and a word answered Yes is not asked
// again in the same import whether or not the list took it.
TEST(Shelx, AFullIgnoreListIsSaidOnce) {
    const std::string text = std::string(kShelxHead) + "AAAA C1\nBBBB C2\nAAAA C3\nCCCC C4\nC1 1 .1 .1 .1\nEND\n";
    const struct {
        int listed;  // words on the list before the import
        int taken;   // of AAAA, BBBB and CCCC, those the list takes
    } cases[] = {{100, 0}, {99, 1}, {97, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        freshstate();
        while (nshxcmds < c.listed) shxignore(importoptions, ("W" + std::to_string(nshxcmds)).c_str());
        ASSERT_EQ(nshxcmds, c.listed);
        ScriptedUi user;
        for (const char* word : {"AAAA", "BBBB", "CCCC"})
            user.expect_question("add \"" + std::string(word) + "\" to the list", Answer::Yes);
        ASSERT_TRUE(importpath(FmtShelx, writefile("full.ins", text)));
        EXPECT_EQ(user.pending(), 0u);
        EXPECT_EQ(user.questions.size(), 3u);
        int limits = 0;
        for (const auto& m : user.messages) limits += m.text.rfind("Limit reached", 0) == 0;
        EXPECT_EQ(limits, c.taken == 3 ? 0 : 1);
        if (c.taken < 3) {
            EXPECT_TRUE(user.said("Limit reached for SHELX instructions to ignore: 100", "Warning"));
        }
        EXPECT_EQ(nshxcmds, c.listed + c.taken);
        EXPECT_EQ(shxignored(importoptions, "AAAA"), c.taken >= 1);
        EXPECT_EQ(shxignored(importoptions, "CCCC"), c.taken >= 3);
        EXPECT_EQ(natoms(0), 1);
    }
}

// Files that include themselves, directly or through another, are not read
// again; the number of include files in one import is bounded. Each is said
// once, and the rest of the file is read.
TEST(Shelx, SelfIncludesAndTheNumberOfIncludeFiles) {
    freshstate();
    const std::string s14 = datafile("shelx/self_include/s14.ins");
    {
        const int fds = openfds();
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, s14));
        ASSERT_EQ(user.messages.size(), 1u) << user.messages[1].text;
        EXPECT_TRUE(user.said("Include file \"s14.ins\" includes itself and is not read again\n14 include lines left "
                              "out for files including themselves",
                              "Error"));
        EXPECT_EQ(natoms(0), 1);
        EXPECT_EQ(openfds(), fds);
    }
    {
        // Through another file: a includes b, b includes a again (and itself).
        writefile("a.inc", "C2 1 .2 .2 .2\n+b.inc\nEND\n");
        writefile("b.inc", "C3 1 .3 .3 .3\n+a.inc\n+b.inc\nEND\n");
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("ab.ins", std::string(kShelxHead) + "C1 1 .1 .1 .1\n+a.inc\nC4 1 .4 .4 .4\nEND\n")));
        ASSERT_EQ(user.messages.size(), 1u) << user.messages.back().text;
        EXPECT_TRUE(user.said("Include file \"a.inc\" includes itself and is not read again\n2 include lines left out "
                              "for files including themselves",
                              "Error"));
        EXPECT_EQ(natoms(0), 4);
    }
    {
        // Four files wide and four deep, each named four times: 340 include
        // files without the bound on their number.
        for (int i = 1; i <= 4; ++i) {
            std::string text;
            for (int k = 0; k < 4; ++k) text += i < 4 ? "+wide" + std::to_string(i + 1) + ".inc\n" : "";
            writefile("wide" + std::to_string(i) + ".inc", text + "END\n");
        }
        std::string text = std::string(kShelxHead) + "C1 1 .1 .1 .1\n";
        for (int k = 0; k < 4; ++k) text += "+wide1.inc\n";
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("wide.ins", text + "END\n")));
        ASSERT_EQ(user.messages.size(), 1u) << user.messages[1].text;
        // The include lines met once 64 files were opened: the rest are in
        // files that were never opened.
        EXPECT_TRUE(user.said("Limit reached for include files: 65\n4 include lines left out", "Warning"))
            << user.messages[0].text;
    }
}

TEST(Shelx, TheIgnoreListQuestion) {
    freshstate();
    const std::string text = std::string(kShelxHead) + "WXYZ C1 O2\nC1 1 .1 .1 .1\nEND\n";
    {
        ScriptedUi user;
        user.expect_question("The line \"WXYZ C1 O2\" - cannot be interpreted - do youwant to add \"WXYZ\" to the list "
                             "of commands to be ignored ?",
                             Answer::Yes);
        ASSERT_TRUE(importpath(FmtShelx, writefile("q.ins", text)));
        EXPECT_EQ(user.pending(), 0u);
    }
    {
        ScriptedUi user;  // asks nothing now
        ASSERT_TRUE(importpath(FmtShelx, writefile("q.ins", text)));
        EXPECT_TRUE(user.questions.empty());
    }
    {
        // Cancel, then Yes: the import is abandoned and the open document kept.
        openquartz();
        const Snapshot before;
        const int fds = openfds();
        writefile("abort.inc", "QRST\n");
        ScriptedUi user;
        user.expect_question("cannot be interpreted", Answer::Cancel);
        user.expect_question("Do you really want to abort input?", Answer::Yes);
        EXPECT_FALSE(importpath(FmtShelx, writefile("a.ins", std::string(kShelxHead) + "+abort.inc\nC1 1 .1 .1 .1\nEND\n")));
        EXPECT_EQ(user.pending(), 0u);
        before.expectsame();
        EXPECT_EQ(openfds(), fds) << "the include file was left open";
    }
}

// An atom line with a value that is no number is said as such and left out;
// it is never offered for the ignore list, and neither is a line beginning
// with the word of an atom of the file: no answer can then drop that atom
// from this import or a later one. An unknown instruction still gets the
// question.
TEST(Shelx, AtomsAreNeverOfferedForTheIgnoreList) {
    freshstate();
    const ImportOptions options = importoptions;
    {
        ScriptedUi user;  // any question fails the test
        ASSERT_TRUE(importpath(FmtShelx, writefile("fe.ins", std::string(kShelxHead) +
                                                                "FE1 1 0.6496 1/4 0.2018 11.0 0.02\n"
                                                                "C1 1 .1 .2 .3\nEND\n")));
        EXPECT_TRUE(user.said("FE1: y '1/4' is no number - atom not imported", "Message"));
        EXPECT_EQ(shelxfind("FE1"), nullptr);
        EXPECT_NE(shelxfind("C1"), nullptr);
    }
    {
        // The same word on lines that are no atom, before and after the
        // atom: one of an atom's shape, one of none.
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("fe2.ins", std::string(kShelxHead) +
                                                                 "FE1 x 0.5 0.5 0.5\nFE1 1 0.6496 0.25 0.2018\n"
                                                                 "fe1 2/3\nEND\n")));
        EXPECT_TRUE(user.said("FE1: SFAC number 'x' is no number - atom not imported", "Message"));
        EXPECT_TRUE(user.said("The line \"fe1 2/3\" - cannot be interpreted - not imported", "Message"));
        ASSERT_NE(shelxfind("FE1"), nullptr);
        EXPECT_DOUBLE_EQ(shelxfind("FE1")->xyz[1], 0.25);
    }
    {
        // An atom line cut short is an atom left out, never a question, and
        // Na1 is read in the next file.
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("na.ins", std::string(kShelxHead) + "Na1 1 0.3 0.1234\nC1 1 .1 .2 .3\nEND\n")));
        EXPECT_TRUE(user.said("Na1: z missing - atom not imported", "Message"));
        EXPECT_EQ(shelxfind("Na1"), nullptr);
        ASSERT_TRUE(importpath(FmtShelx, writefile("na2.ins", std::string(kShelxHead) + "Na1 1 0.3 0.1234 0.5\nEND\n")));
        EXPECT_NE(shelxfind("Na1"), nullptr);
    }
    EXPECT_TRUE(importoptions == options) << "the ignore list changed";
    {
        ScriptedUi user;
        user.expect_question("do youwant to add \"ZZZZ\" to the list", Answer::No);
        ASSERT_TRUE(importpath(FmtShelx, writefile("z.ins", std::string(kShelxHead) + "ZZZZ 0x10\nC1 1 .1 .2 .3\nEND\n")));
        EXPECT_EQ(user.pending(), 0u);
    }
}

// What the reader returns for a text: its notes (a line each) and atoms.
struct ShelxRead {
    ReadRecord record;
    std::string notes;
    const AtomSite* atom(const char* label) const {
        for (const AtomSite& a : record.structure.inat[0])
            if (std::strcmp(a.label, label) == 0) return &a;
        return nullptr;
    }
};

ShelxRead shelxread(const std::string& text) {
    ShelxRead r{readscripted(readshelx, text), {}};
    for (const ReadStep& s : r.record.steps) r.notes += s.text + "\n";
    return r;
}

const char kShelxBare[] = "TITL t\nCELL 0.7 5 6 7 90 90 90\nLATT 1\nSFAC C H N O\n";

// Every field of an atom line that gives no value leaves the atom out with a
// note naming it and the field, once for the import; the other atoms stay as
// they were, and nothing is asked. Free variables that FVAR gives as no
// number, or not at all, are no values; an atom riding on the U of one that
// has none makes the file's U's unknowable and refuses it.
TEST(Shelx, FieldsThatGiveNoValue) {
    freshstate();
    const struct {
        const char* name;
        std::string lines;  // after kShelxBare, before C9 and END
        const char* note;   // the atom note ("" for none)
        const char* left;   // the atom left out
    } cases[] = {
        {"a decimal comma in FVAR", "FVAR 1.0 0,5\nC1 1 .1 .1 .1 21.0\n",
         "C1: occupancy '21.0' uses free variable 2, which FVAR gives as '0,5', no number - atom not imported", "C1"},
        {"nan in FVAR", "FVAR 1.0 nan\nC1 1 .1 .1 .1 -21.0\n",
         "C1: occupancy '-21.0' uses free variable 2, which FVAR gives as 'nan', no number - atom not imported", "C1"},
        {"a word in FVAR", "FVAR 1.0 half 0.3\nC1 1 .1 .1 .1 21.0\nC2 1 .2 .2 .2 31.0\n",
         "C1: occupancy '21.0' uses free variable 2, which FVAR gives as 'half', no number - atom not imported", "C1"},
        {"a free variable FVAR does not give", "FVAR 1.0\nC1 1 .1 .1 .1 21.0\n",
         "C1: occupancy '21.0' uses free variable 2, which FVAR does not give - atom not imported", "C1"},
        {"a coordinate of a free variable not given", "C1 1 .1 21.5 .1\n",
         "C1: y '21.5' uses free variable 2, which FVAR does not give - atom not imported", "C1"},
        {"four fields", "Na1 1 0.3 0.1234\n", "Na1: z missing - atom not imported", "Na1"},
        {"two fields", "Na1 1\n", "Na1: x missing - atom not imported", "Na1"},
        {"an SFAC number that is none", "C1 1/4 .1 .1 .1\n", "C1: SFAC number '1/4' is no number - atom not imported", "C1"},
        {"an SFAC number of no type", "C1 0 .1 .1 .1\n",
         "C1: SFAC number '0' names no SFAC type (4 given) - atom not imported", "C1"},
        {"an occupancy that is none", "C1 1 .1 .1 .1 nan\n", "C1: occupancy 'nan' is no number - atom not imported", "C1"},
        {"a negative occupancy", "C1 1 .1 .1 .1 -0.5\n", "C1: occupancy '-0.5' is negative - atom not imported", "C1"},
        {"a PART's site factor that is none", "PART 1 0,5\nC1 1 .1 .1 .1\nPART 0\n",
         "C1: occupancy (PART) '0,5' is no number - atom not imported", "C1"},
        {"a U that is none", "C1 1 .1 .1 .1 11 0.0,2\n", "C1: U '0.0,2' is no number - atom not imported", "C1"},
        {"three of six U's", "O1 4 .1 .2 .3 11 .01 .02 .03\n", "O1: U23 missing - atom not imported", "O1"},
        {"U13 that is none", "O1 4 .1 .2 .3 11 .01 .02 .03 0 1e 0\n", "O1: U13 '1e' is no number - atom not imported",
         "O1"},
        {"a riding U with no atom before it", "H1 2 .1 .1 .1 11 -1.2\n",
         "H1: U '-1.2' rides on no earlier atom's U - atom not imported", "H1"},
        {"a U riding on an atom left out for its x", "C1 1 1/4 .1 .1 11 .04\nH1 2 .2 .2 .2 11 -1.5\n",
         "C1: x '1/4' is no number - atom not imported", "C1"},
        {"a U riding on a U that is none", "C1 1 .1 .1 .1 11 nan\nH1 2 .2 .2 .2 11 -1.2\n",
         "C1: U 'nan' is no number - atom not imported\nH1: U '-1.2' rides on the U of C1: U 'nan' is no number - atom "
         "not imported", "H1"},
        {"a wavelength that is no number is said, the cell kept", "CELL x 5 6 7 90 90 90\nC1 1 .1 .1 .1\n",
         "CELL wavelength 'x' is no number - not used", ""},
        {"LATT without its number is LATT 1", "LATT\nC1 1 .1 .1 .1\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShelxRead r = shelxread(std::string(kShelxBare) + c.lines + "C9 1 .9 .9 .9 11 .03\nEND\n");
        ASSERT_EQ(r.record.end, ReadRecord::Done) << r.notes;
        for (const ReadStep& st : r.record.steps) EXPECT_NE(st.kind, ReadStep::Question) << st.text;
        if (c.note[0]) {
            EXPECT_NE(r.notes.find(std::string(c.note) + "\n"), std::string::npos) << r.notes;
            EXPECT_EQ(r.atom(c.left), nullptr);
        } else {
            EXPECT_EQ(r.notes, "") << r.notes;
        }
        ASSERT_NE(r.atom("C9"), nullptr);
        EXPECT_DOUBLE_EQ(r.atom("C9")->tfiso, 0.03);
    }
    // The U of an atom left out for another field is the U riding atoms take:
    // H1 rides on C1's 0.04.
    const ShelxRead r = shelxread(std::string(kShelxBare) + "C1 1 1/4 .1 .1 11 .04\nH1 2 .2 .2 .2 11 -1.5\nEND\n");
    ASSERT_NE(r.atom("H1"), nullptr);
    EXPECT_NEAR(r.atom("H1")->tfiso, 0.06, 1e-12);
    // An atom whose line gives no U leaves the atoms riding on it without one
    // (said once), never with the U of an atom before it: H1 and H2 ride on
    // C2, not on C1's 0.04; H3 rides on C3 again.
    const ShelxRead b = shelxread(std::string(kShelxBare) +
                                  "C1 1 .1 .1 .1 11 .04\nC2 1 .3 .3 .3 11\nH1 2 .2 .2 .2 11 -1.2\n"
                                  "H2 2 .4 .4 .4 11 -1.5\nC3 1 .5 .5 .5 11 .02\nH3 2 .6 .6 .6 11 -1.5\nEND\n");
    ASSERT_EQ(b.record.end, ReadRecord::Done) << b.notes;
    EXPECT_EQ(b.notes, "H1: U '-1.2' rides on C2, whose line gives no U - read without a U\n"
                       "1 more riding atom read without a U\n");
    for (const char* h : {"H1", "H2"}) {
        ASSERT_NE(b.atom(h), nullptr) << h;
        EXPECT_EQ(b.atom(h)->tftype, TfNone) << h;
    }
    ASSERT_NE(b.atom("H3"), nullptr);
    EXPECT_NEAR(b.atom("H3")->tfiso, 0.03, 1e-12);
    // FVAR's later values keep their numbers past one that is none: free
    // variable 3 is 0.3.
    const ShelxRead f = shelxread(std::string(kShelxBare) + "FVAR 1.0 half 0.3\nC2 1 .2 .2 .2 31.0\nEND\n");
    ASSERT_NE(f.atom("C2"), nullptr);
    EXPECT_NEAR(f.atom("C2")->occ[0].sof, 0.3, 1e-12);
}

// A broken CELL, LATT or SYMM line refuses the file naming the value: read
// without it the crystal would be another.
TEST(Shelx, BrokenInstructionsRefuseTheFile) {
    freshstate();
    const struct {
        std::string lines;
        const char* note;
    } cases[] = {
        {"CELL 0.7 5 6,5 7 90 90 90\n", "Error reading CELL line\nb '6,5' is no number - file not imported"},
        {"CELL 0.7 5 6 7 90 90\n", "Error reading CELL line\ngamma missing - file not imported"},
        {"CELL\n", "Error reading CELL line\na missing - file not imported"},
        {"CELL 0.7 0 6 7 90 90 90\n", "Error reading CELL line\na '0' is no cell edge - file not imported"},
        {"CELL 0.7 5 -6 7 90 90 90\n", "Error reading CELL line\nb '-6' is no cell edge - file not imported"},
        {"CELL 0.7 5 6 7 90 180 90\n", "Error reading CELL line\nbeta '180' is no cell angle - file not imported"},
        {"LATT x\n", "Error reading LATT line\nLATT 'x' is no number - file not imported"},
        {"LATT 9\n", "Error reading LATT line\nLATT '9' names no lattice - file not imported"},
        {"SYMM -X, 1/2+Y, 0,5-Z\n",
         "Error reading SYMM line\nSYMM '-X,1/2+Y,0,5-Z' is no symmetry operator - file not imported"},
        {"SYMM X, X, Z\n", "Error reading SYMM line\nSYMM 'X,X,Z' is no symmetry operator - file not imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const ShelxRead r = shelxread(std::string(kShelxBare) + c.lines + "C9 1 .9 .9 .9\nEND\n");
        EXPECT_EQ(r.record.end, ReadRecord::Refused);
        EXPECT_NE(r.notes.find(c.note), std::string::npos) << r.notes;
    }
}

// SFAC types are numbered in order over every SFAC line (long or short), as
// SHELX numbers them: a second short line goes on from the first, so CA of
// type 1 is carbon and H1 of type 2 hydrogen, under either import option.
// An operator too long for an operator line is kept as the operator it is.
TEST(Shelx, SfacNumbersRunOverEveryLine) {
    const std::string text = "TITL t\nCELL 0.7 5 6 7 90 90 90\nLATT -1\n"
                             "SYMM 0.5000000000-X, 0.5000000000+Y, 0.5000000000-Z\n"
                             "SFAC C H\nSFAC CL CU\nSFAC O 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.867 32.9089 0.2508\n"
                             "CA 1 .1 .2 .3\nH1 2 .2 .2 .2\nCL1 3 .3 .3 .3\nCU1 4 .4 .4 .4\nOW 5 .6 .6 .6\nEND\n";
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        freshstate();
        typsrc = source;
        ScriptedUi user;
        ASSERT_TRUE(importpath(FmtShelx, writefile("sfac.ins", text)));
        const struct {
            const char* label;
            int type;
        } want[] = {{"CA", 6}, {"H1", 1}, {"CL1", 17}, {"CU1", 29}, {"OW", 8}};
        for (const auto& w : want) EXPECT_EQ(must(w.label).type, w.type) << w.label;
        // x,y,z and 1/2-x,1/2+y,1/2-z: two positions for each atom.
        EXPECT_EQ(cellcount(), 10);
        typsrc = 0;
    }
}

// A long-form SFAC line is one type whatever its coefficients hold: one
// that is no number ("3,0485", "nan") is said and not used, and the types
// after it keep their numbers (read as names, its words would make the N of
// the next line type 12).
TEST(Shelx, LongSfacWithABadCoefficientIsOneType) {
    for (const char* bad : {"3,0485", "nan", "1/4"}) {
        SCOPED_TRACE(bad);
        const ShelxRead r = shelxread("TITL t\nCELL 0.7 5 6 7 90 90 90\nLATT 1\nSFAC C\nSFAC O " + std::string(bad) +
                                      " 13.2771 2.2868 5.7011 1.5463 0.3239 0.867 32.9089 0.2508\nSFAC N\n"
                                      "C1 1 .1 .1 .1\nO1 2 .2 .2 .2\nN1 3 .3 .3 .3\nEND\n");
        ASSERT_EQ(r.record.end, ReadRecord::Done) << r.notes;
        EXPECT_EQ(r.notes, "SFAC O: '" + std::string(bad) + "' is no number - not used\n");
        const struct {
            const char* label;
            int type;
        } want[] = {{"C1", 6}, {"O1", 8}, {"N1", 7}};
        for (const auto& w : want) {
            ASSERT_NE(r.atom(w.label), nullptr) << w.label;
            EXPECT_EQ(r.atom(w.label)->type, w.type) << w.label;
        }
    }
}

// A name is one atom's only within its residue: an atom of residue n whose
// name an earlier atom has is labelled as SHELXL names it (O1_2), and the
// two halves of one site in two residues (PART 1 21 and PART 2 -21) stay two
// occupants, not one atom given twice. An atom outside residues keeps its
// name.
TEST(Shelx, ANameIsOneAtomsWithinItsResidue) {
    const std::string text = "TITL t\nCELL 0.7 5 6 7 90 90 90\nLATT 1\nSFAC C O\nFVAR 1.0 0.5\n"
                             "RESI 1 CCF3\nPART 1 21\nO1 2 .1 .1 .1 11 .05\nPART 0\nRESI 0\n"
                             "RESI CCF3 2\nPART 2 -21\nO1 2 .1 .1 .1 11 .04\nPART 0\nRESI 0\n"
                             "RESI 3 CCF3\nO1 2 .3 .3 .3 11 .04\nRESI 0\nO1 2 .5 .5 .5 11 .04\nEND\n";
    const ShelxRead r = shelxread(text);
    ASSERT_EQ(r.record.end, ReadRecord::Done) << r.notes;
    const AtomList& atoms = r.record.structure.inat[0];
    ASSERT_EQ(atoms.size(), 4u);
    const char* const want[] = {"O1", "O1_2", "O1_3", "O1"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_STREQ(atoms[i].label, want[i]) << i;
    freshstate();
    ScriptedUi user;
    ASSERT_TRUE(importpath(FmtShelx, writefile("resi.ins", text)));
    const AtomSite& o1 = must("O1");
    ASSERT_EQ(o1.nocc, 2) << "the halves of two residues at one place";
    EXPECT_DOUBLE_EQ(o1.occ[0].sof + o1.occ[1].sof, 1.0);
}

}  // namespace

