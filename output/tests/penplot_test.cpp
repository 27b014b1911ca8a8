// The plotter definition file: the block of each kind, words cut to their
// fields, and the files that cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/testing/hostile.h"  // FifoWatch, FailingReads
#include "core/testing/scripted_ui.h"
#include "output/penplot.h"
#include "output/testing/gsjudge.h"  // TempDir, writefile

namespace {

const char* const kPplot =
    "HP7475A\n5000 3800 400\n0 0\n2 PU PD ; SP0 VS SP\nIN SP0\n"
    "APPLE410\n2400 1800 250\n10 20\n1 M D Z U S P\nH H\n"
    "COMREX\n1000 800 100\n0 0\n1 m d z u s p\nst en\n";

TEST(PenPlot, BlocksOfEachKind) {
    ScriptedUi user;
    TempDir dir;
    writefile(dir / "PPLOT", kPplot);
    penplot = PenPlotState{};
    ASSERT_TRUE(pprdplot(penplot, 1, dir / "PPLOT"));
    EXPECT_STREQ(penplot.name, "APPLE410");
    EXPECT_EQ(penplot.kind, 1);
    EXPECT_EQ(penplot.centrex, 2400);
    EXPECT_EQ(penplot.unitspercm, 250);
    EXPECT_EQ(penplot.finishy, 20);
    EXPECT_EQ(penplot.type, 1);
    EXPECT_STREQ(penplot.moveup, "M");
    EXPECT_STREQ(penplot.changepen, "P");
    EXPECT_STREQ(penplot.startplot, "H");
    ASSERT_TRUE(pprdplot(penplot, 0, dir / "PPLOT"));
    EXPECT_STREQ(penplot.terminator, ";");
    EXPECT_STREQ(penplot.penspeed, "VS");
    EXPECT_TRUE(user.messages.empty());
}

// Every word is read whole and cut to its field: 20 characters become 6.
TEST(PenPlot, LongWordsAreCut) {
    ScriptedUi user;
    TempDir dir;
    std::string w20(20, 'X');
    writefile(dir / "PPLOT", "HPGL\n1 2 3\n4 5\n2 " + w20 + " " + w20 + " " + w20 + " " + w20 + " " + w20 + " " +
                                 w20 + "\n" + w20 + " " + w20 + "\n");
    ASSERT_TRUE(pprdplot(penplot, 0, dir / "PPLOT"));
    EXPECT_EQ(std::string(penplot.moveup), std::string(6, 'X'));
    EXPECT_EQ(std::string(penplot.terminator), "XX");
    EXPECT_EQ(std::string(penplot.startplot), std::string(12, 'X'));
}

TEST(PenPlot, UnreadableFiles) {
    TempDir dir;
    struct Bad {
        const char* text;  // null: no file
        int kind;
        const char* message;
    } bads[] = {{nullptr, 0, "Error opening PPLOT"},
                {"HPGL\n1 2 3\n", 0, "Error reading PPLOT"},
                {kPplot, 3, "Error reading PPLOT"},
                {"HPGL\n1 x 3\n4 5\n2 a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                {"OTHER\n1 2 3\n4 5\n2 a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                // Numbers beyond what the fields hold: a type beyond int, not a number.
                {"HPGL\n1 2 3\n4 5\n1e40 a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                {"HPGL\n1 2 3\n4 5\n-3e9 a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                {"HPGL\n1 2 3\n4 5\nnan a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                {"HPGL\n1 inf 3\n4 5\n2 a b c d e f\ng h\n", 0, "Error reading PPLOT"},
                {"HPGL\n1 2 3\n4 1e999\n2 a b c d e f\ng h\n", 0, "Error reading PPLOT"}};
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.message);
        ScriptedUi user;
        std::string path = dir / "none";
        if (b.text) {
            path = dir / "PPLOT";
            writefile(path, b.text);
        }
        EXPECT_FALSE(pprdplot(penplot, b.kind, path));
        EXPECT_TRUE(user.said(b.message, "Error"));
    }
}

// What is not a plain file is not opened (a FIFO would wait for a writer for
// ever), and a read that fails part way is no short file that happens to end
// after the block.
TEST(PenPlot, FifoAndFailingReadsAreRefused) {
    TempDir dir;
    const std::string fifo = dir / "PPLOT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        ScriptedUi user;
        FifoWatch watch(fifo);
        EXPECT_FALSE(pprdplot(penplot, 0, fifo));
        EXPECT_FALSE(watch.opened()) << "the FIFO was opened for reading";
        EXPECT_TRUE(user.said("Error opening PPLOT", "Error"));
    }
    const std::string file = dir / "PPLOT2";
    writefile(file, kPplot);
    ScriptedUi user;
    FailingReads damage(file, 60);
    penplot = PenPlotState{};
    EXPECT_FALSE(pprdplot(penplot, 2, file));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.said("File read error: " + file, "Error"));
    EXPECT_STREQ(penplot.name, "None");
}

}  // namespace
