// Entry point of every test program: the program-wide tables are filled as at
// start-up, and files the program writes beside itself go to a fresh temporary
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/defs.h"
#include "core/paths.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    initdefs();
    setprogdir();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaro-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) setwritedir(dir);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
