// The drawing surface of the pattern drawings: pens, fills, fonts, lines,
// circles and text, in device units with y growing downwards. The windows draw
// it on a toolkit device context (diffraction/gui/dccanvas.h), the PostScript
// output writes it as PostScript lines (diffraction/pscanvas.h), tests record it.
#pragma once

#include <string>
#include <vector>

enum class Ink { Black, Red, White };
// Solid; Dotted (the precession grid in black and white, "[6] 0" in
// PostScript); Dashed (the second wavelength in black and white, "[3] 0").
enum class Dash { Solid, Dotted, Dashed };

struct PatternPen {
    int width = 1;         // device units (toolkit pens)
    double pswidth = 1;    // PostScript line width in dots
    Ink ink = Ink::Black;
    Dash dash = Dash::Solid;
};

struct PatternFont {
    int height = 0;        // toolkit font height in device units (negative: character height)
    double pssize = 0;     // PostScript font size in dots
    std::string face;      // toolkit face name
    int weight = 400;      // toolkit weight (100..900)
    bool italic = false, underline = false, strikeout = false;
    bool upward = false;   // the text runs upwards (index labels)
};

// Where the point given with a text lies on it: top-left corner (titles),
// bottom centre (axis labels), bottom-left (index labels, of the upward text).
enum class Align { TopLeft, BottomCentre, BottomLeft };

struct PatternPoint {
    int x, y;
};

class PatternCanvas {
public:
    virtual ~PatternCanvas() = default;
    // Around each drawing: a device context canvas keeps the device's pen,
    // fill and font in begin and puts them back in end.
    virtual void begin() {}
    virtual void end() {}
    // True when the canvas writes PostScript (the layout differs in a few places).
    virtual bool postscript() const { return false; }
    // Selects the pen of the following lines and circle outlines; false when
    // it cannot be made (the drawing then stops).
    virtual bool pen(const PatternPen& pen) = 0;
    // Selects the font of the following texts; false when it cannot be made
    // (the drawing goes on with the current font).
    virtual bool font(const PatternFont& font) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void polyline(const std::vector<PatternPoint>& points) = 0;
    // A circle of radius r about (cx, cy) outlined with the pen; filled with
    // `fill` unless `filled` is false.
    virtual void circle(int cx, int cy, int r, bool filled, Ink fill) = 0;
    virtual void text(int x, int y, const std::string& text, Align align) = 0;
};

// printf into a string (texts of the drawings and read-outs).
std::string textf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A device position or length rounded to whole units (halves away from zero),
// held within +-1e8 so that no scale, however large, overflows it (NaN gives 0).
inline int dots(double v) {
    if (!(v == v)) return 0;
    if (v > 1e8) v = 1e8;
    if (v < -1e8) v = -1e8;
    return int(v < 0 ? v - 0.5 : v + 0.5);
}
