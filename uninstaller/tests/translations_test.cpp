// The string table's twelve blocks and the font choice of the windows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/language.h"
#include "uninstaller/run.h"
#include "uninstaller/tests/test_run.h"

using namespace unin;

namespace {

std::map<int, std::string> table() {
    std::ifstream f(std::string(TESSARO_SOURCE_DIR) + "/uninstaller/resources/strings.txt", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return ParseStringTable(s.str());
}

bool hasLowerCase(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') return true;
        // Cyrillic small letters U+0430..U+044F: D0 B0..D0 BF, D1 80..D1 8F.
        if (c == 0xD0 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xB0) return true;
        if (c == 0xD1 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x8F) return true;
    }
    return false;
}

TEST(StringTable, EveryBlockHoldsItsNineteenTexts) {
    auto t = table();
    EXPECT_EQ(t.size(), 228u);
    for (int block = 100; block <= 1200; block += 100) {
        SCOPED_TRACE(block);
        for (int k = 1; k <= 19; ++k) {
            ASSERT_EQ(t.count(block + k), 1u) << k;
            const std::string& s = t[block + k];
            EXPECT_FALSE(s.empty());
            EXPECT_NE(s.front(), ' ');
            EXPECT_NE(s.back(), ' ');
        }
        EXPECT_EQ(t[block + 19].substr(t[block + 19].size() - 3), "...");
        // Buttons stay short.
        for (int k : {3, 4, 7}) EXPECT_LE(CharacterCount(t[block + k]), 12u) << k;
        if (block == 100) continue;
        // The leftover question names the button as it is labelled.
        EXPECT_NE(t[block + 13].find(t[block + 14]), std::string::npos);
        // Every text is the block's own, not the English one (OK may stay).
        for (int k = 1; k <= 19; ++k)
            if (k != 7 && !(k == 4 && (block == 300 || block == 500))) {
                EXPECT_NE(t[block + k], t[100 + k]) << k;
            }
    }
}

TEST(StringTable, EmphasisOfTheRestoreWarningIsKept) {
    auto t = table();
    for (int block : {100, 200, 300, 400, 500, 600, 700, 1200}) {
        SCOPED_TRACE(block);
        EXPECT_FALSE(hasLowerCase(t[block + 12]));
        if (block == 1200) {
            EXPECT_NE(t[block + 10].find("\xD0\x9D\xD0\x95 \xD0\x92\xD0\x9E\xD0\xA1"), std::string::npos); // "НЕ ВОС"
            continue;
        }
        // A run of capitals in the recommendation.
        const std::string& s = t[block + 10];
        std::size_t run = 0, longest = 0;
        for (unsigned char c : s) {
            bool capital = (c >= 'A' && c <= 'Z') || c == ' ' || c >= 0x80;
            run = capital ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, 14u);
    }
}

TEST(StringTable, RussianCompletionTextAndKoreanGlosses) {
    auto t = table();
    const std::string& s = t[1206];
    std::size_t dots = s.find(" ... ");
    ASSERT_NE(dots, std::string::npos);
    EXPECT_GT(dots, 0u);
    EXPECT_EQ(s.find("...", dots + 3), std::string::npos);
    for (int n = 909; n <= 915; ++n) {
        const std::string& k = t[n];
        std::size_t open = k.rfind(" (");
        ASSERT_NE(open, std::string::npos) << n;
        EXPECT_EQ(k.back(), ')') << n;
        for (std::size_t i = open; i < k.size(); ++i) EXPECT_LT(static_cast<unsigned char>(k[i]), 0x80) << n;
    }
    EXPECT_EQ(t[916].find('('), std::string::npos);
}

TEST(StringTable, TextsComeFromTheProgramsStrings) {
    FakeMachine machine;
    ResetUninstallerState(urun);
    EXPECT_EQ(LanguageString(201), "D\xC3\xA9sinstaller");
    EXPECT_EQ(LanguageString(118),
              "Do NOT delete this program as it is most likely used by one or more programs on your computer for "
              "uninstall functionality.");
    // A number the table lacks: the English text of its k.
    EXPECT_EQ(LanguageString(1301), "Uninstall");
}

// ---- fonts ----

struct FontCase {
    const char* what;
    int major, minor;
    bool clearType, strong;
    const char* name;
    const char* diagnostics;
    std::vector<std::string> installed;
    const char* face;
};

const std::vector<std::string> All{"Arial", "MS Sans Serif", "Segoe UI", "Segoe UI Semibold"};

class FormFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(FormFont, ChoosesTheFaceAndItsFallback) {
    const FontCase& c = GetParam();
    FakeMachine machine;
    ResetUninstallerState(urun);
    machine.installedFonts = c.installed;
    machine.substituteFace = "DejaVu Sans";
    urun.OsMajor = c.major;
    urun.OsMinor = c.minor;
    urun.ClearTypeOn = c.clearType;
    urun.UninstallDiagnostics = c.diagnostics;
    ControlFont font;
    font.charset = 204;
    font.size = 11.25;
    SetFormFont(urun, font, 10, c.strong, c.name);
    EXPECT_EQ(font.face, c.face);
    EXPECT_EQ(font.size, 10);
    EXPECT_EQ(font.charset, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormFont,
    ::testing::Values(
        FontCase{"XP", 5, 1, true, true, "", "", All, "ARIAL"},
        FontCase{"7 without ClearType", 6, 1, false, true, "", "", All, "ARIAL"},
        FontCase{"Vista", 6, 0, true, true, "", "", All, "Segoe UI"},
        FontCase{"7 strong", 6, 1, true, true, "", "", All, "Segoe UI Semibold"},
        FontCase{"7 plain", 6, 1, true, false, "", "", All, "Segoe UI"},
        FontCase{"10 strong", 10, 0, true, true, "", "", All, "Segoe UI Semibold"},
        FontCase{"no semibold", 6, 1, true, true, "", "", {"Arial", "Segoe UI"}, "Segoe UI"},
        FontCase{"no Segoe UI at all", 6, 1, true, true, "", "", {"Arial"}, "ARIAL"},
        FontCase{"plain without Segoe UI", 6, 1, true, false, "", "", {"Arial"}, "ARIAL"},
        FontCase{"XP without Arial", 5, 1, false, false, "", "", {"MS Sans Serif"}, "MS SANS SERIF"},
        FontCase{"FONTXP", 6, 1, true, true, "", "FONTXP", All, "ARIAL"},
        FontCase{"FONTVISTA on XP", 5, 1, false, true, "", "fontvista", All, "Segoe UI"},
        FontCase{"FONTVISTA missing face", 5, 1, false, true, "", "FONTVISTA", {"Arial"}, "MS SANS SERIF"},
        FontCase{"FONT7 strong on XP", 5, 1, false, true, "", "FONT7", All, "Segoe UI Semibold"},
        FontCase{"FONT7 wins over FONTXP", 6, 1, true, false, "", "FONTXP FONT7", All, "Segoe UI"},
        FontCase{"named face", 6, 1, true, false, "Tahoma", "", All, "ARIAL"},
        FontCase{"named Arial missing", 6, 1, true, false, "Arial", "", {"MS Sans Serif"}, "MS SANS SERIF"}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return "Case" + std::to_string(info.index); });

TEST(AsianFont, FacesCharsetsAndSizesByBlock) {
    FakeMachine machine;
    ResetUninstallerState(urun);
    struct Case {
        int block, charset;
        const char* face;
        double size;
    } cases[] = {
        {800, 128, "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 12},
        {900, 129, "\xEA\xB5\xB4\xEB\xA6\xBC", 12},
        {1000, 136, "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", 12},
        {1100, 134, "\xE5\xAE\x8B\xE4\xBD\x93", 12},
        {1200, 204, "Segoe UI", 9.75},
        {400, 1, "Segoe UI", 9.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        urun.LanguageBlock = static_cast<std::int16_t>(c.block);
        ControlFont font;
        font.face = "Segoe UI";
        font.charset = 0;
        EXPECT_TRUE(SetAsianFont(urun, font, 12, true));
        EXPECT_EQ(font.charset, c.charset);
        EXPECT_EQ(font.face, c.face);
        EXPECT_EQ(font.size, c.size);
        EXPECT_EQ(urun.LanguageBlock, c.block);
    }
    ControlFont kept;
    kept.size = 11.25;
    urun.LanguageBlock = 900;
    SetAsianFont(urun, kept, 0, false);
    EXPECT_EQ(kept.size, 11.25);
}

TEST(AsianFont, AFontThatCannotBeMadeTurnsTheRunEnglishOnlyOnTheTitle) {
    FakeMachine machine;
    ResetUninstallerState(urun);
    machine.fontsFail = true;
    urun.LanguageBlock = 800;
    ControlFont button;
    EXPECT_FALSE(SetAsianFont(urun, button, 12, false));
    EXPECT_EQ(urun.LanguageBlock, 800);
    EXPECT_FALSE(urun.AsianFontFailed);
    ControlFont title;
    title.charset = 128;
    EXPECT_FALSE(SetAsianFont(urun, title, 12, true));
    EXPECT_EQ(urun.LanguageBlock, 100);
    EXPECT_TRUE(urun.AsianFontFailed);
    EXPECT_EQ(title.charset, 1);

    // A face the system lacks is substituted, as on Windows: no failure.
    machine.fontsFail = false;
    machine.installedFonts = {"Arial"};
    ResetUninstallerState(urun);
    urun.LanguageBlock = 1100;
    ControlFont substituted;
    EXPECT_TRUE(SetAsianFont(urun, substituted, 12, true));
    EXPECT_FALSE(urun.AsianFontFailed);
}

TEST(WindowTexts, AnsiTextsBecomeUtf8) {
    FakeMachine machine;
    EXPECT_EQ(WindowText("Caf\xE9 1.0"), "Caf\xC3\xA9 1.0");
    EXPECT_EQ(CharacterCount("Caf\xC3\xA9"), 4u);
}

}  // namespace
