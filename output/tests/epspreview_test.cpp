// The screen preview of an EPS file shows the picture the PostScript draws: on
// a landscape page the picture is turned as the PostScript turns it, so a
// program that places the file shows what prints. Ghostscript renders the
// PostScript; ImageMagick decodes the preview.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "output/psdevice.h"
#include "output/psout.h"
#include "output/testing/gsjudge.h"
#include "output/testing/pixelrenderer.h"
#include "output/testing/psletter.h"
#include "output/testing/testpicture.h"

namespace {

// The decoded preview: w x h RGB pixels.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* px(int x, int y) const { return &rgb[(std::size_t(y) * w + x) * 3]; }
};

Picture decode(const std::string& tif) {
    Picture p;
    std::string out;
    EXPECT_EQ(runcmd("convert " + quote(tif) + " -depth 8 ppm:-", out), 0);
    int maxval = 0, used = 0;
    if (std::sscanf(out.c_str(), "P6 %d %d %d%n", &p.w, &p.h, &maxval, &used) != 3) {
        ADD_FAILURE() << "not a picture";
        return p;
    }
    p.rgb.assign(out.begin() + used + 1, out.end());
    EXPECT_EQ(p.rgb.size(), std::size_t(p.w) * p.h * 3);
    return p;
}

enum Class { White, Black, Red, Other };
Class classof(const unsigned char* c) {
    if (c[0] > 200 && c[1] > 200 && c[2] > 200) return White;
    if (c[0] < 80 && c[1] < 80 && c[2] < 80) return Black;
    if (c[0] > 180 && c[1] < 90 && c[2] < 90) return Red;
    return Other;
}

// The centre of the red pixels.
void redcentre(int w, int h, const std::function<const unsigned char*(int, int)>& px, double& cx, double& cy) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (classof(px(x, y)) == Red) sx += x, sy += y, ++n;
    ASSERT_GT(n, 100);
    cx = sx / n;
    cy = sy / n;
}

}  // namespace

TEST(EpsPreview, LandscapePreviewIsThePostScriptPicture) {
    ScriptedUi user;
    TempDir dir;
    psletter();
    OutputJob job(outstate);
    setdrawer(1, testpicture);
    // The preview draws the test picture's squares upright (W x H pixels):
    // black over x, y in [W/8, 3W/8], red over x in [5W/8, 7W/8], y in [H/8, 3H/8].
    const int W = 288, H = 216;  // a 4 x 3 inch frame at 72 pixels per inch
    PixelRenderer pixels([&](int x, int y) {
        if (x >= W / 8 && x < 3 * W / 8 && y >= W / 8 && y < 3 * W / 8) return Rgb3{0, 0, 0};
        if (x >= 5 * W / 8 && x < 7 * W / 8 && y >= H / 8 && y < 3 * H / 8) return Rgb3{255, 0, 0};
        return Rgb3{255, 255, 255};
    });
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        outstate.ps3d = 1;
        outstate.outdpi = 72;
        outstate.psbw = 0;
        outstate.previewbits = 24;
        outstate.psportrait = portrait;
        std::string eps = dir / (portrait ? "up.eps" : "across.eps");
        user.expect_file(eps);
        double dpi = outstate.psdpi;
        psdevice(job, 1, psbox(outstate, true, portrait, 4 * dpi, 3 * dpi, 0, 0));
        EXPECT_TRUE(user.messages.empty());

        Render r = gsrender(eps, true);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(cutpreview(eps, dir / "cut.tif"));
        Picture p = decode(dir / "cut.tif");
        // Both have the bounding box's shape: 4 x 3 inches upright, 3 x 4 turned.
        ASSERT_EQ(p.w, portrait ? W : H);
        ASSERT_EQ(p.h, portrait ? H : W);
        EXPECT_EQ(r.w, p.w);
        EXPECT_EQ(r.h, p.h);
        // The red square stands at the same place in both.
        double pcx = 0, pcy = 0, rcx = 0, rcy = 0;
        redcentre(p.w, p.h, [&](int x, int y) { return p.px(x, y); }, pcx, pcy);
        redcentre(r.w, r.h, [&](int x, int y) { return r.px(x, y); }, rcx, rcy);
        EXPECT_NEAR(pcx, rcx, 3);
        EXPECT_NEAR(pcy, rcy, 3);
        // Inside each square both show its colour.
        auto at = [&](int x, int y) {
            int X = portrait ? x : H - 1 - y, Y = portrait ? y : x;
            return std::pair<Class, Class>{classof(p.px(X, Y)), classof(r.px(X, Y))};
        };
        EXPECT_EQ(at(3 * W / 4, H / 4), (std::pair<Class, Class>{Red, Red}));
        EXPECT_EQ(at(W / 4, W / 4), (std::pair<Class, Class>{Black, Black}));
    }
    setdrawer(1, nullptr);
    closeoutfile(job);
}
