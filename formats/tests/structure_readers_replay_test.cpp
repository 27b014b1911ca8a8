// Corpus replay of the structure-file readers of the drawing programs, the
// CCDC FDAT export and the American Mineralogist database: seeded mutations
// and every prefix of each fixture through the import entry point, with the
// questions answered and the data sets chosen at random. Whatever the input,
// the reader returns, the counts stay inside their arrays, every text is
// terminated inside its field, no file stays open and the hourglass is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

// Beyond what every import leaves: the Cartesian text is terminated too.
void checkdocument() {
    checkimported();
    ASSERT_TRUE(terminated(carttext));
}

struct Reader {
    FileFormat code;
    const char* ext;
    std::vector<std::string> seeds;  // fixture names
    const char* spice;               // bytes that steer this reader
};

const Reader kReaders[] = {
    {FmtOnx, "onx", {"zincite.onx"}, "\n\r\t -+.0123456789VERSFLGSYMSTRINTHALOPECLATMYCF"},
    {FmtAmc, "amc", {"rutile_periclase.amc", "shifted_rutile.amc", "Actinolite_C2m.amc"},
     "\n\r\t -+.0123456789*_<atomxyzocBisoU(1,2)"},
    {FmtFdat, "fdt", {"two_entries.fdt", "ActaC57-1405_PtCl2As2_P21c.fdt"}, "\n\r #-0123456789 "},
    {FmtMolyx, "str", {"rocksalt_keywords.str", "rocksalt_v44.str", "rocksalt_v46.str"},
     "\n\r\t -+.0123456789;MXUNIV2ATBS1GNFTLVEC"},
    {FmtXtlview, "xtl", {"three_sets.xtl"}, "\n\r\t -+.0123456789ENDSPACEGROUP:=()ANISOBU"},
};

// One import of text through the entry point, as a file named on the command
// line; n seeds the answers and the chosen data set.
void onecase(const Reader& r, const std::string& text, unsigned n, int fds) {
    std::mt19937 answers(n);
    ScriptedUi user;
    answerrandomly(user, answers);
    user.expect_dialog("CIF_LIST", int(n % 4));
    std::string path = writefile(std::string("replay.") + r.ext, text);
    std::string imported;
    freshstate();
    runimport(r.code, path, imported);
    user.clear();
    checkdocument();
    checkclosed(user, fds);
}

TEST(StructureReadersReplay, MutatedFixturesAndPrefixes) {
    freshstate();
    const int fds = openfds();
    for (const Reader& r : kReaders) {
        std::mt19937 rng(400 + unsigned(r.code));
        for (int c = 0; c < 300; ++c) {
            const std::string& seed = r.seeds[rng() % r.seeds.size()];
            std::string text = mutate(datatext(seed), rng, r.spice);
            SCOPED_TRACE("code " + std::to_string(r.code) + " case " + std::to_string(c));
            onecase(r, text, unsigned(rng()), fds);
            if (HasFatalFailure()) return;
        }
        for (const std::string& seed : r.seeds) {
            std::string s = datatext(seed);
            for (std::size_t n = 0; n <= s.size(); n += 1 + s.size() / 400) {
                SCOPED_TRACE(seed + " prefix " + std::to_string(n));
                onecase(r, s.substr(0, n), unsigned(n), fds);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
