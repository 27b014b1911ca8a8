// Corpus replay of the ICSD classifier and entry readers: seeded mutations and
// every prefix of the five zincite files and the two-entry file. Whatever the
// input, rdicsd returns, the counts stay inside their arrays, names, titles
// and symbols are terminated inside their fields, no file stays open and the
// hourglass is off; questions and the chooser are answered by the script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/icsd.h"
#include "formats/import.h"
#include "formats/importkit.h"  // ImportText
#include "icsdfixture.h"
#include "importfixture.h"

namespace {

// Beyond what every import leaves: no coordinate is NaN.
void checkcoordinates() {
    for (int i = 0; i < natoms(0); ++i)
        for (double v : inat[0][i].xyz) ASSERT_TRUE(v == v) << "a coordinate is NaN";
}

TEST(IcsdReplay, MutatedAndCutFiles) {
    std::vector<std::string> seeds;
    for (const char* name : kZinciteFiles) seeds.push_back(icsdfile(name));
    seeds.push_back(icsdfile("two.ret"));
    for (const std::string& s : seeds) ASSERT_FALSE(s.empty());
    const int fds = openfds();
    int read = 0;
    auto onecase = [&](const std::string& text, unsigned seed) {
        std::mt19937 answers(seed);
        ScriptedUi user;
        answerrandomly(user, answers);
        // The chooser, when it comes: cancel, the first or the second entry.
        user.expect_dialog("CIF_LIST", int(seed % 3));
        freshstate();
        const FileFormat codes[] = {FmtIcsdRetrieve, FmtIcsdCanSnd, FmtIcsdOriginal, FmtIcsdFindit};
        read += readimport(doc, codes[seed % 4], ImportText{"replay.ret", text});
        checkimported();
        checkcoordinates();
        checkclosed(user, fds);
        user.clear();
    };
    std::mt19937 rng(2606);
    for (int c = 0; c < 1500; ++c) {
        const std::string& seed = seeds[rng() % seeds.size()];
        std::string text = mutate(seed, rng, "\n\r\t ()=/-+.0123456789ABCRHUabmn*#:");
        SCOPED_TRACE("case " + std::to_string(c));
        onecase(text, unsigned(rng()));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(read, 500);
    for (const std::string& s : seeds) {
        for (std::size_t n = 0; n <= s.size(); ++n) {
            SCOPED_TRACE("prefix " + std::to_string(n) + " of " + s.substr(0, 30));
            onecase(s.substr(0, n), unsigned(n));
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
