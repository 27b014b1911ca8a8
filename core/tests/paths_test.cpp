#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/helpers.h"
#include "core/paths.h"

namespace fs = std::filesystem;

// progdir is read-only shipped data plus, when writable, the place for the
// program's own files; otherwise those go to the per-user folder.
TEST(Paths, ProgramFilesGoBesideTheProgramOrToTheUserFolder) {
    fs::path root = fs::temp_directory_path() / "tessaro-paths-test";
    fs::remove_all(root);
    fs::create_directories(root / "prog");
    fs::create_directories(root / "user");
    std::ofstream(root / "prog" / "HALL.DAT") << "x";
    std::string forced = writedir();
    char saved[256];
    copytext(saved, progdir);
    copytext(progdir, (root / "prog").string().c_str());

    setwritedir((root / "user").string());
    EXPECT_EQ(progfile("HALL.DAT"), (root / "prog" / "HALL.DAT").string());  // shipped, found
    EXPECT_EQ(progfile("Bonds1.vxd"), (root / "user" / "Bonds1.vxd").string());
    std::ofstream(root / "user" / "HALL.DAT") << "y";  // the user's own copy wins
    EXPECT_EQ(progfile("HALL.DAT"), (root / "user" / "HALL.DAT").string());

    setwritedir("");  // no forced folder: a writable program folder is used
    EXPECT_EQ(writedir(), (root / "prog").string());
    char out[256];
    progpath(out, "SCRPTR");
    EXPECT_EQ(std::string(out), (root / "prog" / "SCRPTR").string());

    copytext(progdir, saved);
    setwritedir(forced);
    fs::remove_all(root);
}

TEST(Paths, ProgdirIsTheFolderOfTheRunningProgram) {
    setprogdir();
    EXPECT_TRUE(fs::exists(fs::path(progdir)));
    EXPECT_TRUE(fs::exists(fs::path(progdir) / "core_tests"));
}
