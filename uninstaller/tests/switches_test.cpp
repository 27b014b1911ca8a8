// The command-line switch parser.
#include <gtest/gtest.h>

#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/start.h"
#include "uninstaller/state.h"

using namespace unin;

namespace {

struct SwitchCase {
    const char* commandLine;
    const char* path;
    bool silent;
    bool noRegistry;
};

class SwitchParser : public ::testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override { ResetUninstallerState(); }
};

TEST_P(SwitchParser, CutsThePathAndSetsTheModes) {
    const SwitchCase& c = GetParam();
    UninstallCommandLine = c.commandLine;
    ParseSwitches();
    EXPECT_EQ(UninstQuestion.UninstallSettingsFile, c.path);
    EXPECT_EQ(UninstQuestion.AutoUninstallMode, c.silent);
    EXPECT_EQ(UninstQuestion.NOREGISTRYPROCESS, c.noRegistry);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchParser,
    ::testing::Values(
        SwitchCase{"C:\\App\\qvlun.dat /AUTO /NR", "C:\\App\\qvlun.dat", true, true},
        // "/NR" has priority over "/LOG": the path keeps " /LOG".
        SwitchCase{"C:\\App\\qvlun.dat /LOG /NR", "C:\\App\\qvlun.dat /LOG", false, true},
        // "/QUIET" has priority over "/SILENT".
        SwitchCase{"C:\\App\\qvlun.dat /SILENT /QUIET", "C:\\App\\qvlun.dat /SILENT", true, false},
        SwitchCase{"c:\\my app\\qvlun.dat /silent", "c:\\my app\\qvlun.dat", true, false},
        SwitchCase{"C:\\App\\qvlun.dat /PP", "C:\\App\\qvlun.dat", false, false},
        SwitchCase{"C:\\App\\qvlun.dat /HELP", "C:\\App\\qvlun.dat", false, false},
        SwitchCase{"/?", "", false, false},
        SwitchCase{"  C:\\App\\qvlun.dat  ", "C:\\App\\qvlun.dat", false, false},
        // A switch inside the path counts too.
        SwitchCase{"C:\\NRx\\/NRqvlun.dat", "C:\\NRx\\", false, true}));

TEST(SwitchParserFlags, EachSwitchSetsItsMember) {
    ResetUninstallerState();
    UninstallCommandLine = "x.dat /SILENT /NS /PR /RB1 /RB2 /LOG";
    ParseSwitches();
    EXPECT_TRUE(UninstQuestion.NOSYSRESTMODE);
    EXPECT_TRUE(UninstQuestion.PROMPTREMAINING);
    EXPECT_TRUE(UninstQuestion.AUTOFORCEREBOOTONE);
    EXPECT_TRUE(UninstQuestion.AUTOFORCEREBOOTTWO);
    EXPECT_FALSE(UninstQuestion.NOREGISTRYPROCESS);
    EXPECT_TRUE(ProcessLogSwitch);
}

}  // namespace
