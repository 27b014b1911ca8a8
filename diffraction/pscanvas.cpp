#include "diffraction/pscanvas.h"

#include <utility>

#include "core/output_state.h"   // device, psportrait, psbw
#include "diffraction/settings.h"  // LabelSettings: psfontname
#include "output/outjob.h"
#include "output/psout.h"        // psline, psstring and the primitives

PsCanvas::PsCanvas(OutputJob& job, const LabelSettings& labels, bool landscape, int height)
    : job_(job), labels_(labels), landscape_(landscape), height_(height) {}

PatternPoint PsCanvas::map(int x, int y) const {
    return landscape_ ? PatternPoint{height_ - y, x} : PatternPoint{x, y};
}

void PsCanvas::colour(Ink ink) {
    if (job_.out.psbw) {
        psgray(job_, ink == Ink::White ? 1.0 : 0.0);
        return;
    }
    static const double rgb[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i) job_.psrgbval[i] = rgb[int(ink)][i];
    psrgb(job_);
}

bool PsCanvas::pen(const PatternPen& pen) {
    if (pen.pswidth != width_) {
        width_ = pen.pswidth;
        pswidth(job_, &width_);
    }
    colour(pen.ink);
    ink_ = pen.ink;
    if (pen.dash != dash_) {
        dash_ = pen.dash;
        psline(job_, "%s", pen.dash == Dash::Dotted ? "[6] 0 setdash"
                     : pen.dash == Dash::Dashed ? "[3] 0 setdash"
                                                : "[] 0 setdash");
    }
    return true;
}

bool PsCanvas::font(const PatternFont& font) {
    const char* name = labels_.psfontname[0] ? labels_.psfontname : "Times-Roman";
    psline(job_, "/%s findfont %f scalefont setfont", name, font.pssize);
    upward_ = font.upward;
    return true;
}

void PsCanvas::line(int x1, int y1, int x2, int y2) {
    PatternPoint a = map(x1, y1), b = map(x2, y2);
    psmoveto(job_, a.x, a.y);
    pslineto(job_, b.x, b.y);
    psstroke(job_);
}

void PsCanvas::polyline(const std::vector<PatternPoint>& points) {
    if (points.empty()) return;
    for (std::size_t i = 0; i < points.size(); ++i) {
        PatternPoint p = map(points[i].x, points[i].y);
        if (i == 0) psmoveto(job_, p.x, p.y);
        else pslineto(job_, p.x, p.y);
    }
    psstroke(job_);
}

void PsCanvas::circle(int cx, int cy, int r, bool filled, Ink fill) {
    PatternPoint c = map(cx, cy);
    psnewpath(job_);
    psline(job_, "%5d %5d %5d %8.3f %8.3f a", c.x, c.y, r, 0.0, 360.0);
    if (!filled) {
        psstroke(job_);
        return;
    }
    if (fill != ink_) colour(fill);
    psfill(job_);
    if (fill != ink_) colour(ink_);
}

void PsCanvas::text(int x, int y, const std::string& text, Align align) {
    std::string s = psstring(text);
    PatternPoint p = map(x, y);
    if (align == Align::BottomCentre) {
        // "lab" takes the text, then the coordinate across the label and the
        // one along it, and centres the label along the layout's x.
        psline(job_, "(%s) %d %d lab", s.c_str(), landscape_ ? p.x : p.y, landscape_ ? p.y : p.x);
        return;
    }
    psmoveto(job_, p.x, p.y);
    if (upward_) {
        if (landscape_) psline(job_, "1 -1 scale (%s) show 1 -1 scale ", s.c_str());
        else psline(job_, "1 -1 scale 90 rotate (%s) show -90 rotate 1 -1 scale ", s.c_str());
    } else {
        if (landscape_) psline(job_, "1 -1 scale -90 rotate (%s) show 90 rotate 1 -1 scale ", s.c_str());
        else psline(job_, "1 -1 scale (%s) show 1 -1 scale ", s.c_str());
    }
}

void drawpattern(const CanvasDrawing& draw, OutputJob& job, const LabelSettings& labels, PatternCanvas* dc,
                 int width, int height, int toDevice, double dpi, int yoffset) {
    int dev = job.out.device;
    if (toDevice == 1 && (dev == DevPostScript || dev == 6)) {
        bool landscape = job.out.psportrait == 0;
        if (landscape) std::swap(width, height);
        PsCanvas ps(job, labels, landscape, height);
        draw(ps, width, height, toDevice, dpi, yoffset);
    } else if (dc) {
        dc->begin();
        draw(*dc, width, height, toDevice, dpi, yoffset);
        dc->end();
    }
}
