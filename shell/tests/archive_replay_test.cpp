// Corpus replay of the settings archive readers: seeded mutations and
// truncations of a valid SCRPTR file and of a valid configuration-store archive.
// Whatever the input, the readers return, every count and choice stays inside
// its table and every text field stays terminated inside its buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/bonds.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/import_options.h"
#include "core/output_state.h"
#include "core/paths.h"
#include "core/powder_settings.h"
#include "core/tempfactor.h"
#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/transform_settings.h"
#include "diffraction/settings.h"
#include "formats/options.h"  // exportoptions
#include "core/appstate.h"
#include "shell/archive.h"
#include "shell/defaults.h"
#include "core/textutil.h"  // copytext

namespace {

// A valid archive with many keywords, a long data folder and every line filled.
void seedstate() {
    initdefs();
    textfont = textfontdefaults();
    outstate = OutputState{};
    outstate.frameunit = 1;
    outstate.rastertype = 1;
    globs = AppGlobals{};
    globs.paperid = 1;
    setdefaults();
    copytext(docstate.datadir, "/home/user/kristalle");
    nshxcmds = 23;
    for (int i = 0; i < nshxcmds; ++i) {
        shxcmds[i][0] = 'K';
        copytext(shxcmds[i] + 1, sizeof shxcmds[i] - 1, std::to_string(i).c_str());
    }
    globs.lastimport = 5;
    hklcols[0] = 1, hklcols[1] = 2, hklcols[2] = 3, ndecimals = 4;
}

// Bytes that steer a text reader: line ends, blanks, signs, digits, NUL and
// bytes above 127.
const char kSpice[] = {'\n', '\r', ' ', '\t', '-', '+', '9', '0', '.', 'e', '\0', '\xff', '\x80', '%', 'x'};

// One to six random edits of seed: changed, inserted and removed bytes, cut
// ranges, repeated ranges, long runs of digits, letters and NUL, a truncation.
std::string mutate(const std::string& seed, std::mt19937& rng) {
    Mutation m{kSpice, sizeof kSpice};
    m.erasemax = 40;
    m.copymax = 200;
    m.runmin = 100;
    m.runmax = 400;
    m.runbytes = "9x- \0";
    m.nrunbytes = 5;
    m.nul = false;
    return ::mutate(seed, rng, m);
}

template <std::size_t N>
bool terminated(const char (&a)[N]) { return std::memchr(a, 0, N) != nullptr; }

// What must hold after any read.
void expectsane(int c) {
    SCOPED_TRACE("case " + std::to_string(c));
    ASSERT_GE(nshxcmds, 0);
    ASSERT_LE(nshxcmds, kMaxShxCmds);
    for (const auto& k : shxcmds) ASSERT_TRUE(terminated(k));
    for (const auto& x : fmtext) ASSERT_TRUE(terminated(x));
    EXPECT_TRUE(terminated(docstate.datadir));
    EXPECT_LT(docstate.savedir.size(), sizeof docstate.datadir);
    EXPECT_TRUE(terminated(textfont.face));
    EXPECT_TRUE(terminated(diffont.face));
    EXPECT_TRUE(terminated(outstate.psport));
    EXPECT_TRUE(terminated(psfontname));
    EXPECT_GE(globs.lastimport, 0);
    EXPECT_LT(globs.lastimport, kNumImportNames);
    for (int h : hklcols) {
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 20);
    }
    const OutputState& o = outstate;
    for (int v : {exportoptions.tfanipref, exportoptions.tfisopref, bondsettings.bondsel, typsrc, symsrc, o.prframe, powfit, o.psportrait,
                  o.psdest, o.previewbw, o.psframe, prfitwin}) {
        EXPECT_TRUE(v == 0 || v == 1);
    }
    EXPECT_TRUE(exportoptions.tfmode >= 0 && exportoptions.tfmode <= 3);
    EXPECT_TRUE(o.frameunit >= 1 && o.frameunit <= 3);
    EXPECT_TRUE(o.printkind >= 0 && o.printkind <= 5);
    EXPECT_TRUE(o.rastertype >= 1 && o.rastertype <= 4);
    EXPECT_NE(globs.paperid, 0);
}

std::string readbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh file each time: rewriting one in place makes the file system flush it
// at every close, which slows the replay many times over.
void writebytes(const std::string& path, const std::string& bytes) {
    std::remove(path.c_str());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(ArchiveReplay, MutatedFilesAreReadWithinTheirTables) {
    ScriptedUi user;
    seedstate();
    wrscrptr();
    const std::string path = writedir(programfolders()) + "/SCRPTR";
    const std::string seed = readbytes(path);
    ASSERT_GT(seed.size(), 200u);
    std::mt19937 rng(20261214);
    int damaged = 0;
    for (int c = 0; c < 400; ++c) {
        seedstate();
        writebytes(path, mutate(seed, rng));
        user.clear();
        rdscrptr();
        if (!user.messages.empty()) ++damaged;
        expectsane(c);
        if (HasFatalFailure()) return;
    }
    // Every prefix of the valid file, the empty file included.
    for (std::size_t n = 0; n < seed.size(); n += 7) {
        seedstate();
        writebytes(path, seed.substr(0, n));
        user.clear();
        rdscrptr();
        expectsane(int(n));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(damaged, 0);  // the corpus did reach the error paths
}

TEST(ArchiveReplay, MutatedStoresAreReadWithinTheirTables) {
    ScriptedUi user;
    seedstate();
    MemoryStore seed;
    ASSERT_TRUE(wrcfgscrptr(seed));
    std::vector<std::string> keys;
    for (const auto& [k, v] : seed.values) keys.push_back(k);
    std::mt19937 rng(1412);
    for (int c = 0; c < 400; ++c) {
        MemoryStore store = seed;
        int edits = 1 + int(rng() % 5);
        for (int e = 0; e < edits; ++e) {
            const std::string& k = keys[rng() % keys.size()];
            switch (rng() % 4) {
            case 0: store.values.erase(k); break;
            case 1: store.values[k] = std::string(1 + rng() % 600, "9-x. "[rng() % 5]); break;
            case 2: {
                // A keyword group, possibly one the archive does not have.
                std::string group = "scrptr/line04_";
                group += std::to_string(rng() % 12);
                store.values[group] = mutate(" AFIX HFIX", rng);
                break;
            }
            default: store.values[k] = mutate(store.values[k], rng); break;
            }
        }
        seedstate();
        user.clear();
        rdcfgscrptr(store);
        expectsane(c);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
