#include "diffraction/gui/dccanvas.h"

#include <wx/log.h>

#include <cstdlib>

#include "core/output_state.h"  // outhdc

namespace {

wxColour colourof(Ink ink) {
    switch (ink) {
        case Ink::Red: return wxColour(255, 0, 0);
        case Ink::White: return wxColour(255, 255, 255);
        default: return wxColour(0, 0, 0);
    }
}

wxFontWeight weightof(int w) {
    if (w >= 600) return wxFONTWEIGHT_BOLD;
    if (w > 0 && w <= 300) return wxFONTWEIGHT_LIGHT;
    return wxFONTWEIGHT_NORMAL;
}

}  // namespace

void DcCanvas::begin() {
    dc_ = fixed_ ? fixed_ : static_cast<wxDC*>(outstate.outhdc);
    if (!dc_) return;
    oldpen_ = dc_->GetPen();
    oldbrush_ = dc_->GetBrush();
    oldfont_ = dc_->GetFont();
    dc_->SetBrush(*wxBLACK_BRUSH);
    dc_->SetTextForeground(*wxBLACK);
    dc_->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void DcCanvas::end() {
    if (!dc_) return;
    dc_->SetPen(oldpen_.IsOk() ? oldpen_ : *wxBLACK_PEN);
    dc_->SetBrush(oldbrush_.IsOk() ? oldbrush_ : *wxWHITE_BRUSH);
    if (oldfont_.IsOk()) dc_->SetFont(oldfont_);
    dc_ = nullptr;
}

bool DcCanvas::pen(const PatternPen& p) {
    if (!dc_) return true;
    wxPenStyle style = p.dash == Dash::Dotted ? wxPENSTYLE_DOT
                       : p.dash == Dash::Dashed ? wxPENSTYLE_SHORT_DASH
                                                : wxPENSTYLE_SOLID;
    wxPen pen(colourof(p.ink), p.width, style);
    if (!pen.IsOk()) {
        wxLogError("Pen creation failed");
        return false;
    }
    dc_->SetPen(pen);
    return true;
}

bool DcCanvas::font(const PatternFont& f) {
    upward_ = f.upward;
    if (!dc_) return true;
    wxFontInfo info(wxSize(0, std::max(1, std::abs(f.height))));
    info.FaceName(wxString::FromUTF8(f.face)).Weight(weightof(f.weight)).Italic(f.italic);
    info.Underlined(f.underline).Strikethrough(f.strikeout);
    wxFont font(info);
    if (!font.IsOk()) {
        wxLogError(f.upward ? "Index font creation failed" : "Main font creation failed");
        return false;
    }
    dc_->SetFont(font);
    return true;
}

void DcCanvas::line(int x1, int y1, int x2, int y2) {
    if (dc_) dc_->DrawLine(x1, y1, x2, y2);
}

void DcCanvas::polyline(const std::vector<PatternPoint>& points) {
    if (!dc_ || points.size() < 2) return;
    std::vector<wxPoint> pts;
    pts.reserve(points.size());
    for (const PatternPoint& p : points) pts.emplace_back(p.x, p.y);
    dc_->DrawLines(int(pts.size()), pts.data());
}

void DcCanvas::circle(int cx, int cy, int r, bool filled, Ink fill) {
    if (!dc_) return;
    dc_->SetBrush(filled ? wxBrush(colourof(fill)) : *wxTRANSPARENT_BRUSH);
    dc_->DrawEllipse(cx - r, cy - r, 2 * r + 1, 2 * r + 1);
}

void DcCanvas::text(int x, int y, const std::string& text, Align align) {
    if (!dc_) return;
    wxString s = wxString::FromUTF8(text);
    if (s.empty() && !text.empty()) s = wxString::From8BitData(text.c_str());
    wxCoord w = 0, h = 0;
    dc_->GetTextExtent(s, &w, &h);
    if (upward_) {
        // The text's top lies to the left: its bottom-left corner at (x, y).
        dc_->DrawRotatedText(s, x - h, y, 90);
        return;
    }
    switch (align) {
        case Align::TopLeft: dc_->DrawText(s, x, y); break;
        case Align::BottomCentre: dc_->DrawText(s, x - w / 2, y - h); break;
        case Align::BottomLeft: dc_->DrawText(s, x, y - h); break;
    }
}

void installdccanvas() {
    static DcCanvas canvas;
    dccanvas = &canvas;
}
