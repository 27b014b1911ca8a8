#include "diffraction/testing/recorder.h"

Recorded Recorder::start(Recorded::Kind kind) const {
    Recorded r;
    r.kind = kind;
    r.pen = pen_;
    r.font = font_;
    return r;
}

void Recorder::line(int x1, int y1, int x2, int y2) {
    Recorded r = start(Recorded::Line);
    r.pts = {{x1, y1}, {x2, y2}};
    calls.push_back(r);
}

void Recorder::polyline(const std::vector<PatternPoint>& points) {
    Recorded r = start(Recorded::Polyline);
    r.pts = points;
    calls.push_back(r);
}

void Recorder::circle(int cx, int cy, int radius, bool filled, Ink fill) {
    Recorded r = start(Recorded::Circle);
    r.pts = {{cx, cy}};
    r.r = radius;
    r.filled = filled;
    r.fill = fill;
    calls.push_back(r);
}

void Recorder::text(int x, int y, const std::string& text, Align align) {
    Recorded r = start(Recorded::Text);
    r.pts = {{x, y}};
    r.text = text;
    r.align = align;
    calls.push_back(r);
}

std::vector<Recorded> Recorder::of(Recorded::Kind kind) const {
    std::vector<Recorded> out;
    for (const Recorded& r : calls)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::vector<std::string> Recorder::texts() const {
    std::vector<std::string> out;
    for (const Recorded& r : calls)
        if (r.kind == Recorded::Text) out.push_back(r.text);
    return out;
}

const Recorded* Recorder::textstarting(const std::string& prefix) const {
    for (const Recorded& r : calls)
        if (r.kind == Recorded::Text && r.text.compare(0, prefix.size(), prefix) == 0) return &r;
    return nullptr;
}
