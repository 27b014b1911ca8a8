#include "core/ui.h"

#include <cstdio>


namespace {

class SilentUi final : public UserInterface {
public:
    void message(const std::string& text, const std::string& caption, MsgIcon) override {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
               MsgIcon) override {
        std::fprintf(stderr, "[%s] %s (answered by default)\n", caption.c_str(), text.c_str());
        return buttons == Buttons::YesNo ? Answer::No
             : buttons == Buttons::Ok    ? Answer::Ok
                                         : Answer::Cancel;
    }
    void busy(bool) override {}
    void beep(bool) override {}
    bool choosefile(const FileRequest&, std::string&) override { return false; }
    int rundialog(const std::string&) override { return -1; }
};

SilentUi silent;
UserInterface* current = &silent;

}  // namespace

UserInterface& ui() { return *current; }

UserInterface* setui(UserInterface* next) {
    UserInterface* prev = current == &silent ? nullptr : current;
    current = next ? next : &silent;
    return prev;
}

void msgbox(const std::string& text, const std::string& caption, MsgIcon icon) {
    ui().message(text, caption, icon);
}

Answer askbox(const std::string& text, const std::string& caption, Buttons buttons,
              MsgIcon icon) {
    return ui().ask(text, caption, buttons, icon);
}

void notavailable(const std::string& what, const std::string& appname) {
    msgbox(what + " is not available in this version of " + appname + " yet.", appname);
}
