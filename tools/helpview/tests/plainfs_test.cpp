// The help viewer's handler of local files: a plain file is read, a FIFO is
// refused at once without being opened for reading, and no other handler
// opens it behind its back.
#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/init.h>
#include <wx/stream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing/hostile.h"  // FifoWatch
#include "plainfs.h"

namespace fs = std::filesystem;

TEST(PlainFiles, OnlyPlainFilesAreOpened) {
    wxInitializer toolkit;
    std::string tmpl = (fs::temp_directory_path() / "tessaro-helpfs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "page one.htm") << "<html>page</html>";
    ASSERT_EQ(::mkfifo((dir / "fifo.htm").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.htm");
    PlainFileHandler::install();
    wxFileSystem files;

    wxFSFile* page = files.OpenFile(wxFileSystem::FileNameToURL(wxFileName((dir / "page one.htm").string())));
    ASSERT_NE(page, nullptr);
    char buf[64] = {};
    page->GetStream()->Read(buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "<html>page</html>");
    delete page;

    FifoWatch watch((dir / "fifo.htm").string());
    for (const char* name : {"fifo.htm", "folder.htm", "missing.htm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.OpenFile(wxFileSystem::FileNameToURL(wxFileName((dir / name).string()))), nullptr);
        EXPECT_EQ(files.OpenFile((dir / name).string()), nullptr) << "by its plain name";
    }
    EXPECT_FALSE(watch.opened()) << "the FIFO was opened for reading";
    fs::remove_all(dir);
}
