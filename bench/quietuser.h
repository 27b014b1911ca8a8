// The user of the benchmarks: keeps every message to itself, answers every
// question with No and cancels every file choice and dialog, so that a timed
// run shows nothing and waits for nobody.
#pragma once

#include <string>

#include "core/ui.h"

class QuietUser final : public UserInterface {
public:
    void message(const std::string&, const std::string&, MsgIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons, MsgIcon) override { return Answer::No; }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return 0; }
};
