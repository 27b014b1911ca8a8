#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/testing/scratch_env.h"
#include "core/testing/scripted_ui.h"
#include "core/textutil.h"  // copytext

namespace fs = std::filesystem;

// progdir is read-only shipped data plus, when writable, the place for the
// program's own files; otherwise those go to the per-user folder.
TEST(Paths, ProgramFilesGoBesideTheProgramOrToTheUserFolder) {
    std::string tmpl = (fs::temp_directory_path() / "tessaro-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path root = tmpl;
    fs::create_directories(root / "prog");
    fs::create_directories(root / "user");
    std::ofstream(root / "prog" / "HALL.DAT") << "x";
    std::string forced = writedir(programfolders());
    char saved[256];
    copytext(saved, progdir);
    copytext(progdir, (root / "prog").string().c_str());

    setwritedir((root / "user").string());
    EXPECT_EQ(progfile(programfolders(), "HALL.DAT"), (root / "prog" / "HALL.DAT").string());  // shipped, found
    EXPECT_EQ(progfile(programfolders(), "Bonds1.vxd"), (root / "user" / "Bonds1.vxd").string());
    std::ofstream(root / "user" / "HALL.DAT") << "y";  // the user's own copy wins
    EXPECT_EQ(progfile(programfolders(), "HALL.DAT"), (root / "user" / "HALL.DAT").string());
    // A listing left beside the program is never the one the program writes.
    std::ofstream(root / "prog" / "Powder1.vxd") << "old";
    EXPECT_EQ(ownfile(programfolders(), "Powder1.vxd"), (root / "user" / "Powder1.vxd").string());

    setwritedir("");  // no forced folder: a writable program folder is used
    EXPECT_EQ(writedir(programfolders()), (root / "prog").string());
    char out[256];
    progpath(programfolders(), out, "SCRPTR");
    EXPECT_EQ(std::string(out), (root / "prog" / "SCRPTR").string());

    copytext(progdir, saved);
    setwritedir(forced);
    fs::remove_all(root);
}

// A write folder that another user made (or could change, or that is a link)
// beside the program must never be used: its files could be links placed there
// by someone else. Without a home the folder lies in the temporary folder.
class FallbackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        setenv("TMPDIR", root.c_str(), 1);
        mine = root + "/tessaro-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    static mode_t modeof(const std::string& p) {
        struct stat st {};
        lstat(p.c_str(), &st);
        return st.st_mode & 0777;
    }

    ScratchEnv env{{"XDG_DATA_HOME", "HOME", "TMPDIR"}, "tessaro-fallback"};
    const std::string& root = env.root;
    std::string mine;
};

TEST_F(FallbackFolder, MadePrivateWhenMissing) {
    ScriptedUi user;
    EXPECT_EQ(fallbackdir(), mine);
    EXPECT_EQ(modeof(mine), 0700u);
    EXPECT_EQ(fallbackdir(), mine) << "taken again once made";

    setenv("HOME", (root + "/home").c_str(), 1);
    EXPECT_EQ(fallbackdir(), root + "/home/.local/share/tessaro");
    setenv("XDG_DATA_HOME", (root + "/data/").c_str(), 1);
    EXPECT_EQ(fallbackdir(), root + "/data/tessaro");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(fallbackdir(), root + "/home/.local/share/tessaro");
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(FallbackFolder, RefusedWhenNotTheUsersOwn) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&, const std::string&)> make;  // false: cannot be made here
    } cases[] = {
        {"owned by another user",
         [](const std::string& dir, const std::string&) {
             // Only the superuser can give a folder away; the test runs as root
             // in the build, and another user cannot be faked otherwise.
             return mkdir(dir.c_str(), 0700) == 0 && chown(dir.c_str(), 65534, 65534) == 0;
         }},
        {"a link to a private folder of the user",
         [](const std::string& dir, const std::string& root) {
             std::string target = root + "/elsewhere";
             return mkdir(target.c_str(), 0700) == 0 && symlink(target.c_str(), dir.c_str()) == 0;
         }},
        {"writable by everyone",
         [](const std::string& dir, const std::string&) {
             return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0777) == 0;
         }},
        {"writable by the group",
         [](const std::string& dir, const std::string&) {
             return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0770) == 0;
         }},
        {"a file", [](const std::string& dir, const std::string&) { return bool(std::ofstream(dir) << "x"); }},
    };
    std::string forced = writedir(programfolders());
    char saved[256];
    copytext(saved, progdir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(mine, ec);
        fs::remove_all(root + "/elsewhere", ec);
        if (!c.make(mine, root)) {
            ASSERT_NE(geteuid(), 0u) << "the superuser can make every case";
            continue;
        }
        ScriptedUi user;
        EXPECT_EQ(fallbackdir(), "");
        EXPECT_TRUE(user.said("Folder " + mine + " is not a private folder of this user - files are not written there",
                              "Message"));
        // Files the program writes then have no place, rather than one there;
        // shipped data is still found in the program folder.
        setwritedir("");
        std::string prog = root + "/no-program-folder";  // cannot be written, even by root
        copytext(progdir, prog.c_str());
        EXPECT_EQ(ownfile(programfolders(), "SCRPTR"), "");
        EXPECT_EQ(progfile(programfolders(), "HALL.DAT"), prog + "/HALL.DAT");
        copytext(progdir, saved);
        setwritedir(forced);
        EXPECT_EQ(fallbackdir(), "");
        EXPECT_EQ(user.messages.size(), 1u) << "said once while refused";
        // Mended, it is taken again without a word.
        fs::remove_all(mine, ec);
        EXPECT_EQ(fallbackdir(), mine);
        EXPECT_EQ(user.messages.size(), 1u);
    }
}

// A file opened without following links refuses a link in the last place,
// whichever way it is opened, and leaves the link's target alone.
TEST_F(FallbackFolder, FilesThereAreNotOpenedThroughLinks) {
    std::string target = root + "/target", link = root + "/link";
    std::ofstream(target) << "keep";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (const char* mode : {"r", "w", "a", "wb"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(fopennofollow(link, mode), nullptr);
        EXPECT_EQ(errno, ELOOP);
    }
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep");

    std::string plain = root + "/plain";
    std::FILE* f = fopennofollow(plain, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(modeof(plain), 0600u);
    f = fopennofollow(plain, "r");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(buf, "new\n");
}

TEST(Paths, ProgdirIsTheFolderOfTheRunningProgram) {
    setprogdir();
    EXPECT_TRUE(fs::exists(fs::path(progdir)));
    EXPECT_TRUE(fs::exists(fs::path(progdir) / "core_tests"));
}
