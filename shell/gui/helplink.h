// The link to the help viewer: a conversation over the toolkit's IPC classes
// (a Unix-domain socket in a private folder of the user, tools/helpview/helpsocket.h)
// with the viewer program, which the link starts when no viewer answers.
//
// Conversation: topic "HELP"; after connecting, an advise is started on "Item";
// each page is sent as an Execute whose text is the page file name.
#pragma once

#include <wx/ipc.h>
#include <wx/process.h>

#include <string>

class wxHelpConnection;

class MyConnection : public wxConnection {
public:
    explicit MyConnection(wxHelpConnection* link);
    ~MyConnection() override;
    bool OnDisconnect() override;
    // Every advise is accepted; the last text on "Item" is kept (the page the
    // viewer shows).
    bool OnAdvise(const wxString& topic, const wxString& item, const void* data, size_t size,
                  wxIPCFormat format) override;
    // The link no longer holds this connection (it is being deleted by it).
    void release() { link_ = nullptr; }

private:
    wxHelpConnection* link_;
};

class MyClient : public wxClient {
public:
    explicit MyClient(wxHelpConnection* link) : link_(link) {}
    wxConnectionBase* OnMakeConnection() override;

private:
    wxHelpConnection* link_;
};

class wxHelpConnection : public wxObject {
public:
    // viewer: full path of the viewer program; service: the socket path; title:
    // the viewer's window title (blanks are passed as "_"); book: the help
    // project file, relative to the current folder. Nothing is started yet.
    wxHelpConnection(const wxString& viewer, const wxString& service, const wxString& title,
                     const wxString& book);
    // Ends a connected viewer and the conversation.
    ~wxHelpConnection() override;

    // Opens the conversation, starting the viewer when none answers; true when
    // the conversation is open and its advise started.
    bool Connect();
    // Connects when needed and asks the viewer to show page.
    void DisplayPage(const wxString& page);
    // Sends the terminate signal to the viewer that this link started.
    void KillViewer();

    bool connected() const { return connected_; }
    long processid() const { return pid_; }
    bool hasprocess() const { return process_ != nullptr; }
    const wxString& title() const { return title_; }
    const wxString& lastadvise() const { return lastadvise_; }

private:
    friend class MyConnection;
    friend class MyClient;
    friend class ViewerProcess;
    bool MakeConnection();
    bool StartViewer();

    MyConnection* connection_ = nullptr;
    MyClient* client_ = nullptr;
    bool connected_ = false;
    wxProcess* process_ = nullptr;  // owned by itself: it deletes itself when the viewer ends
    long pid_ = 0;
    wxString viewer_, service_, title_, book_;
    wxString lastadvise_;
};

// The application's link (created at start-up, deleted at exit); null before.
inline wxHelpConnection* helpconn = nullptr;

// Shows a help page: makes the program folder current (the viewer's book is
// found from there) and asks the link to display page.
void showhelp(const std::string& page);
