// The help viewer's one way to files: a file-system handler for "file:"
// locations that opens only plain files, through the program's opener that
// checks the kind of a file before it reads it and never waits in the open
// (a FIFO in the help book's folder would otherwise hold the viewer for ever).
// It takes the place of the toolkit's own handler of local files, which
// checks by name and then opens, and would wait on a FIFO put there meanwhile.
// A file is read whole before it is handed on: a read that fails part way is
// no end of the file, and what was read of it is not shown as the page.
#pragma once

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/mstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/textfile.h"  // openplain, readrest, filereadfailed

class PlainFileHandler : public wxFileSystemHandler {
public:
    bool CanOpen(const wxString& location) override { return GetProtocol(location) == "file"; }

    wxFSFile* OpenFile(wxFileSystem&, const wxString& location) override {
        const wxFileName name = wxFileName::URLToFileName(GetRightLocation(location));
        const wxCharBuffer path = name.GetFullPath().fn_str();
        const int fd = path.data() ? openplain(path.data()) : -1;
        if (fd < 0) return nullptr;
        struct stat st {};
        fstat(fd, &st);
        std::string bytes;
        const bool whole = readrest(fd, bytes);
        close(fd);
        if (!whole) {
            const std::string said = filereadfailed(path.data());
            if (onreadfailure) onreadfailure(said);
            // A page cut short shows the failure in its place; any other
            // file (a picture) is missing.
            const wxString ext = name.GetExt().Lower();
            if (ext != "htm" && ext != "html") return nullptr;
            bytes = "<html><head><title>File read error</title></head><body><h3>File read error</h3><p>" +
                    escaped(said) + "</p></body></html>";
        }
        wxMemoryOutputStream out;
        out.Write(bytes.data(), bytes.size());
        auto* in = new wxMemoryInputStream(out);  // holds its own copy
        return new wxFSFile(in, location, wxString(), GetAnchor(location), wxDateTime(time_t(st.st_mtime)));
    }

    // Makes this handler the only one for local files: the toolkit's own is
    // taken away, so that no file is opened past the kind check.
    static void install() {
        wxFileSystem::CleanUpHandlers();
        wxFileSystem::AddHandler(new PlainFileHandler);
    }

    // Told "File read error: " and the file's path whenever a read of a file
    // failed (the viewer says it to the user).
    static inline std::function<void(const std::string&)> onreadfailure;

private:
    static std::string escaped(const std::string& text) {
        std::string out;
        for (char c : text) {
            switch (c) {
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '&': out += "&amp;"; break;
                default: out += c;
            }
        }
        return out;
    }
};
