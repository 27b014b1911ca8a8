#include "shell/gui/helplink.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <unistd.h>

#include <csignal>
#include <vector>

#include "core/paths.h"
#include "core/ui.h"

namespace {
const char* const kTopic = "HELP";
const char* const kItem = "Item";
}  // namespace

// The viewer process. It deletes itself when the viewer ends (as the toolkit
// does with a process object that has no parent), after telling the link, so
// the link never deletes it.
class ViewerProcess : public wxProcess {
public:
    explicit ViewerProcess(wxHelpConnection* link) : link_(link) {}
    void OnTerminate(int pid, int status) override {
        if (link_ && link_->process_ == this) {
            link_->process_ = nullptr;
            link_->pid_ = 0;
        }
        delete this;
    }
    void release() { link_ = nullptr; }

private:
    wxHelpConnection* link_;
};

MyConnection::MyConnection(wxHelpConnection* link) : link_(link) {
    if (link_) link_->connected_ = true;
}

MyConnection::~MyConnection() {
    if (link_) {
        link_->connected_ = false;
        if (link_->connection_ == this) link_->connection_ = nullptr;
    }
}

bool MyConnection::OnDisconnect() {
    if (link_) link_->connected_ = false;
    return wxConnection::OnDisconnect();  // deletes this
}

bool MyConnection::OnAdvise(const wxString&, const wxString& item, const void* data, size_t size,
                            wxIPCFormat format) {
    if (link_ && item == kItem) link_->lastadvise_ = GetTextFromData(data, size, format);
    return true;
}

wxConnectionBase* MyClient::OnMakeConnection() { return new MyConnection(link_); }

wxHelpConnection::wxHelpConnection(const wxString& viewer, const wxString& service,
                                   const wxString& title, const wxString& book)
    : viewer_(viewer), service_(service), title_(title), book_(book) {
    title_.Replace(" ", "_");
}

wxHelpConnection::~wxHelpConnection() {
    if (connected_) {
        KillViewer();
        if (connection_) {
            MyConnection* c = connection_;
            c->Disconnect();
            c->release();
            connection_ = nullptr;
            delete c;
        }
        connected_ = false;
    }
    // A viewer still running keeps its process object, which deletes itself
    // when the viewer ends.
    if (process_) {
        static_cast<ViewerProcess*>(process_)->release();
        process_->Detach();
        process_ = nullptr;
    }
    if (connection_) connection_->release();
    delete client_;
}

bool wxHelpConnection::MakeConnection() {
    wxConnectionBase* c = client_->MakeConnection("localhost", service_, kTopic);
    if (c) connection_ = static_cast<MyConnection*>(c);
    return connected_;
}

bool wxHelpConnection::StartViewer() {
    // A viewer that is missing gives one message, not a wait for a server that
    // cannot come.
    wxCharBuffer path = viewer_.fn_str();
    if (viewer_.empty() || access(path.data(), X_OK) != 0) {
        msgbox("The help viewer " + std::string(viewer_.utf8_str()) +
                   " is missing or cannot be run.",
               "Help Connection Error", MsgIcon::Error);
        return false;
    }
    if (service_.empty()) {
        msgbox("There is no private folder for the help viewer's socket.",
               "Help Connection Error", MsgIcon::Error);
        return false;
    }
    // The arguments are passed as a list, so blanks in a folder name are kept.
    wxCharBuffer s = service_.fn_str(), t = title_.utf8_str(), b = book_.fn_str();
    const char* argv[] = {path.data(), s.data(), t.data(), b.data(), nullptr};
    ViewerProcess* p = new ViewerProcess(this);
    long pid = wxExecute(argv, wxEXEC_ASYNC, p);
    if (pid <= 0) {
        delete p;
        return false;
    }
    process_ = p;
    pid_ = pid;
    return true;
}

bool wxHelpConnection::Connect() {
    if (!client_) client_ = new MyClient(this);
    {
        wxLogNull quiet;
        if (!connected_) MakeConnection();
        if (!connected_) {
            if (!StartViewer()) return false;
            int attempts = 0;
            while (!connected_) {
                wxMilliSleep(1000);
                if (attempts > 4 &&
                    askbox("Failed to make connection to Help server.\nRetry?",
                           "Help Connection Error", Buttons::YesNoCancel,
                           MsgIcon::Error) != Answer::Yes)
                    return false;
                ++attempts;
                MakeConnection();
            }
        }
    }
    if (!connection_ || !connection_->StartAdvise(kItem)) {
        msgbox("StartAdvise failed", "Help Connection Error");
        return false;
    }
    return true;
}

void wxHelpConnection::DisplayPage(const wxString& page) {
    if (!connected_ && !Connect()) return;
    if (!connection_) return;
    if (!connection_->Execute(page)) msgbox("Help Connection Execute Failed", "wxHelpConnection Error");
}

void wxHelpConnection::KillViewer() {
    if (pid_ <= 0) return;
    if (wxProcess::Kill(int(pid_), wxSIGTERM) == wxKILL_OK)
        wxLogStatus("Process %ld killed with signal %d.", pid_, 15);
}

void showhelp(const std::string& page) {
    if (progdir[0]) [[maybe_unused]] int rc = chdir(progdir);
    if (helpconn) helpconn->DisplayPage(wxString::FromUTF8(page));
}
