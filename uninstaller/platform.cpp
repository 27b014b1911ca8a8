// The machine the uninstaller works on, and the system's capitals of a name.
#include "uninstaller/platform.h"

namespace unin {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() { return *current; }

// Windows-1252 letters: a-z, the accented letters 0xE0-0xFE (but the division
// sign 0xF7) and the four letters whose capitals lie below 0xC0.
std::string AnsiUpper(const std::string& name) {
    std::string u = name;
    for (char& ch : u) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E) c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF) c = 0x9F;
        ch = static_cast<char>(c);
    }
    return u;
}

Platform* setplatform(Platform* next) {
    Platform* prev = current;
    current = next;
    return prev;
}

}  // namespace unin
