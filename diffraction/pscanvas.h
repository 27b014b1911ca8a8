// The pattern drawings written as PostScript lines through the output
// subsystem's primitives, and the choice between PostScript and the device
// context that every pattern drawing makes.
#pragma once

#include <functional>

#include "diffraction/canvas.h"

struct LabelSettings;  // diffraction/settings.h
struct OutputJob;      // output/outjob.h

// Writes what is drawn into the PostScript stream of the page that job writes,
// in the colours of its settings (black and white with psbw) and the
// PostScript font of labels. The layout is in device dots with y growing
// downwards; in landscape every point (x, y) is written as (height - y, x),
// height being the layout's.
class PsCanvas : public PatternCanvas {
public:
    PsCanvas(OutputJob& job, const LabelSettings& labels, bool landscape, int height);
    bool postscript() const override { return true; }
    bool pen(const PatternPen& pen) override;
    bool font(const PatternFont& font) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polyline(const std::vector<PatternPoint>& points) override;
    // Each circle starts a new path ("n"), so no line joins it to the point
    // before; outlined circles are stroked, filled ones filled.
    void circle(int cx, int cy, int r, bool filled, Ink fill) override;
    // Titles (TopLeft) are shown at their base point, axis labels
    // (BottomCentre) centred by the prolog's "lab", upward text runs up the page.
    void text(int x, int y, const std::string& text, Align align) override;

private:
    PatternPoint map(int x, int y) const;
    void colour(Ink ink);

    OutputJob& job_;
    const LabelSettings& labels_;
    bool landscape_;
    int height_;
    bool upward_ = false;
    Ink ink_ = Ink::Black;
    Dash dash_ = Dash::Solid;
    double width_ = -1;
};

// A pattern drawing on a canvas: (canvas, width, height, toDevice, dpi, yoffset).
using CanvasDrawing = std::function<void(PatternCanvas&, int, int, int, double, int)>;

// Runs draw for job: on its PostScript stream when toDevice is 1 and the
// job's device is PostScript (landscape exchanges width and height first),
// else on the device context canvas dc (nothing when it is null).
void drawpattern(const CanvasDrawing& draw, OutputJob& job, const LabelSettings& labels, PatternCanvas* dc,
                 int width, int height, int toDevice, double dpi, int yoffset);
