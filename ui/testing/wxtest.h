// Support of the window tests (link tessaro_gui_testsupport): the toolkit is
// started once per test program (without a main loop), every toolkit assertion
// fails the running test, and modal dialogs are answered by the test, either in
// place of the dialog (DialogHook with ExpectRun) or inside its real event loop
// (LiveDialog).
#pragma once

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class wxMenuBar;

// An expected modal dialog of type T: `run` gets the dialog in place of the
// user and returns the identifier that ShowModal returns.
template <class T>
class ExpectRun : public wxExpectModalBase<T, ExpectRun<T>> {
public:
    explicit ExpectRun(std::function<int(T*)> run) : run_(std::move(run)) {}

protected:
    int OnInvoked(T* dlg) const override { return run_(dlg); }

private:
    std::function<int(T*)> run_;
};

// The testing hook with failures reported to the running test (declare the
// expectations before the hook and call CheckUnmetExpectations at the end); a dialog that
// no expectation takes is cancelled instead of shown (so nothing waits for a user).
class DialogHook : public wxTestingModalHook {
protected:
    int Enter(wxDialog* dlg) override {
        int id = wxTestingModalHook::Enter(dlg);
        return id == wxID_NONE ? wxID_CANCEL : id;
    }
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

// Presses the button with identifier id as a click would.
void click(wxWindow* dialog, int id);

// Enter in the one-line text field, as the toolkit's key binding gives it:
// the field is activated (its own Enter handling, or the dialog's default
// button). A key sent through the display would go to whichever window of the
// display the tests share has the focus. False when it cannot be done.
bool pressenter(wxWindow* field);

// Handles the pending events and runs one idle pass, as the main loop does
// between two actions of the user.
void settle();

// Runs the toolkit's event loop until done() holds: each event is handled as
// it arrives (the loop sleeps until the next one), as the main loop would, so a
// test waits for what another process or the toolkit sends, never for a time.
// A condition whose event never comes fails the test after a minute instead of
// hanging it; the result is done().
bool waitfor(const std::function<bool()>& done);

// Every item of a menu bar as "menu/id/text/help" ("menu/-" for a separator);
// the items of a submenu follow it as "menu>submenu/id/text/help".
std::vector<std::string> menuitems(wxMenuBar* bar);

// Shows the next modal dialogs for real and, inside each one's event loop, lets
// an act play the user: the first act takes the first dialog that opens, the
// next act the next one, whether it opens after the first has ended (dialogs in
// a row) or from inside an act (a dialog opened by a button of another). A
// dialog that its act leaves open is ended with kLeftOpen; a dialog beyond the
// acts fails the test and is cancelled. left() counts the acts whose dialog
// never opened.
constexpr int kLeftOpen = -99;
class LiveDialog : public wxModalDialogHook {
public:
    using Act = std::function<void(wxDialog*)>;
    explicit LiveDialog(Act act) { acts_.push_back(std::move(act)); Register(); }
    LiveDialog(std::initializer_list<Act> acts) : acts_(acts) { Register(); }
    explicit LiveDialog(const std::vector<Act>& acts) : acts_(acts.begin(), acts.end()) { Register(); }
    std::size_t left() const { return acts_.size(); }

protected:
    int Enter(wxDialog* dlg) override {
        if (acts_.empty() || !acts_.front()) {
            ADD_FAILURE() << "unexpected dialog \"" << dlg->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;
        }
        Act act = std::move(acts_.front());
        acts_.pop_front();
        dlg->CallAfter([dlg, act] {
            act(dlg);
            if (dlg->IsModal()) dlg->EndModal(kLeftOpen);
        });
        return wxID_NONE;
    }

private:
    std::deque<Act> acts_;
};
