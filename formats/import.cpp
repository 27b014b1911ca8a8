// The import dispatcher: the reader of each format code and the import entry
// point that keeps the open document when an import fails.
#include "formats/import.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/lines.h"     // rdline
#include "core/textfile.h"  // opentext, longline, clearlongline
#include "core/ui.h"
#include "core/xtal.h"
#include "core/textutil.h"  // copytext

void getimppath(char* buf) { copytext(buf, 256, imppath); }

bool openfunit() {
    msgbox("openfunit should not be used", "Message");
    return false;
}

bool nextline(char* buf) {
    if (!impfp) return false;
    while (rdline(buf, 128, impfp)) {
        if (buf[0] && buf[0] != '\n' && buf[0] != '\r') return true;
    }
    return false;
}

// ---------------------------------------------------------------- dispatcher

ImportReader importreader(int code) {
    return formattraits(code).reader;
}

bool rdformat(int code, int open) {
    ImportReader reader = importreader(code);
    if (!reader) return false;
    // The data-set names are the scratch of one import: a reader that names
    // none leaves none, not the names of the file read before.
    nimpsets = 0;
    std::memset(impsets, 0, sizeof impsets);
    return reader(open, code);
}

bool opensitself(int code) { return formattraits(code).opensitself; }

bool runimport(int code, const std::string& preset, std::string& imported) {
    imported.clear();
    if (!importreader(code)) return false;
    // The reader fills a fresh document; the open one waits in `old` and comes
    // back whole when the import fails (the one that failed is freed with
    // `old`). The document state (its file and the dialogs' folders) goes along
    // with the reader either way, as the reader left it.
    auto old = std::make_unique<Document>();
    old->state = docstate;
    doc.swap(*old);
    clearlongline();
    bool ok = false;
    if (preset.empty()) {
        ok = rdformat(code, 0);
    } else if (preset.size() >= sizeof imppath) {
        msgbox("File open failed", "Message");
    } else {
        copytext(imppath, preset.c_str());
        if (!opensitself(code)) impfp = opentext(imppath);
        if (!opensitself(code) && !impfp) msgbox(fileopenfailed(imppath, errno), "Message");
        else ok = rdformat(code, 1);
    }
    // A reader closes its file on every exit; this only guards against one
    // that does not.
    impclose();
    // A line beyond the length cap ended the file early (its stream said so):
    // whatever the reader made of the part before it is not taken.
    if (longline()) ok = false;
    if (!ok) {
        DocumentState state = std::move(docstate);
        doc.swap(*old);
        docstate = std::move(state);
        return false;
    }
    imported = imppath;
    return true;
}
