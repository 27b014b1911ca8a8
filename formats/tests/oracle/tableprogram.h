// What the tables' import programs share: the element they name for an
// occupant, and their user.
#pragma once

#include <string>
#include <vector>

#include "core/elements.h"
#include "core/ui.h"
#include "core/xtal.h"

// The element of an occupant: its type number when it names an element, else
// the element symbol it carries (alone or with a charge), else "?" (an atom
// imported without an element).
inline std::string elementof(const SiteOccupant& o) {
    if (iselementcode(o.type)) return elementsymbol(o.type);
    const int n = namedelement(o.element);
    if (n >= 1) return elementsymbol(n);
    return "?";
}

// The user of the tables' import programs: accepts every default (the first
// button of each question, the data set `set` in the data-set chooser, OK in
// any other dialog) and keeps what was said; the file chooser answers `path`,
// or nothing while it is empty (the file then comes from the command line).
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
