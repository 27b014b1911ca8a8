// The user of the tables' import programs: accepts every default (the first
// button of each question, the data set `set` in the data-set chooser, OK in
// any other dialog) and keeps what was said; the file chooser answers `path`,
// or nothing while it is empty (the file then comes from the command line).
#pragma once

#include <string>
#include <vector>

#include "core/ui.h"

class DefaultUser final : public UserInterface {
public:
    int set = 1;
    std::string path;
    std::vector<std::string> said;

    void message(const std::string& text, const std::string& caption, MsgIcon) override {
        said.push_back(caption + ": " + text);
    }
    Answer ask(const std::string& text, const std::string&, Buttons buttons, MsgIcon) override {
        said.push_back("? " + text);
        return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string& out) override {
        if (path.empty()) return false;
        out = path;
        return true;
    }
    int rundialog(const std::string& key) override { return key == "CIF_LIST" ? set : 1; }
};
