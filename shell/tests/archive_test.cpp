// The settings archive: both stores round-trip every field, keep their layout,
// and survive damaged input without shifting values or leaving their tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/bonds.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/import_options.h"
#include "core/output_state.h"
#include "core/paths.h"
#include "core/powder_settings.h"
#include "core/tempfactor.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "diffraction/settings.h"
#include "formats/options.h"
#include "core/appstate.h"
#include "shell/archive.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext

namespace {

// The archive the program writes (the one beside the program is only read).
std::string scrptrpath() { return writedir(programfolders()) + "/SCRPTR"; }

// Splits the file on '\n' into lines without their ends. Binary mode keeps any '\r', a trailing
// newline adds no empty last line, and a file that cannot be opened gives an empty list.
std::vector<std::string> readlines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

// Overwrites the file, writing each line followed by '\n'. Lines read by readlines, edited and
// written back therefore keep their count and order, which the damaged-file tests rely on.
void writelines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
}

// The start-up state: built-in values of everything the archive carries.
void startstate() {
    // initdefs runs first and setdefaults last, so the assignments between them stand only where
    // setdefaults leaves a field alone. Tests call this again before reading, so a value seen
    // after a read comes from the archive.
    initdefs();
    textfont = textfontdefaults();
    outstate = OutputState{};
    outstate.frameunit = 1;
    outstate.rastertype = 1;
    globs = AppGlobals{};
    globs.paperid = 1;
    for (double& m : globs.pagemargin) m = 0.5;
    globs.startplace = {10, 10, 500, 400, 0};
    mainplace = {};
    scrptrreserved = 0;
    // The import options the archive holds are no defaults: they start at 0.
    typsrc = 0;
    symsrc = 0;
    setdefaults();
}

// 6 + 190 + 11 ASCII bytes and two bytes above 127, 209 bytes in all, so the data folder line
// tests both a long name and non-ASCII bytes through a round trip.
const std::string kLongDir = "/data/" + std::string(190, 'd') + "/kristalle \xc3\xa9";

// Formats prefix and number into a 32-byte buffer, e.g. tag(".q", 10) is ".q10" and tag("K", 122)
// is "K122"; snprintf would cut anything longer.
std::string tag(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    return buf;
}

// The fields run base, base+1, base+102 and base+203, so base 11 gives 11 12 113 214 and no two
// placements share a value. The fifth field, 5, is not kept: the archive writes 0 or 1 in its
// place.
void place(WinPlace& w, int base) { w = {base, base + 1, base + 102, base + 203, 5}; }

// Every archived field set to a value that no default has.
void setdistinct() {
    copytext(docstate.datadir, kLongDir.c_str());
    for (int i = 0; i < 22; ++i) copytext(fmtext[i], tag(".q", 10 + i).c_str());
    // 23 keywords fill three text lines in the file (10, 10 and 3), which is why the slot-order
    // test passes k = 3 to fileindex.
    nshxcmds = 23;
    for (int i = 0; i < nshxcmds; ++i) copytext(shxcmds[i], tag("K", 100 + i).c_str());
    exportoptions.tfanipref = 1, exportoptions.tfisopref = 1, exportoptions.tfmode = 3, exportoptions.nomultocc = 1;
    bondsettings.bondsel = 1, typsrc = 1, bondsettings.bondangles = 1, symsrc = 1;
    // Each double here is a sum of powers of two. It is held exactly, prints exactly under "%f"
    // and compares equal after the text round trip.
    bondsettings.bondmax = 2.75, bondsettings.ligmax = 3.125, bondsettings.anglemax = 2.5, xftol = 0.25, scrptrreserved = 7.5;
    copytext(textfont.face, "DejaVu Sans Mono");
    textfont.size = 11, textfont.reserved = 3, textfont.weight = 70;
    textfont.italic = 1, textfont.underline = 1, textfont.strikeout = 1;
    OutputState& o = outstate;
    o.prframe = 1, o.frameunit = 3, o.prhidden = 1, o.prcolour = 1, powfit = 1;
    o.prsizex = 5.5, o.prsizey = 4.25, o.proffx = 0.75, o.proffy = 1.5, degin = 7.5;
    // Placement bases 11 to 21 and 31 match the line each placement is written to: mainplace on
    // 11, startplace on 12, xfmplace on 13, and so on, with inittextplace on 31.
    place(mainplace, 11);
    place(globs.startplace, 12);
    place(xfmplace, 13);
    place(bondsplace[0], 14);
    place(bondsplace[1], 15);
    place(powtextplace[0], 16);
    place(powtextplace[1], 17);
    place(powplace[0], 18);
    place(powplace[1], 19);
    place(preplace[0], 20);
    place(preplace[1], 21);
    place(globs.inittextplace, 31);
    copytext(o.psport, "LPT2");
    copytext(psfontname, "Helvetica-Bold");
    copytext(diffont.face, "Liberation Serif");
    o.portrait = 1, o.outreserved1 = 17, o.maxmemkb = 2048, o.rasterbits = 8, o.printkind = 2;
    o.prorient = 1, o.praltmode = 1, o.prbitmapmode = 1, o.compress = 1, o.rastertype = 4;
    o.outreserved2 = 19, o.psbw = 1, o.psportrait = 1, o.psdest = 1, o.previewbw = 1;
    o.ps3d = 1, o.psframe = 1, prfitwin = 0, diffont.size = 14;
    o.rastersizex = 3.5, o.rastersizey = 2.5, o.rasterdpi = 150, o.mfdpi = 2540, o.psdpi = 600;
    o.pspagew = 8.25, o.pspageh = 11.75, o.psmarginx = 0.375;
    o.psmarginy = 0.625, o.pssizex = 4.5, o.pssizey = 3.75, o.psoffx = 0.125, o.psoffy = 0.875;
    o.mfsizex = 6.5, o.mfsizey = 5.25;
    globs.paperid = 9;
    globs.pagemargin[0] = 0.4, globs.pagemargin[1] = 0.6;
    globs.pagemargin[2] = 0.7, globs.pagemargin[3] = 0.8;
    globs.lastimport = 17;
    hklcols[0] = 4, hklcols[1] = 5, hklcols[2] = 6, ndecimals = 3;
}

// Compares the four coordinates with the pattern place() sets and the fifth field with the 0 or 1
// the archive keeps; only a flag mismatch names the placement's base.
void expectplace(const WinPlace& w, int base, int flag) {
    EXPECT_EQ(w.x, base);
    EXPECT_EQ(w.y, base + 1);
    EXPECT_EQ(w.w, base + 102);
    EXPECT_EQ(w.h, base + 203);
    EXPECT_EQ(w.flag, flag) << "placement " << base;
}

void expectdistinct(bool withline34) {
    EXPECT_EQ(std::string(docstate.datadir), kLongDir);
    EXPECT_EQ(docstate.savedir, kLongDir);
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(std::string(fmtext[i]), tag(".q", 10 + i));
    }
    // ASSERT stops the test on a wrong count before the first and last of the 23 keywords are
    // compared.
    ASSERT_EQ(nshxcmds, 23);
    EXPECT_STREQ(shxcmds[0], "K100");
    EXPECT_STREQ(shxcmds[22], "K122");
    EXPECT_EQ(exportoptions.tfanipref, 1);
    EXPECT_EQ(exportoptions.tfisopref, 1);
    EXPECT_EQ(exportoptions.tfmode, 3);
    EXPECT_EQ(exportoptions.nomultocc, 1);
    EXPECT_EQ(bondsettings.bondsel, 1);
    EXPECT_EQ(typsrc, 1);
    EXPECT_EQ(bondsettings.bondangles, 1);
    EXPECT_EQ(symsrc, 1);
    EXPECT_DOUBLE_EQ(bondsettings.bondmax, 2.75);
    EXPECT_DOUBLE_EQ(bondsettings.ligmax, 3.125);
    EXPECT_DOUBLE_EQ(bondsettings.anglemax, 2.5);
    EXPECT_DOUBLE_EQ(xftol, 0.25);
    EXPECT_DOUBLE_EQ(scrptrreserved, 7.5);
    EXPECT_STREQ(textfont.face, "DejaVu Sans Mono");
    EXPECT_EQ(textfont.size, 11);
    EXPECT_EQ(textfont.reserved, 3);
    EXPECT_EQ(textfont.weight, 70);
    EXPECT_EQ(textfont.italic, 1);
    EXPECT_EQ(textfont.underline, 1);
    EXPECT_EQ(textfont.strikeout, 1);
    const OutputState& o = outstate;
    EXPECT_EQ(o.prframe, 1);
    EXPECT_EQ(o.frameunit, 3);
    EXPECT_EQ(o.prhidden, 1);
    EXPECT_EQ(o.prcolour, 1);
    EXPECT_EQ(powfit, 1);
    EXPECT_DOUBLE_EQ(o.prsizex, 5.5);
    EXPECT_DOUBLE_EQ(o.prsizey, 4.25);
    EXPECT_DOUBLE_EQ(o.proffx, 0.75);
    EXPECT_DOUBLE_EQ(o.proffy, 1.5);
    EXPECT_DOUBLE_EQ(degin, 7.5);
    // The main and start-up windows' fifth word is written as 0, the others' as 1.
    expectplace(mainplace, 11, 0);
    expectplace(globs.startplace, 12, 0);
    expectplace(xfmplace, 13, 1);
    expectplace(bondsplace[0], 14, 1);
    expectplace(bondsplace[1], 15, 1);
    expectplace(powtextplace[0], 16, 1);
    expectplace(powtextplace[1], 17, 1);
    expectplace(powplace[0], 18, 1);
    expectplace(powplace[1], 19, 1);
    expectplace(preplace[0], 20, 1);
    expectplace(preplace[1], 21, 1);
    expectplace(globs.inittextplace, 31, 1);
    EXPECT_STREQ(o.psport, "LPT2");
    EXPECT_STREQ(psfontname, "Helvetica-Bold");
    EXPECT_STREQ(diffont.face, "Liberation Serif");
    EXPECT_EQ(o.portrait, 1);
    EXPECT_EQ(o.outreserved1, 17);
    EXPECT_EQ(o.maxmemkb, 2048);
    EXPECT_EQ(o.rasterbits, 8);
    EXPECT_EQ(o.printkind, 2);
    EXPECT_EQ(o.prorient, 1);
    EXPECT_EQ(o.praltmode, 1);
    EXPECT_EQ(o.prbitmapmode, 1);
    EXPECT_EQ(o.compress, 1);
    EXPECT_EQ(o.rastertype, 4);
    EXPECT_EQ(o.outreserved2, 19);
    EXPECT_EQ(o.psbw, 1);
    EXPECT_EQ(o.psportrait, 1);
    EXPECT_EQ(o.psdest, 1);
    EXPECT_EQ(o.previewbw, 1);
    EXPECT_EQ(o.ps3d, 1);
    EXPECT_EQ(o.psframe, 1);
    EXPECT_EQ(prfitwin, 0);
    EXPECT_EQ(diffont.size, 14);
    EXPECT_DOUBLE_EQ(o.rastersizex, 3.5);
    EXPECT_DOUBLE_EQ(o.rastersizey, 2.5);
    EXPECT_DOUBLE_EQ(o.rasterdpi, 150);
    EXPECT_DOUBLE_EQ(o.mfdpi, 2540);
    EXPECT_DOUBLE_EQ(o.psdpi, 600);
    EXPECT_DOUBLE_EQ(o.pspagew, 8.25);
    EXPECT_DOUBLE_EQ(o.pspageh, 11.75);
    EXPECT_DOUBLE_EQ(o.psmarginx, 0.375);
    EXPECT_DOUBLE_EQ(o.psmarginy, 0.625);
    EXPECT_DOUBLE_EQ(o.pssizex, 4.5);
    EXPECT_DOUBLE_EQ(o.pssizey, 3.75);
    EXPECT_DOUBLE_EQ(o.psoffx, 0.125);
    EXPECT_DOUBLE_EQ(o.psoffy, 0.875);
    EXPECT_DOUBLE_EQ(o.mfsizex, 6.5);
    EXPECT_DOUBLE_EQ(o.mfsizey, 5.25);
    EXPECT_EQ(globs.paperid, 9);
    EXPECT_DOUBLE_EQ(globs.pagemargin[0], 0.4);
    EXPECT_DOUBLE_EQ(globs.pagemargin[1], 0.6);
    EXPECT_DOUBLE_EQ(globs.pagemargin[2], 0.7);
    EXPECT_DOUBLE_EQ(globs.pagemargin[3], 0.8);
    EXPECT_EQ(globs.lastimport, 17);
    if (withline34) {
        EXPECT_EQ(hklcols[0], 4);
        EXPECT_EQ(hklcols[1], 5);
        EXPECT_EQ(hklcols[2], 6);
        EXPECT_EQ(ndecimals, 3);
    } else {  // the file has no line 34
        EXPECT_EQ(hklcols[0], 1);
        EXPECT_EQ(ndecimals, 6);
    }
}

// The line of the SCRPTR file holding archive line n, with k keyword text lines.
std::size_t fileindex(int n, int k) { return std::size_t(n <= 3 ? n - 1 : n - 2 + k); }

}  // namespace

TEST(SettingsArchive, FileRoundTripOfEveryField) {
    ScriptedUi user;
    // The state is written from distinct values, then reset, so each value checked after rdscrptr
    // must come from the file.
    startstate();
    setdistinct();
    wrscrptr();
    startstate();
    rdscrptr();
    expectdistinct(false);
    EXPECT_TRUE(user.messages.empty());
}

TEST(SettingsArchive, StoreRoundTripOfEveryField) {
    ScriptedUi user;
    startstate();
    setdistinct();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    EXPECT_EQ(store.values["scrptr/beginningscrptr"], "present");
    EXPECT_EQ(store.values.count("scrptr/line29"), 0u);
    startstate();
    // Both counters start at -1, so a reader that never sets them fails the zero checks below.
    ArchiveErrors errors{-1, -1};
    ASSERT_TRUE(rdcfgscrptr(store, &errors));
    expectdistinct(true);
    EXPECT_EQ(errors.reads, 0);
    EXPECT_EQ(errors.conversions, 0);
    EXPECT_TRUE(user.messages.empty());
}

TEST(SettingsArchive, StoreWithoutArchiveChangesNothing) {
    startstate();
    MemoryStore store;
    store.values["scrptr/line03"] = " 5";
    EXPECT_FALSE(rdcfgscrptr(store));
    EXPECT_EQ(nshxcmds, 67);
}

TEST(SettingsArchive, LineFormats) {
    startstate();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    EXPECT_EQ(store.values["scrptr/line03"], " 67");
    EXPECT_EQ(store.values["scrptr/line05"], "0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(store.values["scrptr/line06"], "2.6 3.6 2.6 0.4 0 ");
    EXPECT_EQ(store.values["scrptr/line11"], "0 0 0 0 0");
    EXPECT_EQ(store.values["scrptr/line12"], "10 10 500 400 0");
    EXPECT_EQ(store.values["scrptr/line30"], " 1 0.500000 0.500000 0.500000 0.500000");
    EXPECT_EQ(store.values["scrptr/line34"], "1 2 3 6");
    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    ASSERT_EQ(lines.size(), 32u + 7u);
    EXPECT_EQ(lines[fileindex(6, 7)], "2.600000 3.600000 2.600000 0.400000 0.000000 ");
    EXPECT_EQ(lines[fileindex(29, 7)], "");
    EXPECT_EQ(lines[fileindex(30, 7)], " 1 0.500000 0.500000 0.500000 0.500000");
}

TEST(SettingsArchive, KeywordGroupsOf67And70) {
    startstate();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    // With the default 67 keywords, groups 1 to 7 have keys and an eighth does not. Group 1 holds
    // the first ten words, and the last seven sit under the plain "line04" key.
    for (int g = 1; g <= 7; ++g)
        EXPECT_EQ(store.values.count("scrptr/line04_" + std::to_string(g)), 1u) << g;
    EXPECT_EQ(store.values.count("scrptr/line04_8"), 0u);
    EXPECT_EQ(store.values["scrptr/line04_1"], " ZERR SFAC DISP UNIT L.S. ACTA OMIT ANIS WGHT DFIX");
    EXPECT_EQ(store.values["scrptr/line04"], " DEFS FACE EMPI HOPE DMAT SKIP $H");

    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    for (int k = 0; k < 6; ++k) {  // six text lines of ten keywords, then one of seven
        std::istringstream words(lines[3 + std::size_t(k)]);
        int count = 0;
        for (std::string w; words >> w;) ++count;
        EXPECT_EQ(count, 10) << k;
    }
    EXPECT_EQ(lines[9], " DEFS FACE EMPI HOPE DMAT SKIP $H");

    // A size of 5 keeps "NEW0" to "NEW2" at four characters plus the terminator; four is the
    // length the reader keeps, as "TOOL" shows in the long-lines test.
    for (int i = 67; i < 70; ++i) std::snprintf(shxcmds[i], 5, "NEW%d", i - 67);
    nshxcmds = 70;
    store.values.clear();
    ASSERT_TRUE(wrcfgscrptr(store));
    // With 70 keywords the seventh group takes the last ten words and the plain "line04" key is
    // written empty.
    EXPECT_EQ(store.values["scrptr/line04"], "");
    EXPECT_EQ(store.values["scrptr/line04_7"], " DEFS FACE EMPI HOPE DMAT SKIP $H NEW0 NEW1 NEW2");
    EXPECT_EQ(store.values.count("scrptr/line04_8"), 0u);
    // With the count zeroed, the 70 after the read must come from the store.
    nshxcmds = 0;
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(nshxcmds, 70);
    EXPECT_STREQ(shxcmds[69], "NEW2");
}

TEST(SettingsArchive, BlankKeywordsAreDroppedWhenWritten) {
    startstate();
    // Three blank-looking entries sit at indices 2, 3 and 4. The writer drops them from the
    // in-memory table itself, so 67 - 3 = 64 remain and "ACTA", formerly at index 5, moves to
    // index 2.
    copytext(shxcmds[2], "  ");
    copytext(shxcmds[3], "");
    copytext(shxcmds[4], "-");
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    EXPECT_EQ(nshxcmds, 64);
    EXPECT_STREQ(shxcmds[1], "SFAC");
    EXPECT_STREQ(shxcmds[2], "ACTA");
    EXPECT_STREQ(shxcmds[63], "$H");
    EXPECT_EQ(store.values["scrptr/line03"], " 64");
}

TEST(SettingsArchive, PaperIdZeroReadsAsOne) {
    ScriptedUi user;
    startstate();
    // The zero is written to both store and file and set again before each read, so the 1
    // afterwards comes from each reader turning paperid 0 into 1.
    globs.paperid = 0;
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    wrscrptr();
    globs.paperid = 0;
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(globs.paperid, 1);
    globs.paperid = 0;
    rdscrptr();
    EXPECT_EQ(globs.paperid, 1);
}

TEST(SettingsArchive, StoreWithoutLine34KeepsDefaults) {
    startstate();
    setdistinct();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    store.values.erase("scrptr/line34");
    startstate();
    ArchiveErrors errors;
    ASSERT_TRUE(rdcfgscrptr(store, &errors));
    EXPECT_EQ(hklcols[0], 1);
    EXPECT_EQ(hklcols[1], 2);
    EXPECT_EQ(hklcols[2], 3);
    EXPECT_EQ(ndecimals, 6);
    EXPECT_EQ(errors.reads, 1);
    EXPECT_EQ(errors.conversions, 1);
}

TEST(SettingsArchive, MissingKeyLeavesCurrentValue) {
    startstate();
    setdistinct();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    store.values.erase("scrptr/line23");
    store.values.erase("scrptr/line13");
    store.values.erase("scrptr/line01");
    startstate();
    copytext(docstate.datadir, "/home/me/data");
    ArchiveErrors errors;
    ASSERT_TRUE(rdcfgscrptr(store, &errors));
    EXPECT_STREQ(psfontname, "Times-Roman");  // not line 22's "LPT2"
    EXPECT_EQ(xfmplace.x, 0);                 // not line 12's placement
    EXPECT_STREQ(docstate.datadir, "/home/me/data");
    EXPECT_STREQ(diffont.face, "Liberation Serif");
    EXPECT_EQ(errors.reads, 3);
    EXPECT_EQ(errors.conversions, 1);
}

TEST(SettingsArchive, CountsAndChoicesAreClampedToTheirTables) {
    struct Case {
        const char* key;
        const char* text;
    };
    startstate();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    store.values["scrptr/line03"] = " 150";
    store.values["scrptr/line32"] = "40";
    store.values["scrptr/line05"] = "7 -2 9 1 3 4 1 5 ";
    store.values["scrptr/line09"] = "4 0 1 1 9";
    store.values["scrptr/line25"] = "1 0 0 1 9 0 0 0 0 12";
    store.values["scrptr/line26"] = "0 0 3 2 4 0 -1 7 10";
    store.values["scrptr/line34"] = "-4 99 2 6";
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(nshxcmds, 100);
    EXPECT_EQ(globs.lastimport, 21);
    EXPECT_EQ(exportoptions.tfanipref, 1);
    EXPECT_EQ(exportoptions.tfisopref, 0);
    EXPECT_EQ(exportoptions.tfmode, 3);
    EXPECT_EQ(bondsettings.bondsel, 1);
    EXPECT_EQ(typsrc, 1);
    EXPECT_EQ(symsrc, 1);
    EXPECT_EQ(outstate.prframe, 1);
    EXPECT_EQ(outstate.frameunit, 1);
    EXPECT_EQ(powfit, 1);
    EXPECT_EQ(outstate.printkind, 5);
    EXPECT_EQ(outstate.rastertype, 4);
    EXPECT_EQ(outstate.psportrait, 1);
    EXPECT_EQ(outstate.psdest, 0);
    EXPECT_EQ(outstate.previewbw, 1);
    EXPECT_EQ(outstate.psframe, 0);
    EXPECT_EQ(prfitwin, 1);
    EXPECT_EQ(hklcols[0], 0);
    EXPECT_EQ(hklcols[1], 20);

    // A second read of the same store takes a negative lastimport to 0.
    store.values["scrptr/line32"] = "-3";
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(globs.lastimport, 0);

    // Numbers beyond an int are taken at the nearest value that can still be
    // negated (a font size below zero is turned into a pixel height).
    store.values["scrptr/line08"] = "-2147483648 0 40 0 0 0 ";
    // 99999999999 is beyond an int and reaches diffont.size as INT_MAX.
    store.values["scrptr/line26"] = "0 0 0 0 0 0 0 1 99999999999";
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(textfont.size, -INT_MAX);
    EXPECT_EQ(diffont.size, INT_MAX);
}

TEST(SettingsArchive, FileCountsAreClamped) {
    ScriptedUi user;
    startstate();
    // With no keywords the written file has no keyword text lines, so the twelve lines inserted at
    // index 3 form the whole keyword block.
    nshxcmds = 0;
    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    // 120 keywords in twelve text lines: the first hundred are kept, the rest
    // are passed over without shifting the lines after them.
    lines[2] = " 120";
    std::vector<std::string> block;
    for (int l = 0; l < 12; ++l) {
        std::string t;
        for (int k = 0; k < 10; ++k) t += " W" + std::to_string(l * 10 + k);
        block.push_back(t);
    }
    lines.insert(lines.begin() + 3, block.begin(), block.end());
    lines[fileindex(32, 12)] = "99";
    writelines(scrptrpath(), lines);
    rdscrptr();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(nshxcmds, 100);
    EXPECT_STREQ(shxcmds[99], "W99");
    EXPECT_EQ(globs.lastimport, 21);
    EXPECT_EQ(globs.paperid, 1);
}

TEST(SettingsArchive, LongLinesDoNotShiftLaterFields) {
    ScriptedUi user;
    startstate();
    setdistinct();
    copytext(textfont.face, "");  // an empty text line is read as empty
    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    // Each damaged line is read without moving the fields after it. A folder line over the data
    // folder's size leaves datadir as it was, "TOOLONGWORD" is cut to four characters with "K102"
    // still in slot 2, and 100 'F's are cut to 63 in psfontname.
    lines[0] = "/" + std::string(300, 'x');       // does not fit the data folder
    lines[3] = " K100 TOOLONGWORD K102 K103 K104 K105 K106 K107 K108 K109";
    lines[fileindex(23, 3)] = std::string(100, 'F');  // longer than its field
    writelines(scrptrpath(), lines);
    startstate();
    copytext(docstate.datadir, "/kept");
    rdscrptr();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_STREQ(docstate.datadir, "/kept");
    EXPECT_STREQ(shxcmds[1], "TOOL");
    EXPECT_STREQ(shxcmds[2], "K102");
    EXPECT_EQ(std::string(psfontname), std::string(63, 'F'));
    EXPECT_STREQ(textfont.face, "Times");
    EXPECT_EQ(textfont.size, 11);
    EXPECT_STREQ(diffont.face, "Liberation Serif");
    EXPECT_EQ(globs.lastimport, 17);
}

TEST(SettingsArchive, TruncatedFileKeepsWhatWasRead) {
    ScriptedUi user;
    startstate();
    setdistinct();
    copytext(diffont.face, "");
    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    lines.resize(fileindex(12, 3) + 1);
    lines.back() = "12 13";  // line 12 breaks off
    writelines(scrptrpath(), lines);
    startstate();
    rdscrptr();
    EXPECT_TRUE(user.said("Error reading SCRPTR file, line: 12 ", "Message"));
    expectplace(mainplace, 11, 0);        // read before the failure
    EXPECT_EQ(globs.startplace.w, 500);   // partly read: the rest keeps its value
    EXPECT_EQ(xfmplace.x, 0);
    EXPECT_STREQ(psfontname, "Times-Roman");
    EXPECT_STREQ(diffont.face, "Times New Roman");  // fonts not normalised
}

// A read of the archive that fails, at its first byte or part way: nothing of
// it is set, and the file is named once.
TEST(SettingsArchive, ReadErrorSetsNothing) {
    // The distinct values are written once. Each pass resets to the start state and injects a read
    // failure after 0 bytes, after half the file and after all but the last byte; the sampled
    // keyword count, font face and tolerance must keep their start values.
    startstate();
    setdistinct();
    wrscrptr();
    const std::string path = scrptrpath();
    const long long size = (long long)std::filesystem::file_size(path);
    for (long long after : {0LL, size / 2, size - 1}) {
        SCOPED_TRACE("read error after " + std::to_string(after) + " bytes");
        ScriptedUi user;
        startstate();
        const int cmds = nshxcmds;
        const std::string face = textfont.face;
        const double tol = xftol;
        {
            FailingReads damage(path, after);
            rdscrptr();
            // A failure count above zero shows the injected failure was hit, so a pass cannot come
            // from a read that never failed.
            EXPECT_GT(damage.failures(), 0);
        }
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("File read error: " + path, "Message"));
        EXPECT_EQ(nshxcmds, cmds);
        EXPECT_EQ(textfont.face, face);
        EXPECT_EQ(xftol, tol);
    }
    // Read whole, the same file sets them.
    ScriptedUi user;
    // The same file read undamaged sets the values the failed reads withheld.
    startstate();
    rdscrptr();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(nshxcmds, 23);
    EXPECT_STREQ(textfont.face, "DejaVu Sans Mono");
    EXPECT_EQ(xftol, 0.25);
}

TEST(SettingsArchive, MissingFileIsReported) {
    ScriptedUi user;
    startstate();
    // Neither the user's archive nor one beside the program.
    std::string saved = progdir;
    copytext(progdir, writedir(programfolders()).c_str());
    std::remove(scrptrpath().c_str());
    rdscrptr();
    copytext(progdir, saved.c_str());
    EXPECT_TRUE(user.said("Failed to open SCRPTR file", "Message"));
    EXPECT_EQ(nshxcmds, 67);
}

TEST(SettingsArchive, WrittenBesideTheUserNotOverTheShippedOne) {
    ScriptedUi user;
    startstate();
    // The shipped archive's bytes are captured before the write and compared after it, so any
    // write to the program folder would show.
    std::string shipped = std::string(progdir) + "/SCRPTR";
    std::string own = writedir(programfolders()) + "/SCRPTR";
    std::remove(own.c_str());
    std::ifstream before(shipped, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(before)), {});
    wrscrptr();
    EXPECT_TRUE(std::filesystem::exists(own));
    std::ifstream after(shipped, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
    EXPECT_TRUE(user.messages.empty());
    std::remove(own.c_str());
}

// The archive is replaced whole or not at all: a full disk, a read-only folder
// and a kill in mid-write keep the old archive; a link stays a link.
TEST(SettingsArchive, HostileFileSystemsKeepTheOldArchive) {
    startstate();
    HostileSave s;
    s.target = scrptrpath();
    // The save under test is wrscrptr; the ScriptedUi passed in is not used. The two message texts
    // are what a failed open and a failed write must show.
    s.save = [](ScriptedUi&) { wrscrptr(); };
    s.openfailed = "Failed to open SCRPTR file";
    s.reasons = true;
    s.writefailed = "Error writing SCRPTR file";
    s.writereason = true;
    s.limit = 300;
    expecthostilesafe(s);
    // Removes the archive the saves left behind.
    std::remove(scrptrpath().c_str());
}

TEST(SettingsArchive, FailedStoreWriteStopsAndReports) {
    ScriptedUi user;
    startstate();
    MemoryStore store;
    store.failkey = "scrptr/line10";
    EXPECT_FALSE(wrcfgscrptr(store));
    EXPECT_TRUE(user.said("Error writing SCRPTR part of Config file", "Message"));
    EXPECT_EQ(store.values.count("scrptr/line09"), 1u);
    EXPECT_EQ(store.values.count("scrptr/line11"), 0u);
}

TEST(SettingsArchive, StoreFaceNamesGetFixedPitchDefault) {
    startstate();
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    store.values["scrptr/line07"] = "";
    store.values["scrptr/line24"] = "";
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_STREQ(textfont.face, "Courier");
    EXPECT_STREQ(diffont.face, "Courier");
}

// Each line carries its fields in a fixed slot order; a swap of two fields in
// both the writer and the reader would survive a round trip, so the written
// text is compared slot by slot, with no two slots of a line alike.
TEST(SettingsArchive, SlotOrderOfEveryNumericLine) {
    ScriptedUi user;
    startstate();
    setdistinct();
    exportoptions.tfanipref = 11, exportoptions.tfisopref = 12, exportoptions.tfmode = 13, exportoptions.nomultocc = 14;
    bondsettings.bondsel = 15, typsrc = 16, bondsettings.bondangles = 17, symsrc = 18;
    OutputState& o = outstate;
    o.prframe = 91, o.frameunit = 92, o.prhidden = 93, o.prcolour = 94, powfit = 95;
    o.portrait = 251, o.outreserved1 = 252, o.maxmemkb = 253, o.rasterbits = 254;
    o.printkind = 255, o.prorient = 256, o.praltmode = 257, o.prbitmapmode = 258;
    o.compress = 259, o.rastertype = 260;
    o.outreserved2 = 261, o.psbw = 262, o.psportrait = 263, o.psdest = 264, o.previewbw = 265;
    o.ps3d = 266, o.psframe = 267, prfitwin = 268, diffont.size = 269;
    MemoryStore store;
    ASSERT_TRUE(wrcfgscrptr(store));
    std::map<std::string, std::string>& v = store.values;
    EXPECT_EQ(v["scrptr/line02"].substr(0, 8), " .q10 .q");
    EXPECT_EQ(v["scrptr/line03"], " 23");
    EXPECT_EQ(v["scrptr/line05"], "11 12 13 14 15 16 17 18 ");
    EXPECT_EQ(v["scrptr/line06"], "2.75 3.125 2.5 0.25 7.5 ");
    EXPECT_EQ(v["scrptr/line07"], "DejaVu Sans Mono");
    EXPECT_EQ(v["scrptr/line08"], "11 3 70 1 1 1 ");
    EXPECT_EQ(v["scrptr/line09"], "91 92 93 94 95");
    EXPECT_EQ(v["scrptr/line10"], "5.5 4.25 0.75 1.5 7.5");
    EXPECT_EQ(v["scrptr/line11"], "11 12 113 214 0");
    EXPECT_EQ(v["scrptr/line13"], "13 14 115 216 1");
    EXPECT_EQ(v["scrptr/line15"], "15 16 117 218 1");
    EXPECT_EQ(v["scrptr/line22"], "LPT2");
    EXPECT_EQ(v["scrptr/line23"], "Helvetica-Bold");
    EXPECT_EQ(v["scrptr/line24"], "Liberation Serif");
    EXPECT_EQ(v["scrptr/line25"], "251 252 253 254 255 256 257 258 259 260");
    EXPECT_EQ(v["scrptr/line26"], "261 262 263 264 265 266 267 268 269");
    EXPECT_EQ(v["scrptr/line27"], "3.5 2.5 150 2540 600 8.25 11.75 0.375");
    EXPECT_EQ(v["scrptr/line28"], "0.625 4.5 3.75 0.125 0.875 6.5 5.25");
    EXPECT_EQ(v["scrptr/line30"], " 9 0.400000 0.600000 0.700000 0.800000");
    EXPECT_EQ(v["scrptr/line31"], "31 32 133 234 1");
    EXPECT_EQ(v["scrptr/line32"], "17");
    EXPECT_EQ(v["scrptr/line33"], " .q30 .q31");
    EXPECT_EQ(v["scrptr/line34"], "4 5 6 3");

    wrscrptr();
    std::vector<std::string> lines = readlines(scrptrpath());
    const int k = 3;  // 23 keywords: three text lines
    EXPECT_EQ(lines[fileindex(1, k)], kLongDir);
    EXPECT_EQ(lines[fileindex(5, k)], "11 12 13 14 15 16 17 18 ");
    EXPECT_EQ(lines[fileindex(8, k)], "11 3 70 1 1 1 ");
    EXPECT_EQ(lines[fileindex(9, k)], "91 92 93 94 95");
    EXPECT_EQ(lines[fileindex(10, k)], "5.500000 4.250000 0.750000 1.500000 7.500000");
    EXPECT_EQ(lines[fileindex(25, k)], "251 252 253 254 255 256 257 258 259 260");
    EXPECT_EQ(lines[fileindex(26, k)], "261 262 263 264 265 266 267 268 269");
    EXPECT_EQ(lines[fileindex(27, k)],
              "3.500000 2.500000 150.000000 2540.000000 600.000000 8.250000 11.750000 0.375000");
    EXPECT_EQ(lines[fileindex(28, k)],
              "0.625000 4.500000 3.750000 0.125000 0.875000 6.500000 5.250000");
    EXPECT_EQ(lines[fileindex(32, k)], "17");
    EXPECT_EQ(lines[fileindex(33, k)], " .q30 .q31");
    EXPECT_EQ(lines.size(), std::size_t(32 + k));
}
