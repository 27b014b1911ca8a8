// helpview: the help viewer that the program drives over IPC.
//
// Command line (the parts separated by blanks; the program puts two between them):
//   helpview SERVICE TITLE BOOK
// SERVICE  path of the Unix-domain socket to serve on (see helpsocket.h); it must
//          lie in a private folder of the user
// TITLE    window title, blanks written as "_" (shown with blanks again)
// BOOK     the help project file (.hhp), relative to the current folder or to the
//          viewer's own folder; the book's files are read only when they are
//          plain files (plainfs.h)
//
// Conversation: topic "HELP". An Execute carries a page file name of the book as
// text; the viewer shows that page and raises its window (a name that is not a
// plain file name of the book's folder shows a "Page not found" notice instead;
// the window title is TITLE + ": " + the page's title). Advise may be started on
// the item "Item" (other items are refused); while it is on, every Execute is
// answered with an advise on "Item" whose text is the page now shown, or
// "not found: " and the name asked for, or "File read error: " and the file's
// path when a read of the page failed (the page then says so in its place, the
// status line and a message box name the file). Request and Poke are refused.
// The viewer ends on SIGTERM (also SIGINT, SIGHUP), also while one of its
// message boxes is open, or when its window is closed; it then ends the open
// conversations and removes its socket.
#include <wx/display.h>
#include <wx/wx.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlfilt.h>
#include <wx/html/htmlwin.h>
#include <wx/ipc.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "helpsocket.h"
#include "onscreen.h"
#include "plainfs.h"

namespace {

const char* const kTopic = "HELP";
const char* const kItem = "Item";

// A page name the viewer accepts: a plain file name of the book's folder.
bool plainpagename(const wxString& page) {
    if (page.empty() || page.length() > 200 || page[0] == '.') return false;
    for (wxUniChar c : page) {
        if (!c.IsAscii()) return false;
        char a = static_cast<char>(c.GetValue());
        if (!(isalnum(static_cast<unsigned char>(a)) || a == '_' || a == '-' || a == '.'))
            return false;
    }
    return true;
}

wxString htmlescape(const wxString& s) {
    wxString out;
    for (wxUniChar c : s) {
        switch (c.GetValue()) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Text of an Execute: up to the first NUL or the end of the data, whether or not
// the sender counted a terminating NUL.
wxString executetext(const void* data, size_t size, wxIPCFormat format) {
    if (!data || size == 0) return {};
    if (format == wxIPC_UNICODETEXT) {
        const wchar_t* w = static_cast<const wchar_t*>(data);
        size_t n = 0, max = size / sizeof(wchar_t);
        while (n < max && w[n] != 0) ++n;
        return wxString(w, n);
    }
    const char* s = static_cast<const char*>(data);
    size_t n = 0;
    while (n < size && s[n] != 0) ++n;
    wxString text = wxString::FromUTF8(s, n);
    if (text.empty() && n > 0) text = wxString(s, wxConvISO8859_1, n);
    return text;
}

}  // namespace

// Reads the book's pages as HTML whatever type the system's MIME data gives ".htm"
// (some list it as XHTML, which the HTML window would otherwise show as plain text).
class BookPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override {
        wxString loc = file.GetLocation().Lower();
        return loc.EndsWith(".htm") || loc.EndsWith(".html") ||
               file.GetMimeType().StartsWith("application/xhtml+xml");
    }
    wxString ReadFile(const wxFSFile& file) const override {
        wxInputStream* in = file.GetStream();
        if (!in) return {};
        std::string bytes;
        char buf[4096];
        while (in->CanRead()) {
            in->Read(buf, sizeof buf);
            size_t n = in->LastRead();
            if (n == 0) break;
            bytes.append(buf, n);
        }
        wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
        if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
        return text;
    }
};

class HelpConnection;

class HelpApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // Shows the page when it belongs to the book; returns the advise text.
    wxString ShowPage(const wxString& page);
    // Moves the help window onto the screen where its placement would put part
    // of it outside.
    void KeepOnScreen();

    void Add(HelpConnection* c) { conns.insert(c); }
    void Remove(HelpConnection* c) { conns.erase(c); }

    // Notes a file whose reading failed and says it once the event that read
    // it is done: in the status line and in a message box.
    void ReadFailed(const std::string& said);

private:
    static void OnSignal(int);
    // Ends the open conversations and removes the socket.
    void EndServing();
    void SayReadFailures();

    // Counts the modal dialogs open (message boxes among them): a signal that
    // comes while one is open cannot end the main loop, which waits for it.
    struct ModalCount : wxModalDialogHook {
        int open = 0;
        int Enter(wxDialog*) override {
            ++open;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { --open; }
    };
    ModalCount modal;
    std::vector<std::string> readfailures;  // not yet said
    std::string lastreadfailure;            // the last since ShowPage began

    wxHtmlHelpController* help = nullptr;
    wxServer* server = nullptr;
    wxString bookdir;
    std::set<HelpConnection*> conns;
};

wxDECLARE_APP(HelpApp);

class HelpConnection : public wxConnection {
public:
    HelpConnection() { wxGetApp().Add(this); }
    ~HelpConnection() override { wxGetApp().Remove(this); }

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat format) override {
        wxString page = executetext(data, size, format);
        page.Trim(true).Trim(false);
        wxString shown = wxGetApp().ShowPage(page);
        if (advising) Advise(kItem, shown);
        return !shown.StartsWith("not found: ") && !shown.StartsWith("File read error: ");
    }
    bool OnStartAdvise(const wxString&, const wxString& item) override {
        if (item != kItem) return false;
        advising = true;
        return true;
    }
    bool OnStopAdvise(const wxString&, const wxString& item) override {
        if (item != kItem) return false;
        advising = false;
        return true;
    }
    bool OnPoke(const wxString&, const wxString&, const void*, size_t, wxIPCFormat) override {
        return false;
    }
    const void* OnRequest(const wxString&, const wxString&, size_t*, wxIPCFormat) override {
        return nullptr;
    }

private:
    bool advising = false;
};

class HelpServer : public wxServer {
public:
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return topic == kTopic ? new HelpConnection : nullptr;
    }
};

void HelpApp::OnSignal(int) {
    HelpApp& app = wxGetApp();
    if (app.modal.open > 0) {
        // A message box runs a loop of its own, and the main loop ends only
        // after it: the viewer ends here, as it would at the main loop's end.
        app.EndServing();
        std::fflush(nullptr);
        _exit(0);
    }
    app.ExitMainLoop();
}

void HelpApp::ReadFailed(const std::string& said) {
    lastreadfailure = said;
    const bool first = readfailures.empty();
    if (std::find(readfailures.begin(), readfailures.end(), said) == readfailures.end())
        readfailures.push_back(said);
    if (first) CallAfter(&HelpApp::SayReadFailures);
}

void HelpApp::SayReadFailures() {
    if (readfailures.empty()) return;
    wxString text;
    for (const std::string& f : readfailures) text += (text.empty() ? "" : "\n") + wxString::FromUTF8(f);
    readfailures.clear();
    wxFrame* frame = help ? help->GetFrame() : nullptr;
    // After the page's own "Done".
    if (frame && frame->GetStatusBar()) frame->SetStatusText(text.BeforeFirst('\n'));
    wxMessageBox(text, "Help", wxOK | wxICON_ERROR, frame);
}

bool HelpApp::OnInit() {
    // The viewer keeps no settings file of its own.
    wxConfigBase::DontCreateOnDemand();
    SetAppName("helpview");
    if (argc < 4) {
        std::fprintf(stderr, "usage: helpview SERVICE TITLE BOOK\n");
        return false;
    }
    wxString service = argv[1];
    wxString book = argv[argc - 1];
    // A title with blanks that were not replaced arrives in several parts.
    wxString title;
    for (int i = 2; i < argc - 1; ++i) title += (i > 2 ? " " : "") + argv[i];
    title.Replace("_", " ");

    if (!helpsocketsafe(std::string(service.utf8_str()))) {
        std::fprintf(stderr, "helpview: refusing socket %s: it must lie in a folder that "
                     "only this user may enter\n", static_cast<const char*>(service.utf8_str()));
        return false;
    }

    wxFileName bookfile(book);
    if (bookfile.IsRelative() && !bookfile.FileExists()) {
        wxFileName beside(book);
        beside.MakeAbsolute(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
        if (beside.FileExists()) bookfile = beside;
    }
    bookfile.MakeAbsolute();
    if (!bookfile.FileExists()) {
        std::fprintf(stderr, "helpview: help book %s not found\n",
                     static_cast<const char*>(book.utf8_str()));
        return false;
    }
    bookdir = bookfile.GetPath();

    // Every file of the book is read only when it is a plain file, and only
    // whole: a read that fails is said with the file's name.
    PlainFileHandler::install();
    PlainFileHandler::onreadfailure = [](const std::string& said) { wxGetApp().ReadFailed(said); };
    modal.Register();
    wxHtmlWindow::AddFilter(new BookPageFilter);  // the toolkit deletes it at exit
    // No bookmarks: the viewer keeps no settings in which to store them.
    help = new wxHtmlHelpController(wxHF_DEFAULT_STYLE & ~wxHF_BOOKMARKS);
    help->SetTitleFormat(title + ": %s");
    if (!help->AddBook(bookfile, false)) {
        std::fprintf(stderr, "helpview: cannot read help book %s\n",
                     static_cast<const char*>(bookfile.GetFullPath().utf8_str()));
        delete help;
        help = nullptr;
        return false;
    }
    help->DisplayContents();
    KeepOnScreen();

    server = new HelpServer;
    if (!server->Create(service)) {
        std::fprintf(stderr, "helpview: cannot serve on %s\n",
                     static_cast<const char*>(service.utf8_str()));
        delete server;
        server = nullptr;
        return false;
    }
    SetSignalHandler(SIGTERM, &HelpApp::OnSignal);
    SetSignalHandler(SIGINT, &HelpApp::OnSignal);
    SetSignalHandler(SIGHUP, &HelpApp::OnSignal);
    // Closing the help window ends the program.
    if (help->GetFrame()) SetTopWindow(help->GetFrame());
    SetExitOnFrameDelete(true);
    return true;
}

void HelpApp::EndServing() {
    // End the open conversations so that the program sees the viewer go.
    std::set<HelpConnection*> open = conns;
    for (HelpConnection* c : open) {
        c->Disconnect();
        delete c;
    }
    delete server;  // removes the socket file
    server = nullptr;
}

int HelpApp::OnExit() {
    EndServing();
    PlainFileHandler::onreadfailure = nullptr;
    delete help;
    help = nullptr;
    return 0;
}

wxString HelpApp::ShowPage(const wxString& page) {
    lastreadfailure.clear();
    bool ok = plainpagename(page) && wxFileName(bookdir, page).FileExists() && help &&
              help->Display(page);
    const std::string failed = lastreadfailure;
    if (!ok && help) {
        help->DisplayContents();
        if (wxHtmlHelpWindow* w = help->GetHelpWindow())
            w->GetHtmlWindow()->SetPage(
                "<html><body><h3>Page not found</h3><p>The help page \"" + htmlescape(page) +
                "\" is not part of this help book. Choose a topic from the contents.</p>"
                "</body></html>");
    }
    if (help && help->GetFrame()) {
        wxFrame* f = help->GetFrame();
        if (f->IsIconized()) f->Iconize(false);
        KeepOnScreen();
        f->Raise();
    }
    if (ok && !failed.empty()) return wxString::FromUTF8(failed);
    return ok ? page : "not found: " + page;
}

void HelpApp::KeepOnScreen() {
    wxFrame* f = help ? help->GetFrame() : nullptr;
    if (!f) return;
    int d = wxDisplay::GetFromWindow(f);
    wxRect area = wxDisplay(d == wxNOT_FOUND ? 0u : unsigned(d)).GetClientArea();
    wxRect r = f->GetRect();
    ScreenRect moved = onscreen({r.x, r.y, r.width, r.height},
                                {area.x, area.y, area.width, area.height});
    if (moved != ScreenRect{r.x, r.y, r.width, r.height})
        f->SetSize(moved.x, moved.y, moved.w, moved.h);
}

wxIMPLEMENT_APP(HelpApp);
