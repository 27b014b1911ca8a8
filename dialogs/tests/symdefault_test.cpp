// The P1 default and the HALL.DAT list of the symmetry dialogs.
#include <gtest/gtest.h>

#include <cstdlib>  // mkdtemp
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/sginfo.h"  // TabSgName
#include "core/testing/hostile.h"  // FailingReads
#include "core/testing/scripted_ui.h"
#include "dialogs/fieldtext.h"
#include "dialogs/halldat.h"
#include "dialogs/symdefault.h"
#include "core/textutil.h"  // copytext

TEST(SymDefault, P1FieldByField) {
    CrystalDataSet d;
    std::memset(&d, 0x5a, sizeof d);
    d.hmsymbol[39] = d.pgsymbol[5] = d.pgschoen[5] = d.lattice[3] = 0;
    d.hallsymbol[39] = d.sgnumtext[31] = 0;
    setp1default(d);
    EXPECT_EQ(d.sglistentry, 1);
    EXPECT_STREQ(d.hmsymbol, "P1");
    EXPECT_STREQ(d.pgsymbol, "1");
    EXPECT_STREQ(d.pgschoen, "C1");
    EXPECT_EQ(d.latcode, 1);
    EXPECT_STREQ(d.lattice, "P");
    EXPECT_EQ(d.acentric, 1);
    EXPECT_EQ(d.nsymline, 1);
    EXPECT_STREQ(d.symline[0], "X,Y,Z;");
    EXPECT_EQ(d.matvalid, 0);
    EXPECT_EQ(d.symkind, 1);
    // No name of the earlier group is left for an export to write beside P1.
    EXPECT_STREQ(d.hallsymbol, "P 1");
    EXPECT_STREQ(d.sgnumtext, "1");
    EXPECT_EQ(d.sgnumber, 1);
    EXPECT_EQ(d.symsource, 0);
}

TEST(FieldText, CutsAtACharacterBoundary) {
    char f[7];
    copyfield(f, "Si1");
    EXPECT_STREQ(f, "Si1");
    copyfield(f, "ABCDEFGHIJ");
    EXPECT_STREQ(f, "ABCDEF");
    copyfield(f, "ABCDE\xc3\xa9");  // the two-byte character would end at byte 7
    EXPECT_STREQ(f, "ABCDE");
    copyfield(f, "AB\xe2\x82\xac\xe2\x82\xac");  // a three-byte character cut after its lead byte
    EXPECT_STREQ(f, "AB\xe2\x82\xac");
    copyfield(f, "");
    EXPECT_STREQ(f, "");
}

TEST(HallDat, SplitsTheColumnsOfAnEntry) {
    HallColumns c = splithall("   14:b1      P 1 21/c 1    -P 2ybc");
    EXPECT_EQ(c.number, "14:b1");
    EXPECT_EQ(c.hm, "P 1 21/c 1");
    EXPECT_EQ(c.hall, "-P 2ybc");
    c = splithall("   4:b");  // short lines give empty columns
    EXPECT_EQ(c.number, "4:b");
    EXPECT_EQ(c.hm, "");
    EXPECT_EQ(c.hall, "");
    c = splithall("");
    EXPECT_EQ(c.number, "");
}

TEST(HallDat, RealListAndPreselection) {
    std::string saved = progdir;
    copytext(progdir, TESSARO_SOURCE_DIR "/data");
    std::vector<std::string> entries;
    int sel = -1;
    ScriptedUi user;
    ASSERT_TRUE(readhalldat(programfolders(), entries, "14:b1", &sel));
    ASSERT_EQ(sel, 80);
    EXPECT_EQ(entries[80], "   14:b1      P 1 21/c 1    -P 2ybc");
    ASSERT_TRUE(readhalldat(programfolders(), entries, "14", &sel));
    EXPECT_EQ(sel, 80) << "prefix comparison";
    ASSERT_TRUE(readhalldat(programfolders(), entries, "", &sel));
    EXPECT_EQ(sel, 0);
    ASSERT_TRUE(readhalldat(programfolders(), entries, "999", &sel));
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(entries.size(), 530u);
    EXPECT_TRUE(user.messages.empty());

    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaro-nohall-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    std::filesystem::path empty = tmpl;
    copytext(progdir, empty.string().c_str());
    EXPECT_FALSE(readhalldat(programfolders(), entries, "14", &sel));
    EXPECT_TRUE(user.said("Unable to find or open HALL.DAT file.", "Message"));
    EXPECT_TRUE(entries.empty());
    copytext(progdir, saved.c_str());
    std::filesystem::remove_all(empty);
}

// HALL.DAT with a read error at its first byte, part way (after 144 lines) and
// in its last line: no list cut short, no preselection inside one; the file is
// named once.
TEST(HallDat, ReadErrorOffersNoList) {
    std::string saved = progdir;
    copytext(progdir, TESSARO_SOURCE_DIR "/data");
    const std::string path = std::string(progdir) + "/HALL.DAT";
    const auto size = (long long)std::filesystem::file_size(path);
    for (long long after : {0LL, 144LL * 36, size - 2}) {
        SCOPED_TRACE("read error after " + std::to_string(after) + " bytes");
        ScriptedUi user;
        FailingReads damage(path, after);
        std::vector<std::string> entries{"old"};
        int sel = -1;
        EXPECT_FALSE(readhalldat(programfolders(), entries, "225", &sel));
        EXPECT_GT(damage.failures(), 0);
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(sel, 0);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("File read error: " + path, "Message"));
    }
    copytext(progdir, saved.c_str());
}

// HALL.DAT cut short (inside its last line, or between two lines) or holding
// fewer settings than the table is refused, naming the file: no list that
// lacks the settings after the cut is offered, nor a preselection in one.
TEST(HallDat, ListCutShortIsRefused) {
    const std::string whole = [] {
        std::ifstream in(TESSARO_SOURCE_DIR "/data/HALL.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_GT(whole.size(), 1000u);
    std::size_t after144 = 0;
    for (int k = 0; k < 144; ++k) after144 = whole.find('\n', after144) + 1;
    std::string blanked = whole;  // a line without its Hall symbol
    blanked.replace(blanked.find("-P 2ybc"), 7, "       ");
    std::string crlf;
    for (char c : whole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string tail = " - the list is not offered";
    struct Case {
        const char* what;
        std::string text;
        std::string said;  // empty: the list is offered
    };
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaro-cuthall-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string path = tmpl + "/HALL.DAT";
    const Case cases[] = {
        {"cut inside its last line", whole.substr(0, whole.size() - 5),
         "Space-group list " + path + " ends inside its line 530" + tail},
        {"without its last line end", whole.substr(0, whole.size() - 1),
         "Space-group list " + path + " ends inside its line 530" + tail},
        {"cut after 144 lines", whole.substr(0, after144),
         "Space-group list " + path + " holds 144 space-group settings and needs 530 (one for each setting of the table)" + tail},
        {"empty", "", "Space-group list " + path + " holds 0 space-group settings and needs 530 (one for each setting of the table)" + tail},
        {"a line without its Hall symbol", blanked,
         "Space-group list " + path + " holds 529 space-group settings and needs 530 (one for each setting of the table)" + tail},
        {"whole", whole, ""},
        {"whole with CR LF line ends", crlf, ""},
    };
    std::string saved = progdir;
    copytext(progdir, tmpl.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        ScriptedUi user;
        std::vector<std::string> entries{"old"};
        int sel = -1;
        EXPECT_EQ(readhalldat(programfolders(), entries, "225", &sel), c.said.empty());
        if (c.said.empty()) {
            EXPECT_EQ(entries.size(), 530u);
            EXPECT_EQ(splithall(entries[std::size_t(sel)]).number, "225");
            EXPECT_TRUE(user.messages.empty());
        } else {
            EXPECT_TRUE(entries.empty());
            EXPECT_EQ(sel, 0);
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_TRUE(user.said(c.said, "Message"));
        }
    }
    copytext(progdir, saved.c_str());
    std::filesystem::remove_all(tmpl);
    // One setting a line for each setting of the space-group table.
    int rows = 0;
    while (TabSgName[rows].HallSymbol && TabSgName[rows].HallSymbol[0]) ++rows;
    EXPECT_EQ(rows, kHallSettings);
}
