// The import dispatcher: the reader of each format code and the import entry
// point that keeps the open document when an import fails.
#include "formats/import.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/getfname.h"  // pathtoolong
#include "core/build.h"     // impdialog
#include "core/helpers.h"   // busyoff
#include "core/savefile.h"  // saynewercopy
#include "core/textfile.h"  // readtext, longline, readerror
#include "core/ui.h"
#include "core/xtal.h"
#include "core/textutil.h"  // copytext

// ---------------------------------------------------------------- dispatcher

ImportReader importreader(FileFormat code) {
    return formattraits(code).reader;
}

bool fortranunit(FileFormat code) { return formattraits(code).fortranunit; }

FileFormat setfmt(FileFormat code) {
    ifmt = code;
    return code;
}

bool rdformat(FileFormat code, const std::string& path) {
    ImportReader reader = importreader(code);
    if (!reader) return false;
    setfmt(code);
    ImportText file;
    file.path = path;
    if (path.empty() && (!impdialog() || !impchoose(docstate, code, fmtext, file.path))) return false;
    copytext(imppath, file.path.c_str());
    int err = 0;
    const TextRead how = readtext(file.path.c_str(), file.text, err);
    if (how == TextRead::NotOpened) {
        if (fortranunit(code)) msgbox(openfailed("File open failed", file.path.c_str(), err), "Error");
        else msgbox(fileopenfailed(file.path.c_str(), err), "Message");
        return false;
    }
    // A read that failed part way, or a line beyond the cap, was noted by the
    // stream (readerror, longline): the caller refuses the import and says so.
    if (how == TextRead::Failed) return false;
    // An exported file whose save was cut off may be part new.
    saynewercopy(file.path);
    return readimport(doc, code, file);
}

bool readimport(Document& d, FileFormat code, const ImportText& file) {
    ImportReader reader = importreader(code);
    if (!reader) return false;
    setfmt(code);
    // The data-set names are the scratch of one import, the reader's own: the
    // chooser dialog shows none of the file read before.
    showsets(DataSetNames{});
    // The reader turns the hourglass on while it parses; it is off again on
    // every way out.
    struct BusyOff {
        ~BusyOff() { busyoff(); }
    } busyoff_at_end;
    return reader(d, code, file);
}

namespace {

// The user as the reader meets it: everything goes through to the user until
// the file is cut short (a read failed, or a line was too long, said by its
// stream). From then on what the reader would say rests on a part of the file
// only and is kept back: questions get their default answers, choices and
// dialogs are cancelled.
class ImportUser final : public UserInterface {
public:
    ImportUser() : user_(ui()), previous_(setui(this)) {}
    ~ImportUser() override { setui(previous_); }
    ImportUser(const ImportUser&) = delete;
    ImportUser& operator=(const ImportUser&) = delete;

    void message(const std::string& text, const std::string& caption, MsgIcon icon) override {
        if (!cut()) user_.message(text, caption, icon);
    }
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MsgIcon icon) override {
        if (!cut()) return user_.ask(text, caption, buttons, icon);
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    void busy(bool on) override { user_.busy(on); }
    void beep(bool info) override {
        if (!cut()) user_.beep(info);
    }
    bool choosefile(const FileRequest& req, std::string& path) override {
        return !cut() && user_.choosefile(req, path);
    }
    int rundialog(const std::string& key) override { return cut() ? -1 : user_.rundialog(key); }

private:
    static bool cut() { return !readerror().empty() || longline(); }
    UserInterface& user_;
    UserInterface* previous_;
};

}  // namespace

bool runimport(FileFormat code, const std::string& preset, std::string& imported) {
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
    clearreaderror();
    bool ok = false;
    if (preset.size() >= sizeof imppath) {
        msgbox(pathtoolong("File open failed: the path is too long", preset), "Message");
    } else {
        ImportUser user;
        ok = rdformat(code, preset);
    }
    // A line beyond the length cap, or a read that failed, ended a file early:
    // whatever the reader made of the part before it is not taken.
    if (longline()) ok = false;
    if (!readerror().empty()) {
        msgbox(filereadfailed(readerror()), "Error");
        ok = false;
    }
    if (!ok) {
        DocumentState state = std::move(docstate);
        doc.swap(*old);
        docstate = std::move(state);
        return false;
    }
    imported = imppath;
    return true;
}
