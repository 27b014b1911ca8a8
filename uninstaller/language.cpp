#include "uninstaller/language.h"

#include <cmath>
#include <cstdlib>
#include <cstdlib>

#include "uninstaller/definition.h"
#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {
const char* const EnglishStrings[19] = {
    "Uninstall",
    "Are you sure you want to remove the program from your computer?",
    "Yes",
    "No",
    "Uninstalled",
    "has been removed from your computer.",
    "OK",
    "Notice",
    "When the program was installed, some of your system files were replaced with newer versions "
    "of those files.  Usually you do not want to restore these to your previous versions.  Only do "
    "this if you have been having problems with other programs that worked fine before you "
    "installed this program.",
    "Under most circumstances, It is highly recommended that you DO NOT RESTORE THESE FILES!",
    "Restore OLD system files",
    "DO NOT RESTORE OLD SYSTEM FILES!",
    "The program itself has been removed, but some files still exist in the place where the "
    "program was installed.  The files are shown below.  If you want to delete these, click the "
    "'Yes' button.  You will permanently lose the files.  Do you want to delete them?",
    "Yes - Remove",
    "No - Do not remove them",
    "Are you sure that you want to remove these files?  They cannot be restored once they have "
    "been removed.",
    "Uninstall Error: An error occurred while trying to remove the program from your computer.  "
    "The folder where it was originally installed may no longer exist.  The program may or may not "
    "be completely removed.",
    "Do NOT delete this program as it is most likely used by one or more programs on your computer "
    "for uninstall functionality.",
    "Please wait...",
};

// A registry value read as a whole number; false when it was not read or does
// not convert (a text holding letters).
bool readWhole(RegRoot root, const std::string& key, const std::string& name, long long& out) {
    RegValue v;
    if (platform().regQueryValue(root, key, name, RegView::View32, v) != 0) return false;
    if (v.type == REG_DWORD_) {
        out = v.dword;
        return true;
    }
    std::string t = trim(v.data);
    if (t.empty()) return false;
    char* end = nullptr;
    long long n = std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = n;
    return true;
}
}  // namespace

std::uint32_t LowWord(std::uint32_t value) { return value & 0xFFFF; }
std::uint32_t PrimaryLangId(std::uint32_t id) { return id & 0x3FF; }
std::uint32_t ShiftRightBits(std::uint32_t value, int n) {
    return static_cast<std::uint32_t>(std::nearbyint(value / std::ldexp(1.0, n)));
}
std::uint32_t SubLangId(std::uint32_t id) { return ShiftRightBits(id, 10); }

int LanguageBlockForId(std::uint32_t id) {
    std::uint32_t primary = PrimaryLangId(id), sub = SubLangId(id);
    int block = 99;
    switch (primary) {
        case 9: block = 100; break;
        case 12: block = 200; break;
        case 10: block = 300; break;
        case 7: block = 400; break;
        case 16: block = 500; break;
        case 19: block = 600; break;
        case 22: block = 700; break;
        case 17: block = 800; break;
        case 18: block = 900; break;
        case 4:
            if (sub == 1 || sub == 3 || sub == 5) block = 1000;
            else if (sub == 2 || sub == 4) block = 1100;
            break;
        case 25: block = 1200; break;
        default: break;
    }
    return block;
}

void ChooseLanguage(UninstallRun& run) {
    if (icontains(run.UninstallDiagnostics, "LANG")) {
        run.LanguageBlock = static_cast<std::int16_t>(run.InterfaceLanguage);
        return;
    }
    if (run.InterfaceLanguage < 0) return;
    auto fromId = [&](std::uint32_t id) {
        int block = LanguageBlockForId(LowWord(id));
        if (block == 99) block = run.InterfaceLanguage != 0 ? run.InterfaceLanguage : 100;
        run.LanguageBlock = static_cast<std::int16_t>(block);
    };
    std::uint16_t id = 0;
    if (platform().systemDefaultLangId(id)) {
        fromId(id);
        return;
    }
    run.LanguageBlock = 100;
    long long locale = 0;
    long long n;
    if (readWhole(HKEY_USERS_, ".DEFAULT\\Control Panel\\International", "Locale", n)) locale = n;
    if (readWhole(HKEY_CURRENT_USER_, "Control Panel\\Desktop", "ResourceLocale", n)) locale = n;
    if (locale == 0) {
        run.LanguageBlock = static_cast<std::int16_t>(run.InterfaceLanguage != 0 ? run.InterfaceLanguage : 100);
        return;
    }
    // The decimal digits of the number, read again as a hexadecimal number.
    std::string digits = std::to_string(locale);
    std::uint32_t hex = 0;
    for (char c : digits) {
        int d = c <= '9' ? c - '0' : (static_cast<int>(c) - 55) % 32;
        hex = hex * 16 + static_cast<std::uint32_t>(d);
    }
    fromId(hex);
}

std::string LanguageString(int n) {
    std::string text;
    if (platform().loadString(n, text)) return text;
    int k = n % 100;
    if (k < 1 || k > 19) return {};
    return EnglishStrings[k - 1];
}

std::map<int, std::string> ParseStringTable(const std::string& utf8) {
    std::map<int, std::string> table;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t end = utf8.find('\n', pos);
        if (end == std::string::npos) end = utf8.size();
        std::string line = utf8.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        table[std::atoi(line.substr(0, tab).c_str())] = line.substr(tab + 1);
    }
    return table;
}

// Without a code page of its own, the platform reads bytes as Latin-1.
std::string Platform::ansiToUtf8(const std::string& ansi) {
    std::string out;
    for (unsigned char c : ansi) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string WindowText(const std::string& ansi) { return platform().ansiToUtf8(ansi); }

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// ---- fonts -----------------------------------------------------------------

namespace {
bool reportsFace(const std::string& asked, const std::string& wanted) {
    std::string actual;
    return platform().fontFace(asked, 1, actual) && iequals(actual, wanted);
}
}  // namespace

void SetFormFont(UninstallRun& run, ControlFont& font, double size, bool strong, const std::string& name) {
    if (size == 0) size = font.size;
    std::string face = name, fallback;
    if (!face.empty()) {
        fallback = iequals(face, "ARIAL") ? "MS SANS SERIF" : "ARIAL";
    } else if (run.OsMajor < 6 || !run.ClearTypeOn) {
        face = "ARIAL";
        fallback = "MS SANS SERIF";
    } else if (run.OsMajor == 6 && run.OsMinor == 0) {
        face = "Segoe UI";
        fallback = "ARIAL";
    } else if (strong) {
        face = "Segoe UI Semibold";
        fallback = "Segoe UI";
    } else {
        face = "Segoe UI";
        fallback = "ARIAL";
    }
    // Diagnostic overrides; a later match wins, the fallback stays.
    if (icontains(run.UninstallDiagnostics, "FONTXP")) face = "ARIAL";
    if (icontains(run.UninstallDiagnostics, "FONTVISTA")) face = "Segoe UI";
    if (icontains(run.UninstallDiagnostics, "FONT7")) face = strong ? "Segoe UI Semibold" : "Segoe UI";
    font.charset = 1;
    font.face = face;
    font.size = size;
    if (!reportsFace(face, face)) {
        font.face = fallback;
        if (iequals(fallback, "SEGOE UI") && !reportsFace(fallback, "SEGOE UI")) font.face = "ARIAL";
    }
}

bool SetAsianFont(UninstallRun& run, ControlFont& font, double size, bool confirmationTitle) {
    if (size == 0) size = font.size;
    ControlFont next = font;
    bool sized = true;
    switch (run.LanguageBlock) {
        case 800: next.charset = 128; next.face = "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"; break;
        case 900: next.charset = 129; next.face = "\uAD74\uB9BC"; break;
        case 1000: next.charset = 136; next.face = "\u65B0\u7D30\u660E\u9AD4"; break;
        case 1100: next.charset = 134; next.face = "\u5B8B\u4F53"; break;
        case 1200: next.charset = 204; sized = false; break;
        default: next.charset = 1; sized = false; break;
    }
    if (sized) next.size = size;
    std::string actual;
    if (!platform().fontFace(next.face, next.charset, actual)) {
        if (confirmationTitle) {
            font.charset = 1;
            run.LanguageBlock = 100;
            run.AsianFontFailed = true;
        }
        return false;
    }
    font = next;
    return true;
}

}  // namespace unin
