// The toolkit side of the user interface: message boxes and questions, the
// file dialogs in open and save mode, the dialog registry, and the
// configuration file as the settings archive's store.
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/defs.h"
#include "core/document.h"
#include "core/finish.h"
#include "core/getfname.h"
#include "core/helpers.h"
#include "core/output_state.h"
#include "core/paths.h"
#include "diffraction/settings.h"
#include "shell/appstate.h"
#include "shell/archive.h"
#include "shell/defaults.h"
#include "ui/testing/wxtest.h"
#include "ui/wxui.h"

namespace fs = std::filesystem;

namespace {

// Installs the toolkit interface for one test.
struct Installed {
    WxUserInterface wxui;
    UserInterface* previous = setui(&wxui);
    ~Installed() { setui(previous); }
};

std::string freshdir(const std::string& name) {
    fs::path dir = fs::path(writedir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Sets the path of a file dialog that is not shown, letting the toolkit
// finish taking it over (the chooser takes a new folder in the background).
void setpath(wxFileDialog* d, const std::string& path) {
    d->SetPath(wxString::FromUTF8(path));
    for (int i = 0; i < 200 && d->GetPath().utf8_string() != path; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

void touch(const std::string& path) { std::ofstream(path) << "x\n"; }

}  // namespace

TEST(WxUserInterface, MessagesAndQuestions) {
    Installed in;
    ExpectRun<wxMessageDialog> report([](wxMessageDialog* d) {
        EXPECT_EQ(d->GetMessage(), "Error reading CELL line");
        EXPECT_EQ(d->GetTitle(), "Error");
        EXPECT_TRUE(d->GetMessageDialogStyle() & wxICON_ERROR);
        return wxID_OK;
    });
    ExpectRun<wxMessageDialog> question([](wxMessageDialog* d) {
        EXPECT_EQ(d->GetMessage().utf8_string(), "Save changes to file: caf\xc3\xa9.vxo");
        EXPECT_TRUE(d->GetMessageDialogStyle() & wxCANCEL);
        return wxID_NO;
    });
    ExpectRun<wxMessageDialog> okcancel([](wxMessageDialog*) { return wxID_CANCEL; });
    DialogHook hook;
    hook.AddExpectation(report);
    hook.AddExpectation(question);
    hook.AddExpectation(okcancel);
    msgbox("Error reading CELL line", "Error", MsgIcon::Error);
    EXPECT_EQ(askbox("Save changes to file: caf\xc3\xa9.vxo", "", Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(askbox("Go on?", "", Buttons::OkCancel), Answer::Cancel);
    hook.CheckUnmetExpectations();
}

TEST(WxUserInterface, DialogsRunByKey) {
    Installed in;
    int runs = 0;
    registerdialog("IMPGEN", [&] { return ++runs; });
    EXPECT_EQ(ui().rundialog("IMPGEN"), 1);
    EXPECT_EQ(ui().rundialog("IMPGEN"), 2);
    EXPECT_EQ(ui().rundialog("NOSUCHKEY"), -1);
}

TEST(FileChooser, OpenOffersBothCasesOfTheExtension) {
    Installed in;
    std::string dir = freshdir("open");
    touch(dir + "/README");
    touch(dir + "/REFL.HKL");
    copytext(docstate.datadir, dir.c_str());
    ExpectRun<wxFileDialog> typed([&](wxFileDialog* d) {
        EXPECT_EQ(d->GetMessage(), "Input HKL File");
        EXPECT_EQ(d->GetDirectory().utf8_string(), dir);
        EXPECT_EQ(d->GetWildcard(), "HKL Files (*.hkl)|*.hkl;*.HKL|All files (*.*)|*");
        EXPECT_TRUE(d->GetWindowStyle() & wxFD_OPEN);
        setpath(d, dir + "/REFL.HKL");
        return wxID_OK;
    });
    ExpectRun<wxFileDialog> existing([&](wxFileDialog* d) {  // no extension added
        setpath(d, dir + "/README");
        return wxID_OK;
    });
    ExpectRun<wxFileDialog> cancel([](wxFileDialog*) { return wxID_CANCEL; });
    DialogHook hook;
    hook.AddExpectation(typed);
    hook.AddExpectation(existing);
    hook.AddExpectation(cancel);
    char path[256] = "";
    ASSERT_TRUE(getfname(0, "Input HKL File", "hkl", "HKL Files", path));
    EXPECT_EQ(std::string(path), dir + "/REFL.HKL");
    ASSERT_TRUE(getfname(0, "Input HKL File", "hkl", "HKL Files", path));
    EXPECT_EQ(std::string(path), dir + "/README");
    EXPECT_FALSE(getfname(0, "Input HKL File", "hkl", "HKL Files", path));
    EXPECT_STREQ(path, "");
    hook.CheckUnmetExpectations();
}

TEST(FileChooser, SaveAsksBeforeOverwriting) {
    Installed in;
    std::string dir = freshdir("save \xc3\xa9t\xc3\xa9");
    touch(dir + "/old.ins");
    docstate.savedir = dir;
    ExpectRun<wxFileDialog> first([&](wxFileDialog* d) {
        EXPECT_EQ(d->GetMessage(), "Write a SHELX File");
        EXPECT_EQ(d->GetDirectory().utf8_string(), dir);
        EXPECT_EQ(d->GetFilename(), "untitled.ins");
        EXPECT_EQ(d->GetWildcard(), "SHELX Files (*.ins)|*.ins;*.INS");
        EXPECT_TRUE(d->GetWindowStyle() & wxFD_SAVE);
        setpath(d, dir + "/old");  // the extension is added
        return wxID_OK;
    });
    ExpectRun<wxMessageDialog> keep([&](wxMessageDialog* d) {
        EXPECT_NE(d->GetMessage().utf8_string().find(dir + "/old.ins"), std::string::npos);
        return wxID_NO;
    });
    ExpectRun<wxFileDialog> second([&](wxFileDialog* d) {
        EXPECT_EQ(d->GetFilename(), "old.ins");  // back in the dialog at the same name
        setpath(d, dir + "/new.ins");
        return wxID_OK;
    });
    ExpectRun<wxFileDialog> third([&](wxFileDialog* d) {
        setpath(d, dir + "/old.ins");
        return wxID_OK;
    });
    ExpectRun<wxMessageDialog> replace([](wxMessageDialog*) { return wxID_YES; });
    ExpectRun<wxFileDialog> cancel([](wxFileDialog*) { return wxID_CANCEL; });
    DialogHook hook;
    hook.AddExpectation(first);
    hook.AddExpectation(keep);
    hook.AddExpectation(second);
    hook.AddExpectation(third);
    hook.AddExpectation(replace);
    hook.AddExpectation(cancel);
    char path[256] = "";
    ASSERT_TRUE(getfname(1, "Write a SHELX File", "ins", "SHELX Files", path));
    EXPECT_EQ(std::string(path), dir + "/new.ins");
    ASSERT_TRUE(getfname(1, "Write a SHELX File", "ins", "SHELX Files", path));
    EXPECT_EQ(std::string(path), dir + "/old.ins");
    EXPECT_FALSE(getfname(1, "Write a SHELX File", "ins", "SHELX Files", path));
    EXPECT_EQ(std::string(path), dir + "/old.ins");
    hook.CheckUnmetExpectations();
}

TEST(ConfigStore, ConfigurationFileKeepsEveryArchiveValue) {
    initdefs();
    setdefaults();
    globs = AppGlobals{};
    copytext(docstate.datadir, "/data/caf\xc3\xa9 folder/$TESSARO_DIR");
    // Values are read as written, not with environment variables put in.
    setenv("TESSARO_DIR", "elsewhere", 1);
    setenv("H", "expanded", 1);
    copytext(textfont.face, " Leading Blank");
    copytext(psfontname, "");
    nshxcmds = 70;
    for (int i = 67; i < 70; ++i) copytext(shxcmds[i], "NEW");
    MemoryStore expected;
    ASSERT_TRUE(wrcfgscrptr(expected));

    std::string file = writedir() + "/tessaro.ini";
    std::remove(file.c_str());
    {
        wxFileConfig config("TESSARO", wxString(), wxString::FromUTF8(file), wxString(),
                            wxCONFIG_USE_LOCAL_FILE);
        WxConfigStore store(&config);
        ASSERT_TRUE(wrcfgscrptr(store));
        ASSERT_TRUE(config.Flush());
    }
    wxFileInputStream in(wxString::FromUTF8(file));
    ASSERT_TRUE(in.IsOk());
    wxFileConfig reread(in);
    WxConfigStore store(&reread);
    for (const auto& [key, value] : expected.values) {
        std::string got;
        ASSERT_TRUE(store.read(key, got)) << key;
        EXPECT_EQ(got, value) << key;
    }
    std::string missing;
    EXPECT_FALSE(store.read("scrptr/line29", missing));
    nshxcmds = 0;
    copytext(textfont.face, "x");
    ASSERT_TRUE(rdcfgscrptr(store));
    EXPECT_EQ(nshxcmds, 70);
    EXPECT_STREQ(textfont.face, " Leading Blank");
    EXPECT_STREQ(docstate.datadir, "/data/caf\xc3\xa9 folder/$TESSARO_DIR");
    EXPECT_STREQ(shxcmds[66], "$H");
    unsetenv("TESSARO_DIR");
    unsetenv("H");
}
