// Support of the window tests (link tessaro_gui_testsupport): the toolkit is
// started once per test program (without a main loop), every toolkit assertion
// fails the running test, and modal dialogs are answered by the test, either in
// place of the dialog (DialogHook with ExpectRun) or inside its real event loop
// (LiveDialog).
#pragma once

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <functional>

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

// Shows the next modal dialog for real and, inside its event loop, lets `act`
// play the user. A dialog that `act` leaves open is ended with kLeftOpen; a
// further dialog fails the test and is cancelled.
constexpr int kLeftOpen = -99;
class LiveDialog : public wxModalDialogHook {
public:
    explicit LiveDialog(std::function<void(wxDialog*)> act) : act_(std::move(act)) { Register(); }

protected:
    int Enter(wxDialog* dlg) override {
        if (!act_) {
            ADD_FAILURE() << "unexpected dialog \"" << dlg->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;
        }
        auto act = std::move(act_);
        act_ = nullptr;
        dlg->CallAfter([dlg, act] {
            act(dlg);
            if (dlg->IsModal()) dlg->EndModal(kLeftOpen);
        });
        return wxID_NONE;
    }

private:
    std::function<void(wxDialog*)> act_;
};
