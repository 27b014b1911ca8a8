// A stand-in help viewer for the help-link tests: serves the conversation on the
// socket given as its first argument like the real viewer, but refuses every
// advise. Ends on SIGTERM.
#include <wx/app.h>
#include <wx/ipc.h>

#include <csignal>

namespace {

class RefusingConnection : public wxConnection {
public:
    bool OnStartAdvise(const wxString&, const wxString&) override { return false; }
    bool OnExecute(const wxString&, const void*, size_t, wxIPCFormat) override { return true; }
};

class RefusingServer : public wxServer {
public:
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return topic == "HELP" ? new RefusingConnection : nullptr;
    }
};

}  // namespace

class RefuseApp : public wxAppConsole {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        server_ = new RefusingServer;
        if (!server_->Create(argv[1])) return false;
        SetSignalHandler(SIGTERM, [](int) { wxTheApp->ExitMainLoop(); });
        return true;
    }
    int OnExit() override {
        delete server_;
        return 0;
    }

private:
    RefusingServer* server_ = nullptr;
};

wxIMPLEMENT_APP_CONSOLE(RefuseApp);
