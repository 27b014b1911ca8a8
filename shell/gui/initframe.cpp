#include "shell/gui/initframe.h"

#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/defs.h"
#include "core/helpers.h"
#include "output/hooks.h"
#include "core/paths.h"
#include "core/textfile.h"  // openplain, readrest, filereadfailed
#include "core/ui.h"
#include "diffraction/settings.h"
#include "core/appstate.h"
#include "shell/archive.h"
#include "shell/gui/appgui.h"
#include "shell/gui/chelpdialog.h"
#include "shell/gui/doccommands.h"
#include "ui/fitcontent.h"
#include "shell/gui/helplink.h"
#include "ui/widgets.h"

namespace {
wxString wx(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

// ---- commands shared by the windows ----

wxFont maketextfont() {
    wxFontInfo info;
    if (textfont.size > 0)
        info = wxFontInfo(textfont.size);
    else if (textfont.size < 0)  // a character height in pixels
        info = wxFontInfo(wxSize(0, -textfont.size));
    else
        info = wxFontInfo(10);
    info.FaceName(wx(textfont.face));
    return wxFont(info);
}

void showabout(wxWindow* parent) {
    wxMessageBox(wx(globs.verstext + "\nMade by BrinmoorLabs for crystallographers."),
                 wx("About " + globs.appname), wxOK | wxICON_INFORMATION, parent);
}

void pagesetup(wxWindow* parent) {
    wxPageSetupDialogData data;
    data.SetMarginTopLeft(wxPoint(iround(globs.pagemargin[1] * 25.4), iround(globs.pagemargin[2] * 25.4)));
    data.SetMarginBottomRight(
        wxPoint(iround(globs.pagemargin[0] * 25.4), iround(globs.pagemargin[3] * 25.4)));
    wxPrintData print;
    print.SetPaperId(wxPaperSize(globs.paperid));
    data.SetPrintData(print);
    data.SetPaperId(wxPaperSize(globs.paperid));
    data.SetPaperSize(wxSize(216, 280));
    wxPageSetupDialog dlg(parent, &data);
    // Cancel and Escape keep the paper and margins as they were.
    if (dlg.ShowModal() != wxID_OK) return;
    const wxPageSetupDialogData& back = dlg.GetPageSetupDialogData();
    globs.paperid = int(back.GetPrintData().GetPaperId());
    globs.pagemargin[1] = back.GetMarginTopLeft().x / 25.4;
    globs.pagemargin[2] = back.GetMarginTopLeft().y / 25.4;
    globs.pagemargin[0] = back.GetMarginBottomRight().x / 25.4;
    globs.pagemargin[3] = back.GetMarginBottomRight().y / 25.4;
}

void settingsitems(wxMenu* menu) {
    menu->Append(kIdSettings1, "&Read archive SCRPTR...", "");
    menu->Append(kIdSettings1 + 1, "&Save archive SCRPTR...", "");
}

void settingsmenu(int n) {
    if (n == 0)
        readarchive();
    else if (n == 1)
        writearchive();
    else
        msgbox("Menu option out of range", "Message");
}

void readarchive() {
    Chelpdialog dlg;
    if (!dlg.Run(nullptr, "Read archive values from SCRPTR file?", "STR_SETTINGSFILES")) return;
    rdscrptr();
    fontdefaults(&diffont, false);
    fontdefaults(&textfont, false);
}

void writearchive() {
    Chelpdialog dlg;
    if (!dlg.Run(nullptr, "Write archive values to SCRPTR file?", "STR_SETTINGSFILES")) return;
    wrscrptr();
}

// ---- start-up panel ----

InitPanel::InitPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    // The layout of 20-pixel rows 28 apart, with buttons 80 wide and labels at
    // x 104, grows where the system's font and theme need more room (GTK's
    // buttons are taller than 20): rows as tall as a button, columns as wide.
    wxSize buttonbest;
    {
        wxButton probe(this, wxID_ANY, "Import");
        buttonbest = probe.GetBestSize();
    }
    int bw = std::max(80, buttonbest.GetWidth()), rowh = std::max(20, buttonbest.GetHeight());
    int pitch = rowh + 8, labelx = 14 + bw + 10;
    auto rowy = [&](int k) { return 30 + k * pitch; };
    int labelright = 0;
    auto text = [this, &labelright, rowh](const wxString& label, int x, int y, int w) {
        auto* t = new wxStaticText(this, wxID_ANY, label, wxPoint(x, y), wxSize(w, 20));
        wxSize best = t->GetBestSize();
        int width = std::max(w, best.GetWidth()), height = std::max(20, best.GetHeight());
        t->SetSize(x, y + std::max(0, (rowh - height) / 2), width, height);
        labelright = x + width;
    };
    auto button = [this, bw, rowh](int bid, const wxString& label, int y) {
        auto* b = new wxButton(this, bid, label, wxPoint(14, y), wxSize(bw, rowh));
        b->SetSize(wxSize(std::max(bw, b->GetBestSize().GetWidth()), rowh));
    };
    text("No data present - select option below", 14, 6, 260);
    button(kIdNewButton, "New", rowy(0));
    text("Enter a new data set", labelx, rowy(0), 110);
    button(kIdOpenButton, "Open", rowy(1));
    text("Open an old data file", labelx, rowy(1), 110);
    button(kIdImportButton, "Import", rowy(2));
    text(wx(globs.importlabel.empty() ? "Import a structure file" : globs.importlabel), labelx,
         rowy(2), 110);
    wxArrayString names;
    for (int i = 0; i < globs.nimportnames && i < kNumImportNames; ++i)
        names.Add(wx(globs.importnames[i]));
    // The choice keeps its natural height (taller than a row on GTK), centred on
    // its row, and stays clear of the label before it.
    choice_ = new wxChoice(this, kIdImportChoice, wxDefaultPosition, wxDefaultSize, names);
    wxSize best = choice_->GetBestSize();
    int height = std::max(20, best.GetHeight());
    choice_->SetSize(std::max(222, labelright + 8), rowy(2) + (rowh - height) / 2,
                     std::max(120, best.GetWidth()), height);
    if (globs.lastimport >= 0 && globs.lastimport < int(names.size()))
        choice_->SetSelection(globs.lastimport);
    button(kIdQuitButton, "Quit", rowy(3));
    text(wx("Exit " + globs.appname), labelx, rowy(3), 120);
    button(kIdHelpButton, "Help", rowy(4));

    wxImage picture;
    // Read as every file is, only when it is a plain file. Without one the
    // window shows no picture; one whose reading failed is named.
    const std::string pngpath = std::string(progdir) + "/DEFAULT.PNG";
    std::string png;
    if (const int fd = openplain(pngpath.c_str()); fd >= 0) {
        const bool whole = readrest(fd, png);
        close(fd);
        if (whole) {
            wxLogNull quiet;
            wxMemoryInputStream in(png.data(), png.size());
            picture.LoadFile(in, wxBITMAP_TYPE_PNG);
        } else {
            msgbox(filereadfailed(pngpath), "Message");
        }
    }
    auto* bitmap = new wxStaticBitmap(this, wxID_ANY,
                                      picture.IsOk() ? wxBitmap(picture) : wxBitmap(),
                                      wxPoint(10, rowy(4) + rowh + 18));
    if (picture.IsOk()) bitmap->SetSize(picture.GetWidth(), picture.GetHeight());
    // Room for the picture with the margin it has on its left.
    wxRect r = bitmap->GetRect();
    needed_ = wxSize(r.GetRight() + 1 + 10, r.GetBottom() + 1 + 10);
}

// ---- start-up frame ----

wxBEGIN_EVENT_TABLE(InitFrame, wxFrame)
    EVT_MENU(kIdNew, InitFrame::OnNew)
    EVT_BUTTON(kIdNewButton, InitFrame::OnNew)
    EVT_MENU(kIdOpen, InitFrame::OnOpen)
    EVT_BUTTON(kIdOpenButton, InitFrame::OnOpen)
    EVT_MENU_RANGE(kIdFileHistory1, kIdFileHistory1 + 8, InitFrame::OnFileHistory)
    EVT_MENU(kIdImportFile, InitFrame::OnImportFile)
    EVT_BUTTON(kIdImportButton, InitFrame::OnImportButton)
    EVT_MENU(kIdPageSetup, InitFrame::OnPageSetup)
    EVT_MENU(kIdQuit, InitFrame::OnQuit)
    EVT_BUTTON(kIdQuitButton, InitFrame::OnQuit)
    EVT_MENU(kIdHelpTopics, InitFrame::OnHelp)
    EVT_BUTTON(kIdHelpButton, InitFrame::OnPanelHelp)
    EVT_MENU(kIdAbout, InitFrame::OnAbout)
    EVT_MENU_RANGE(kIdSettings1, kIdSettingsLast, InitFrame::OnSettings)
    EVT_CLOSE(InitFrame::OnCloseWindow)
wxEND_EVENT_TABLE()

InitFrame::InitFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame") {
    seticon(this);
    auto* file = new wxMenu;
    file->Append(kIdNew, "&New\tCtrl+N", wx("Enter data for a new " + globs.appname + " file"));
    file->Append(kIdOpen, "&Open\tCtrl+O");
    file->AppendSeparator();
    recent_ = new wxMenu;
    file->Append(kIdRecentMenu, "&Open Recent File", recent_);
    if (filehistory) {
        filehistory->UseMenu(recent_);
        filehistory->AddFilesToMenu(recent_);
    }
    file->AppendSeparator();
    file->Append(kIdImportFile, "&Import File...", "Import a data file");
    file->AppendSeparator();
    file->Append(kIdPageSetup, "&Page Set&up...");
    file->AppendSeparator();
    file->Append(kIdQuit, "E&xit\tCtrl+X");
    auto* settings = new wxMenu;
    settingsitems(settings);
    auto* help = new wxMenu;
    help->Append(kIdHelpTopics, wx("&" + globs.appname + " Help Topics...\tCtrl+H"), "Show Help Topics");
    help->AppendSeparator();
    help->Append(kIdAbout, wx("&About " + globs.appname + "...\tCtrl+A"), "Show About dialog");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(settings, "&Settings");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void InitFrame::SetPanel(InitPanel* panel) {
    panel_ = panel;
    if (!panel) return;
    // The window grows until its client area shows the whole start-up picture.
    // The check runs again once the window manager has framed the window: the
    // frame's decorations come out of the same outer size, and a size that left
    // just enough room before they were known cut the picture off.
    keepclientsize(this, panel->needed());
}

void InitFrame::ImportFormat(FileFormat code) { importfile(mainframe, code); }

void InitFrame::OnNew(wxCommandEvent&) { newfile(mainframe); }

void InitFrame::OnOpen(wxCommandEvent&) { openfile(mainframe); }

void InitFrame::OnFileHistory(wxCommandEvent& event) { openrecent(mainframe, event.GetId() - kIdFileHistory1); }

void InitFrame::OnImportFile(wxCommandEvent&) {
    int code = importchooser ? importchooser(this) : -1;
    if (code >= 0) ImportFormat(static_cast<FileFormat>(code));
}

void InitFrame::OnImportButton(wxCommandEvent&) {
    int index = panel_ ? panel_->choice()->GetSelection() : wxNOT_FOUND;
    // A choice left without a selection imports the first format.
    if (index < 0 || index >= globs.nimportnames) index = 0;
    globs.lastimport = index;
    ImportFormat(globs.importmap[index]);
}

void InitFrame::OnPageSetup(wxCommandEvent&) { pagesetup(this); }

void InitFrame::OnQuit(wxCommandEvent&) { Close(true); }

void InitFrame::OnHelp(wxCommandEvent&) { showhelp("index.htm"); }

void InitFrame::OnPanelHelp(wxCommandEvent&) { showhelp("index.htm"); }

void InitFrame::OnAbout(wxCommandEvent&) { showabout(this); }

void InitFrame::OnSettings(wxCommandEvent& event) { settingsmenu(event.GetId() - kIdSettings1); }

void InitFrame::OnCloseWindow(wxCloseEvent& event) {
    if (event.CanVeto() && vetoclose()) {
        event.Veto();
        return;
    }
    if (!IsMaximized() && !IsIconized()) {
        wxRect r = GetRect();
        globs.startplace = {r.x, r.y, r.width, r.height, 0};
    } else {
        globs.startplace.flag = 0;
    }
    startclosing();
    if (filehistory && recent_) filehistory->RemoveMenu(recent_);
    Destroy();
    if (initframe == this) initframe = nullptr;
}
