// The help book shipped beside the program: every page the program asks for is
// there, the contents and index point only at pages that exist, and the book loads
// in the toolkit's help data without complaint.
#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/html/helpdata.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBook = fs::path(TESSARO_BIN_DIR) / "html";

// The page a dialog key names: the first "STR_" becomes "HIDD_", ".HTM" is added
// and the whole name is lower-cased.
std::string pageofkey(std::string key) {
    if (auto p = key.find("STR_"); p != std::string::npos) key.replace(p, 4, "HIDD_");
    key += ".HTM";
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Lines of helpkeys.txt: dialog keys, or fixed page names ending in ".htm".
std::vector<std::string> helpkeys() {
    std::vector<std::string> keys;
    std::ifstream in(kBook / "helpkeys.txt");
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        if (!line.empty()) keys.push_back(line);
    }
    return keys;
}

std::string pageof(const std::string& entry) {
    return entry.size() > 4 && entry.substr(entry.size() - 4) == ".htm" ? entry : pageofkey(entry);
}

// Records what the toolkit reports while a book loads.
class Recorder : public wxLog {
public:
    std::vector<std::string> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override {
        if (level <= wxLOG_Warning) messages.push_back(std::string(msg.utf8_str()));
    }
};

TEST(HelpBook, KeyRuleNamesThePages) {
    EXPECT_EQ(pageofkey("STR_OUTPUT_METAFILE"), "hidd_output_metafile.htm");
    EXPECT_EQ(pageofkey("STR_SETTINGSFILES"), "hidd_settingsfiles.htm");
    EXPECT_EQ(pageofkey("INPUTAT"), "inputat.htm");
    EXPECT_EQ(pageofkey("HIDD_PRINTGRAPH"), "hidd_printgraph.htm");
}

TEST(HelpBook, EveryKeyAndFixedPageHasAPage) {
    std::vector<std::string> keys = helpkeys();
    ASSERT_FALSE(keys.empty()) << "missing " << (kBook / "helpkeys.txt");
    for (const char* fixed : {"index.htm", "main_index.htm", "control.htm"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), fixed), keys.end()) << fixed;
    for (const char* key : {"INPUTAT", "SUBAT", "TITLEAXES", "COORD", "EXPAND", "SYMMETRY",
                            "SYMCUSTOM", "SPACEGROUP", "CONVERT", "IMPLIST", "CIF_LIST", "IMPGEN",
                            "EXPORT", "POWDER", "PRECESSION", "HIDD_PRINTGRAPH",
                            "STR_OUTPUT_METAFILE", "STR_OUTPUT_POSTSCRIPT", "STR_OUTPUT_RASTER",
                            "STR_OUTPUT_PSSET", "STR_TRANSFER", "STR_SETTINGSFILES"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    for (const std::string& k : keys) {
        fs::path page = kBook / pageof(k);
        EXPECT_TRUE(fs::is_regular_file(page)) << k << " -> " << page;
        // A real page: it has a heading and some text, not an empty shell.
        EXPECT_GT(fs::file_size(page), 400u) << page;
    }
}

TEST(HelpBook, LoadsCleanlyAndReferencesOnlyExistingPages) {
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    Recorder* rec = new Recorder;
    wxLog* old = wxLog::SetActiveTarget(rec);

    std::set<std::string> referenced;
    {
        wxHtmlHelpData data;
        bool ok = data.AddBook((kBook / "wxTessaro.hhp").string());
        wxLog::FlushActive();
        EXPECT_TRUE(ok);
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();

        ASSERT_EQ(data.GetBookRecArray().size(), 1u);
        EXPECT_EQ(data.GetBookRecArray()[0].GetStart(), "index.htm");
        EXPECT_GT(data.GetContentsArray().size(), 20u);
        EXPECT_GT(data.GetIndexArray().size(), 20u);
        for (const wxHtmlHelpDataItems* items : {&data.GetContentsArray(), &data.GetIndexArray()})
            for (size_t i = 0; i < items->size(); ++i)
                referenced.insert(std::string((*items)[i].page.utf8_str()));
    }
    wxLog::SetActiveTarget(old);
    delete rec;

    for (const std::string& page : referenced)
        EXPECT_TRUE(fs::is_regular_file(kBook / page)) << page;

    // Every page of the folder can be reached from the contents, and every page
    // of the program's list is there.
    for (const auto& entry : fs::directory_iterator(kBook)) {
        if (entry.path().extension() != ".htm") continue;
        EXPECT_TRUE(referenced.count(entry.path().filename().string()))
            << entry.path().filename() << " is in no contents or index entry";
    }
    for (const std::string& k : helpkeys()) EXPECT_TRUE(referenced.count(pageof(k))) << k;
}

TEST(HelpBook, LinksBetweenPagesPointAtPagesOfTheBook) {
    for (const auto& entry : fs::directory_iterator(kBook)) {
        if (entry.path().extension() != ".htm") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t p = text.find("href=\""); p != std::string::npos; p = text.find("href=\"", p + 1)) {
            size_t end = text.find('"', p + 6);
            std::string target = text.substr(p + 6, end - p - 6);
            EXPECT_TRUE(fs::is_regular_file(kBook / target))
                << entry.path().filename() << " links to " << target;
        }
    }
}

}  // namespace
