// Corpus replay of the structure-file readers of the drawing programs, the
// CCDC FDAT export and the American Mineralogist database: seeded mutations
// and every prefix of each fixture through the import entry point, with the
// questions answered and the data sets chosen at random. Whatever the input,
// the reader returns, the counts stay inside their arrays, every text is
// terminated inside its field, no file stays open and the hourglass is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/fortran.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

std::string contents(const std::string& name) {
    std::ifstream in(datafile(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

template <std::size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

void checkdocument() {
    ASSERT_GE(natin, 0);
    ASSERT_LE(natin, maxatin);
    ASSERT_GE(nimpsets, 0);
    ASSERT_LE(nimpsets, 100);
    for (int i = 1; i <= nimpsets; ++i) ASSERT_TRUE(terminated(impsets[i]));
    ASSERT_TRUE(terminated(title) && terminated(carttext));
    const CrystalDataSet& d = xtal[0];
    ASSERT_TRUE(terminated(d.hmsymbol) && terminated(d.hallsymbol) && terminated(d.sgnumtext) &&
                terminated(d.pgschoen) && terminated(d.pgsymbol) && terminated(d.lattice));
    ASSERT_GE(d.nsymline, 0);
    ASSERT_LE(d.nsymline, maxsym);
    for (int k = 0; k < d.nsymline; ++k) ASSERT_TRUE(terminated(d.symline[k]));
    for (int i = 0; i < natin; ++i) {
        const AtomSite& a = inat[0][i];
        ASSERT_TRUE(terminated(a.label) && terminated(a.typesym));
        ASSERT_GE(a.nocc, 0);
        ASSERT_LE(a.nocc, kMaxOcc);
        for (int k = 0; k < a.nocc; ++k) ASSERT_TRUE(terminated(a.occ[k].label) && terminated(a.occ[k].element));
    }
}

struct Reader {
    int code;
    const char* ext;
    std::vector<std::string> seeds;  // fixture names
    const char* spice;               // bytes that steer this reader
};

const Reader kReaders[] = {
    {18, "onx", {"zincite.onx"}, "\n\r\t -+.0123456789VERSFLGSYMSTRINTHALOPECLATMYCF"},
    {13, "amc", {"rutile_periclase.amc", "shifted_rutile.amc", "Actinolite_C2m.amc"},
     "\n\r\t -+.0123456789*_<atomxyzocBisoU(1,2)"},
    {1, "fdt", {"two_entries.fdt", "ActaC57-1405_PtCl2As2_P21c.fdt"}, "\n\r #-0123456789 "},
    {16, "str", {"rocksalt_keywords.str", "rocksalt_v44.str", "rocksalt_v46.str"},
     "\n\r\t -+.0123456789;MXUNIV2ATBS1GNFTLVEC"},
    {10, "xtl", {"three_sets.xtl"}, "\n\r\t -+.0123456789ENDSPACEGROUP:=()ANISOBU"},
};

// One import of text through the entry point, as a file named on the command
// line; n seeds the answers and the chosen data set.
void onecase(const Reader& r, const std::string& text, unsigned n, int fds) {
    std::mt19937 answers(n);
    ScriptedUi user;
    user.answerer = [&answers](const ScriptedUi::Question& q) {
        bool first = answers() % 3 != 0;
        switch (q.buttons) {
        case Buttons::OkCancel: return first ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo: return first ? Answer::Yes : Answer::No;
        default: return first ? Answer::Yes : Answer::Cancel;
        }
    };
    user.expect_dialog("CIF_LIST", int(n % 4));
    std::string path = writefile(std::string("replay.") + r.ext, text);
    std::string imported;
    freshstate();
    runimport(r.code, path, imported);
    user.clear();
    checkdocument();
    ASSERT_EQ(openfds(), fds) << "a file was left open";
    ASSERT_EQ(impfp, nullptr);
    ASSERT_EQ(fufile(4), nullptr);
    ASSERT_FALSE(user.busynow) << "the hourglass was left on";
}

TEST(StructureReadersReplay, MutatedFixturesAndPrefixes) {
    freshstate();
    const int fds = openfds();
    for (const Reader& r : kReaders) {
        std::mt19937 rng(400 + unsigned(r.code));
        for (int c = 0; c < 300; ++c) {
            const std::string& seed = r.seeds[rng() % r.seeds.size()];
            std::string text = mutate(contents(seed), rng, r.spice);
            SCOPED_TRACE("code " + std::to_string(r.code) + " case " + std::to_string(c));
            onecase(r, text, unsigned(rng()), fds);
            if (HasFatalFailure()) return;
        }
        for (const std::string& seed : r.seeds) {
            std::string s = contents(seed);
            for (std::size_t n = 0; n <= s.size(); n += 1 + s.size() / 400) {
                SCOPED_TRACE(seed + " prefix " + std::to_string(n));
                onecase(r, s.substr(0, n), unsigned(n), fds);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
