#include "output/gui/craster.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/helpers.h"  // iround
#include "core/output_state.h"
#include "output/gui/devicectl.h"
#include "output/gui/rasterdc.h"
#include "output/gui/unitbox.h"
#include "output/hooks.h"  // is3dmode
#include "output/outjob.h"
#include "output/raster.h"
#include "ui/guiglobals.h"

using namespace crasterid;

wxBEGIN_EVENT_TABLE(Craster, Validialog)
    EVT_RADIOBOX(IdUnits, Craster::OnUnit)
wxEND_EVENT_TABLE()

namespace {

double cm() { return outstate.cmperinch > 0 ? outstate.cmperinch : 2.54; }

}  // namespace

bool Craster::Run(int graphKind, wxWindow* parent, const wxString& title) {
    OutputState& o = outstate;
    title_ = title;
    // An unusable resolution from the settings would divide by zero.
    if (!(o.rasterdpi > 0)) o.rasterdpi = 72;
    pixelsize_ = o.rasterbits == 1 ? 0 : o.rasterbits == 8 ? 1 : o.rasterbits == 16 ? 2 : 3;
    int fu = o.frameunit >= 1 && o.frameunit <= 3 ? o.frameunit : 2;
    switch (fu) {
    case 1:
        across_ = o.rastersizex * o.rasterdpi;
        down_ = o.rastersizey * o.rasterdpi;
        shownres_ = 1;
        break;
    case 3:
        across_ = o.rastersizex * cm();
        down_ = o.rastersizey * cm();
        shownres_ = o.rasterdpi / cm();
        break;
    default:
        across_ = o.rastersizex;
        down_ = o.rastersizey;
        shownres_ = o.rasterdpi;
    }
    inchx_ = o.rastersizex;
    inchy_ = o.rastersizey;
    prevunit_ = fu;
    resolution_ = o.rasterdpi;
    filetype_ = o.rastertype >= 1 && o.rastertype <= 4 ? o.rastertype - 1 : 0;
    unit_ = fu - 1;
    patterns_ = o.patseries != 0;
    memory_ = o.maxmemkb;
    compress_ = o.compress != 0;

    if (!Create(parent, "Raster Files", "STR_OUTPUT_RASTER")) return false;
    CreateControls(this);
    AddRadioValidator(IdFileType, &filetype_);
    AddRadioValidator(IdPixelSize, &pixelsize_);
    AddDblValidator(IdAcross, &across_, false, 0, 0);
    AddDblValidator(IdDown, &down_, false, 0, 0);
    AddCheckValidator(IdCompress, &compress_);
    AddDblValidator(IdDots, &shownres_, true, 1, 100000);
    AddRadioValidator(IdPatterns, &patterns_);
    AddIntValidator(IdMemory, &memory_, false, 0, 0);
    unitbox->SetSelection(unit_);
    InitTexts();
    if (RunModal() != kIdOk) return false;

    unit_ = unitbox->GetSelection();
    o.compress = compress_;
    o.maxmemkb = memory_;
    o.rastertype = filetype_ + 1;
    static const int bits[] = {1, 8, 16, 24};
    o.rasterbits = bits[pixelsize_ & 3];
    o.frameunit = unit_ + 1;
    o.patseries = patterns_ ? 32 : 0;
    if (unit_ == 0) {
        dotsx_ = across_;
        dotsy_ = down_;
    } else {
        o.rasterdpi = unit_ == 1 ? shownres_ : shownres_ * cm();
        dotsx_ = across_ * shownres_;
        dotsy_ = down_ * shownres_;
    }
    o.rastersizex = dotsx_ / o.rasterdpi;
    o.rastersizey = dotsy_ / o.rasterdpi;
    o.portrait = 1;
    o.epspreview = 0;
    o.previewbw = 0;
    double keepdpi = o.outdpi, keepx = o.dpix;
    o.outdpi = o.dpix = o.rasterdpi;
    o.outbw = o.rasterbits == 1;
    o.outbusy = true;
    usebitmaprenderer();
    if (!(is3dmode() && graphKind == 0)) {
        OutputJob job(o);
        imgout(job, graphKind, dotsx_, dotsy_);
    }
    o.outbusy = false;
    o.outdpi = keepdpi;
    o.dpix = keepx;
    return true;
}

void Craster::ConvertFrame() {
    OutputState& o = outstate;
    TransferDataFromWindow();
    int newunit = unitbox->GetSelection() + 1;
    switch (prevunit_) {
    case 1:
        dotsx_ = across_;
        dotsy_ = down_;
        break;
    default:
        resolution_ = prevunit_ == 2 ? shownres_ : shownres_ * cm();
        if (resolution_ > 0) o.rasterdpi = resolution_;
        dotsx_ = across_ * shownres_;
        dotsy_ = down_ * shownres_;
    }
    inchx_ = dotsx_ / o.rasterdpi;
    inchy_ = dotsy_ / o.rasterdpi;
    switch (newunit) {
    case 1:
        across_ = inchx_ * resolution_;
        down_ = inchy_ * resolution_;
        shownres_ = 1;
        break;
    case 2:
        across_ = inchx_;
        down_ = inchy_;
        shownres_ = resolution_;
        break;
    default:
        across_ = inchx_ * cm();
        down_ = inchy_ * cm();
        shownres_ = resolution_ / cm();
    }
    prevunit_ = newunit;
    TransferDataToWindow();
}

void Craster::OnUnit(wxCommandEvent&) {
    ConvertFrame();
    InitTexts();
    Refresh();
}

void Craster::InitTexts() {
    const OutputState& o = outstate;
    SetTitle("Raster (Bitmap) File - " + title_);
    int i = o.unitindex == 1 ? 1 : 0;
    const char* name = o.unitnames[i][0] ? o.unitnames[i] : "in.";
    double factor = o.unitfactor > 0 ? o.unitfactor : 1.0;
    SetItemLabel(IdScreenResolution, wxString::Format("Current screen resolution (dots per %s): %d", name,
                                         iround(o.outdpi * factor)));
    auto* types = dynamic_cast<wxRadioBox*>(FindWindow(IdFileType));
    auto* sizes = dynamic_cast<wxRadioBox*>(FindWindow(IdPixelSize));
    if (types && sizes) sizes->Enable(2, types->GetSelection() == 0);
}

void Craster::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    wxString types[] = {".BMP", ".PCX", ".TIF", ".PNG"};
    row1->Add(new wxRadioBox(parent, IdFileType, "File type", wxDefaultPosition, wxDefaultSize, 4, types, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    wxString sizes[] = {"Black and White (1-bit)", "Color - 8-bit", "Color - 16-bit (wxkiln.bmp only)",
                        "Color - 24-bit"};
    row1->Add(new wxRadioBox(parent, IdPixelSize, "Pixel size", wxDefaultPosition, wxDefaultSize, 4, sizes, 1,
                             wxRA_SPECIFY_COLS),
              0, wxALL, bordersize);
    wxBoxSizer* buttons = buttoncolumn(parent);
    row1->Add(buttons, 0, wxALL, bordersize);
    top->Add(row1, 0, wxALL, bordersize);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxString units[] = {"Dots", "Inches", "Centimeters"};
    row2->Add(makeunitbox(parent, "Units for frame", 3, units), 0, wxALL, bordersize);
    auto* frame = new wxStaticBoxSizer(wxHORIZONTAL, parent, "Frame size");
    wxWindow* box = frame->GetStaticBox();
    auto* across = new wxBoxSizer(wxVERTICAL);
    across->Add(new wxTextCtrl(box, IdAcross, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    across->Add(new wxStaticText(box, IdStatic, "Across"), 0, wxALIGN_CENTER | wxALL, bordersize);
    auto* down = new wxBoxSizer(wxVERTICAL);
    down->Add(new wxTextCtrl(box, IdDown, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    down->Add(new wxStaticText(box, IdStatic, "Down"), 0, wxALIGN_CENTER | wxALL, bordersize);
    frame->Add(across, 0, wxALL, bordersize);
    frame->Add(down, 0, wxALL, bordersize);
    row2->Add(frame, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);

    top->Add(new wxCheckBox(parent, IdCompress, "Compress (.TIF, .BMP 4- and 8-bit only)"), 0, wxALL, bordersize);
    top->Add(new wxStaticText(parent, IdScreenResolution, "Static0"), 0, wxALL, bordersize);
    auto* res = new wxBoxSizer(wxHORIZONTAL);
    res->Add(new wxStaticText(parent, IdStatic, "Nominal dots per unit:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             bordersize);
    res->Add(new wxTextCtrl(parent, IdDots, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    top->Add(res, 0, wxALL, bordersize);
    top->Add(20, 20);
    wxString series[] = {"Fine", "Coarse"};
    top->Add(new wxRadioBox(parent, IdPatterns, "Patterns (b/w only)", wxDefaultPosition, wxDefaultSize, 2, series,
                            1, wxRA_SPECIFY_ROWS),
             0, wxALL, bordersize);
    auto* mem = new wxBoxSizer(wxHORIZONTAL);
    mem->Add(new wxStaticText(parent, IdStatic, "Maximum memory (kb) - 0 to use all:"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    mem->Add(new wxTextCtrl(parent, IdMemory, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    top->Add(mem, 0, wxALL, bordersize);
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}
