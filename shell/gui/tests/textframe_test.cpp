// The text-listing window: opens a listing at its clamped placement, saves it,
// asks its save question once, reports a save that fails, and prints to a
// PostScript file with a "Page n" footer on every page.
#include <wx/app.h>
#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/paths.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "core/appstate.h"
#include "shell/gui/appgui.h"
#include "ui/testing/wxtest.h"
#include "shell/gui/textframe.h"

namespace fs = std::filesystem;

namespace {

std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string listing(const std::string& name, int lines) {
    std::string path = writedir() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= lines; ++i) out << "line " << i << " of the listing\n";
    return path;
}

// Lets the toolkit destroy the windows that were closed.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(TextFrame, OpensSavesAndAsksOnce) {
    ScriptedUi user;
    globs.appname = "TESSARO";
    std::string path = listing("Bonds1.vxd", 3);
    WinPlace place{-5, 2000, 50, 5000, 0};
    bool open = false;
    auto* f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY,
                            "TESSARO Text File: Bonds1.vxd");
    EXPECT_TRUE(open);
    EXPECT_EQ(f->GetSize(), wxSize(500, 400));
    EXPECT_EQ(f->text()->GetValue(), readall(path));
    EXPECT_FALSE(f->text()->IsModified());
    EXPECT_EQ(printfile, wxString::FromUTF8(path));

    f->text()->AppendText("saved line\n");
    ASSERT_TRUE(f->SaveText());
    EXPECT_NE(readall(path).find("saved line"), std::string::npos);
    EXPECT_FALSE(f->text()->IsModified());

    // Modified again: closing asks once (Yes saves), however it is closed.
    f->text()->AppendText("asked line\n");
    f->text()->MarkDirty();
    user.expect_question(path, Answer::Yes);
    f->Close(true);
    settle();
    EXPECT_FALSE(open);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, path);
    EXPECT_EQ(user.questions[0].caption, "Save changes to file:");
    EXPECT_EQ(user.questions[0].buttons, Buttons::YesNo);
    EXPECT_NE(readall(path).find("asked line"), std::string::npos);
    // The placement comes back from the window; the fifth word is 0.
    EXPECT_EQ(place.w, 500);
    EXPECT_EQ(place.h, 400);
    EXPECT_EQ(place.flag, 0);

    // An unmodified window closes without a question.
    f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY, "again");
    f->Close(true);
    settle();
    EXPECT_EQ(user.questions.size(), 1u);
}

TEST(TextFrame, SaveThatFailsIsReported) {
    ScriptedUi user;
    std::string path = listing("Powder1.vxd", 2);
    WinPlace place{};
    bool open = false;
    auto* f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY, "t");
    {
        wxLogNull quiet;  // the toolkit's own report of the unreadable file
        f->LoadFile(wxString::FromUTF8(writedir() + "/no/such/folder/Powder1.vxd"));
    }
    f->text()->ChangeValue("kept text\n");
    f->text()->MarkDirty();
    EXPECT_FALSE(f->SaveText());
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].caption, "Error");
    EXPECT_NE(user.messages[0].text.find("no/such/folder/Powder1.vxd"), std::string::npos);
    EXPECT_TRUE(f->text()->IsModified()) << "the text is still unsaved";
    user.expect_question("Powder1.vxd", Answer::No);
    f->Close(true);
    settle();
    EXPECT_EQ(user.questions.size(), 1u);
}

// The listing file is replaced whole or not at all; a failure is reported.
TEST(TextFrame, HostileFileSystemsKeepTheOldFile) {
    std::string path = listing("Hostile.vxd", 2);
    WinPlace place{};
    bool open = false;
    auto* f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY, "t");
    std::string text;
    for (int i = 0; i < 200; ++i) text += "a longer listing line " + std::to_string(i) + "\n";
    f->text()->ChangeValue(wxString::FromUTF8(text));
    HostileSave s;
    s.target = path;
    s.save = [&](ScriptedUi&) { f->SaveText(); };
    s.openfailed = s.writefailed = "The text could not be saved in " + path;
    s.limit = 1000;
    expecthostilesafe(s);
    f->text()->SetModified(false);
    f->Close(true);
    settle();
}

TEST(TextFrame, PrintsPagesWithFooters) {
    ScriptedUi user;
    globs.paperid = 1;  // letter
    for (double& m : globs.pagemargin) m = 0.5;
    std::string path = listing("Xfm.vxd", 130);
    std::string ps = writedir() + "/listing.ps";
    WinPlace place{};
    bool open = false;
    auto* f = new TextFrame(&place, &open, wxString::FromUTF8(path), nullptr, wxID_ANY, "t");
    ASSERT_TRUE(f->Print(wxString::FromUTF8(ps)));
    std::string out = readall(ps);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(count(out, "(Page 1)"), 1);
    EXPECT_EQ(count(out, "(Page 2)"), 1);
    EXPECT_EQ(count(out, "(Page 3)"), 0) << "no empty page after the last line";
    EXPECT_EQ(count(out, "(line 1 of the listing)"), 1);
    EXPECT_EQ(count(out, "(line 130 of the listing)"), 1);
    EXPECT_TRUE(user.messages.empty());

    // Page 2 alone: the lines of page 1 are read past without being drawn.
    ASSERT_TRUE(f->Print(wxString::FromUTF8(ps), 2, 2));
    out = readall(ps);
    EXPECT_EQ(count(out, "(Page 1)"), 0);
    EXPECT_EQ(count(out, "(Page 2)"), 1);
    EXPECT_EQ(count(out, "(line 1 of the listing)"), 0);
    EXPECT_EQ(count(out, "(line 130 of the listing)"), 1);
    f->Close(true);
    settle();
}
