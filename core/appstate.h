// The application's own settings and names (no toolkit types: the recent-file
// list, the fonts and the configuration object are in the toolkit side's record,
// shell/gui/appgui.h). They sit here, below every subsystem, because window code
// of the subsystems reads them too (the import list, the page set-up). Other
// program-wide values of the application live with their owners: the document
// state and the dialog folders (core/document.h), progdir (core/paths.h),
// textfont and listfontsize (core/defs.h), mainplace (shell/defaults.h).
#pragma once

#include "core/statename.h"

#include <string>

#include "core/defs.h"  // FileFormat
#include "core/winplace.h"

// Number of entries of the import format list (display index 0..21).
constexpr int kNumImportNames = 22;

struct AppGlobals {
    WinPlace startplace = {};   // start-up window
    WinPlace inittextplace = {};  // text window opened from the command line
    bool inittextopen = false;  // that text window is open
    int paperid = 0;            // paper id of the shared print data
    double pagemargin[4] = {};  // inches: right, left, top, bottom
    int lastimport = 0;         // display index last chosen in an import format choice

    // Names (set by initglobals).
    std::string appname;        // "TESSARO": captions, titles, configuration name
    std::string helpbook;       // help project file given to the help viewer
    std::string dataext;        // own data file extension, upper case with its dot
    std::string textext;        // listing file extension, upper case with its dot
    std::string verstext;       // version text
    std::string verdate;        // release date text

    // The import format list in menu order: display name and format code.
    std::string importlabel;    // label beside the start-up window's format choice
    std::string importnames[24];
    int nimportnames = 0;
    FileFormat importmap[kNumImportNames] = {};
};

TESSARO_STATENAME inline AppGlobals globs;
