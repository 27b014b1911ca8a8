#include "diffraction/gui/patframes.h"

#include <wx/dcclient.h>
#include <wx/print.h>
#include <wx/statusbr.h>

#include <memory>

#include "core/appstate.h"            // globs.paperid
#include "core/paths.h"               // programfolders
#include "core/output_state.h"         // outstate: outbusy, outbw, outhdc, outdpi, printkind, prcolour
#include "core/ui.h"                   // msgbox, notavailable
#include "core/transform_settings.h"   // vecsym
#include "core/xtal.h"                 // doc, iset
#include "diffraction/gui/dccanvas.h"  // DcCanvas, installdccanvas
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/settings.h"      // powplace, preplace, the settings
#include "ui/apphooks.h"               // apphooks, kIdAbout
#include "ui/guiglobals.h"             // cursors

wxBEGIN_EVENT_TABLE(PatternFrame, wxFrame)
    EVT_MENU(kIdPatClose, PatternFrame::OnQuit)
    EVT_MENU(kIdPatPrint, PatternFrame::OnPrint)
    EVT_MENU(kIdPatMetafile, PatternFrame::OnMetafile)
    EVT_MENU(kIdPatRaster, PatternFrame::OnRaster)
    EVT_MENU(kIdPatPostScript, PatternFrame::OnPostScript)
    EVT_MENU(kIdAbout, PatternFrame::OnAbout)
    EVT_MENU(kIdPatPageSetup, PatternFrame::OnPageSetup)
    EVT_PAINT(PatternFrame::OnPaint)
    EVT_SIZE(PatternFrame::OnSize)
    EVT_CLOSE(PatternFrame::OnClose)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(powframe, PatternFrame)
    EVT_MOTION(powframe::OnMotion)
    EVT_LEFT_DOWN(powframe::OnClick)
    EVT_RIGHT_DOWN(powframe::OnClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(preframe, PatternFrame)
    EVT_LEFT_DOWN(preframe::OnClick)
    EVT_RIGHT_DOWN(preframe::OnClick)
wxEND_EVENT_TABLE()

namespace {

// The device description (black and white, resolution) that an output
// command of a window sets for its output, put back when the command ends:
// the next output starts from the description this one found, since no
// repaint sets it.
class KeptDevice {
public:
    KeptDevice() : outbw_(outstate.outbw), outdpi_(outstate.outdpi) {}
    ~KeptDevice() {
        outstate.outbw = outbw_;
        outstate.outdpi = outdpi_;
    }
    KeptDevice(const KeptDevice&) = delete;
    KeptDevice& operator=(const KeptDevice&) = delete;

private:
    int outbw_;
    double outdpi_;
};

}  // namespace

PatternFrame::PatternFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                           long style, int kind, WinPlace* place)
    : wxFrame(parent, wxID_ANY, title, pos, size, style, "frame"),
      kind_(kind),
      set_(iset == 1 ? 1 : 0),
      place_(place) {
    if (kind == 2) table_ = loadscat(programfolders(), kPrecessionScatRows, false);
    installdccanvas();
    auto* file = new wxMenu;
    file->Append(kIdPatClose, "&Close\tCtrl+W");
    file->AppendSeparator();
    file->Append(kIdPatPrint, "&Print\tCtrl+P");
    file->Append(kIdPatPageSetup, "&Page Set&up...");
    file->AppendSeparator();
    file->Append(kIdPatPostScript, "PostScript...");
    file->Append(kIdPatRaster, "&Raster File...");
    file->Append(kIdPatMetafile, "&Metafile...");
    auto* window = new wxMenu;
    if (patternhooks.windowmenu) patternhooks.windowmenu(window);
    auto* help = new wxMenu;
    if (kind == 1) {
        help->Append(kIdAbout, "&About TESSARO...", "Show about dialog");
        help->Append(kIdPatHelpTopics, "&TESSARO Help Topics...", "Show Help Topics");
    } else {
        help->Append(kIdPatHelpTopics, "&TESSARO Help Topics...\tCtrl+H", "Show Help Topics");
        help->AppendSeparator();
        help->Append(kIdAbout, "&About TESSARO...\tCtrl+A", "Show about dialog");
    }
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(window, "&Window");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(cursors[CurCross] ? *cursors[CurCross] : wxCursor(wxCURSOR_CROSS));
}

PatternFrame::~PatternFrame() {
    // The restored rectangle: a maximised or minimised window keeps the place it had.
    if (place_ && !IsMaximized() && !IsIconized()) {
        wxRect r = GetRect();
        place_->x = r.x;
        place_->y = r.y;
        place_->w = r.width;
        place_->h = r.height;
    }
    if (openflag_) *openflag_ = false;
}

void PatternFrame::setopenflag(bool* flag) {
    openflag_ = flag;
    if (flag) *flag = true;
}

bool PatternFrame::paint(wxDC& dc) {
    // A print or raster output in progress keeps its device and colours.
    if (outstate.outbusy) return false;
    // The screen's own device description: colour, the device's resolution and
    // dc; the output state of the program is an output command's.
    OutputState screen = outstate;
    screen.outbw = 0;
    screen.outhdc = &dc;
    screen.outdpi = dc.GetPPI().x > 0 ? dc.GetPPI().x : 96;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DcCanvas ondc(&dc);
    PatternCanvas& cv = canvas_ ? *canvas_ : ondc;
    cv.begin();
    if (kind_ == 1)
        powlayout_ = powspec(doc, set_, powsettings, powderlists[set_], labelsettings, screen, cv, w, h, 0,
                             screen.outdpi, 0);
    else if (table_)
        prlayout_ = prspec(*table_, doc, set_, vecsym != 0, presettings, powsettings, labelsettings, screen, cv, w, h,
                           0, screen.outdpi, 0);
    cv.end();
    return true;
}

void PatternFrame::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    paint(dc);
}

void PatternFrame::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

void PatternFrame::OnClose(wxCloseEvent&) {
    Hide();
    Destroy();
}

void PatternFrame::OnQuit(wxCommandEvent&) { Close(true); }

const wxString PatternFrame::subject() const {
    return kind_ == 1 ? "Powder Diffraction" : "Precession Diffraction";
}

void PatternFrame::OnPrint(wxCommandEvent&) {
    iset = set_;
    const KeptDevice kept;
    if (!patternhooks.printgraph || !patternhooks.printout) {
        notavailable("Printing of the pattern", globs.appname);
        return;
    }
    OutputState& o = outstate;
    o.outbusy = true;
    // The kind printed is kept with the settings only when the print goes
    // ahead: Cancel leaves the one printed before.
    const int kindbefore = o.printkind;
    o.printkind = kind_;
    if (!patternhooks.printgraph(this)) {
        o.printkind = kindbefore;
    } else {
        wxPrintData data;
        data.SetPaperId(wxPaperSize(globs.paperid));
        data.SetColour(o.prcolour != 0);
        data.SetQuality(wxPRINT_QUALITY_LOW);
        wxPrintDialogData dialogdata(data);
        wxPrinter printer(&dialogdata);
        std::unique_ptr<wxPrintout> printout(patternhooks.printout());
        if (printout && !printer.Print(this, printout.get(), true) &&
            wxPrinter::GetLastError() != wxPRINTER_CANCELLED)
            msgbox("There was a problem printing.\nPerhaps your current printer is not set correctly?", "Printing");
    }
    o.outbusy = false;
    Refresh();
}

void PatternFrame::OnPostScript(wxCommandEvent&) {
    iset = set_;
    const KeptDevice kept;
    if (patternhooks.postscript) patternhooks.postscript(kind_, this, subject());
    else notavailable("PostScript output", globs.appname);
}

void PatternFrame::OnRaster(wxCommandEvent&) {
    iset = set_;
    const KeptDevice kept;
    if (patternhooks.raster) patternhooks.raster(kind_, this, subject());
    else notavailable("Raster file output", globs.appname);
}

void PatternFrame::OnMetafile(wxCommandEvent&) {
    iset = set_;
    const KeptDevice kept;
    if (patternhooks.metafile) patternhooks.metafile(kind_, this, subject());
    else notavailable("Metafile output", globs.appname);
}

void PatternFrame::OnAbout(wxCommandEvent&) {
    if (apphooks.about) apphooks.about(this);
}

void PatternFrame::OnPageSetup(wxCommandEvent&) {
    if (apphooks.pagesetup) apphooks.pagesetup(this);
}

powframe::powframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : PatternFrame(parent, title, pos, size, style, 1, &powplace[iset == 1 ? 1 : 0]) {
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    // Nothing is read out until the pointer is over the pattern.
    SetStatusText(wxEmptyString);
}

void powframe::ShowReading(int x, int y) {
    iset = set_;
    SetStatusText(wxString::FromUTF8(powreadingtext(powreading(powlayout_, powsettings, powderlists[set_], x, y))));
}

void powframe::OnMotion(wxMouseEvent& event) { ShowReading(event.GetX(), event.GetY()); }

void powframe::OnClick(wxMouseEvent&) { iset = set_; }

preframe::preframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : PatternFrame(parent, title, pos, size, style, 2, &preplace[iset == 1 ? 1 : 0]) {}

void preframe::ShowReflection(int x, int y) {
    iset = set_;
    PrecessionReading r;
    if (prreading(programfolders(), doc, set_, vecsym != 0, prlayout_, presettings, powsettings, x, y, &r))
        msgbox(prreadingtext(r), "Reflection Data");
}

void preframe::OnClick(wxMouseEvent& event) { ShowReflection(event.GetX(), event.GetY()); }

wxFrame* makepowframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size) {
    auto* f = new powframe(parent, title, pos, size);
    f->Show(true);
    return f;
}

wxFrame* makepreframe(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size) {
    auto* f = new preframe(parent, title, pos, size);
    f->Show(true);
    return f;
}
