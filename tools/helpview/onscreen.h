// Where a window goes so that it lies on the screen: moved (and, when larger
// than the screen's work area, shrunk) as little as possible.
#pragma once

#include <algorithm>

struct ScreenRect {
    int x, y, w, h;
    bool operator==(const ScreenRect&) const = default;
};

inline ScreenRect onscreen(ScreenRect win, const ScreenRect& area) {
    win.w = std::min(win.w, area.w);
    win.h = std::min(win.h, area.h);
    win.x = std::clamp(win.x, area.x, area.x + area.w - win.w);
    win.y = std::clamp(win.y, area.y, area.y + area.h - win.h);
    return win;
}
