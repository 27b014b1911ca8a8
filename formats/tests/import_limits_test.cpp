// Imports of files beyond the program's limits: a line longer than any real
// file has (a link to an endless device among them) is refused with its number
// and leaves the open document alone; operator lines beyond the limit are
// reported once with their count.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/testing/scripted_ui.h"
#include "core/textfile.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace fs = std::filesystem;

namespace {

// Every format with a reader: a file of zeros without a line end is refused
// with the number of its line; a FIFO that no one writes and a link to an
// endless device are refused at once, named, without blocking. The open
// document stays in each case.
TEST(ImportLimits, EndlessAndBlockingFilesAreRefusedByEveryReader) {
    const int fds = openfds();
    const std::string zeros = writefile("zeros.dat", std::string(kMaxLineLength + 1, '\0'));
    const std::string link = writefile("zero.dat", "");
    fs::remove(link);
    fs::create_symlink("/dev/zero", link);
    const std::string fifo = writefile("fifo.dat", "");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {zeros, "Line 1 is too long"},
        {link, "File open failed: " + link + " is not a regular file"},
        {fifo, "File open failed: " + fifo + " is not a regular file"},
    };
    for (int n = 0; n < kNumImportCodes; ++n) {
        const auto code = static_cast<FileFormat>(n);
        if (!importreader(code)) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE("format code " + std::to_string(code) + ", " + c.path);
            openquartz();
            const Snapshot before;
            ScriptedUi user;
            user.answerer = [](const ScriptedUi::Question&) { return Answer::No; };
            EXPECT_FALSE(importpath(code, c.path));
            EXPECT_TRUE(user.said(c.message)) << c.message;
            before.expectsame();
            checkclosed(user, fds);
        }
    }
}

TEST(ImportLimits, LongLineInAFileIsRefusedWithItsNumber) {
    openquartz();
    const Snapshot before;
    struct Case {
        FileFormat code;
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {FmtFree, "long.inp", "TITLE X\nCELL 5 5 5 90 90 90\r\n" + std::string(kMaxLineLength + 1, 'A') + "\nSI 0 0 0\n",
         "Line 3 is too long"},
        {FmtCif, "long.cif", "data_x\n_cell_length_a 5\n#" + std::string(kMaxLineLength, ' ') + "\n", "Line 3 is too long"},
        {FmtShelx, "long.ins", "TITL x\nCELL 0.7 5 5 5 90 90 90\nREM " + std::string(kMaxLineLength, 'r') + "\nEND\n",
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
    ASSERT_TRUE(importpath(FmtFree, writefile("many.inp", text)));
    EXPECT_EQ(xtal[0].nsymline, 192);
    int said = 0;
    for (const auto& m : user.messages)
        if (m.text.rfind("More than 192 symmetry lines", 0) == 0) ++said;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(user.said("More than 192 symmetry lines - 808 lines ignored", "Message"));
}

}  // namespace
