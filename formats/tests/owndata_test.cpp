// The own data file: a saved document reads back into every field it holds and
// saves to the same bytes; a refused file changes nothing of the document or its
// names; the writer replaces a file only when every write succeeded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/defs.h"  // degtorad
#include "core/document.h"
#include "core/powder_settings.h"
#include "core/savefile.h"  // newercopies
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "core/xtal.h"
#include "diffraction/settings.h"
#include "docfixture.h"
#include "formats/import.h"  // rdformat
#include "formats/owndata.h"
#include "core/textutil.h"  // copytext

namespace fs = std::filesystem;

namespace {

class OwnData : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tessaro_owndata_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Saves the document to name inside the test folder; returns the bytes.
    std::string save(const std::string& name) {
        copytext(docstate.filepath, (dir / name).c_str());
        EXPECT_TRUE(wrdata());
        return slurp(docstate.filepath);
    }

    fs::path dir;
    ScriptedUi user;
};

std::string replace(std::string s, const std::string& from, const std::string& to) {
    std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST_F(OwnData, SavedDocumentReadsBackAndSavesToTheSameBytes) {
    makedocument();
    const std::string first = save("doc.vxo");
    const std::string path = docstate.filepath;

    cleardocument();
    // Set 1's cell and atoms are not in the file: nothing of the document
    // read over may stay (the file replaces it whole).
    xtal[1].cell[0] = 42;
    inat[1].assign(1, AtomSite{});
    copytext(inat[1][0].label, "NEW1");
    // Fields of the settings records that the file does not carry keep their values.
    prlp = 7, hklcols[2] = 9, lambda[1] = 2.5;
    ASSERT_TRUE(rddata(path.c_str()));
    EXPECT_EQ(prlp, 7);
    EXPECT_EQ(hklcols[2], 9);
    EXPECT_EQ(lambda[1], 2.5);
    EXPECT_TRUE(user.messages.empty()) << user.messages[0].text;

    EXPECT_STREQ(title.c_str(), "Round trip: a document that uses every line");
    EXPECT_NEAR(xtal[0].cell[4], 97.5 * 3.1415927 / 180, 1e-6);
    EXPECT_EQ(xtal[1].cell[0], 0);
    EXPECT_EQ(natoms(1), 0);
    EXPECT_TRUE(inat[1].empty());
    ASSERT_EQ(natoms(0), 3);
    const AtomSite& si = inat[0][0];
    EXPECT_STREQ(si.label, "Si_1") << "inner blanks of a word become _";
    EXPECT_EQ(si.nocc, 3);
    EXPECT_STREQ(si.occ[2].element, "Ge");
    EXPECT_DOUBLE_EQ(si.occ[1].sof, 0.3);
    EXPECT_EQ(si.tftype, 8);
    EXPECT_DOUBLE_EQ(si.tfaniso[4], -0.002);
    const AtomSite& bare = inat[0][1];
    EXPECT_STREQ(bare.label, "*");
    EXPECT_STREQ(bare.typesym, "") << "an empty type symbol, written as *, reads back empty";
    EXPECT_EQ(bare.nocc, 0);
    EXPECT_STREQ(bare.occ[0].label, "*");
    EXPECT_EQ(bare.occ[0].sof, 1);
    EXPECT_EQ(bare.occ[0].scatno, 8);
    EXPECT_EQ(bare.tftype, 6);
    EXPECT_EQ(inat[0][2].hasvec, 1);
    EXPECT_DOUBLE_EQ(inat[0][2].vec[1], -0.2);
    EXPECT_STREQ(xtal[1].symline[0], "x,y,z");
    EXPECT_STREQ(xtal[1].symline[1], "-x,1/2+y,1/2-z;");
    EXPECT_EQ(xtal[1].nsymline, 2);
    EXPECT_STREQ(xtal[1].pgschoen, "") << "an empty point-group text, written as *, reads back empty";
    EXPECT_EQ(std::strlen(carttext), 120u);
    EXPECT_EQ(xtal[1].nonperiodic[1], 1);
    EXPECT_STREQ(xtal[0].hmsymbol, "P 1 21/c 1");
    EXPECT_EQ(xtal[0].sgnumber, 14);
    EXPECT_EQ(xtal[0].matvalid, 0);
    EXPECT_EQ(inpfields, 10);
    EXPECT_EQ(tfuform, 1);
    EXPECT_EQ(tfkind, 3) << "derived from the atoms when saved: U aniso and B iso";
    EXPECT_EQ(xfmode, 1);
    EXPECT_DOUBLE_EQ(xmat[1][0], -1);
    EXPECT_DOUBLE_EQ(posttrans[2], -0.125);
    EXPECT_DOUBLE_EQ(findsymtol, 0.0005);
    EXPECT_EQ(newsymopt, 1);
    EXPECT_DOUBLE_EQ(xlambda, 1.79026);
    EXPECT_EQ(praxis[0], 2);
    EXPECT_EQ(praxis[1], 0);
    EXPECT_EQ(praxis[2], 1);
    EXPECT_EQ(prrad, 2);
    EXPECT_EQ(lastpat, 1);

    EXPECT_EQ(save("again.vxo"), first);

    // Earlier versions stored 0 as the normal axis; it is the third of a, b, c.
    const std::size_t spccat = first.find("SPCC ");
    std::string old = first;
    old.replace(old.find(" 2 0 1 ", spccat), 7, " 2 0 0 ");
    spill((dir / "oldaxes.vxo").string(), old);
    cleardocument();
    ASSERT_TRUE(rddata((dir / "oldaxes.vxo").c_str()));
    EXPECT_EQ(praxis[2], 1);

    // The same file with CR LF line ends reads the same.
    std::string crlf;
    for (char c : first) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    spill((dir / "crlf.vxo").string(), crlf);
    cleardocument();
    ASSERT_TRUE(rddata((dir / "crlf.vxo").c_str()));
    EXPECT_EQ(save("fromcrlf.vxo"), first);
}

TEST_F(OwnData, RefusedFileChangesNothing) {
    makedocument();
    const std::string good = save("good.vxo");
    const std::string nover = replace(good, "VERS 0.900000 \n", "");
    std::string ops193 = good;
    std::string many;
    for (int i = 0; i < 193; ++i) many += "XYZL0 X,Y,Z;\n";
    ops193 = replace(ops193, "TRAN0", many + "TRAN0");
    // The SPCC line with its three precession axes (words 6 to 8) replaced.
    const std::size_t spccat = good.find("SPCC ");
    const std::string spcc = good.substr(spccat, good.find('\n', spccat) - spccat);
    auto axes = [&](int a, int b, int c) {
        std::vector<std::string> w;
        std::istringstream in(spcc);
        for (std::string t; in >> t;) w.push_back(t);
        w[6] = std::to_string(a), w[7] = std::to_string(b), w[8] = std::to_string(c);
        std::string line;
        for (const std::string& t : w) line += t + " ";
        return std::make_pair(replace(good, spcc, line), "File read error: " + line.substr(0, 20));
    };
    const auto sameaxes = axes(1, 1, 1), farsaxes = axes(0, 7, 2);
    const std::size_t atomat = good.find("ATOM ");
    const std::string intoatom = good.substr(0, good.find('\n', good.find('\n', atomat) + 1) + 1);
    // Another document with other settings, refused only at its last line:
    // nothing it set on the way may reach the open document or the settings.
    title = "Another document";
    xtal[0].cell[0] = 9.5;
    inat[0].resize(2);
    tfkind = TfKindAniso, tfuform = 1, inpfields = FieldsExtended, trlisting = 1;
    xmat[0][0] = 2, xftol = 0.25, thetamax = 33, xlambda = 1.5, prangle = 7, prgrid = 3, lastpat = 2;
    const std::string other = save("other.vxo");
    makedocument();
    ASSERT_EQ(save("good.vxo"), good);

    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"wrong header", "TESSERA\n" + good.substr(8), "Not a valid TESSARO file"},
        {"no VERS line", nover, "Not a valid TESSARO file"},
        {"empty file", "", "File read error: "},
        {"header only", "TESSARO\n", "File read error: "},
        {"one-value line", replace(good, "     0.125000 0.250000 0.375000 0.000000 0.000000\n", "     0.125000\n"),
         "File read error:      0.125000"},
        {"end inside an atom", intoatom, "File read error: "},
        {"nocc 11", replace(good, "ATOM Si_1 14 3 8", "ATOM Si_1 14 11 8"),
         "File read error: ATOM Si_1 14 11 8 Si"},
        {"193 operator lines", ops193, "File read error: XYZL0 X,Y,Z;"},
        {"bad FNDS", replace(good, "FNDS 1 0.0005", "FNDS 1 x"), "File read error: FNDS 1 x "},
        {"another document, bad last line", replace(other, "FNDS 1 0.0005", "FNDS 1 x"),
         "File read error: FNDS 1 x "},
        {"equal precession axes", sameaxes.first, sameaxes.second.c_str()},
        {"precession axis out of range", farsaxes.first, farsaxes.second.c_str()},
        {"unopenable", "", "File open failed"},
    };

    // The open command's names, and the document saved elsewhere as its bytes.
    copytext(docstate.filepath, (dir / "good.vxo").c_str());
    docstate.curfile = "good.vxo";
    docstate.modified = true;
    // The settings records as a whole, with the fields a file does not carry.
    const TransformSettings xf0 = xfsettings;
    const PowderSettings pow0 = powsettings;
    const PrecessionSettings pre0 = presettings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path bad = dir / "bad.vxo";
        if (std::string(c.message) == "File open failed") fs::remove(bad);
        else spill(bad.string(), c.text);
        user.clear();
        user.expect_file(bad.string());
        EXPECT_EQ(getdata(), 0);
        ASSERT_FALSE(user.messages.empty());
        // A file that cannot be opened is named on a line of its own.
        const std::string named = std::string(c.message) == "File open failed"
                                      ? "File open failed:\n" + bad.string() : std::string(c.message);
        EXPECT_EQ(user.messages.back().text, named);
        EXPECT_EQ(user.messages.back().caption, "Message");
        EXPECT_STREQ(docstate.filepath, (dir / "good.vxo").c_str());
        EXPECT_EQ(docstate.curfile, "good.vxo");
        EXPECT_TRUE(docstate.modified);
        EXPECT_TRUE(xfsettings == xf0);
        EXPECT_TRUE(powsettings == pow0);
        EXPECT_TRUE(presettings == pre0);
        EXPECT_EQ(save("good.vxo"), good);
    }
    ASSERT_FALSE(user.filerequests.empty());
    EXPECT_EQ(user.filerequests.back().title, "Open a TESSARO Data File");
    EXPECT_EQ(user.filerequests.back().ext, "vxo");
    EXPECT_EQ(user.filerequests.back().typname, "TESSARO data files");
    user.clear();
    EXPECT_FALSE(rddata((dir / std::string(5000, 'n')).c_str()));
    EXPECT_TRUE(user.said("File open failed:\n" + (dir / std::string(5000, 'n')).string(), "Message"));
    EXPECT_FALSE(rddata(dir.c_str()));
    EXPECT_EQ(save("good.vxo"), good);
}

// A save and a reopen give back every number exactly as it was saved: right
// angles stay 90 degrees, thirds stay thirds, and the next save writes the
// same bytes. Numbers that six decimals hold are written as they always were,
// and a file written with six decimals of radians still reads.
TEST_F(OwnData, SaveAndReopenGiveBackEveryNumberExactly) {
    makedocument();
    const double monoclinic[6] = {4.913, 6.2, 5.4052, 90 * degtorad, 97.25 * degtorad, 90 * degtorad};
    std::memcpy(xtal[0].cell, monoclinic, sizeof monoclinic);
    inat[0][2].xyz[0] = 1.0 / 3, inat[0][2].xyz[1] = 2.0 / 3;
    inat[0][0].tfaniso[3] = 0.00123456789;
    inat[0][0].occ[1].sof = 0.1 + 0.2;
    xlambda = 1.5405981;
    findsymtol = 1e-7;
    double cell[6], xyz[3], u12 = inat[0][0].tfaniso[3], sof = inat[0][0].occ[1].sof;
    std::memcpy(cell, xtal[0].cell, sizeof cell);
    std::memcpy(xyz, inat[0][2].xyz, sizeof xyz);
    const std::string first = save("doc.vxo");
    EXPECT_NE(first.find("CELL 4.913000 6.200000 5.405200 "), std::string::npos) << first;
    EXPECT_NE(first.find("     0.125000 0.250000 0.375000 "), std::string::npos) << first;

    cleardocument();
    ASSERT_TRUE(rddata((dir / "doc.vxo").c_str()));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(xtal[0].cell[k], cell[k]) << "cell value " << k;
    EXPECT_EQ(xtal[0].cell[3] / degtorad, 90.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(inat[0][2].xyz[k], xyz[k]);
    EXPECT_EQ(inat[0][0].tfaniso[3], u12);
    EXPECT_EQ(inat[0][0].occ[1].sof, sof);
    EXPECT_EQ(xlambda, 1.5405981);
    EXPECT_EQ(findsymtol, 1e-7);
    EXPECT_EQ(save("again.vxo"), first);

    // The way files were written before: six decimals of radians.
    std::string old = first;
    const std::size_t cellat = old.find("CELL ");
    old.replace(cellat, old.find('\n', cellat) - cellat, "CELL 4.913000 6.200000 5.405200 1.570796 1.697344 1.570796 ");
    spill((dir / "old.vxo").string(), old);
    cleardocument();
    ASSERT_TRUE(rddata((dir / "old.vxo").c_str()));
    EXPECT_EQ(xtal[0].cell[0], 4.913);
    EXPECT_EQ(xtal[0].cell[3], 1.570796);
    EXPECT_EQ(xtal[0].cell[4], 1.697344);
}

// Open of what is not a plain file is refused at once and names it: a FIFO
// would block until someone wrote into it.
TEST_F(OwnData, OpenOfAFifoIsRefusedAtOnce) {
    makedocument();
    const std::string good = save("good.vxo");
    const fs::path fifo = dir / "pipe.vxo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    user.expect_file(fifo.string());
    EXPECT_EQ(getdata(), 0);
    EXPECT_TRUE(user.said("File open failed: " + fifo.string() + " is not a regular file", "Message"));
    EXPECT_STREQ(docstate.filepath, (dir / "good.vxo").c_str());
    EXPECT_EQ(save("good.vxo"), good);
}

// A file of another document cut by a read error anywhere (its first byte,
// inside the header word, inside an atom's lines, its last byte): the open
// says "File read error: " with the file's name, once and nothing else, and
// changes nothing.
TEST_F(OwnData, ReadErrorNamesTheFileAndChangesNothing) {
    makedocument();
    const std::string good = save("good.vxo");
    title = "Another document";
    xlambda = 1.5;
    const std::string other = save("other.vxo");
    makedocument();
    ASSERT_EQ(save("good.vxo"), good);
    copytext(docstate.filepath, (dir / "good.vxo").c_str());
    docstate.modified = true;
    const PowderSettings pow0 = powsettings;
    const fs::path path = dir / "other.vxo";
    const long long inatom = (long long)other.find('\n', other.find("ATOM ")) + 3;
    for (long long after : {0LL, 1LL, inatom, (long long)other.size() - 1}) {
        SCOPED_TRACE("read error after " + std::to_string(after) + " bytes");
        user.clear();
        FailingReads damage(path.string(), after);
        user.expect_file(path.string());
        EXPECT_EQ(getdata(), 0);
        EXPECT_GT(damage.failures(), 0);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, "File read error: " + path.string());
        EXPECT_EQ(user.messages[0].caption, "Message");
        EXPECT_STREQ(docstate.filepath, (dir / "good.vxo").c_str());
        EXPECT_TRUE(docstate.modified);
        EXPECT_TRUE(powsettings == pow0);
        EXPECT_EQ(save("good.vxo"), good);
    }
    user.clear();
    user.expect_file(path.string());
    EXPECT_EQ(getdata(), 1) << "the mended disk reads it whole";
    EXPECT_STREQ(title.c_str(), "Another document");
}

// A data file whose save into it was cut off (it has a second name, so it is
// written into) may be part new: the next open says that the whole new
// content is beside it, naming both, and an import of it says so too.
TEST_F(OwnData, OpenSaysANewerCopyBesideTheFile) {
    makedocument();
    const std::string first = save("doc.vxo");
    const std::string path = (dir / "doc.vxo").string();
    // The file on disk is longer than the save that is cut off.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(20000, '\n');
    fs::create_hard_link(path, dir / "second.vxo");
    ASSERT_GT(first.size(), 1000u);
    ASSERT_TRUE(killmidcopy(path, first, 1000));
    const std::vector<std::string> copies = newercopies(path);
    ASSERT_EQ(copies.size(), 1u);
    cleardocument();
    user.clear();
    rddata(path.c_str());
    EXPECT_TRUE(user.said(newercopynote(path), "Message"));
    EXPECT_NE(newercopynote(path).find(copies[0]), std::string::npos);
    user.clear();
    // Read as free-form input, the data file is refused at its first line.
    user.expect_question("", Answer::Cancel);
    rdformat(FmtFree, path);
    EXPECT_TRUE(user.said(newercopynote(path), "Message"));
    EXPECT_EQ(slurp(copies[0]), first);
}

TEST_F(OwnData, OpenTakesTheFileAndItsNames) {
    makedocument();
    save("doc.vxo");
    cleardocument();
    docstate.modified = true;
    docstate.curfile = "other";
    user.expect_file((dir / "doc.vxo").string());
    ASSERT_EQ(getdata(), 1);
    EXPECT_STREQ(docstate.filepath, (dir / "doc.vxo").c_str());
    EXPECT_EQ(docstate.curfile, "doc.vxo");
    EXPECT_FALSE(docstate.modified);
    EXPECT_EQ(docstate.savedir, dir.string());
    EXPECT_STREQ(docstate.datadir, dir.c_str());
    EXPECT_EQ(natoms(0), 3);
    // Cancel reads nothing.
    user.expect_file("");
    EXPECT_EQ(getdata(), 0);
    EXPECT_EQ(user.pending(), 0u);
}

TEST_F(OwnData, AnnouncedAtomsAndOperatorLinesYieldToWhatWasRead) {
    makedocument();
    std::string text = save("doc.vxo");
    text = replace(text, "FLG1 3 ", "FLG1 9 ");
    text = replace(text, "SYMA1 2 ", "SYMA1 5 ");
    spill((dir / "doc.vxo").string(), text);
    cleardocument();
    ASSERT_TRUE(rddata((dir / "doc.vxo").c_str()));
    EXPECT_TRUE(user.said("Discrepancy in number of input atoms", "Message"));
    EXPECT_TRUE(user.said("Discrepancy in number of symmetry operators - new crystal", "Message"));
    EXPECT_FALSE(user.said_part("old crystal"));
    EXPECT_EQ(natoms(0), 3);
    EXPECT_EQ(xtal[1].nsymline, 2);
}

TEST_F(OwnData, OverlongTextsAreCutToTheirFields) {
    makedocument();
    std::string text = save("doc.vxo");
    const std::string longop = std::string(40, 'X');
    text = replace(text, "XYZL1 x,y,z", "XYZL1 " + longop);
    text = replace(text, "INTN0 P 1 21/c 1", "INTN0 " + std::string(60, 'H'));
    text = replace(text, "ATOM Si_1", "ATOM SiliconAtomLabel");
    text = replace(text, "SUBA Al1 ", "SUBA AluminiumOccupant ");
    spill((dir / "doc.vxo").string(), text);
    cleardocument();
    ASSERT_TRUE(rddata((dir / "doc.vxo").c_str()));
    EXPECT_EQ(std::string(xtal[1].symline[0]), std::string(31, 'X'));
    EXPECT_EQ(std::string(xtal[0].hmsymbol), std::string(39, 'H'));
    EXPECT_STREQ(inat[0][0].label, "Silico");
    EXPECT_STREQ(inat[0][0].occ[1].label, "Alumini");
    EXPECT_EQ(inat[0][0].type, 14) << "the words after a cut word keep their columns";
    EXPECT_EQ(inat[0][0].occ[1].orig, 1);
}

TEST_F(OwnData, WriterKeepsTheOldFileWhenItCannotWrite) {
    makedocument();
    const fs::path folder = dir / "afolder";
    fs::create_directories(folder / "inside");
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // Each refusal says why.
    const Case cases[] = {
        {"missing folder", (dir / "none" / "doc.vxo").string(),
         "File open for write failed: No such file or directory"},
        {"unwritable folder", "/proc/tessaro_test.vxo",
         "File open for write failed: no new file can be made in the folder /proc (No such file or directory)"},
        {"path is a folder", folder.string(), "File open for write failed: a folder"},
        {"no file named", "", "File open for write failed: no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.clear();
        docstate.filepath[0] = '\0';
        if (c.path.size() < sizeof docstate.filepath) copytext(docstate.filepath, c.path.c_str());
        else std::memcpy(docstate.filepath, c.path.c_str(), sizeof docstate.filepath - 1);
        EXPECT_FALSE(wrdata());
        ASSERT_FALSE(user.messages.empty());
        EXPECT_EQ(user.messages.back().text, c.message);
        EXPECT_TRUE(user.said(c.message, "Message"));
    }
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind(".tessaro-save", 0), std::string::npos)
            << "no temporary file left: " << e.path();
}

// A full disk, a read-only folder and a kill in mid-write keep the old file;
// a link as the document's file stays a link and its target is replaced.
TEST_F(OwnData, HostileFileSystemsKeepTheOldFile) {
    makedocument();
    HostileSave s;
    s.target = (dir / "doc.vxo").string();
    s.save = [&](ScriptedUi&) {
        copytext(docstate.filepath, s.target.c_str());
        wrdata();
    };
    s.openfailed = "File open for write failed";
    s.writefailed = "File write failed";
    s.writereason = true;
    s.reasons = true;
    s.limit = 200;
    expecthostilesafe(s);
}

// Files of earlier versions type tritium and deuterium 98 and 99, which are Cf
// and Es now: the occupant's element tells them apart. Every atom's first
// occupant takes the scattering-factor record of its element (none for Cf).
TEST_F(OwnData, IsotopesOfEarlierFilesAndScatteringRecords) {
    makedocument();
    const std::string saved = save("doc.vxo");
    const struct {
        const char *type, *element;
        int readtype, scatno;
    } cases[] = {{"99", "D", 120, 99}, {"98", "T", 119, 98}, {"98", "Cf", 98, 0}, {"99", "Es", 99, 0},
                 {"120", "D", 120, 99}, {"8", "O", 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.element);
        // The atom O2 and its one occupant, typed and named as the case says.
        std::istringstream in(saved);
        std::string text, line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string s; words >> s;) w.push_back(s);
            const bool atom = w.size() >= 3 && w[0] == "ATOM" && w[1] == "O2";
            const bool occupant = w.size() >= 8 && w[0] == "SUBA" && w[1] == "O2";
            if (atom) w[2] = c.type;
            if (occupant) {
                w[3] = c.type;
                w[6] = c.element;
            }
            if (atom || occupant) {
                line.clear();
                for (const std::string& s : w) line += (line.empty() ? "" : " ") + s;
            }
            text += line + "\n";
        }
        spill((dir / "doc.vxo").string(), text);
        cleardocument();
        ASSERT_TRUE(rddata((dir / "doc.vxo").c_str()));
        ASSERT_EQ(natoms(0), 3);
        EXPECT_EQ(inat[0][2].type, c.readtype);
        EXPECT_EQ(inat[0][2].occ[0].type, c.readtype);
        EXPECT_STREQ(inat[0][2].occ[0].element, c.element);
        EXPECT_EQ(inat[0][2].occ[0].scatno, c.scatno);
    }
}

// Two programs on one data file: a save finds that the other wrote the file
// since this document read or saved it, and replaces it only when told so;
// the file the document read, or wrote itself, is saved without a question,
// so is a file removed meanwhile, and another path (Save As) is not compared.
TEST_F(OwnData, SaveAsksBeforeReplacingAFileChangedOnDisk) {
    makedocument();
    save("doc.vxo");
    const std::string path = docstate.filepath;
    ASSERT_EQ(docstate.stamp.path, path);
    // Saved again as it is: the file is the one this document wrote.
    save("doc.vxo");
    EXPECT_TRUE(user.questions.empty());

    // The other program saves its own version (a new file, or written into).
    const std::string theirs = "TESSARO\ntheirs\n";
    for (const bool intoit : {false, true}) {
        SCOPED_TRACE(intoit ? "written into" : "replaced");
        user.clear();
        if (intoit) {
            fs::create_hard_link(path, dir / "second.vxo");
            ASSERT_TRUE(savewhole(path, theirs + "longer than the first\n"));
            fs::remove(dir / "second.vxo");
        } else {
            ASSERT_TRUE(savewhole(path, theirs));
        }
        const std::string ondisk = slurp(path);
        EXPECT_TRUE(changedsince(docstate.stamp, path));
        user.expect_question("has changed on disk since this document was opened or last saved", Answer::No);
        EXPECT_FALSE(wrdata());
        EXPECT_EQ(slurp(path), ondisk) << "No keeps the other program's file";
        ASSERT_EQ(user.questions.size(), 1u);
        EXPECT_EQ(user.questions[0].text,
                  "The file " + path +
                      " has changed on disk since this document was opened or last saved: another program, or "
                      "another window of this one, wrote it. Saving replaces what it holds now with this document.\n"
                      "Replace it?");
        EXPECT_EQ(user.questions[0].buttons, Buttons::YesNo);
        // Escape answers neither: nothing is written either.
        user.expect_question("has changed on disk", Answer::Cancel);
        EXPECT_FALSE(wrdata());
        EXPECT_EQ(slurp(path), ondisk);
        user.expect_question("has changed on disk", Answer::Yes);
        EXPECT_TRUE(wrdata());
        EXPECT_NE(slurp(path), ondisk);
        EXPECT_FALSE(changedsince(docstate.stamp, path));
    }
    // Opened afresh, the file read is the one compared.
    user.clear();
    ASSERT_TRUE(savewhole(path, slurp(path)));
    ASSERT_TRUE(rddata(path.c_str()));
    copytext(docstate.filepath, path.c_str());
    EXPECT_TRUE(wrdata());
    EXPECT_TRUE(user.questions.empty());
    // Removed meanwhile: saved without a question.
    fs::remove(path);
    EXPECT_TRUE(wrdata());
    EXPECT_TRUE(user.questions.empty());
    // Another path is no file this document read.
    ASSERT_TRUE(savewhole(path, theirs));
    copytext(docstate.filepath, (dir / "other.vxo").c_str());
    EXPECT_TRUE(wrdata());
    EXPECT_TRUE(user.questions.empty());
}
