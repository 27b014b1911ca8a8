// The raster and PostScript device dialogs through their controls, and the
// picture drawn on the bitmap of each raster band: what the dialogs show at
// start, what OK stores and writes, the unit changes, and files judged by
// ImageMagick, libtiff's tools, pngcheck and Ghostscript.
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <string>

#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "core/textutil.h"  // copytext
#include "core/xtal.h"      // title
#include "output/gui/craster.h"  // control ids
#include "output/gui/cpostsc.h"  // control ids
#include "output/gui/cpsset.h"  // control ids
#include "output/gui/devices.h"
#include "output/gui/rasterdc.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/raster.h"
#include "output/testing/gsjudge.h"
#include "output/testing/testpicture.h"
#include "ui/testing/wxtest.h"
#include "ui/validialog.h"  // kIdOk, kIdCancel
#include "wxpicture.h"

namespace {

std::string value(wxWindow* d, int id) { return text(d, id)->GetValue().utf8_string(); }
wxRadioBox* radio(wxWindow* d, int id) {
    auto* r = dynamic_cast<wxRadioBox*>(d->FindWindow(id));
    EXPECT_NE(r, nullptr) << "no radio box " << id;
    return r;
}

class Devices : public PictureDevice {
protected:
    void SetUp() override {
        PictureDevice::SetUp();
        usebitmaprenderer();
    }
    std::string run(const std::string& cmd) {
        std::string out;
        EXPECT_EQ(runcmd(cmd + " 2>&1", out), 0) << cmd << "\n" << out;
        return out;
    }
};

TEST_F(Devices, BandsOfTheBitmapJoinIntoThePicture) {
    OutputState& o = outstate;
    o.rastertype = 4;
    o.rasterbits = 24;
    o.outdpi = 72;
    user.expect_file(dir / "one.png");
    imgout(job, 1, 300, 240);
    o.maxmemkb = 100;  // 112 rows of 900 bytes: 3 bands
    user.expect_file(dir / "three.png");
    user.expect_question("will use 3 bands", Answer::Ok);
    imgout(job, 1, 300, 240);
    EXPECT_EQ(o.outerror, 0);
    EXPECT_EQ(run("compare -metric AE " + quote(dir / "one.png") + " " + quote(dir / "three.png") + " null:"), "0");
    // The squares where the picture puts them; the red one stays red.
    EXPECT_EQ(run("convert " + quote(dir / "three.png") + " -format '%[pixel:p{75,75}] %[pixel:p{225,60}] %[pixel:p{150,20}]' info:"),
              "srgb(0,0,0) srgb(255,0,0) srgb(255,255,255)");

    // 1-bit: red turns black.
    o.rasterbits = 1;
    o.rastertype = 1;
    user.expect_file(dir / "bw.bmp");
    imgout(job, 1, 300, 240);
    EXPECT_EQ(run("identify -format '%z %[pixel:p{225,60}] %[pixel:p{150,20}]' " + quote(dir / "bw.bmp")),
              "1 srgb(0,0,0) srgb(255,255,255)");
    EXPECT_EQ(o.outhdc, nullptr);
}

TEST_F(Devices, RasterDialogStartValuesInEachUnit) {
    struct Start {
        int unit;
        const char* across;
        const char* res;
    } starts[] = {{1, "216", "1"}, {2, "3", "72"}, {3, "7.62", "28.3465"}};
    for (const Start& s : starts) {
        SCOPED_TRACE(s.unit);
        outstate.frameunit = s.unit;
        LiveDialog live([&](wxDialog* d) {
            EXPECT_EQ(d->GetTitle(), "Raster (Bitmap) File - Powder Diffraction");
            EXPECT_EQ(value(d, crasterid::IdAcross), s.across);
            EXPECT_EQ(value(d, crasterid::IdDown), s.across);
            EXPECT_EQ(value(d, crasterid::IdDots), s.res);
            EXPECT_EQ(radio(d, crasterid::IdUnits)->GetSelection(), s.unit - 1);
            EXPECT_EQ(radio(d, crasterid::IdFileType)->GetSelection(), 0) << ".BMP";
            EXPECT_EQ(radio(d, crasterid::IdPixelSize)->GetSelection(), 3) << "rasterbits 0: 24-bit";
            EXPECT_EQ(d->FindWindow(crasterid::IdScreenResolution)->GetLabel(), "Current screen resolution (dots per in.): 96");
            click(d, kIdCancel);
        });
        EXPECT_FALSE(runraster(1, nullptr, "Powder Diffraction"));
    }
}

TEST_F(Devices, RasterInchesAt150WritesThePngAndKeepsTheResolution) {
    outstate.frameunit = 2;
    outstate.rastertype = 4;
    {
        LiveDialog live([](wxDialog* d) {
            text(d, crasterid::IdDots)->SetValue("150");
            click(d, kIdOk);
        });
        user.expect_file(dir / "p.png");
        EXPECT_TRUE(runraster(1, nullptr, "Powder Diffraction"));
    }
    EXPECT_EQ(outstate.rasterdpi, 150);
    EXPECT_EQ(outstate.rastersizex, 3);
    EXPECT_EQ(outstate.frameunit, 2);
    EXPECT_EQ(outstate.outdpi, 96) << "restored";
    EXPECT_FALSE(outstate.outbusy);
    EXPECT_EQ(run("identify -format '%w %h' " + quote(dir / "p.png")), "450 450");
    EXPECT_NE(run("pngcheck -v " + quote(dir / "p.png")).find("5906x5906 pixels/meter (150 dpi)"), std::string::npos);

    // Dots: the resolution field is ignored.
    outstate.frameunit = 1;
    LiveDialog dots([](wxDialog* d) {
        EXPECT_EQ(value(d, crasterid::IdAcross), "450");
        text(d, crasterid::IdDots)->SetValue("500");
        text(d, crasterid::IdAcross)->SetValue("300");
        click(d, kIdOk);
    });
    user.expect_file(dir / "d.png");
    EXPECT_TRUE(runraster(1, nullptr, "Powder Diffraction"));
    EXPECT_EQ(outstate.rasterdpi, 150);
    EXPECT_EQ(outstate.rastersizex, 2);
    EXPECT_EQ(run("identify -format '%w %h' " + quote(dir / "d.png")), "300 450");
}

TEST_F(Devices, RasterUnitChangesAndTheSixteenBitItem) {
    outstate.rastertype = 4;
    outstate.rasterbits = 4;
    LiveDialog live([](wxDialog* d) {
        wxRadioBox* sizes = radio(d, crasterid::IdPixelSize);
        EXPECT_EQ(sizes->GetSelection(), 3);
        EXPECT_FALSE(sizes->IsItemEnabled(2)) << ".PNG: no 16-bit";
        pick(d, crasterid::IdFileType, 0);
        EXPECT_FALSE(sizes->IsItemEnabled(2)) << "until the unit changes";
        text(d, crasterid::IdAcross)->SetValue("300");
        pick(d, crasterid::IdUnits, 1);  // dots to inches
        EXPECT_TRUE(sizes->IsItemEnabled(2));
        EXPECT_EQ(value(d, crasterid::IdAcross), "4.16667");
        EXPECT_EQ(value(d, crasterid::IdDots), "72");
        text(d, crasterid::IdDots)->SetValue("100");
        pick(d, crasterid::IdUnits, 2);  // inches to centimetres: the typed resolution is kept
        EXPECT_EQ(value(d, crasterid::IdDots), "39.3701");
        click(d, kIdCancel);
    });
    EXPECT_FALSE(runraster(1, nullptr, "Precession Diffraction"));
    EXPECT_EQ(outstate.rasterdpi, 100) << "leaving inches stores the resolution at once";
    EXPECT_EQ(outstate.rastertype, 4) << "Cancel keeps the rest";
}

TEST_F(Devices, RasterResolutionGuards) {
    outstate.rasterdpi = 0;
    outstate.frameunit = 2;
    LiveDialog live([this](wxDialog* d) {
        EXPECT_EQ(value(d, crasterid::IdDots), "72");
        text(d, crasterid::IdDots)->SetValue("0");
        click(d, kIdOk);
        EXPECT_TRUE(d->IsModal()) << "refused";
        EXPECT_TRUE(user.said_part("lower than limit"));
        click(d, kIdCancel);
    });
    EXPECT_FALSE(runraster(1, nullptr, "Powder Diffraction"));
    EXPECT_EQ(outstate.rasterdpi, 72);
}

TEST_F(Devices, PostScriptDialogFirstStartAndMappedSettings) {
    outstate.psdpi = 40;
    outstate.psdest = 2;
    LiveDialog live([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Direct PostScript Output - Powder Diffraction");
        EXPECT_EQ(radio(d, cpostscid::IdOrientation)->GetSelection(), 1) << "landscape";
        EXPECT_EQ(radio(d, cpostscid::IdDestination)->GetSelection(), 0) << "printer";
        EXPECT_EQ(value(d, cpostscid::IdSizeAcross), "1200");
        EXPECT_EQ(value(d, cpostscid::IdSizeDown), "1200");
        EXPECT_FALSE(d->FindWindow(cpostscid::IdMemory)->IsShown());
        EXPECT_FALSE(d->FindWindow(cpostscid::Id3dNote)->IsShown());
        // The frame and its unit are shown only while "Frame" is chosen.
        for (int frame : {0, 1, 0}) {
            if (radio(d, cpostscid::IdOutputType)->GetSelection() != frame) pick(d, cpostscid::IdOutputType, frame);
            for (int id : {int(cpostscid::IdSizeAcross), int(cpostscid::IdSizeDown), int(cpostscid::IdOffsetAcross),
                           int(cpostscid::IdOffsetDown), int(cpostscid::IdUnits)})
                EXPECT_EQ(d->FindWindow(id)->IsShown(), frame == 1) << id << " with output type " << frame;
        }
        click(d, kIdCancel);
    });
    EXPECT_FALSE(runpostscript(1, nullptr, "Powder Diffraction"));
    EXPECT_EQ(outstate.psdpi, 300);
    EXPECT_EQ(outstate.psdest, 0);
}

// With dots shown, a new resolution keeps the dot counts: 1200 dots at 600 dpi are 2 inches.
TEST_F(Devices, PostScriptSettingsChangeTheInchesOfShownDots) {
    LiveDialog live({[](wxDialog* d) {
                         pick(d, cpostscid::IdDestination, 1);  // File
                         pick(d, cpostscid::IdOutputType, 1);  // Frame
                         wxCommandEvent event(wxEVT_BUTTON, cpostscid::IdSettings);
                         d->FindWindow(cpostscid::IdSettings)->ProcessWindowEvent(event);
                         click(d, kIdOk);
                     },
                     [](wxDialog* d) {
                         EXPECT_EQ(d->GetTitle(), "PostScript Settings");
                         text(d, cpssetid::IdDots)->SetValue("600");
                         click(d, kIdOk);
                     }});
    user.expect_file(dir / "f.eps");
    // The file carries the document's title, one line whatever it holds.
    title = "Na\tCl \xc3\xa5ngstr\xc3\xb6m";
    EXPECT_TRUE(runpostscript(1, nullptr, "Powder Diffraction"));
    EXPECT_EQ(outstate.psdpi, 600);
    EXPECT_EQ(outstate.pssizex, 2);
    EXPECT_EQ(outstate.pssizey, 2);
    const std::string eps = readfile(dir / "f.eps");
    EXPECT_NE(eps.find("%%BoundingBox:"), std::string::npos);
    EXPECT_NE(eps.find("\r\n%%Title: Na Cl \xc3\xa5ngstr\xc3\xb6m"), std::string::npos);
    title.clear();
}

TEST_F(Devices, PreviewedEpsThroughTheDialog) {
    outstate.frameunit = 2;
    outstate.psportrait = 1;
    LiveDialog live([](wxDialog* d) {
        EXPECT_EQ(value(d, cpostscid::IdSizeAcross), "4");
        dynamic_cast<wxCheckBox*>(d->FindWindow(cpostscid::IdPreview))->SetValue(true);
        pick(d, cpostscid::IdDestination, 1);
        pick(d, cpostscid::IdOutputType, 1);
        click(d, kIdOk);
    });
    user.expect_file(dir / "pv.eps");
    EXPECT_TRUE(runpostscript(1, nullptr, "Powder Diffraction"));
    EXPECT_TRUE(user.messages.empty());
    ASSERT_TRUE(cutpreview(dir / "pv.eps", dir / "cut.tif"));
    std::string info = run("tiffinfo -D " + quote(dir / "cut.tif"));
    EXPECT_NE(info.find("Image Width: 384 Image Length: 384"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
    EXPECT_EQ(run("convert " + quote(dir / "cut.tif") + " -format '%[pixel:p{96,96}] %[pixel:p{288,72}]' info:"),
              "gray(0) gray(0)");
    Render r = gsrender(dir / "pv.eps", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.w, 288);
    EXPECT_EQ(r.h, 288);
    EXPECT_GT(r.ink(0, 0, 288, 288), 1000);
    EXPECT_EQ(outstate.ps3d, 1);
    EXPECT_EQ(outstate.epspreview, 0);
}

}  // namespace
