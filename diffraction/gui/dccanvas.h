// The pattern drawings on a toolkit device context: a window's paint, or the
// wxDC* that outhdc holds (a printed page, a metafile or a raster band).
#pragma once

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "diffraction/canvas.h"

class DcCanvas : public PatternCanvas {
public:
    // A canvas on the device context that outhdc holds at each begin.
    DcCanvas() = default;
    // A canvas on dc (a window's paint), whatever outhdc holds.
    explicit DcCanvas(wxDC* dc) : fixed_(dc) {}
    // Keeps the device's pen, brush and font; draws nothing without a device.
    void begin() override;
    // Puts back what begin kept.
    void end() override;
    bool pen(const PatternPen& pen) override;
    bool font(const PatternFont& font) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polyline(const std::vector<PatternPoint>& points) override;
    void circle(int cx, int cy, int r, bool filled, Ink fill) override;
    // Alignment from the text's extent; upward text is drawn rotated by 90 degrees.
    void text(int x, int y, const std::string& text, Align align) override;

private:
    wxDC* fixed_ = nullptr;
    wxDC* dc_ = nullptr;
    wxPen oldpen_;
    wxBrush oldbrush_;
    wxFont oldfont_;
    bool upward_ = false;
};

// The canvas on which the output drawings draw when they do not write
// PostScript: one that draws on outhdc, installed by the windows; without one
// nothing is drawn. The window code hands it to the output drawers.
inline PatternCanvas* dccanvas = nullptr;

// Installs the device context canvas as dccanvas (once).
void installdccanvas();
