// Corpus replay of the data-file reader: seeded mutations and truncations of a
// saved document. Whatever the bytes, the reader either refuses the file and
// leaves the document as it was, or reads it with every count inside its array.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/document.h"
#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "docfixture.h"
#include "formats/owndata.h"
#include "core/textutil.h"  // copytext

namespace fs = std::filesystem;

namespace {

// One to six random edits of seed: line ends, NUL, signs, digits, keys, long runs.
std::string mutateowndata(const std::string& seed, std::mt19937& rng) {
    static const char spice[] = "\n\r\r\n 0123456789-+.eE*_XYZLATOMSUBA\t";
    Mutation m{spice, sizeof spice - 1};
    m.erasemax = 40;
    m.copymax = 200;
    m.runmax = 400;
    return ::mutate(seed, rng, m);
}

}  // namespace

TEST(OwnDataReplay, MutatedFilesAreReadOrRefusedWithoutHarm) {
    ScriptedUi user;
    const fs::path dir = fs::temp_directory_path() / ("tessaro_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string seedpath = (dir / "seed.vxo").string();
    const std::string docpath = (dir / "doc.vxo").string();
    const std::string input = (dir / "input.vxo").string();
    makedocument();
    copytext(docstate.filepath, seedpath.c_str());
    ASSERT_TRUE(wrdata());
    const std::string seed = slurp(seedpath);
    makegismondine();
    copytext(docstate.filepath, seedpath.c_str());
    ASSERT_TRUE(wrdata());
    const std::string seed2 = slurp(seedpath);

    std::mt19937 rng(20261214);
    for (int round = 0; round < 1000; ++round) {
        spill(input, mutateowndata(round % 2 ? seed : seed2, rng));
        copytext(docstate.filepath, docpath.c_str());
        ASSERT_TRUE(wrdata());
        const std::string before = slurp(docpath);
        user.clear();
        bool ok = rddata(input.c_str());
        ASSERT_GE(natoms(0), 0);
        for (const CrystalDataSet& d : xtal) {
            ASSERT_GE(d.nsymline, 0);
            ASSERT_LE(d.nsymline, kMaxSym);
            ASSERT_LT(std::strlen(d.hmsymbol), sizeof d.hmsymbol);
        }
        ASSERT_LT(std::strlen(carttext), sizeof carttext);
        for (int i = 0; i < natoms(0); ++i) {
            ASSERT_GE(inat[0][i].nocc, 0);
            ASSERT_LE(inat[0][i].nocc, kMaxOcc);
        }
        if (!ok) {
            ASSERT_FALSE(user.messages.empty()) << "a refusal is reported, round " << round;
            ASSERT_TRUE(wrdata());
            ASSERT_EQ(slurp(docpath), before) << "a refused file changed the document, round " << round;
        }
    }
    fs::remove_all(dir);
}
