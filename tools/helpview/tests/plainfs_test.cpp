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
#include <vector>

#include "core/testing/hostile.h"  // FifoWatch, FailingReads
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

// A read that fails, at the first byte or part way: the page shows the
// failure with the file's name in its place, a picture is missing, and each is
// told once to the viewer.
TEST(PlainFiles, AFileCutByAReadErrorIsNotHandedOn) {
    wxInitializer toolkit;
    std::string tmpl = (fs::temp_directory_path() / "tessaro-helpfs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string page = (dir / "page.htm").string(), picture = (dir / "picture.png").string();
    std::ofstream(page) << "<html><body>" << std::string(4000, 'w') << "</body></html>";
    std::ofstream(picture) << std::string(3000, 'p');
    PlainFileHandler::install();
    std::vector<std::string> told;
    PlainFileHandler::onreadfailure = [&](const std::string& said) { told.push_back(said); };
    wxFileSystem files;
    for (long long after : {0LL, 1000LL}) {
        SCOPED_TRACE("read error after " + std::to_string(after) + " bytes");
        told.clear();
        {
            FailingReads damage(page, after);
            wxFSFile* file = files.OpenFile(wxFileSystem::FileNameToURL(wxFileName(page)));
            ASSERT_NE(file, nullptr);
            EXPECT_GT(damage.failures(), 0);
            std::string text;
            char buf[512];
            while (file->GetStream()->Read(buf, sizeof buf).LastRead() > 0) text.append(buf, file->GetStream()->LastRead());
            delete file;
            EXPECT_NE(text.find("<p>File read error: " + page + "</p>"), std::string::npos) << text;
            EXPECT_EQ(text.find("www"), std::string::npos) << "the part before the failure is shown";
        }
        {
            FailingReads damage(picture, after);
            EXPECT_EQ(files.OpenFile(wxFileSystem::FileNameToURL(wxFileName(picture))), nullptr);
        }
        EXPECT_EQ(told, (std::vector<std::string>{"File read error: " + page, "File read error: " + picture}));
    }
    PlainFileHandler::onreadfailure = nullptr;
    fs::remove_all(dir);
}
