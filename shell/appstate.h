// The application's settings and document state that the settings archive and
// the file chooser use. Other program-wide values of the application live with
// their owners: progdir (core/paths.h), textfont (core/defs.h), mainplace and
// listfontsize (shell/defaults.h).
#pragma once

#include <string>

#include "shell/winplace.h"

// Number of entries of the import format list (display index 0..21).
constexpr int kNumImportNames = 22;

struct AppGlobals {
    char datadir[256] = {};     // folder where open dialogs start
    std::string savedir;        // folder where save dialogs start
    WinPlace startplace = {};   // start-up window
    WinPlace inittextplace = {};  // text window opened from the command line
    int paperid = 0;            // paper id of the shared print data
    double pagemargin[4] = {};  // inches: right, left, top, bottom
    int lastimport = 0;         // display index last chosen in an import format choice
};

inline AppGlobals globs;
