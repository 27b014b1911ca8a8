#include "formats/writers.h"

#include <map>
#include <memory>
#include <string>

#include "core/getfname.h"
#include "core/document.h"  // docstate
#include "core/savefile.h"
#include "core/ui.h"
#include "core/transform_settings.h"  // vecsym
#include "formats/options.h"

void fillmults(Document& from, int set) {
    countcell(from, set, vecsym != 0);
}

int noccwritten(const AtomSite& a, const ExportOptions& opts) {
    if (opts.nomultocc) return 1;
    return a.nocc < 1 ? 1 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
}

bool atomsfit(const Document& from, int set, int most, const char* format, const ExportOptions& opts) {
    const AtomSite* atoms = from.inat[set == 0 ? 0 : 1];
    long count = 0;
    for (int i = 0; atoms && i < from.natoms(set); ++i) count += noccwritten(atoms[i], opts);
    if (count <= most) return true;
    msgbox("The data set holds " + std::to_string(count) + " atoms and " + format + " files hold at most " +
               std::to_string(most) + " - file not written",
           "Message");
    return false;
}

namespace {

// The export files being written, by their stream: each replaces its old file
// only when closeexport finds every byte written.
std::map<std::FILE*, std::unique_ptr<SaveFile>>& exports() {
    static std::map<std::FILE*, std::unique_ptr<SaveFile>> open;
    return open;
}

}  // namespace

std::FILE* openexport(DocumentState& state, const char* title, const char* ext, const char* typname) {
    char path[256];
    if (!getfname(state, 1, title, ext, typname, path)) return nullptr;
    auto save = std::make_unique<SaveFile>(path);
    std::FILE* f = save->isopen() ? save->stream() : nullptr;
    if (!f) {
        msgbox(savefailed("File open failed"), "Message");
        return nullptr;
    }
    exports()[f] = std::move(save);
    return f;
}

bool closeexport(std::FILE* f) {
    auto it = exports().find(f);
    if (it == exports().end()) return false;
    std::unique_ptr<SaveFile> save = std::move(it->second);
    exports().erase(it);
    bool ok = save->commit();
    if (!ok) msgbox(savefailed("File write failed"), "Message");
    return ok;
}

void dropexport(std::FILE* f) {
    auto it = exports().find(f);
    if (it == exports().end()) return;
    std::unique_ptr<SaveFile> save = std::move(it->second);
    exports().erase(it);
    save->discard();
}
