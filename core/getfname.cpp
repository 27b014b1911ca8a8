/*
 * Asks the user interface's file dialog for a path and copies it into the caller's fixed buffer.
 * For opening, a missing data folder is first replaced by the samples folder beside the program,
 * and the save folder follows it. A chosen path longer than kMaxPathChars is refused with a
 * warning.
 */
#include "core/getfname.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/document.h"
#include "core/paths.h"
#include "core/ui.h"
#include "core/textutil.h"  // copytext

std::string pathtoolong(const std::string& what, const std::string& path) {
    return what + " (at most " + std::to_string(kMaxPathChars) + " characters):\n" + path;
}

bool getfname(DocumentState& state, int mode, const char* title, const char* ext, const char* typname,
              char* path) {
    FileRequest req;
    req.mode = mode;
    req.title = title;
    req.ext = ext;
    req.typname = typname;
    if (mode == 0) {
        // Cleared first, so a cancelled open leaves the path empty.
        path[0] = '\0';
        std::error_code ec;
        // The error_code form does not throw, and a folder that cannot be checked counts as
        // missing.
        if (!std::filesystem::is_directory(state.datadir, ec)) {
            std::string samples = std::string(progdir) + "/samples";
            copytext(state.datadir, samples.c_str());
            state.savedir = state.datadir;
        }
        req.startdir = state.datadir;
    } else {
        req.startdir = state.savedir;
        req.deffile = std::string("untitled.") + ext;
    }
    std::string chosen;
    if (!ui().choosefile(req, chosen) || chosen.empty()) return false;
    if (chosen.size() > kMaxPathChars) {
        msgbox(pathtoolong("The path of the chosen file is too long", chosen), "Message", MsgIcon::Warning);
        return false;
    }
    // This copies size + 1 bytes, including the terminator. With at most 255 characters, that is
    // 256 bytes at most, which path must hold.
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}
