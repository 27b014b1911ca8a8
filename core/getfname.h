// The file chooser of the readers, writers and output devices.
#pragma once

#include <cstddef>
#include <string>

struct DocumentState;  // core/xtal.h

// The longest path, in bytes, that the chooser hands on and an import takes.
inline constexpr std::size_t kMaxPathChars = 255;
// The message for a path beyond it: what + " (at most 255 characters):" and
// the path on a line of its own.
std::string pathtoolong(const std::string& what, const std::string& path);

// Asks for a file. Mode 0 opens an existing file: the dialog starts in the data
// folder of the document state (a data folder that no longer exists becomes the
// samples folder beside the program, for opening and saving). Any other mode
// writes a file: the dialog starts in the state's save folder with the name
// "untitled.<ext>" and asks before overwriting. ext has no
// dot; typname is the plain name of the file type ("CIF Files").
// True with the full path in path (256 characters); false on cancel, and when
// the chosen path does not fit (after a message). A cancelled open leaves path
// empty, a cancelled save leaves it unchanged.
bool getfname(DocumentState& state, int mode, const char* title, const char* ext, const char* typname,
              char* path);
