// A canvas for tests and benchmarks: records every call of a pattern drawing
// (Recorder), or takes them and draws nothing (NullCanvas).
#pragma once

#include <string>
#include <vector>

#include "diffraction/canvas.h"

struct Recorded {
    enum Kind { Line, Polyline, Circle, Text } kind = Line;
    PatternPen pen;                  // pen at the time of the call
    PatternFont font;                // font at the time of the call (texts)
    std::vector<PatternPoint> pts;   // line: both ends; polyline: every point; circle/text: the point
    int r = 0;                       // circle radius
    bool filled = false;
    Ink fill = Ink::Black;
    std::string text;
    Align align = Align::TopLeft;
};

class Recorder : public PatternCanvas {
public:
    bool pen(const PatternPen& p) override { pen_ = p; ++pens; return true; }
    bool font(const PatternFont& f) override { font_ = f; ++fonts; return true; }
    void line(int x1, int y1, int x2, int y2) override;
    void polyline(const std::vector<PatternPoint>& points) override;
    void circle(int cx, int cy, int r, bool filled, Ink fill) override;
    void text(int x, int y, const std::string& text, Align align) override;

    std::vector<Recorded> calls;
    int pens = 0, fonts = 0;

    // The calls of one kind; the texts in order; the first text that starts with prefix (or null).
    std::vector<Recorded> of(Recorded::Kind kind) const;
    std::vector<std::string> texts() const;
    const Recorded* textstarting(const std::string& prefix) const;
    void clear() { calls.clear(); pens = fonts = 0; }

private:
    Recorded start(Recorded::Kind kind) const;
    PatternPen pen_;
    PatternFont font_;
};

class NullCanvas : public PatternCanvas {
public:
    bool pen(const PatternPen&) override { return true; }
    bool font(const PatternFont&) override { return true; }
    void line(int, int, int, int) override { ++count; }
    void polyline(const std::vector<PatternPoint>&) override { ++count; }
    void circle(int, int, int, bool, Ink) override { ++count; }
    void text(int, int, const std::string&, Align) override { ++count; }
    long count = 0;
};
