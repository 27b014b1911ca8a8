// Corpus replay of the refinement-program and ORTEP readers: seeded mutations
// and every prefix of real files and fixtures through the import entry point.
// Whatever the input, the import returns, the counts stay inside their arrays,
// every text is terminated, no file stays open, the hourglass is off, and an
// import that fails leaves the document that was open before. The DBWS retry
// in the older layout is answered Cancel.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/mutate.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "importfixture.h"

namespace {

std::string slurpfile(const std::string& name) {
    std::ifstream in(std::string(TESSARO_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Seed {
    FileFormat code;
    std::string text;
};

// The fixtures: small files of each reader that reach its later lines.
std::vector<Seed> seeds() {
    const std::string six = "     0.0     0.0     0.0     0.0     0.0     0.0\n", three = "     0.0     0.0     0.0\n";
    std::string dbws = "Control\n   0  -1   2   0   0   1\n0\n0.0\n0\nFE\n     1.0     2.0     0.0\n  -100.0     0.0     0.0\n"
                       "0\nPATTERN                         \n0.0\n0.0\n";
    for (int p = 0; p < 2; ++p) {
        dbws += "Rutile\n   2\nP 42/M N M\n";
        dbws += "Ti      1 TI     0.00000 0.00000 0.00000 0.50000 0.12500\n" + std::string(21, ' ') +
                "0.0     0.0     0.0     0.0     0.0\n" + "  0.0020  0.0030  0.0040  0.0000  0.0000  0.0000\n" + six;
        dbws += "O   O            0.30480 0.30480 0.00000 0.60000 0.25000\n" + std::string(21, ' ') +
                "0.0     0.0     0.0     0.0     0.0\n" + six + six;
        dbws += "     0.0     0.0\n     0.0     0.0\n" + six + six + "  4.5937  4.5937  2.9587    90.0    90.0    90.0\n" +
                six + three + three + three + three + three + three + three + three;
    }
    const std::string rietan =
        "  Title\n    0\nENDCON1\n   30\nTi                 0.125             0             0             0             1\n"
        "O                   0.25        0.3048        0.3048             0             1\n"
        "C1  0.5 0.1 0.2 0.3 0.01 0.02 0.03 0 0 0\n"
        "00000\n    1\n  1.0\n        4.5937        4.5937        2.9587   6.12323e-17   6.12323e-17   6.12323e-17\n"
        "  0.0\n   1.000000 1 0   1.000000 2 0   1.000000 3 0\n"
        "   0.000000-1 0   0.000000-2 0   0.000000-3 0\n   1.000000-1 0   1.000000-2 0   1.000000-3 0\n"
        "   0.500000-2 0   0.500000 1 0   0.500000 3 0\n   1.500000-2 0   1.500000 1 0   1.500000 3 0\nENDSYM\n";
    const std::string ortep =
        "Rutile\n  4.59370  4.59370  2.95870  90.0000  90.0000  90.0000\n"
        "    0.00000000  1  0  0    0.00000000  0  1  0    0.00000000  0  0  1\n"
        "    0.00000000 -1  0  0    0.00000000  0 -1  0    0.00000000  0  0 -1\n"
        "1   0.50000000  0 -1  0    0.50000000  1  0  0    0.50000000  0  0  1\n"
        "Ti       0.000000 0.000000 0.000000 0.000000 0.000000\n"
        " 0.500000 0.000000 0.000000 0.000000 0.000000 0.000000        6\n"
        "O        0.000000 0.000000 0.304800 0.304800 0.000000\n"
        "10.010000 0.020000 0.030000 0.000000 0.000000 0.000000        8\n";
    const std::string gsas =
        "CRS1    PNAM  test\nCRS2    PNAM  other\nCRS1   NATOM    2\n"
        "CRS1  ABC     5.000000  5.000000 10.000000    Y    0\nCRS1  ANGLES   90.0000   90.0000  120.0000\n"
        "CRS1  AT  1A  FE        0.000000  0.000000  0.000000  1.000000FE1        1 000\n"
        "CRS1  AT  1B  0.010000  0.020000  0.030000  0.000000  0.000000  0.000000  A  U\n"
        "CRS1  AT  1M    0.000     2.000     0.000\nCRS1  SG SYM  P 63/m\n";
    return {
        {FmtGsas, slurpfile("formats/tests/data/GARNET.EXP")},
        {FmtGsas, gsas},
        {FmtFullprof, slurpfile("formats/tests/data/ce1_CeO2_Fm-3m.pcr")},
        {FmtFullprof, slurpfile("formats/tests/data/hobk_Ho2BaNiO5_Jbt10.pcr")},
        {FmtOrtep, slurpfile("formats/tests/data/xenate_K4XeO6_Pbc21.dat")},
        {FmtOrtep, ortep},
        {FmtRietan, rietan},
        {FmtDbws, dbws},
        {FmtLhpm, dbws},
    };
}

TEST(RietveldReplay, MutatedFilesAndPrefixes) {
    freshstate();
    const int fds = openfds();
    std::mt19937 rng(2501);
    int read = 0, kept = 0, cases = 0;
    auto onecase = [&](const Seed& s, const std::string& text, unsigned seed) {
        std::mt19937 answers(seed);
        ScriptedUi user;
        user.answerer = [&answers](const ScriptedUi::Question& q) {
            bool first = answers() % 3 != 0;
            switch (q.buttons) {
            case Buttons::OkCancel: return Answer::Cancel;  // the DBWS retry
            case Buttons::YesNo: return first ? Answer::Yes : Answer::No;
            default: return first ? Answer::Yes : Answer::Cancel;
            }
        };
        // The phase chooser: now a phase, now Cancel.
        for (int k = 0; k < 2; ++k) user.expect_dialog("CIF_LIST", int(seed % 4));
        const std::string path = writefile("replay.dat", text);
        const Snapshot before;
        std::string imported;
        bool ok = runimport(s.code, path, imported);
        read += ok;
        if (!ok) {
            before.expectsame();
            ++kept;
        }
        checkimported();
        // Counting descriptors costs two directory reads: every 16th case.
        if (++cases % 16 == 0) {
            ASSERT_EQ(openfds(), fds) << "a file was left open";
        }
        ASSERT_FALSE(user.busynow) << "the hourglass was left on";
    };
    const std::vector<Seed> all = seeds();
    for (int c = 0; c < 600; ++c) {
        const Seed& s = all[rng() % all.size()];
        std::string text = mutate(s.text, rng, "\n\r\t ,-+.0123456789()ACRSMBIENDSYMCON1ATx/");
        SCOPED_TRACE("case " + std::to_string(c) + " code " + std::to_string(s.code));
        onecase(s, text, unsigned(rng()));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(read, 100);
    EXPECT_GT(kept, 50);
    for (const Seed& s : all) {
        // Every prefix of the fixtures; of the real files (thousands of bytes)
        // every prefix that ends a line or cuts a line at its end or its start,
        // and every 11th.
        const bool small = s.text.size() < 2500;
        for (std::size_t n = 0; n <= s.text.size(); ++n) {
            const bool atline = n == s.text.size() || s.text[n] == '\n' || s.text[n] == '\r' ||
                                (n > 0 && (s.text[n - 1] == '\n' || s.text[n - 1] == '\r'));
            if (!small && !atline && n % 11 != 0) continue;
            SCOPED_TRACE("prefix " + std::to_string(n) + " code " + std::to_string(s.code));
            onecase(s, s.text.substr(0, n), unsigned(n));
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(openfds(), fds);
}

}  // namespace
