/*
 * Checks the first-start values setdefaults gives: it empties set 0's atoms and symmetry lines and
 * sets limits and the powder, transform, bond, number-format and font settings. It also resets the
 * import options, leaving a keyword table of 67 entries with the entries after them cleared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/bonds.h"
#include "core/defs.h"
#include "core/import_options.h"
#include "core/powder_settings.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "diffraction/settings.h"
#include "shell/defaults.h"

TEST(Setdefaults, FirstStartValues) {
    initdefs();
    // Atoms and symmetry lines are made non-empty first, so the zero counts below come from
    // setdefaults.
    inat[0].resize(4);
    xtal[0].nsymline = 3;
    setdefaults();
    EXPECT_EQ(natoms(0), 0);
    EXPECT_EQ(xtal[0].nsymline, 0);
    EXPECT_EQ(maxsym, 192);
    EXPECT_EQ(maxdsets, 100);
    // A powder pattern opens as a curve for Cu radiation from 0 to 60 degrees.
    EXPECT_EQ(powout, 1);
    EXPECT_EQ(powgraph, 1);
    EXPECT_EQ(anode, 4);
    EXPECT_DOUBLE_EQ(tthmin, 0);
    EXPECT_DOUBLE_EQ(tthmax, 60);
    EXPECT_DOUBLE_EQ(fwhm, 0.2);
    EXPECT_DOUBLE_EQ(lambda[0], 1.5418);
    EXPECT_DOUBLE_EQ(defb, 2.0);
    EXPECT_EQ(prrad, 5);
    EXPECT_EQ(praxis[0], 0);
    EXPECT_EQ(praxis[1], 1);
    EXPECT_EQ(praxis[2], 2);
    EXPECT_EQ(xfmode, 2);
    EXPECT_DOUBLE_EQ(xftol, 0.4);
    EXPECT_DOUBLE_EQ(findsymtol, 0.00002);
    EXPECT_EQ(ndecimals, 6);
    EXPECT_STREQ(numfmt, "%10.6f");
    EXPECT_STREQ(numfmtsp, " %10.6f");
    EXPECT_EQ(hklcols[2], 3);
    EXPECT_DOUBLE_EQ(bondsettings.bondmax, 2.6);
    EXPECT_DOUBLE_EQ(bondsettings.ligmax, 3.6);
    EXPECT_DOUBLE_EQ(bondsettings.anglemax, 2.6);
    EXPECT_STREQ(psfontname, "Times-Roman");
    EXPECT_STREQ(diffont.face, "Times New Roman");
    // diffont.size follows textfont.size rather than a fixed number.
    EXPECT_EQ(diffont.size, textfont.size);
    EXPECT_EQ(listfontsize, 9);
}

TEST(Setdefaults, ShelxKeywordList) {
    // The import options are reset whole: sources and keywords alike.
    symsrc = typsrc = 1;
    // An entry past the 67 built-ins is filled, so seeing it cleared shows the table is reset
    // beyond those 67.
    copytext(shxcmds[90], "XTRA");
    setdefaults();
    EXPECT_EQ(symsrc, 0);
    EXPECT_EQ(typsrc, 0);
    EXPECT_STREQ(shxcmds[90], "");
    ASSERT_EQ(nshxcmds, 67);
    EXPECT_STREQ(shxcmds[0], "ZERR");
    EXPECT_STREQ(shxcmds[20], "REM");
    EXPECT_STREQ(shxcmds[66], "$H");
    // The entry after "$H" is empty, ending the 67.
    EXPECT_STREQ(shxcmds[67], "");
}
