// Reading and splitting the space-group list HALL.DAT.
#include "dialogs/halldat.h"

#include <cstdio>

#include "core/textfile.h"  // opentext, filereadfailed
#include "core/lines.h"    // rdline
#include "core/ui.h"       // msgbox
#include "core/paths.h"  // progpath

namespace {

std::string column(const std::string& entry, std::size_t first, std::size_t last) {
    if (entry.size() <= first) return std::string();
    std::string s = entry.substr(first, last - first + 1);
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

}  // namespace

HallColumns splithall(const std::string& entry) {
    return {column(entry, 3, 10), column(entry, 14, 26), column(entry, 28, 45)};
}

bool hallnumbermatches(const std::string& entry, const std::string& sgnumtext) {
    if (sgnumtext.empty() || entry.size() < 3) return false;
    std::size_t b = entry.find_first_not_of(' ', 3);
    if (b == std::string::npos) return false;
    return entry.compare(b, sgnumtext.size(), sgnumtext) == 0;
}

bool readhalldat(const ProgramFolders& folders, std::vector<std::string>& entries,
                 const std::string& sgnumtext, int* preselect) {
    entries.clear();
    *preselect = -1;
    char path[256];
    progpath(folders, path, "HALL.DAT");
    std::FILE* f = opentext(path);  // only a plain file: a FIFO would wait
    if (!f) {
        msgbox("Unable to find or open HALL.DAT file.", "Message");
        *preselect = 0;
        return false;
    }
    char buf[64];
    while (rdline(buf, 63, f)) {
        std::string entry = buf;
        if (!entry.empty() && entry.back() == '\n') entry.pop_back();
        if (*preselect < 0 && hallnumbermatches(entry, sgnumtext))
            *preselect = int(entries.size());
        entries.push_back(entry);
    }
    // A read that failed is no end of the file: a list cut short there would
    // lack the settings after it and preselect another. None is offered.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        entries.clear();
        *preselect = 0;
        msgbox(filereadfailed(path), "Message");
        return false;
    }
    if (*preselect < 0) *preselect = 0;
    return true;
}
