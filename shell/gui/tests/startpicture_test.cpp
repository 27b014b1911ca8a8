// The start-up window's picture: read whole or not shown, and a read of it
// that fails names the file.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <string>

#include "core/paths.h"
#include "core/testing/hostile.h"  // FailingReads
#include "core/testing/scripted_ui.h"
#include "shell/gui/initframe.h"
#include "ui/testing/wxtest.h"

namespace {

// Whether the start-up panel, made afresh, shows a picture.
bool startpictureshown() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picture");
    auto* panel = new InitPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    bool shown = false;
    for (wxWindow* w : panel->GetChildren())
        if (auto* b = dynamic_cast<wxStaticBitmap*>(w)) shown = shown || b->GetBitmap().IsOk();
    frame->Destroy();
    settle();
    return shown;
}

}  // namespace

TEST(StartPicture, ReadErrorNamesThePictureAndShowsNone) {
    const std::string png = std::string(progdir) + "/DEFAULT.PNG";
    ASSERT_GT(std::filesystem::file_size(png), 1000u);
    // As the program's start-up registers it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    {
        ScriptedUi user;
        EXPECT_TRUE(startpictureshown());
        EXPECT_TRUE(user.messages.empty());
    }
    for (long long after : {0LL, 500LL}) {
        SCOPED_TRACE("read error after " + std::to_string(after) + " bytes");
        ScriptedUi user;
        FailingReads damage(png, after);
        EXPECT_FALSE(startpictureshown());
        EXPECT_GT(damage.failures(), 0);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_TRUE(user.said("File read error: " + png, "Message"));
    }
}
