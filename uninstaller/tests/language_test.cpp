// The choice of the interface language.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/language.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

struct LanguageCase {
    std::uint16_t systemLanguage;
    int interfaceLanguage;
    const char* diagnostics;
    int before;
    int block;
    const char* name;  // the test's name in the listing
};

// Failure messages name the case.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class Language : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Language, ChoosesTheBlock) {
    const LanguageCase& c = GetParam();
    FakeMachine machine;
    ResetUninstallerState(urun);
    machine.langId = c.systemLanguage;
    urun.InterfaceLanguage = c.interfaceLanguage;
    urun.UninstallDiagnostics = c.diagnostics;
    urun.LanguageBlock = static_cast<std::int16_t>(c.before);
    ChooseLanguage(urun);
    EXPECT_EQ(urun.LanguageBlock, c.block);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Language,
    ::testing::Values(LanguageCase{0x0409, 0, "", 0, 100, "EnglishUS"},
                      LanguageCase{0x0C04, 0, "", 0, 1000, "ChineseHongKong"},
                      LanguageCase{0x0804, 0, "", 0, 1100, "ChinesePRC"},
                      LanguageCase{0x0415, 400, "", 0, 400, "PolishFileLanguage"}, // Polish: the file's language
                      LanguageCase{0x0415, 0, "", 0, 100, "PolishWithoutOne"},     // Polish without one: English
                      LanguageCase{0x040C, 400, "", 0, 200, "FrenchSystemWins"},   // French: the system wins
                      LanguageCase{0x0419, 0, "", 0, 1200, "Russian"},
                      LanguageCase{0x0411, 900, "lang", 0, 900, "DiagnosticOverride"},
                      LanguageCase{0x0407, -1, "", 300, 300,
                                   "MinusOneKeepsEarlierChoice"}), // -1 keeps the earlier choice
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST(LanguageFallback, ReadsTheLocaleWhenTheSystemCallFails) {
    FakeMachine machine;
    ResetUninstallerState(urun);
    machine.langOk = false;
    ChooseLanguage(urun);
    EXPECT_EQ(urun.LanguageBlock, 100);

    // "0407" read as decimal 407, whose digits read as hexadecimal give German.
    machine.regCreateKey(HKEY_CURRENT_USER_, "Control Panel\\Desktop", RegView::View32);
    RegValue v;
    v.data = "00000407";
    machine.regSetValue(HKEY_CURRENT_USER_, "Control Panel\\Desktop", "ResourceLocale", RegView::View32, v);
    ChooseLanguage(urun);
    EXPECT_EQ(urun.LanguageBlock, 400);
}

TEST(LanguageStrings, EnglishTexts) {
    FakeMachine machine;
    EXPECT_EQ(LanguageString(118),
              "Do NOT delete this program as it is most likely used by one or more programs on your computer "
              "for uninstall functionality.");
    EXPECT_EQ(LanguageString(101), "Uninstall");
    EXPECT_EQ(LanguageString(119), "Please wait...");
    EXPECT_EQ(SubLangId(0x0C04), 3u);
}

}  // namespace
