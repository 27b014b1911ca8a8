// The configuration file as the settings archive's store: every value comes
// back as written.
#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/appstate.h"
#include "core/defs.h"
#include "core/document.h"
#include "core/finish.h"   // shxcmds
#include "core/helpers.h"
#include "core/paths.h"
#include "diffraction/settings.h"  // psfontname
#include "shell/archive.h"
#include "shell/defaults.h"
#include "shell/gui/configstore.h"
#include "ui/testing/wxtest.h"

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
