// Start-up without the toolkit: the program's names and defaults, the settings,
// the configuration file's place, and the file named on the command line.
#pragma once

#include <string>
#include <vector>

#include "core/defs.h"  // FileFormat

class ConfigStore;

// Names, defaults, the import format list, then setdefaults (which clears all
// structure data), then the settings from config (or, when config holds none
// yet, from the SCRPTR file); completes the number formats, the font records and
// the output resolutions that were left unset.
void initglobals(ConfigStore& config);
// The parts of initglobals before and after the settings are read: the built-in
// names and defaults, and the completion of what the settings left unset.
void initbuiltins();
void completesettings();

// The output settings that hold before the settings archive is read.
void outputdefaults();

// The configuration file: TESSARO.conf in $XDG_CONFIG_HOME/tessaro (default
// ~/.config/tessaro). The folder is made (private to the user) when missing.
// Without a home folder it lies in the private fallback folder (fallbackdir);
// empty when that folder is refused (after its message).
inline constexpr char kConfigName[] = "TESSARO.conf";
std::string configpath();
// The message when the configuration could not be written to path (empty:
// there was no folder for it); it always names the file.
std::string configwritefailed(const std::string& path);

// The program's arguments as their bytes: raw as the system passed them
// (every argument, empty when they could not be had), converted as the toolkit
// kept them (in UTF-8). The toolkit drops an argument that is not valid UTF-8
// in the character set of the start, and takes its own options away; the
// arguments are raw's, less those the toolkit took, so that a file name that
// is not valid UTF-8 keeps its bytes. Without raw, converted.
std::vector<std::string> commandargs(const std::vector<std::string>& raw,
                                     const std::vector<std::string>& converted);
// True when text is valid UTF-8.
bool validutf8(const std::string& text);

// The command line's file: arguments 1..argc-1 joined with single blanks, with
// leading and trailing white space removed (a path with blanks needs no quotes).
std::string joinargs(int argc, const char* const* argv);
// path taken from folder, the folder the program was started in: start-up
// changes into the program folder before the command line's file is opened, so
// a relative path is made absolute against folder first. An absolute or empty
// path, or an empty folder, leaves path as it is.
std::string fromfolder(const std::string& path, const std::string& folder);
// The last four characters of path, upper-cased (fewer when path is shorter).
std::string lastext(const std::string& path);
// The format code (0..19) whose default extension is ext (any case); -1 when
// none has it.
int matchext(const std::string& ext);

// The import that the Import commands and the command line start: runs the
// format's reader for code, with preset naming the file given on the command
// line (empty otherwise); on success true with the imported file's full path in
// imported. Installed by the import dispatcher; null until then.
using ImportRunner = bool (*)(FileFormat code, const std::string& preset, std::string& imported);
inline ImportRunner importrunner = nullptr;

// What the command line asks for.
enum class CmdAction { None, OwnFile, Listing, Import };
// Classifies the command-line path by its extension: the own data file, a
// listing, a structure file of a known format (code in *code), or nothing.
CmdAction cmdaction(const std::string& path, int* code);

// Imports a file named on the command line by its extension: an extension that
// no format 0..19 has is ignored (false); a file that cannot be opened gives
// "Import file open failed". On success the document is named after the file
// (its own extension ".vxo"), marked modified and true is returned with that
// name in docstate.filepath.
bool openbyext(const std::string& ext, const std::string& path);

// The file name part of a path.
std::string filepart(const std::string& path);
// The folder part of a path (empty when it has none).
std::string folderpart(const std::string& path);
