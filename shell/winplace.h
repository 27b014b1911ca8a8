// Placement of a window: position, size and a fifth word (1 when the window was
// maximised), kept in the settings archive.
#pragma once

struct WinPlace {
    int x, y, w, h;
    int flag;
};
