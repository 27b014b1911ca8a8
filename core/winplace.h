// Placement of a window: position, size and a fifth word (1 when the window was
// maximised), kept in the settings archive.
#pragma once

struct WinPlace {
    int x, y, w, h;
    int flag;
};

// Default sizes of the window kinds, used where a saved size is unusable.
constexpr int kMainW = 400, kMainH = 300;       // start-up and main windows
constexpr int kTextW = 500, kTextH = 400;       // text windows
constexpr int kPatternW = 600, kPatternH = 400; // powder and precession windows

// The placement a window opens at (the record itself is not changed): x and y
// below 0 become 0 and above 1000 become 20; a width or height outside 100..4000
// becomes the window kind's default.
inline WinPlace clampplace(const WinPlace& p, int defw, int defh) {
    auto pos = [](int v) { return v < 0 ? 0 : v > 1000 ? 20 : v; };
    auto len = [](int v, int def) { return v < 100 || v > 4000 ? def : v; };
    return {pos(p.x), pos(p.y), len(p.w, defw), len(p.h, defh), p.flag};
}
