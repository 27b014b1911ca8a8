// Occupancies above one after the reading: every reader's import says them
// once, naming the atom, its occupancy and the value it came from, and keeps
// the structure as the format reads it.
#include <gtest/gtest.h>

#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "importfixture.h"

namespace {

const char kOverHead[] = "Occupancy above one - a site holds at most one atom: ";

}  // namespace

// FULLPROF occupancies are relative to the general position: a CrysFML test
// file's Occ 1.0 for Si on 8a of F d -3 m makes a site of 24 (192 Si per cell,
// as the format reads it), said with the Occ it came from. A GSAS phase's
// fraction 1.516663 and an AMCSD occupancy of 1.2 stand as the files give
// them. A file whose sites hold at most one (within the rounding of the
// printed values) says nothing.
TEST(Occupancy, AboveOneIsSaidOnceByEveryReader) {
    const struct {
        const char* name;
        FileFormat code;
        std::string path;
        const char* said;  // after the head; nullptr: nothing said
        int cell;          // positions in the cell
    } cases[] = {
        {"FULLPROF, Si on 8a at Occ 1", FmtFullprof, datafile("peers/fullprof/cfml_arg_si_2.pcr"),
         "Si 24 (the file's occupancy 1 relative to the general position: 192 positions over the site's 8)", 8},
        {"GSAS, a refined fraction above one", FmtGsas, datafile("GARNET.EXP"),
         "AL4 1.51666 (AL4 1.51666, FE5 0 at one place)", 160},
        {"AMCSD, an occupancy of 1.2", FmtAmc,
         writefile("over.amc", "Rutile, overfilled\n4.5937 4.5937 2.9587 90 90 90 P4_2/mnm\n"
                               "atom       x       y       z     occ\nTi         0       0       0     1.2\n"
                               "O      .3048   .3048       0       1\n"),
         "Ti 1.2 (as the file gives it)", 6},
        {"AMCSD, printed thirds", FmtAmc,
         writefile("thirds.amc", "Rutile, thirds\n4.5937 4.5937 2.9587 90 90 90 P4_2/mnm\n"
                                 "atom       x       y       z     occ\nTi         0       0       0    0.34\n"
                                 "V          0       0       0    0.33\nCr         0       0       0    0.34\n"
                                 "O      .3048   .3048       0       1\n"),
         nullptr, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshstate();
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::Yes; };
        ASSERT_TRUE(importpath(c.code, c.path));
        int said = 0;
        for (const auto& m : user.messages) said += m.text.rfind(kOverHead, 0) == 0;
        EXPECT_EQ(said, c.said ? 1 : 0);
        if (c.said) { EXPECT_TRUE(user.said(kOverHead + std::string(c.said), "Message")); }
        EXPECT_EQ(cellcount(), c.cell);
    }
}
