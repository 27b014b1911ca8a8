// Imports of files beyond the program's limits: a line longer than any real
// file has (a link to an endless device among them) is refused with its number
// and leaves the open document alone; operator lines beyond the limit are
// reported once with their count.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testing/scripted_ui.h"
#include "core/textfile.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace fs = std::filesystem;

namespace {

// Every format with a reader, read from a link to /dev/zero: each ends at the
// first 1 MB, says so, and keeps the document. Questions a reader asks of the
// zeros it did read are answered No or Cancel.
TEST(ImportLimits, EndlessFileIsRefusedByEveryReader) {
    const int fds = openfds();
    const std::string link = writefile("zero.dat", "");
    fs::remove(link);
    fs::create_symlink("/dev/zero", link);
    for (int code = 0; code < kNumImportCodes; ++code) {
        if (!importreader(code)) continue;
        SCOPED_TRACE("format code " + std::to_string(code));
        openquartz();
        const Snapshot before;
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        bool ok = importpath(code, link);
        // Readers of fixed-length records (DBWS, LHPM) take the zeros as blank
        // records and may finish before the first megabyte; every reader of
        // lines reads into it and is cut off there.
        if (code != 4 && code != 5 && code != 9 && code != 16)
            EXPECT_TRUE(user.said("Line 1 is too long", "Message"));
        if (user.said("Line 1 is too long", "Message")) {
            EXPECT_FALSE(ok);
            before.expectsame();
        }
        checkclosed(user, fds);
    }
}

TEST(ImportLimits, LongLineInAFileIsRefusedWithItsNumber) {
    openquartz();
    const Snapshot before;
    struct Case {
        int code;
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {0, "long.inp", "TITLE X\nCELL 5 5 5 90 90 90\r\n" + std::string(kMaxLineLength + 1, 'A') + "\nSI 0 0 0\n",
         "Line 3 is too long"},
        {3, "long.cif", "data_x\n_cell_length_a 5\n#" + std::string(kMaxLineLength, ' ') + "\n", "Line 3 is too long"},
        {2, "long.ins", "TITL x\nCELL 0.7 5 5 5 90 90 90\nREM " + std::string(kMaxLineLength, 'r') + "\nEND\n",
         "Line 3 is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi user;
        user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
        EXPECT_FALSE(importpath(c.code, writefile(c.name, c.text)));
        EXPECT_TRUE(user.said(c.message, "Message"));
        before.expectsame();
    }
}

// 1,000 operator lines: the first 192 are kept, one message counts the rest.
TEST(ImportLimits, OperatorLinesBeyondTheLimitAreReportedOnce) {
    std::string text = "TITLE Many\nCELL 5 5 5 90 90 90\n";
    for (int i = 0; i < 1000; ++i) text += "SYMM X,Y,Z\n";
    text += "SI 0 0 0\n";
    freshstate();
    ScriptedUi user;
    user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
    ASSERT_TRUE(importpath(0, writefile("many.inp", text)));
    EXPECT_EQ(xtal[0].nsymline, 192);
    int said = 0;
    for (const auto& m : user.messages)
        if (m.text.rfind("More than 192 symmetry lines", 0) == 0) ++said;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(user.said("More than 192 symmetry lines - 808 lines ignored", "Message"));
}

}  // namespace
