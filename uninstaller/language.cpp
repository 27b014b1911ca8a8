#include "uninstaller/language.h"

#include <cmath>
#include <cstdlib>

#include "uninstaller/definition.h"
#include "uninstaller/platform.h"
#include "uninstaller/state.h"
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

void ChooseLanguage() {
    if (icontains(UninstallDiagnostics, "LANG")) {
        LanguageBlock = static_cast<std::int16_t>(InterfaceLanguage);
        return;
    }
    if (InterfaceLanguage < 0) return;
    auto fromId = [](std::uint32_t id) {
        int block = LanguageBlockForId(LowWord(id));
        if (block == 99) block = InterfaceLanguage != 0 ? InterfaceLanguage : 100;
        LanguageBlock = static_cast<std::int16_t>(block);
    };
    std::uint16_t id = 0;
    if (platform().systemDefaultLangId(id)) {
        fromId(id);
        return;
    }
    LanguageBlock = 100;
    long long locale = 0;
    long long n;
    if (readWhole(HKEY_USERS_, ".DEFAULT\\Control Panel\\International", "Locale", n)) locale = n;
    if (readWhole(HKEY_CURRENT_USER_, "Control Panel\\Desktop", "ResourceLocale", n)) locale = n;
    if (locale == 0) {
        LanguageBlock = static_cast<std::int16_t>(InterfaceLanguage != 0 ? InterfaceLanguage : 100);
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
    int k = n % 100;
    if (k < 1 || k > 19) return {};
    return EnglishStrings[k - 1];
}

}  // namespace unin
