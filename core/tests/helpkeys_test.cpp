// Every help page that the program asks for is in the help book: the pages of
// the dialog keys found in the sources and the fixed pages of the windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/helppage.h"

namespace fs = std::filesystem;

namespace {

std::string readall(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(HelpPages, EveryPageTheCodeAsksForExists) {
    const fs::path root = TESSARO_SOURCE_DIR;
    const fs::path book = root / "data" / "html";
    // A dialog's key: the last argument of Validialog::Create and of the
    // confirmation dialog's Run, and the key of a dialog run through the seam.
    const std::regex create(R"re(\bCreate\([^;{}]*?,\s*"([A-Z][A-Z0-9_]*)"\s*\))re");
    const std::regex confirm(R"re(\bRun\([^;{}]*?,\s*"([A-Z][A-Z0-9_]*)"\s*\))re");
    const std::regex seam(R"re(\brundialog\(\s*"([A-Z][A-Z0-9_]*)"\s*\))re");
    const std::regex fixed(R"re(\bshowhelp\(\s*"([^"]+)"\s*\))re");

    std::set<std::string> pages, keys;
    for (const char* dir : {"core", "shell", "dialogs", "formats", "diffraction", "output"}) {
        if (!fs::exists(root / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const fs::path& p = e.path();
            if (!e.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
            if (p.string().find("/tests/") != std::string::npos) continue;
            std::string text = readall(p);
            for (const std::regex* re : {&create, &confirm, &seam})
                for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
                    keys.insert((*it)[1]);
            for (std::sregex_iterator it(text.begin(), text.end(), fixed), end; it != end; ++it)
                pages.insert((*it)[1]);
        }
    }
    // The keys of this build's dialogs and the windows' fixed pages are found.
    EXPECT_TRUE(keys.count("IMPLIST"));
    EXPECT_TRUE(keys.count("STR_SETTINGSFILES"));
    EXPECT_TRUE(pages.count("index.htm"));
    EXPECT_TRUE(pages.count("main_index.htm"));

    for (const std::string& key : keys) pages.insert(helppagename(key));
    for (const std::string& page : pages)
        EXPECT_TRUE(fs::is_regular_file(book / page)) << "no help page " << page;

    // The book's own list of keys names pages that exist too.
    std::ifstream list(book / "helpkeys.txt");
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string page = line.find('.') != std::string::npos ? line : helppagename(line);
        EXPECT_TRUE(fs::is_regular_file(book / page)) << "no help page " << page;
    }
}
