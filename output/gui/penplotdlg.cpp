#include "output/gui/penplotdlg.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/output_state.h"
#include "output/frameunit.h"
#include "output/gui/devicectl.h"
#include "output/gui/unitbox.h"
#include "output/penplot.h"
#include "ui/guiglobals.h"
#include "core/textutil.h"  // copytext
#include "core/paths.h"  // progpath

using namespace penplotid;

wxBEGIN_EVENT_TABLE(Cppset, Validialog)
    EVT_BUTTON(IdGetData, Cppset::OnGetData)
    EVT_BUTTON(IdCommands, Cppset::OnCommands)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(Cpenplot, Validialog)
    EVT_BUTTON(IdSettings, Cpenplot::OnSettings)
    EVT_RADIOBOX(IdUnits, Cpenplot::OnUnit)
wxEND_EVENT_TABLE()

namespace {

wxRadioBox* radio(wxWindow* parent, int id, const char* label, std::initializer_list<const char*> items,
                  bool column = true) {
    wxArrayString a;
    for (const char* s : items) a.Add(s);
    return new wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, a, 1,
                          column ? wxRA_SPECIFY_COLS : wxRA_SPECIFY_ROWS);
}

// A caption with its field in a two-column grid.
void labelled(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id) {
    grid->Add(new wxStaticText(parent, IdStatic, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
    grid->Add(new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
}

void finish(wxWindow* parent, wxSizer* top) {
    parent->SetSizer(top);
    top->Fit(parent);
    top->SetSizeHints(parent);
}

std::string pplotpath() {
    char path[256];
    progpath(programfolders(), path, "PPLOT");
    return path;
}

}  // namespace

bool Cppset::Run(wxWindow* parent) {
    PenPlotState& p = penplot;
    current_ = kind_ = p.type == 0 ? 4 : plotterkind(p.name);
    other_ = kind_ == 3 ? wxString::FromUTF8(p.name) : wxString();
    penmode_ = p.penmode;
    pen_ = p.pen;
    speed_ = p.speed;
    port_ = wxString::FromUTF8(p.port);
    border_ = p.border;
    if (!Create(parent, "Pen Plotter Settings", "STR_PPSETTINGS")) return false;
    CreateControls(this);
    AddRadioValidator(IdPlotter, &kind_);
    AddTextValidator(IdOtherPlotter, &other_, 0, 31);
    AddRadioValidator(IdPenMode, &penmode_);
    AddIntValidator(IdPen, &pen_, true, -65535, 65535);
    AddTextValidator(IdPort, &port_, 0, 15);
    AddDblValidator(IdBorder, &border_, false, 0, 0);
    AddIntValidator(IdSpeed, &speed_, true, -65535, 65535);
    if (RunModal() != kIdOk) return false;
    p.penmode = penmode_;
    p.pen = pen_;
    p.speed = speed_;
    copytext(p.port, port_.utf8_string().c_str());
    p.border = border_;
    p.kind = kind_;
    if (kind_ == 4) {
        p.type = 0;
        copytext(p.name, "None");
    } else if (kind_ == 3) {
        copytext(p.name, other_.utf8_string().c_str());
    }
    return true;
}

void Cppset::OnGetData(wxCommandEvent&) {
    TransferDataFromWindow();
    if (kind_ == current_) return;
    current_ = kind_;
    if (kind_ <= 2) pprdplot(penplot, kind_, pplotpath());
    else if (kind_ == 4) penplot.type = 0;
}

void Cppset::OnCommands(wxCommandEvent&) {
    Cppcomm dlg;
    dlg.Run(this);
}

void Cppset::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(radio(parent, IdPlotter, "Current plotter",
                    {"HPGL plotter", "Apple 410", "Comrex", "Other - name:", "No plotter"}),
              0, wxALL, bordersize);
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxTextCtrl(parent, IdOtherPlotter, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    col->Add(new wxButton(parent, IdGetData, "Get Data..."), 0, wxALL, bordersize);
    row1->Add(col, 0, wxALL, bordersize);
    wxBoxSizer* buttons = buttoncolumn(parent);
    buttons->Add(new wxButton(parent, IdCommands, "Commands..."), 0, wxALL, 2);
    row1->Add(buttons, 0, wxALL, bordersize);
    top->Add(row1, 0, wxALL, bordersize);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(radio(parent, IdPenMode, "Pen-change mode",
                    {"Change pens automatically", "Change pens manually", "Use single pen - number:"}),
              0, wxALL, bordersize);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    labelled(parent, grid, "Pen:", IdPen);
    labelled(parent, grid, "Port:", IdPort);
    labelled(parent, grid, "Blank border:", IdBorder);
    labelled(parent, grid, "Speed number:", IdSpeed);
    row2->Add(grid, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);
    finish(parent, top);
}

bool Cppcomm::Run(wxWindow* parent) {
    PenPlotState& p = penplot;
    char* const fields[8] = {p.moveup, p.movedown, p.raisepen, p.penspeed,
                             p.changepen, p.startplot, p.endplot, p.terminator};
    for (int i = 0; i < 8; ++i) cmds_[i] = wxString::FromUTF8(fields[i]);
    type_ = p.type == 2 ? 1 : 0;
    maxx_ = 2 * p.centrex;
    maxy_ = 2 * p.centrey;
    finx_ = p.finishx;
    finy_ = p.finishy;
    units_ = p.unitspercm;
    if (!Create(parent, "Pen Plotter Commands", "STR_PPCOMMAND")) return false;
    CreateControls(this);
    static const int widths[8] = {6, 6, 6, 6, 6, 12, 12, 2};
    for (int i = 0; i < 8; ++i) AddTextValidator(IdCommand0 + i, &cmds_[i], 0, widths[i]);
    AddRadioValidator(IdPenType, &type_);
    AddDblValidator(IdMaxAcross, &maxx_, false, 0, 0);
    AddDblValidator(IdMaxDown, &maxy_, false, 0, 0);
    AddDblValidator(IdFinishAcross, &finx_, false, 0, 0);
    AddDblValidator(IdFinishDown, &finy_, false, 0, 0);
    AddDblValidator(IdPlotterUnits, &units_, false, 0, 0);
    if (RunModal() != kIdOk) return false;
    const std::size_t sizes[8] = {sizeof p.moveup, sizeof p.movedown, sizeof p.raisepen, sizeof p.penspeed,
                                  sizeof p.changepen, sizeof p.startplot, sizeof p.endplot, sizeof p.terminator};
    for (int i = 0; i < 8; ++i) copytext(fields[i], sizes[i], cmds_[i].utf8_string().c_str());
    p.type = type_ == 1 ? 2 : 1;
    p.centrex = maxx_ / 2;
    p.centrey = maxy_ / 2;
    p.finishx = finx_;
    p.finishy = finy_;
    p.unitspercm = units_;
    return true;
}

void Cppcomm::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(parent, IdStatic, wxString::FromUTF8(penplot.name)), 0, wxALL, bordersize);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* cmds = new wxStaticBoxSizer(wxVERTICAL, parent, "Commands (max. characters)");
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const char* labels[8] = {"Move - pen up (6):", "Move - pen down (6):", "Raise pen (6):", "Pen speed (6):",
                             "Change pen (6):",    "Start plot (12):",     "End plot (12):", "Terminator(2):"};
    for (int i = 0; i < 8; ++i) labelled(cmds->GetStaticBox(), grid, labels[i], IdCommand0 + i);
    cmds->Add(grid, 0, wxALL, bordersize);
    row->Add(cmds, 0, wxALL, bordersize);
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(radio(parent, IdPenType, "Type", {"Single-pen", "Multiple-pen"}), 0, wxALL, bordersize);
    auto* pars = new wxStaticBoxSizer(wxVERTICAL, parent, "Parameters (plotter units)");
    auto* g2 = new wxFlexGridSizer(2, 0, 0);
    const char* plabels[5] = {"Maximum x:", "Maximum y:", "x at finish:", "y at finish:", "Units/cm.:"};
    for (int i = 0; i < 5; ++i) labelled(pars->GetStaticBox(), g2, plabels[i], IdMaxAcross + i);
    pars->Add(g2, 0, wxALL, bordersize);
    col->Add(pars, 0, wxALL, bordersize);
    col->Add(buttoncolumn(parent), 0, wxALL, bordersize);
    row->Add(col, 0, wxALL, bordersize);
    top->Add(row, 0, wxALL, bordersize);
    finish(parent, top);
}

double Cpenplot::dpi() const { return penplot.unitspercm > 0 ? penplot.unitspercm * 2.54 : 635; }

bool Cpenplot::Run(int, wxWindow* parent, const wxString&) {
    PenPlotState& p = penplot;
    int fu = outstate.frameunit >= 1 && outstate.frameunit <= 3 ? outstate.frameunit : 2;
    const double inches[4] = {p.sizex, p.sizey, p.offx, p.offy};
    for (int i = 0; i < 4; ++i) shown_[i] = frameshown(outstate, inches[i], fu, dpi());
    prevunit_ = fu;
    dest_ = p.tofile;
    outtype_ = p.frame;
    orient_ = p.portrait ? 0 : 1;
    if (!Create(parent, "Pen Plot", "STR_OUTPUT_PENPLOT")) return false;
    CreateControls(this);
    AddRadioValidator(IdDestination, &dest_);
    AddRadioValidator(IdOutputType, &outtype_);
    AddRadioValidator(IdOrientation, &orient_);
    const int ids[4] = {IdSizeAcross, IdSizeDown, IdOffsetAcross, IdOffsetDown};
    for (int i = 0; i < 4; ++i) AddDblValidator(ids[i], &shown_[i], false, 0, 0);
    unitbox->SetSelection(fu - 1);
    if (RunModal() != kIdOk) return false;
    int unit = unitbox->GetSelection() + 1;
    double* const out[4] = {&p.sizex, &p.sizey, &p.offx, &p.offy};
    for (int i = 0; i < 4; ++i) *out[i] = frameinches(outstate, shown_[i], unit, dpi());
    p.tofile = dest_;
    p.frame = outtype_;
    p.portrait = orient_ == 0;
    outstate.portrait = p.portrait;
    outstate.device = DevPlotter;
    penplotdraw();
    return true;
}

void Cpenplot::OnSettings(wxCommandEvent&) {
    Cppset dlg;
    dlg.Run(this);
    SetItemLabel(IdStatic, wxString::FromUTF8(penplot.name));
}

void Cpenplot::OnUnit(wxCommandEvent&) {
    TransferDataFromWindow();
    int unit = unitbox->GetSelection() + 1;
    convertframe(outstate, shown_, 4, prevunit_, unit, dpi());
    prevunit_ = unit;
    TransferDataToWindow();
}

void Cpenplot::CreateControls(wxWindow* parent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(parent, wxID_ANY, "Current pen plotter:"), 0, wxALL, bordersize);
    head->Add(new wxStaticText(parent, IdStatic, wxString::FromUTF8(penplot.name)), 0, wxALL, bordersize);
    head->Add(new wxButton(parent, IdSettings, "Settings..."), 0, wxALL, bordersize);
    top->Add(head, 0, wxALL, bordersize);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(radio(parent, IdDestination, "Destination", {"Plotter", "File"}), 0, wxALL, bordersize);
    row->Add(radio(parent, IdOutputType, "Output type", {"Full page", "Frame"}), 0, wxALL, bordersize);
    row->Add(radio(parent, IdOrientation, "Orientation", {"Portrait", "Landscape"}), 0, wxALL, bordersize);
    row->Add(buttoncolumn(parent), 0, wxALL, bordersize);
    top->Add(row, 0, wxALL, bordersize);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxString units[] = {"Dots", "Inches", "Centimeters"};
    row2->Add(makeunitbox(parent, "Units for frame", 3, units), 0, wxALL, bordersize);
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, parent, "Frame");
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    wxWindow* box = frame->GetStaticBox();
    grid->Add(new wxStaticText(box, IdSpacer, "  "), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, wxID_ANY, "Across"), 0, wxALL, bordersize);
    grid->Add(new wxStaticText(box, wxID_ANY, "Down"), 0, wxALL, bordersize);
    for (auto [label, a, b] : {std::tuple{"Size:", IdSizeAcross, IdSizeDown}, {"Offset:", IdOffsetAcross, IdOffsetDown}}) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, bordersize);
        grid->Add(new wxTextCtrl(box, a, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
        grid->Add(new wxTextCtrl(box, b, wxEmptyString, wxDefaultPosition, fillsize), 0, wxALL, bordersize);
    }
    frame->Add(grid, 0, wxALL, bordersize);
    row2->Add(frame, 0, wxALL, bordersize);
    top->Add(row2, 0, wxALL, bordersize);
    finish(parent, top);
}
