// The command-line switch parser.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/start.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

// One table row: the raw command line handed to the parser, the settings-file path it must leave
// behind, the expected silent and no-registry modes, and the name gtest lists the row under.
struct SwitchCase {
    const char* commandLine;
    const char* path;
    bool silent;
    bool noRegistry;
    const char* name;  // the test's name in the listing
};

// Failure messages name the case.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchParser : public ::testing::TestWithParam<SwitchCase> {
protected:
    // urun is shared by every test, so it is reset first; without this a mode set by an earlier
    // row would still read true in the next one.
    void SetUp() override { ResetUninstallerState(urun); }
};

TEST_P(SwitchParser, CutsThePathAndSetsTheModes) {
    const SwitchCase& c = GetParam();
    urun.UninstallCommandLine = c.commandLine;
    // ParseSwitches reads only UninstallCommandLine and writes the cut path and the modes into
    // UninstQuestion, so the three checks below cover its whole result.
    ParseSwitches(urun);
    EXPECT_EQ(urun.UninstQuestion.UninstallSettingsFile, c.path);
    EXPECT_EQ(urun.UninstQuestion.AutoUninstallMode, c.silent);
    EXPECT_EQ(urun.UninstQuestion.NOREGISTRYPROCESS, c.noRegistry);
}

// The path is cut at the switch the parser looks for first, so a switch it checks later stays in
// the path. Matching ignores case, /PP and /HELP are cut without setting a mode, and quotes come
// off only when exactly one pair wraps the path: "MoreThanOnePair" and "UnclosedQuote" keep
// theirs.
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchParser,
    ::testing::Values(
        SwitchCase{"C:\\App\\qvlun.dat /AUTO /NR", "C:\\App\\qvlun.dat", true, true, "AutoAndNoRegistry"},
        // "/NR" has priority over "/LOG": the path keeps " /LOG".
        SwitchCase{"C:\\App\\qvlun.dat /LOG /NR", "C:\\App\\qvlun.dat /LOG", false, true, "NoRegistryBeforeLog"},
        // "/QUIET" has priority over "/SILENT".
        SwitchCase{"C:\\App\\qvlun.dat /SILENT /QUIET", "C:\\App\\qvlun.dat /SILENT", true, false, "QuietBeforeSilent"},
        SwitchCase{"c:\\my app\\qvlun.dat /silent", "c:\\my app\\qvlun.dat", true, false, "LowerCaseSilent"},
        SwitchCase{"C:\\App\\qvlun.dat /PP", "C:\\App\\qvlun.dat", false, false, "RelaunchSwitchPP"},
        SwitchCase{"C:\\App\\qvlun.dat /HELP", "C:\\App\\qvlun.dat", false, false, "HelpSwitch"},
        SwitchCase{"/?", "", false, false, "QuestionMarkOnly"},
        SwitchCase{"  C:\\App\\qvlun.dat  ", "C:\\App\\qvlun.dat", false, false, "BlanksAroundPath"},
        // One pair of double quotes around the path only wraps it.
        SwitchCase{"\"C:\\Program Files\\Acme\\qvlun.dat\" /SILENT", "C:\\Program Files\\Acme\\qvlun.dat", true, false,
                   "QuotedPath"},
        SwitchCase{"\"C:\\Program Files\\Acme\\qvlun.dat\"", "C:\\Program Files\\Acme\\qvlun.dat", false, false,
                   "QuotedPathAlone"},
        SwitchCase{"\"C:\\A\"B\\qvlun.dat\" /AUTO", "\"C:\\A\"B\\qvlun.dat\"", true, false, "MoreThanOnePair"},
        SwitchCase{"\"C:\\App\\qvlun.dat /AUTO", "\"C:\\App\\qvlun.dat", true, false, "UnclosedQuote"},
        SwitchCase{"\"\" /AUTO", "", true, false, "EmptyQuotes"},
        // A switch inside the path counts too.
        SwitchCase{"C:\\NRx\\/NRqvlun.dat", "C:\\NRx\\", false, true, "SwitchInsidePath"}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// All listed switches at once each set their own member. /LOG sets ProcessLogSwitch on urun itself
// rather than in UninstQuestion, and with no /NR NOREGISTRYPROCESS stays false.
TEST(SwitchParserFlags, EachSwitchSetsItsMember) {
    ResetUninstallerState(urun);
    urun.UninstallCommandLine = "x.dat /SILENT /NS /PR /RB1 /RB2 /LOG";
    ParseSwitches(urun);
    EXPECT_TRUE(urun.UninstQuestion.NOSYSRESTMODE);
    EXPECT_TRUE(urun.UninstQuestion.PROMPTREMAINING);
    EXPECT_TRUE(urun.UninstQuestion.AUTOFORCEREBOOTONE);
    EXPECT_TRUE(urun.UninstQuestion.AUTOFORCEREBOOTTWO);
    EXPECT_FALSE(urun.UninstQuestion.NOREGISTRYPROCESS);
    EXPECT_TRUE(urun.ProcessLogSwitch);
}

}  // namespace
