// The readers of files that hold several data sets (FDAT entries, American
// Mineralogist data sets, ICSD entries) ask which one to read through the
// record, on strings: the run stops at the chooser with the names, the
// answer picks the data set, and Cancel refuses the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xtal.h"
#include "formats/amcsd.h"
#include "formats/fdat.h"
#include "formats/icsd.h"
#include "formats/readrecord.h"
#include "icsdfixture.h"
#include "importfixture.h"

namespace {

TEST(DataSetChoice, TheChooserIsTheRecordsQuestion) {
    freshstate();
    const struct {
        const char* name;
        RecordReader reader;
        std::string text;
        std::vector<std::string> names;
        const char* title;      // of the second data set
        const char* firstatom;  // its first atom's label
        int atoms;
    } cases[] = {
        {"FDAT", ::readfdat, datatext("two_entries.fdt"), {" ABCDEF01", " ABCDEF02"}, "ABCDEF02", "Cu1", 5},
        {"American Mineralogist", ::readamc, datatext("rutile_periclase.amc"), {"Rutile", "Periclase"}, "Periclase",
         "Mg", 2},
        {"ICSD", ::readicsd, icsdfile("two.ret"), {"67454 Zincite", "9161 Rutile"}, "Rutile", "Ti1", 2},
    };
    // The readers' own names (::): the tests of each reader have helpers of
    // the same name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRecord asked = readscripted(c.reader, c.text);
        ASSERT_TRUE(asked.asking());
        ASSERT_EQ(asked.steps.size(), 1u) << "nothing said before the chooser";
        const ReadStep& choice = asked.steps[0];
        EXPECT_EQ(choice.kind, ReadStep::Choice);
        ASSERT_EQ(choice.names.count, int(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(choice.names.name(int(i) + 1), c.names[i]);
        EXPECT_EQ(choice.answer, 0) << "a closed chooser cancels";
        EXPECT_EQ(asked.structure.natoms(0), 0);

        ReadRecord second = readscripted(c.reader, c.text, {2});
        ASSERT_EQ(second.end, ReadRecord::Done);
        EXPECT_STREQ(second.header.title, c.title);
        ASSERT_EQ(second.structure.natoms(0), c.atoms);
        EXPECT_STREQ(second.structure.inat[0][0].label, c.firstatom);

        ReadRecord cancelled = readscripted(c.reader, c.text, {0});
        EXPECT_EQ(cancelled.end, ReadRecord::Refused);
        EXPECT_EQ(cancelled.steps.size(), 1u) << "refused without a note";
    }
}

}  // namespace
