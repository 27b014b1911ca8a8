#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/document.h"
#include "core/getfname.h"
#include "core/paths.h"
#include "core/testing/scripted_ui.h"
#include "core/textutil.h"  // copytext

namespace {

// A user who answers the file dialog by running `pick`.
class ChooserUi final : public UserInterface {
public:
    explicit ChooserUi(std::function<bool(const FileRequest&, std::string&)> pick)
        : pick_(std::move(pick)), previous_(setui(this)) {}
    ~ChooserUi() override { setui(previous_); }
    void message(const std::string& text, const std::string& caption, MsgIcon) override {
        messages.push_back(caption + ": " + text);
    }
    Answer ask(const std::string&, const std::string&, Buttons, MsgIcon) override {
        return Answer::Cancel;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest& req, std::string& path) override {
        last = req;
        return pick_(req, path);
    }
    int rundialog(const std::string&) override { return -1; }

    FileRequest last;
    std::vector<std::string> messages;

private:
    std::function<bool(const FileRequest&, std::string&)> pick_;
    UserInterface* previous_;
};

}  // namespace

TEST(Getfname, OpenFallsBackToSamplesWhenDataFolderIsGone) {
    ScriptedUi user;
    copytext(docstate.datadir, "/no/such/folder/anywhere");
    docstate.savedir = "/elsewhere";
    user.expect_file("/tmp/a.cif");
    char path[256] = "old";
    ASSERT_TRUE(getfname(docstate, 0, "Import CIF File", "cif", "CIF files", path));
    EXPECT_STREQ(path, "/tmp/a.cif");
    std::string samples = std::string(progdir) + "/samples";
    EXPECT_EQ(std::string(docstate.datadir), samples);
    EXPECT_EQ(docstate.savedir, samples);
    ASSERT_EQ(user.filerequests.size(), 1u);
    const FileRequest& r = user.filerequests[0];
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.startdir, samples);
    EXPECT_EQ(r.title, "Import CIF File");
    EXPECT_EQ(r.ext, "cif");
    EXPECT_EQ(r.typname, "CIF files");
}

TEST(Getfname, ExistingDataFolderIsUsed) {
    ScriptedUi user;
    std::string dir = writedir(programfolders());
    copytext(docstate.datadir, dir.c_str());
    user.expect_file("");
    char path[256] = "old";
    EXPECT_FALSE(getfname(docstate, 0, "Input HKL File", "hkl", "HKL Files", path));
    EXPECT_STREQ(path, "");  // a cancelled open leaves the buffer empty
    EXPECT_EQ(user.filerequests[0].startdir, dir);
    EXPECT_STREQ(docstate.datadir, dir.c_str());
}

TEST(Getfname, SaveStartsInSaveFolderWithDefaultName) {
    ScriptedUi user;
    docstate.savedir = "/home/me/out";
    user.expect_file("");
    char path[256] = "keep me";
    EXPECT_FALSE(getfname(docstate, 1, "Write a SHELX File", "ins", "SHELX Files", path));
    EXPECT_STREQ(path, "keep me");  // a cancelled save leaves the buffer as it was
    const FileRequest& r = user.filerequests[0];
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.startdir, "/home/me/out");
    EXPECT_EQ(r.deffile, "untitled.ins");
}

TEST(Getfname, PathThatDoesNotFitIsRefused) {
    std::string longpath = "/" + std::string(300, 'p') + ".cif";
    ChooserUi user([&](const FileRequest&, std::string& path) {
        path = longpath;
        return true;
    });
    char path[256] = "keep me";
    EXPECT_FALSE(getfname(docstate, 1, "Write a CIF File", "cif", "CIF Files", path));
    EXPECT_STREQ(path, "keep me");
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find(longpath), std::string::npos);

    std::string fits = "/" + std::string(250, 'p') + ".cif";  // 255 characters
    longpath = fits;
    EXPECT_TRUE(getfname(docstate, 1, "Write a CIF File", "cif", "CIF Files", path));
    EXPECT_EQ(std::string(path), fits);
}
