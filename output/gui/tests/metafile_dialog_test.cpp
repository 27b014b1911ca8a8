// The metafile device through its dialog: the test picture recorded on the
// metafile DC as EMF, placeable and standard WMF (judged by emf2svg-conv and
// wmf2svg), the frame units and destinations, the clipboard formats read back,
// and the refused frames.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "core/output_state.h"
#include "core/testing/hostile.h"
#include "core/testing/scripted_ui.h"
#include "output/gui/cmetafile.h"  // control ids
#include "output/gui/devices.h"
#include "output/gui/metadc.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/testing/gsjudge.h"
#include "output/testing/testpicture.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk, kIdCancel
#include "wxpicture.h"

using namespace cmetafileid;

namespace {

std::uint32_t u32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | (unsigned char)s.at(at + i);
    return v;
}
unsigned u16(const std::string& s, std::size_t at) {
    return unsigned((unsigned char)s.at(at)) | unsigned((unsigned char)s.at(at + 1)) << 8;
}

class MetafileDevice : public PictureDevice {
protected:
    void SetUp() override {
        PictureDevice::SetUp();
        screendpioverride = 96;
        outstate.frameunit = 2;
        outstate.mfsizex = 4;
        outstate.mfsizey = 3;
    }
    void TearDown() override {
        screendpioverride = 0;
        PictureDevice::TearDown();
    }
    // Runs the dialog with type and destination picked, then OK.
    bool run(int type, int dest, const std::string& file) {
        LiveDialog live([type, dest](wxDialog* d) {
            pick(d, IdType, type);
            if (dest) pick(d, IdDestination, dest);
            click(d, kIdOk);
        });
        if (!file.empty()) user.expect_file(dir / file);
        return runmetafile(1, nullptr, "Powder Diffraction");
    }
    std::string svgof(const std::string& cmd) {
        std::string out;
        EXPECT_EQ(runcmd(cmd + " 2>&1", out), 0) << cmd << "\n" << out;
        return readfile(dir / "out.svg");
    }
};

TEST_F(MetafileDevice, EnhancedFileOfFourByThreeInches) {
    ASSERT_TRUE(run(2, 0, "p.emf"));
    EXPECT_TRUE(user.messages.empty());
    std::string f = readfile(dir / "p.emf");
    ASSERT_GT(f.size(), 100u);
    const std::uint32_t frame[] = {0, 0, 10160, 7620}, device[] = {100000, 100000, 1000, 1000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(u32(f, 24 + 4 * i), frame[i]);
        EXPECT_EQ(u32(f, 72 + 4 * i), device[i]);
    }
    std::string svg = svgof("emf2svg-conv -i " + quote(dir / "p.emf") + " -o " + quote(dir / "out.svg"));
    EXPECT_NE(svg.find("Test (a) \\ b"), std::string::npos) << svg.substr(0, 3000);
    EXPECT_NE(svg.find("#FF0000"), std::string::npos) << "the red square";
    EXPECT_EQ(outstate.device, 5);
    EXPECT_EQ(outstate.outdpi, 2540);
    EXPECT_EQ(outstate.mftype, 2);
}

TEST_F(MetafileDevice, PlaceableAndStandardFiles) {
    ASSERT_TRUE(run(1, 0, "p.wmf"));
    std::string f = readfile(dir / "p.wmf");
    ASSERT_GT(f.size(), 40u);
    EXPECT_EQ(u32(f, 0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(f, 10), 384u);
    EXPECT_EQ(u16(f, 12), 288u);
    EXPECT_EQ(u16(f, 14), 96u);
    EXPECT_EQ(u16(f, 20), 0x57D1u);
    EXPECT_EQ(u32(f, 22 + 6) * 2, f.size() - 22) << "size word";
    std::string svg = svgof("wmf2svg -o " + quote(dir / "out.svg") + " " + quote(dir / "p.wmf"));
    EXPECT_NE(svg.find("width=\"384\""), std::string::npos) << svg.substr(0, 400);
    EXPECT_NE(svg.find("height=\"288\""), std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"48."), std::string::npos) << "the black square near x 48\n" << svg.substr(0, 3000);
    EXPECT_NE(svg.find("Test (a) \\ b"), std::string::npos);

    outstate.mfaniso = 1;
    ASSERT_TRUE(run(0, 0, "s.wmf"));
    std::string s = readfile(dir / "s.wmf");
    EXPECT_EQ(u16(s, 18 + 4), 0x0103u) << "SetMapMode first";
    EXPECT_EQ(u16(s, 18 + 6), 8u) << "anisotropic";
    EXPECT_EQ(s.substr(s.size() - 6), std::string("\3\0\0\0\0\0", 6));
    svg = svgof("wmf2svg -o " + quote(dir / "out.svg") + " " + quote(dir / "s.wmf"));
    EXPECT_NE(svg.find("Test (a) \\ b"), std::string::npos);
    EXPECT_NE(svg.find("fill:red"), std::string::npos);
}

TEST_F(MetafileDevice, FrameTypedInAnyUnitIsStoredInInches) {
    struct Typed {
        int unit;
        const char *x, *y;
    } typed[] = {{0, "10160", "7620"}, {1, "4", "3"}, {2, "10.16", "7.62"}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.unit);
        outstate.mfsizex = outstate.mfsizey = 1;
        outstate.frameunit = t.unit + 1;
        LiveDialog live([&t](wxDialog* d) {
            text(d, IdAcross)->SetValue(t.x);
            text(d, IdDown)->SetValue(t.y);
            click(d, kIdOk);
        });
        user.expect_file("");  // Cancel in the file chooser: false, no message
        EXPECT_FALSE(runmetafile(1, nullptr, "Powder Diffraction"));
        EXPECT_DOUBLE_EQ(outstate.mfsizex, 4);
        EXPECT_DOUBLE_EQ(outstate.mfsizey, 3);
        EXPECT_TRUE(user.messages.empty());
    }
}

TEST_F(MetafileDevice, ClipboardDestinationChangesTheDotsAndTheResolution) {
    outstate.frameunit = 1;
    LiveDialog live([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Windows Metafile - Powder Diffraction");
        EXPECT_EQ(text(d, IdAcross)->GetValue(), "10160");
        EXPECT_EQ(d->FindWindow(IdResolution)->GetLabel(), "Resolution - dots/unit: 1000/cm or 2540/inch");
        pick(d, IdDestination, 1);
        EXPECT_EQ(text(d, IdAcross)->GetValue(), "384");
        EXPECT_EQ(text(d, IdDown)->GetValue(), "288");
        EXPECT_EQ(d->FindWindow(IdResolution)->GetLabel(), "Resolution = screen resolution =  96.0 dpi");
        click(d, kIdCancel);
    });
    EXPECT_FALSE(runmetafile(1, nullptr, "Powder Diffraction"));
}

TEST_F(MetafileDevice, ClipboardFormatsReadBack) {
    struct Clip {
        int type;
        const char* format;
    } clips[] = {{1, "image/wmf"}, {2, "image/emf"}};
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(run(c.type, 1, ""));
        EXPECT_TRUE(user.messages.empty());
        ASSERT_TRUE(wxTheClipboard->Open());
        wxCustomDataObject data{wxDataFormat(c.format)};
        bool got = wxTheClipboard->IsSupported(wxDataFormat(c.format)) && wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        ASSERT_TRUE(got);
        std::string b(static_cast<const char*>(data.GetData()), data.GetSize());
        if (c.type == 1) {
            EXPECT_EQ(u32(b, 0), 0x9AC6CDD7u);
            EXPECT_EQ(u16(b, 10), 384u);
            EXPECT_EQ(u16(b, 12), 288u);
            EXPECT_EQ(u16(b, 14), 96u);
        } else {
            EXPECT_EQ(b.substr(40, 4), " EMF");
            EXPECT_EQ(u32(b, 32), 10160u) << "frame in 0.01 mm";
        }
    }
    EXPECT_EQ(outstate.mfdpi, 96);
}

TEST_F(MetafileDevice, EmptyAndOversizedFramesAreRefused) {
    struct Bad {
        int type;
        const char *x, *y, *message;
    } bads[] = {{1, "0", "0", "Frame size must be greater than zero"},
                {0, "4", "-1", "Frame size must be greater than zero"},
                {1, "13", "3", "Frame too large for a .wmf file - use .emf"},
                {0, "4", "13", "Frame too large for a .wmf file - use .emf"}};
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.message);
        user.clear();
        LiveDialog live([&b, this](wxDialog* d) {
            pick(d, IdType, b.type);
            text(d, IdAcross)->SetValue(b.x);
            text(d, IdDown)->SetValue(b.y);
            click(d, kIdOk);
            EXPECT_TRUE(d->IsModal()) << "the dialog stays open";
            EXPECT_TRUE(user.said(b.message, "Error"));
            click(d, kIdCancel);
        });
        EXPECT_FALSE(runmetafile(1, nullptr, "Powder Diffraction"));
    }
    // The enhanced type has no 16-bit limit.
    LiveDialog live([](wxDialog* d) {
        pick(d, IdType, 2);
        text(d, IdAcross)->SetValue("13");
        click(d, kIdOk);
    });
    user.expect_file(dir / "big.emf");
    ASSERT_TRUE(runmetafile(1, nullptr, "Powder Diffraction"));
    svgof("emf2svg-conv -i " + quote(dir / "big.emf") + " -o " + quote(dir / "out.svg"));
}

// With no frame used yet the dialog opens at the size of the window whose
// pattern it writes (or 4 x 3 inches without one), so OK at once writes a file.
TEST_F(MetafileDevice, FirstFrameIsThePatternWindowsSize) {
    wxFrame* window = new wxFrame(nullptr, wxID_ANY, "Powder");
    window->SetClientSize(480, 288);
    for (wxWindow* parent : {static_cast<wxWindow*>(window), static_cast<wxWindow*>(nullptr)}) {
        SCOPED_TRACE(parent ? "pattern window" : "no window");
        outstate.mfsizex = outstate.mfsizey = 0;
        user.clear();
        std::string across, down;
        LiveDialog live([&](wxDialog* d) {
            across = text(d, IdAcross)->GetValue().ToStdString();
            down = text(d, IdDown)->GetValue().ToStdString();
            pick(d, IdType, 2);
            click(d, kIdOk);
        });
        user.expect_file(dir / "first.emf");
        EXPECT_TRUE(runmetafile(1, parent, "Powder Diffraction"));
        EXPECT_TRUE(user.messages.empty());
        const wxSize shown = window->GetClientSize();
        EXPECT_DOUBLE_EQ(outstate.mfsizex, parent ? shown.x / 96.0 : 4.0) << across;
        EXPECT_DOUBLE_EQ(outstate.mfsizey, parent ? shown.y / 96.0 : 3.0) << down;
    }
    window->Destroy();
}

TEST_F(MetafileDevice, UnusableDestinations) {
    std::filesystem::create_directory(dir / "folder.emf");
    EXPECT_FALSE(run(2, 0, "folder.emf"));
    EXPECT_TRUE(user.said("Enhanced Metafile DC creation failed", "Error"));
    std::filesystem::create_directory(dir / "folder.wmf");
    user.clear();
    EXPECT_FALSE(run(0, 0, "folder.wmf"));
    EXPECT_TRUE(user.said("Metafile DC creation failed", "Error"));
    user.clear();
    EXPECT_FALSE(run(1, 0, "folder.wmf"));
    EXPECT_TRUE(user.said("Error in CreateFile: a folder", "Error"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.wmf"));
}

// A disk that fills up keeps an old metafile byte for byte and says so, with
// the system's words.
TEST_F(MetafileDevice, FullDiskKeepsTheOldFile) {
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const std::string old = "the old metafile\n";
    struct {
        int type;
        const char* file;
        const char* message;
    } cases[] = {
        {2, "full.emf", "Enhanced Metafile handle creation failed: File too large"},
        {0, "full.wmf", "Metafile handle creation failed: File too large"},
        {1, "placeable.wmf", "WriteFile error - metafile: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writefile(dir / c.file, old);
        user.clear();
        struct rlimit small = saved;
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        run(c.type, 0, c.file);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_TRUE(user.said(c.message, "Error"));
        EXPECT_EQ(readfile(dir / c.file), old);
        EXPECT_TRUE(savetemps(dir.path).empty());
    }
    sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace
