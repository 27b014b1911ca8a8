// The configuration file as the settings archive's store: every value comes
// back as written.
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "core/appstate.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/import_options.h"   // shxcmds
#include "core/paths.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "core/ui.h"
#include "diffraction/settings.h"  // psfontname
#include "shell/archive.h"
#include "shell/defaults.h"
#include "shell/gui/app.h"  // saveconfigfile
#include "shell/gui/configstore.h"
#include "ui/testing/wxtest.h"
#include "core/textutil.h"  // copytext

TEST(ConfigStore, ConfigurationFileKeepsEveryArchiveValue) {
    initdefs();
    textfont = textfontdefaults();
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

    std::string file = writedir(programfolders()) + "/tessaro.ini";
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

// The configuration file is replaced whole or not at all; a link to it stays
// a link and the file it points to gets the settings.
TEST(ConfigStore, ConfigurationFileIsReplacedWhole) {
    const std::string dir = writedir(programfolders()) + "/hostile-config";
    std::filesystem::create_directories(dir);
    wxFileConfig config("TESSARO", wxString(), wxString(), wxString(), wxCONFIG_USE_LOCAL_FILE);
    for (int i = 0; i < 40; ++i) config.Write(wxString::Format("scrptr/line%02d", i), "a setting of some length");
    HostileSave s;
    s.target = dir + "/TESSARO.conf";
    s.save = [&](ScriptedUi&) {
        if (!saveconfigfile(config, s.target)) msgbox("not saved", "Message");
    };
    s.openfailed = s.writefailed = "not saved";
    s.limit = 300;
    expecthostilesafe(s);

    std::filesystem::create_symlink(dir + "/real.conf", dir + "/link.conf");
    ASSERT_TRUE(saveconfigfile(config, dir + "/link.conf"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.conf"));
    wxFileInputStream in(wxString::FromUTF8(dir + "/real.conf"));
    ASSERT_TRUE(in.IsOk());
    wxFileConfig reread(in);
    EXPECT_EQ(reread.Read("scrptr/line39", ""), "a setting of some length");
    std::filesystem::remove_all(dir);
}
