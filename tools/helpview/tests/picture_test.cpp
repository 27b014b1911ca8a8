// The start-up picture beside the program: a PNG that the toolkit reads and that fits
// the start-up window's default size below its buttons.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

TEST(StartupPicture, LoadsAndFitsTheStartupWindow) {
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;
    wxImage img(TESSARO_BIN_DIR "/DEFAULT.PNG", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    // Placed at (10, 180) in a 500 x 400 window.
    EXPECT_LE(10 + img.GetWidth(), 500);
    EXPECT_LE(180 + img.GetHeight(), 400);
    EXPECT_GE(img.GetWidth(), 200);
    wxImage::CleanUpHandlers();
}
