// The state of the open document that readers, writers and the file chooser
// read and set: where it is saved, whether it has unsaved changes, and the
// folders the file dialogs start in. One program-wide record.
#pragma once

#include <string>

struct DocumentState {
    char datadir[256] = {};     // folder where open dialogs start
    std::string savedir;        // folder where save dialogs start
    char filepath[256] = {};    // full path of the own data file that Save writes
    std::string curfile;        // its name without folder (titles, questions)
    bool modified = false;      // unsaved changes
};

inline DocumentState docstate;
