// Starts the toolkit for the window tests and makes its assertions test failures.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <dlfcn.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/paths.h"
#include "ui/testing/wxtest.h"

namespace {

void failonassert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "toolkit assertion at " << file.utf8_string() << ":" << line << " in "
                  << func.utf8_string() << ": " << cond.utf8_string() << " "
                  << msg.utf8_string();
}

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char name[] = "shell_gui_tests";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        // What the toolkit keeps for the desktop (the recently used files that
        // the file history registers) goes into the test program's own
        // folder, not into the user's.
        std::string data = writedir(programfolders()) + "/desktop-data";
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // No accessibility bridge: it would look for a session bus at every
        // start, which the window tests do not use.
        setenv("NO_AT_BRIDGE", "1", 0);
        wxApp::SetInstance(new wxApp);
        // A failed start has already destroyed the application object.
        started_ = wxEntryStart(argc, argv);
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(started_) << "the window toolkit could not open the display \""
                              << (display ? display : "") << "\"";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxSetAssertHandler(failonassert);
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        if (!started_) return;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    bool started_ = false;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace

void click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

bool pressenter(wxWindow* field) {
    // The key goes to the window's handlers first, as the toolkit passes a
    // key on (the dialog's hook, the key, the character): a field that takes
    // Enter (wxTE_PROCESS_ENTER) handles it there. What none handles reaches
    // the toolkit's field, whose Enter is its "activate" signal (the dialog's
    // default button, for a field that does not take Enter), found in the
    // process: the toolkit's object library is loaded with it.
    if (!field || !field->GetHandle()) return false;
    for (wxEventType type : {wxEVT_CHAR_HOOK, wxEVT_KEY_DOWN, wxEVT_CHAR}) {
        wxKeyEvent key(type);
        key.m_keyCode = WXK_RETURN;
        key.m_uniChar = WXK_RETURN;
        key.SetEventObject(field);
        if (field->HandleWindowEvent(key)) return true;
    }
    using Emit = void (*)(void*, const char*, ...);
    static const Emit emit = reinterpret_cast<Emit>(::dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
    if (!emit) return false;
    emit(field->GetHandle(), "activate");
    return true;
}

void settle() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

bool waitfor(const std::function<bool()>& done) {
    // Inside a dialog's loop that loop serves; otherwise one of our own.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> own;
    std::optional<wxEventLoopActivator> active;
    if (!loop) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
        active.emplace(loop);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the awaited event did not come within a minute";
            return false;
        }
        // Sleeps until an event arrives (waking once a second to check the limit).
        if (loop->DispatchTimeout(1000) > 0 && !loop->Pending()) wxTheApp->ProcessIdle();
    }
}

namespace {
void additems(wxMenu* menu, const std::string& path, std::vector<std::string>& out) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back(path + "/-");
            continue;
        }
        out.push_back(path + "/" + std::to_string(item->GetId()) + "/" +
                      item->GetItemLabel().utf8_string() + "/" + item->GetHelp().utf8_string());
        if (wxMenu* sub = item->GetSubMenu())
            additems(sub, path + ">" + item->GetItemLabel().utf8_string(), out);
    }
}
}  // namespace

std::vector<std::string> menuitems(wxMenuBar* bar) {
    std::vector<std::string> out;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        additems(bar->GetMenu(m), bar->GetMenuLabel(m).utf8_string(), out);
    return out;
}
