// Help page names of the dialogs.
#pragma once

#include <string>

// The help page of a dialog key: its first "STR_" becomes "HIDD_", ".HTM" is
// appended and the whole is lower-cased ("STR_SETTINGSFILES" gives
// "hidd_settingsfiles.htm", "INPUTAT" gives "inputat.htm").
std::string helppagename(const std::string& key);
