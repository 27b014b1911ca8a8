// Interface languages: the choice of the language block and the texts of the
// string table.
#pragma once

#include <cstdint>
#include <string>

namespace unin {

// Sets LanguageBlock from the system's default language, the definition file's
// LANGUAGE: value and the diagnostic override "LANG".
void ChooseLanguage();

std::uint32_t LowWord(std::uint32_t value);
std::uint32_t PrimaryLangId(std::uint32_t id);
std::uint32_t ShiftRightBits(std::uint32_t value, int n);
std::uint32_t SubLangId(std::uint32_t id);
// The language block that a system language id selects; 99 when none does.
int LanguageBlockForId(std::uint32_t id);

// String number n of the string table (block + k, k = 1..19). Blocks whose texts
// are not carried yet give the English text.
std::string LanguageString(int n);

}  // namespace unin
