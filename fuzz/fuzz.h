// Shared by the fuzz targets: a check that fails the run, and a user who answers
// every question with its default and keeps every message to itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ui.h"

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

class QuietUi final : public UserInterface {
public:
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons buttons, MsgIcon) override {
        if (buttons == Buttons::OkCancel && accept) return Answer::Ok;
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return dialogresult; }
    // What every dialog returns (-1: cancelled); a target that wants a
    // data-set chooser answered sets it per input.
    int dialogresult = -1;
    // Whether an OK/Cancel question is answered OK (else Cancel); a target
    // that wants the way on after such a question sets it per input.
    bool accept = false;
};

// Installs the quiet user once, before the first input.
inline QuietUi& quietuser() {
    static QuietUi user;
    static bool installed = (setui(&user), true);
    (void)installed;
    return user;
}

// The input as text, cut at its first NUL as a C string would be.
inline std::string ctext(const std::uint8_t* data, std::size_t size, std::size_t most) {
    std::string s(reinterpret_cast<const char*>(data), size < most ? size : most);
    std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

// True when a fixed-size text field holds its terminating NUL.
template <std::size_t N>
bool terminated(const char (&s)[N]) {
    return std::memchr(s, 0, N) != nullptr;
}
