#include "formats/writers.h"

#include "core/getfname.h"
#include "core/ui.h"
#include "formats/options.h"

void fillmults() {
    int saved = trlisting;
    trlisting = 0;
    alloccell();
    fillcell(iset, &natoms(iset), &natcell);
    trlisting = saved;
}

int noccwritten(const AtomSite& a) {
    if (nomultocc) return 1;
    return a.nocc < 1 ? 1 : a.nocc > kMaxOcc ? kMaxOcc : a.nocc;
}

std::FILE* openexport(const char* title, const char* ext, const char* typname) {
    char path[256];
    if (!getfname(1, title, ext, typname, path)) return nullptr;
    std::FILE* f = std::fopen(path, "w");
    if (!f) msgbox("File open failed", "Message");
    return f;
}

bool closeexport(std::FILE* f) {
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) msgbox("File write failed", "Message");
    return ok;
}
