// The application: start-up, the command line and exit. MyApp runs
// appstartup and appshutdown; tests call them directly.
#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

// The start-up sequence: the configuration file, the numeric locale "C", the
// program folder, the settings, the help link, the recent files, the fonts, the
// start-up window and the command line's file (args[0] is the program).
// False when the program must end before any window exists.
bool appstartup(const std::vector<std::string>& args);
// Handles the file named by args[1..] (joined with blanks).
void handlecommandline(const std::vector<std::string>& args);
// The shutdown sequence: ends the help link, writes the settings and the
// recent files into the configuration file and closes it.
int appshutdown();

class wxFileConfig;
// Writes config into the file path through a temporary file that replaces the
// old file only when it was written whole (the file a link points to, when
// path is a link). False when that failed; the old file then stays.
bool saveconfigfile(wxFileConfig& config, const std::string& path);
// The configuration as the file at path holds it, read through the opener that
// takes only a plain file: none yet, one that cannot be read (after its
// message: "Error reading Config file" with the path and the system's reason
// or why, or "File read error: " and the path) give an empty configuration. *whole (when given)
// tells whether the file was read whole or is not there at all.
// A text that the configuration's reader cannot take whole (a byte that is no
// UTF-8, a NUL byte) counts as not read whole: that is said, naming the file,
// and the configuration is empty. Where a save into the file was cut off, the
// copy left beside it is said (saynewercopy).
wxFileConfig* openconfig(const std::string& path, bool* whole = nullptr);
// Why the configuration's reader cannot take text whole ("byte 12 is no
// UTF-8", "it holds a NUL byte at byte 40"); empty when it can.
std::string configfault(const std::string& text);
// The exit's write of the configuration into path: a file that was not read
// whole at start (readwhole false) and is still there is kept as it is, which
// is said once; otherwise saveconfigfile, whose failure is said with its
// reason. True when the file was written.
bool saveconfigatexit(wxFileConfig& config, const std::string& path, bool readwhole);

class WxUserInterface;
// The toolkit user interface that appstartup installs (the main window gives it
// itself with setmainwindow for the busy cursor).
WxUserInterface& appui();

class MyApp : public wxApp {
public:
    ~MyApp() override;  // lets the host release its data
    bool OnInit() override;
    int OnExit() override;
};
