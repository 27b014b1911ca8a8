// The built findsym program on files, and a replay of damaged inputs: every input
// either gives a log or a message, never a crash and never a log with an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/paths.h"
#include "findsym_support.h"
#include "tools/findsym/findsym.h"

using namespace findsym_test;
namespace fs = std::filesystem;

namespace {

std::string freshdir(const std::string& name) {
    fs::path dir = fs::path(writedir(programfolders())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(Program, WritesTheLogInTheCurrentFolder) {
    std::string dir = freshdir("program-ok");
    RunResult r = runprogram(dir, datafile("diamond.in"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::string log = readfile(dir + "/findsym.log");
    EXPECT_NE(log.find("\nSpace Group 227 Oh^7 Fd-3m\n"), std::string::npos) << log;
    ReadBack rb = readlog(log);
    EXPECT_EQ(rb.atoms.size(), 1u);
}

TEST(Program, BadInputExitsNonZeroAndWritesNothing) {
    for (const auto& entry : fs::directory_iterator(datafile("malformed"))) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string dir = freshdir("program-bad");
        RunResult r = runprogram(dir, entry.path().string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("findsym: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(dir + "/findsym.log"));
    }
}

// Truncations at every line end and seeded random damage (bytes changed, removed,
// inserted; lines doubled or dropped) of the good inputs.
TEST(Program, DamagedInputsGiveALogOrAMessage) {
    std::string dir = freshdir("replay");
    std::string logpath = dir + "/findsym.log";
    std::mt19937 rng(20261214);
    const char noise[] = "0123456789.-+eE \n\rx\t";
    int ok = 0, refused = 0;
    auto replay = [&](const std::string& text) {
        std::string err;
        fs::remove(logpath);
        if (findsym::runfindsym(text, logpath, err)) {
            ++ok;
            ReadBack rb = readlog(readfile(logpath));
            EXPECT_EQ(rb.errors, 0);
            EXPECT_GT(rb.sgnumber, 0);
            EXPECT_FALSE(rb.atoms.empty());
        } else {
            ++refused;
            EXPECT_FALSE(err.empty());
            EXPECT_FALSE(fs::exists(logpath)) << text;
        }
    };
    for (const char* file : {"nacl_c2.in", "diamond.in", "rutile_2x2.in", "iodine.in", "layered_r.in"}) {
        std::string good = readfile(datafile(file));
        for (std::size_t i = 0; i < good.size(); ++i)
            if (good[i] == '\n') replay(good.substr(0, i));
        for (int m = 0; m < 60; ++m) {
            std::string t = good;
            int edits = 1 + int(rng() % 3);
            for (int e = 0; e < edits && !t.empty(); ++e) {
                std::size_t at = rng() % t.size();
                switch (rng() % 5) {
                    case 0: t[at] = noise[rng() % (sizeof noise - 1)]; break;
                    case 1: t.erase(at, 1 + rng() % 4); break;
                    case 2: t.insert(at, 1, noise[rng() % (sizeof noise - 1)]); break;
                    case 3: t[at] = char(rng() % 256); break;
                    default: {
                        std::size_t b = t.rfind('\n', at), end = t.find('\n', at);
                        b = b == std::string::npos ? 0 : b + 1;
                        if (end == std::string::npos) end = t.size();
                        if (rng() % 2) t.insert(b, t.substr(b, end - b) + "\n");
                        else t.erase(b, end - b + 1);
                    }
                }
            }
            replay(t);
        }
    }
    EXPECT_GT(ok, 0);
    EXPECT_GT(refused, 0);
}
