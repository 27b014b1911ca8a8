#include "importfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <unistd.h>

#include "core/defs.h"
#include "core/helpers.h"
#include "core/xtal.h"
#include "core/finish.h"  // symsrc, typsrc
#include "shell/defaults.h"

const char kQuartz[] =
    "TITLE  Quartz, low\n"
    "CELL 4.9134 4.9134 5.4052 90 90 120\n"
    "SPGP P 32 2 1\n"
    "SI1 0.4697 0 0.66667\n"
    "O1 0.4135 0.2669 0.1191\n";

namespace {
std::filesystem::path folder() {
    static std::filesystem::path dir = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("tessaro-formats-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}
}  // namespace

void freshstate() {
    initdefs();
    setdefaults();
    std::memset(title, 0, sizeof title);
    symsrc = 0;
    typsrc = 0;
}

std::string writefile(const std::string& name, const std::string& text) {
    std::filesystem::path p = folder() / name;
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
}

std::string missingfile() { return (folder() / "no-such-file.inp").string(); }

int openfds() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
