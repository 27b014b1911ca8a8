// Where the viewer's socket lives: a private folder of the user, never a shared one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "core/testing/scratch_env.h"
#include "helpsocket.h"

namespace fs = std::filesystem;

namespace {

class SocketRule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(root.empty()); }

    std::string folder(const std::string& name, mode_t mode) {
        std::string p = root + "/" + name;
        EXPECT_EQ(mkdir(p.c_str(), mode), 0);
        chmod(p.c_str(), mode);
        return p;
    }

    static mode_t modeof(const std::string& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }

    ScratchEnv env{{"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}, "helpsock"};
    const std::string& root = env.root;
};

TEST_F(SocketRule, UsesAPrivateRuntimeFolder) {
    std::string run = folder("run", 0700);
    setenv("XDG_RUNTIME_DIR", (run + "/").c_str(), 1);
    EXPECT_EQ(helpsocketpath("TESSARO"), run + "/TESSARO-helpview");
    EXPECT_TRUE(helpsocketsafe(helpsocketpath("TESSARO")));
}

TEST_F(SocketRule, FallsBackToAPrivateCacheFolderItMakes) {
    std::string cache = root + "/cache";  // missing: it is made
    struct Case {
        const char* what;
        std::string runtime;
    } cases[] = {
        {"unset", ""},
        {"open to others", folder("open", 0777)},
        {"group may enter", folder("group", 0750)},
        {"holds a blank", folder("with blank", 0700)},
        {"relative", "relative/run"},
    };
    for (const Case& c : cases) {
        if (c.runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
        else setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        EXPECT_EQ(helpsocketpath("TESSARO"), cache + "/tessaro/TESSARO-helpview") << c.what;
        EXPECT_EQ(modeof(cache + "/tessaro"), 0700u) << c.what;
    }
    // Without XDG_CACHE_HOME the cache is under the home folder.
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(helpsocketpath("TESSARO"), root + "/.cache/tessaro/TESSARO-helpview");
}

TEST_F(SocketRule, ACacheFolderOthersMayEnterIsNotUsed) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string cache = folder("cache", 0700);
    std::string shared = folder("cache/tessaro", 0777);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string path = helpsocketpath("TESSARO");
    EXPECT_EQ(path.rfind(shared, 0), std::string::npos) << path;
    // The last resort is the user's own folder in the temporary folder.
    std::string own = "/tmp/tessaro-" + std::to_string(geteuid());
    EXPECT_EQ(path, own + "/TESSARO-helpview");
    EXPECT_TRUE(helpsocketsafe(path));
}

TEST_F(SocketRule, NamesTheSocketAfterTheProgram) {
    EXPECT_EQ(helpsocketname("TESSARO"), "TESSARO-helpview");
    EXPECT_EQ(helpsocketname("MY APP"), "MY_APP-helpview");
    EXPECT_EQ(helpsocketname("a/b"), "a_b-helpview");
}

TEST_F(SocketRule, ViewerAcceptsOnlyPathsInPrivateFolders) {
    std::string priv = folder("priv", 0700);
    std::string open = folder("open", 0777);
    std::string link = root + "/link";
    ASSERT_EQ(symlink(priv.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        bool safe;
    } cases[] = {
        {priv + "/TESSARO-helpview", true},
        {open + "/TESSARO-helpview", false},
        {link + "/TESSARO-helpview", false},
        {"/tmp/TESSARO-helpview", false},
        {"TESSARO-helpview", false},
        {priv + "/TESSARO helpview", false},
        {priv + "/" + std::string(120, 'x'), false},
        {priv + "/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(helpsocketsafe(c.path), c.safe) << c.path;
}

}  // namespace
