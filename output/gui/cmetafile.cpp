#include "output/gui/cmetafile.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "core/getfname.h"
#include "core/document.h"  // docstate
#include "core/helpers.h"  // busyoff
#include "core/output_state.h"
#include "core/ui.h"
#include "output/frameunit.h"
#include "output/gui/devicectl.h"
#include "output/gui/metadc.h"
#include "output/gui/unitbox.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "ui/guiglobals.h"
#include "ui/validators.h"

using namespace cmetafileid;

wxBEGIN_EVENT_TABLE(Cmetafile, Validialog)
    EVT_RADIOBOX(IdUnits, Cmetafile::OnUnit)
    EVT_RADIOBOX(IdDestination, Cmetafile::OnDestination)
wxEND_EVENT_TABLE()

namespace {

// Puts bytes on the clipboard as the custom format.
void toclipboard(const char* format, const std::vector<unsigned char>& bytes) {
    if (!wxTheClipboard->Open()) {
        msgbox("OpenClipboard failed", "Error");
        return;
    }
    wxTheClipboard->Clear();
    auto* data = new wxCustomDataObject(wxDataFormat(format));
    data->SetData(bytes.size(), bytes.data());
    if (!wxTheClipboard->SetData(data)) msgbox("SetClipboardData failed - code: 0", "Error");
    wxTheClipboard->Close();
}

}  // namespace

void drawmetafile(int graphKind, wxDC* dc, int width, int height) {
    outstate.outhdc = dc;
    outstate.outdc = dc;
    OutputJob job(outstate);
    drawkind(graphKind, job, width, height, outstate.outdpi);
    outstate.outdc = nullptr;
}

void Cmetafile::resolution() {
    screen_ = screendpi();
    if (clipboard_) {
        outstate.mfdpi = screen_;
        scale_ = 2540 / screen_;
    } else {
        outstate.mfdpi = 2540;
        scale_ = 1;
    }
}

void Cmetafile::resolutiontext() {
    SetItemLabel(IdResolution, clipboard_ ? wxString::Format("Resolution = screen resolution = %5.1f dpi", screen_)
                                   : wxString("Resolution - dots/unit: 1000/cm or 2540/inch"));
}

bool Cmetafile::Run(int graphKind, wxWindow* parent, const wxString& title) {
    OutputState& o = outstate;
    title_ = title;
    clipboard_ = o.mfclipboard != 0;
    resolution();
    // No frame used yet: the size the pattern shows in its window, else 4 x 3 inches.
    if (!(o.mfsizex > 0 && o.mfsizey > 0)) {
        const wxSize shown = parent ? parent->GetClientSize() : wxSize();
        const bool sized = shown.x > 0 && shown.y > 0 && screen_ > 0;
        o.mfsizex = sized ? shown.x / screen_ : 4;
        o.mfsizey = sized ? shown.y / screen_ : 3;
    }
    int fu = o.frameunit >= 1 && o.frameunit <= 3 ? o.frameunit : 2;
    across_ = frameshown(outstate, o.mfsizex, fu, o.mfdpi);
    down_ = frameshown(outstate, o.mfsizey, fu, o.mfdpi);
    inchx_ = o.mfsizex;
    inchy_ = o.mfsizey;
    prevunit_ = fu;
    dest_ = o.mfclipboard ? 1 : 0;
    colour_ = o.mfbw ? 0 : 1;
    unit_ = fu - 1;
    palette_ = o.mfpalette != 0;
    type_ = o.mftype >= 0 && o.mftype <= 2 ? o.mftype : 0;
    scaling_ = o.mfaniso ? 1 : 0;
    background_ = o.mfbackground != 0;
    series_ = o.patseries != 0;
    own_ = o.ownpatterns != 0;

    if (!Create(parent, "Metafiles", "STR_OUTPUT_METAFILE")) return false;
    CreateControls(this);
    resolutiontext();
    AddRadioValidator(IdDestination, &dest_);
    AddRadioValidator(IdColour, &colour_);
    AddRadioValidator(IdScaling, &scaling_);
    AddCheckValidator(IdPalette, &palette_);
    AddCheckValidator(IdBackground, &background_);
    AddRadioValidator(IdType, &type_);
    AddDblValidator(IdAcross, &across_, false, 0, 0);
    AddDblValidator(IdDown, &down_, false, 0, 0);
    unitbox->SetSelection(unit_);
    SetTitle("Windows Metafile - " + title_);
    resolutiontext();
    if (RunModal() != kIdOk) return false;

    unit_ = unitbox->GetSelection();
    o.mfclipboard = dest_;
    clipboard_ = dest_ != 0;
    resolution();
    o.mfbw = 1 - colour_;
    o.frameunit = unit_ + 1;
    o.mfaniso = scaling_;
    o.mfpalette = palette_;
    o.mftype = type_;
    o.mfbackground = background_;
    o.patseries = series_ ? 32 : 0;
    o.ownpatterns = own_;
    dotsx_ = frameinches(outstate, across_, unit_ + 1, o.mfdpi) * o.mfdpi;
    dotsy_ = frameinches(outstate, down_, unit_ + 1, o.mfdpi) * o.mfdpi;
    o.mfsizex = dotsx_ / o.mfdpi;
    o.mfsizey = dotsy_ / o.mfdpi;
    o.portrait = 1;
    return deliver(graphKind);
}

bool Cmetafile::deliver(int graphKind) {
    OutputState& o = outstate;
    // The metafile's file is this output's own.
    OutputJob job(o);
    int mapmode = o.mfaniso ? 8 : 7;
    bool enhanced = o.mftype == 2;
    char path[256] = {};
    if (!clipboard_) {
        bool chosen = enhanced ? outputfname(o, docstate, "Write a Windows (Enhanced) Metafile", "emf",
                                             "Windows metafiles", path)
                               : outputfname(o, docstate, "Write a Windows Metafile", "wmf", "Windows metafiles", path);
        if (!chosen || !path[0]) return false;
        // The file is made with the DC: an unusable destination fails here.
        if (o.mftype != 1) {
            job.file = createfile(path);
            if (!job.file) {
                msgbox(enhanced ? "Enhanced Metafile DC creation failed" : "Metafile DC creation failed", "Error");
                return false;
            }
        }
    }
    int width = int(dotsx_), height = int(dotsy_);
    MetafileDC dc(enhanced ? MetaRecorder::Emf : MetaRecorder::Wmf, width, height, o.mfdpi);
    MetaRecorder& rec = dc.recorder();
    if (enhanced)
        rec.emfframe(width, height, int(dotsx_ * scale_), int(dotsy_ * scale_), progname());
    metafilephase(0);
    o.outactive = 0;
    o.device = DevMetafile;
    o.outdpi = o.mfdpi;
    o.outbw = o.mfbw;
    if (!enhanced) {
        if (!clipboard_) rec.mapmode(mapmode);
        rec.windoworg(0, 0);
        rec.windowext(width, height);
        rec.clipnone();
    }
    busyoff();
    drawmetafile(graphKind, &dc, width, height);
    metafilephase(1);
    o.outhdc = nullptr;
    std::vector<unsigned char> bytes = rec.finish();

    if (clipboard_) {
        if (enhanced) {
            toclipboard("image/emf", bytes);
        } else {
            std::vector<unsigned char> head =
                placeableheader(int(o.mfsizex * screen_), int(o.mfsizey * screen_), int(screen_));
            head.insert(head.end(), bytes.begin(), bytes.end());
            toclipboard("image/wmf", head);
        }
        return true;
    }
    if (o.mftype == 1) {
        std::vector<unsigned char> head =
            placeableheader(int(o.mfsizex * screen_), int(o.mfsizey * screen_), int(screen_));
        closeoutfile(job);
        job.file = createfile(path);
        if (!job.file) {
            msgbox(savefailed("Error in CreateFile"), "Error");
            return false;
        }
        bool ok = job.file->write(head.data(), head.size());
        if (!ok) msgbox(outfailed("WriteFile error - header"), "Error");
        else if (!(ok = job.file->write(bytes.data(), bytes.size()))) msgbox(outfailed("WriteFile error - metafile"), "Error");
        // Put in place only whole; a failure to do so is a failed write too.
        if (!closeoutfile(job, ok) && ok) msgbox(outfailed("WriteFile error - metafile"), "Error");
        return true;
    }
    bool ok = job.file && job.file->write(bytes.data(), bytes.size());
    ok = closeoutfile(job, ok) && ok;
    if (!ok) {
        msgbox(outfailed(enhanced ? "Enhanced Metafile handle creation failed" : "Metafile handle creation failed"),
               "Error");
        return false;
    }
    return true;
}

bool Cmetafile::Validate() {
    if (!Validialog::Validate()) return false;
    auto read = [this](int id, double* v) {
        auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        return t && t->GetValue().ToCDouble(v);
    };
    double x = 0, y = 0;
    if (!read(IdAcross, &x) || !read(IdDown, &y)) return true;  // the validators report text
    int unit = unitbox ? unitbox->GetSelection() + 1 : prevunit_;
    if (!(x > 0 && y > 0)) {
        msgbox("Frame size must be greater than zero", "Error");
        return false;
    }
    auto* type = dynamic_cast<wxRadioBox*>(FindWindow(IdType));
    double dpi = outstate.mfdpi;
    double dx = frameinches(outstate, x, unit, dpi) * dpi, dy = frameinches(outstate, y, unit, dpi) * dpi;
    if (type && type->GetSelection() != 2 && (dx > 32767 || dy > 32767)) {
        msgbox("Frame too large for a .wmf file - use .emf", "Error");
        return false;
    }
    return true;
}

void Cmetafile::ConvertFrame() {
    OutputState& o = outstate;
    TransferDataFromWindow();
    dotsx_ = frameinches(outstate, across_, prevunit_, o.mfdpi) * o.mfdpi;
    dotsy_ = frameinches(outstate, down_, prevunit_, o.mfdpi) * o.mfdpi;
    inchx_ = dotsx_ / o.mfdpi;
    inchy_ = dotsy_ / o.mfdpi;
    resolution();
    int unit = unitbox->GetSelection() + 1;
    across_ = frameshown(outstate, inchx_, unit, o.mfdpi);
    down_ = frameshown(outstate, inchy_, unit, o.mfdpi);
    prevunit_ = unit;
    TransferDataToWindow();
}

void Cmetafile::OnUnit(wxCommandEvent&) {
    ConvertFrame();
    Refresh();
}

void Cmetafile::OnDestination(wxCommandEvent&) {
    TransferDataFromWindow();
    clipboard_ = dest_ != 0;
    screen_ = screendpi();
    resolutiontext();
    ConvertFrame();  // from the old resolution to the new one
    Refresh();
}

void Cmetafile::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* radios = new wxBoxSizer(wxVERTICAL);
    auto rowbox = [parent](int id, const char* label, std::initializer_list<const char*> items) {
        wxArrayString a;
        for (const char* s : items) a.Add(s);
        return new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, a, 1, wxRA_SPECIFY_ROWS);
    };
    radios->Add(rowbox(IdDestination, "Destination", {"File", "Clipboard"}), 0, wxALL, bordersize);
    radios->Add(rowbox(IdColour, "Color", {"Black-and-white", "Color"}), 0, wxALL, bordersize);
    radios->Add(rowbox(IdScaling, "Scaling (.wmf)", {"Isotropic", "Anisotropic"}), 0, wxALL, bordersize);
    row1->Add(radios, 0, wxALL, bordersize);
    wxBoxSizer* buttons = buttoncolumn(parent);
    buttons->Add(20, 20);
    buttons->Add(new wxCheckBox(parent, IdPalette, "Use Palette"), 0, wxALL, 2);
    buttons->Add(new wxCheckBox(parent, IdBackground, "Background"), 0, wxALL, 2);
    row1->Add(buttons, 0, wxALL, bordersize);
    top->Add(row1, 0, wxALL, bordersize);
    top->Add(rowbox(IdType, "Type", {"Standard .wmf", "Placeable .wmf", "Enhanced .emf"}), 0, wxALL, bordersize);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxString units[] = {"Dots", "Inches", "Centimeters"};
    row2->Add(makeunitbox(parent, "Unit for frame", 3, units), 0, wxALL, bordersize);
    auto* frame = new wxStaticBoxSizer(wxHORIZONTAL, parent, "Frame size");
    wxWindow* box = frame->GetStaticBox();
    for (auto [id, caption] : {std::pair{IdAcross, "Across"}, {IdDown, "Down"}}) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(new wxTextCtrl(box, id, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
        col->Add(new wxStaticText(box, IdStatic, caption), 0, wxALIGN_CENTER | wxALL, bordersize);
        frame->Add(col, 0, wxALL, bordersize);
    }
    row2->Add(frame, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);
    top->Add(new wxStaticText(parent, IdResolution, "Resolution = screen resolution = xxxxxx.xx dpi"), 0, wxALL,
             bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
