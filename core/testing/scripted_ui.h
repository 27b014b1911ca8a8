// A scripted user for tests: records every message box and busy-cursor change,
// answers questions, file choices and dialogs from a script given in advance, and
// fails the running test when a question, file choice or dialog comes that the
// script does not expect.
//
//   ScriptedUi user;                       // installs itself, uninstalls on scope exit
//   user.expect_question("Do you want", Answer::Yes);
//   user.expect_file("/tmp/x.cif");
//   ... run the operation ...
//   EXPECT_TRUE(user.said("Error reading CELL line", "Error"));
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/ui.h"

class ScriptedUi final : public UserInterface {
public:
    struct Message {
        std::string text, caption;
        MsgIcon icon;
    };
    struct Question {
        std::string text, caption;
        Buttons buttons;
        MsgIcon icon;
    };

    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // The next question must contain `contains` in its text; it gets `answer`.
    void expect_question(const std::string& contains, Answer answer);
    // The next file choice gets `path` (an empty path cancels).
    void expect_file(const std::string& path);
    // The next dialog must have `key`; it returns `result`.
    void expect_dialog(const std::string& key, int result);

    // True when some message had exactly this text (and caption, when given).
    bool said(const std::string& text, const std::string& caption = std::string()) const;
    // True when some message's text contains the fragment.
    bool said_part(const std::string& fragment) const;
    // Everything left unanswered in the script (a test usually expects none).
    std::size_t pending() const { return answers_.size() + files_.size() + dialogs_.size(); }
    void clear();

    // When set, answers the questions that the script does not expect (a
    // replay test draws them from its seed) instead of failing the test.
    std::function<Answer(const Question&)> answerer;

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::vector<FileRequest> filerequests;
    std::vector<std::string> dialogs;
    int busycalls = 0;
    bool busynow = false;
    int beeps = 0;

    void message(const std::string& text, const std::string& caption, MsgIcon icon) override;
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
               MsgIcon icon) override;
    void busy(bool on) override;
    void beep(bool info) override;
    bool choosefile(const FileRequest& req, std::string& path) override;
    int rundialog(const std::string& key) override;

private:
    struct Scripted {
        std::string contains;
        Answer answer;
    };
    struct ScriptedDialog {
        std::string key;
        int result;
    };
    std::deque<Scripted> answers_;
    std::deque<std::string> files_;
    std::deque<ScriptedDialog> dialogs_;
    UserInterface* previous_;
};
