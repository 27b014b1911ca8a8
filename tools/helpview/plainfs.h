// The help viewer's one way to files: a file-system handler for "file:"
// locations that opens only plain files, through the program's opener that
// checks the kind of a file before it reads it and never waits in the open
// (a FIFO in the help book's folder would otherwise hold the viewer for ever).
// It takes the place of the toolkit's own handler of local files, which
// checks by name and then opens, and would wait on a FIFO put there meanwhile.
#pragma once

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/wfstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/textfile.h"  // openplain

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
        auto* in = new wxFileInputStream(fd);  // owns fd
        if (!in->IsOk()) {
            delete in;
            return nullptr;
        }
        return new wxFSFile(in, location, wxString(), GetAnchor(location), wxDateTime(time_t(st.st_mtime)));
    }

    // Makes this handler the only one for local files: the toolkit's own is
    // taken away, so that no file is opened past the kind check.
    static void install() {
        wxFileSystem::CleanUpHandlers();
        wxFileSystem::AddHandler(new PlainFileHandler);
    }
};
