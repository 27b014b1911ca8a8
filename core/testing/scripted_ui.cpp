#include "core/testing/scripted_ui.h"

#include <gtest/gtest.h>

ScriptedUi::ScriptedUi() : previous_(setui(this)) {}

ScriptedUi::~ScriptedUi() { setui(previous_); }

void ScriptedUi::expect_question(const std::string& contains, Answer answer) {
    answers_.push_back({contains, answer});
}

void ScriptedUi::expect_file(const std::string& path) { files_.push_back(path); }

void ScriptedUi::expect_dialog(const std::string& key, int result) {
    dialogs_.push_back({key, result});
}

bool ScriptedUi::said(const std::string& text, const std::string& caption) const {
    for (const auto& m : messages)
        if (m.text == text && (caption.empty() || m.caption == caption)) return true;
    return false;
}

bool ScriptedUi::said_part(const std::string& fragment) const {
    for (const auto& m : messages)
        if (m.text.find(fragment) != std::string::npos) return true;
    return false;
}

void ScriptedUi::clear() {
    messages.clear();
    questions.clear();
    filerequests.clear();
    dialogs.clear();
    answers_.clear();
    files_.clear();
    dialogs_.clear();
    busycalls = 0;
    beeps = 0;
}

void ScriptedUi::message(const std::string& text, const std::string& caption, MsgIcon icon) {
    messages.push_back({text, caption, icon});
}

Answer ScriptedUi::ask(const std::string& text, const std::string& caption, Buttons buttons,
                       MsgIcon icon) {
    questions.push_back({text, caption, buttons, icon});
    if (answers_.empty() && answerer) return answerer(questions.back());
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: \"" << text << "\" (caption \"" << caption << "\")";
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    Scripted next = answers_.front();
    answers_.pop_front();
    EXPECT_NE(text.find(next.contains), std::string::npos)
        << "question \"" << text << "\" does not contain \"" << next.contains << "\"";
    return next.answer;
}

void ScriptedUi::busy(bool on) {
    ++busycalls;
    busynow = on;
}

void ScriptedUi::beep(bool) { ++beeps; }

bool ScriptedUi::choosefile(const FileRequest& req, std::string& path) {
    filerequests.push_back(req);
    if (files_.empty()) {
        ADD_FAILURE() << "unscripted file choice: \"" << req.title << "\"";
        return false;
    }
    std::string next = files_.front();
    files_.pop_front();
    if (next.empty()) return false;
    path = next;
    return true;
}

int ScriptedUi::rundialog(const std::string& key) {
    dialogs.push_back(key);
    if (dialogs_.empty()) {
        ADD_FAILURE() << "unscripted dialog: " << key;
        return -1;
    }
    ScriptedDialog next = dialogs_.front();
    dialogs_.pop_front();
    EXPECT_EQ(next.key, key) << "dialog out of script order";
    return next.result;
}
