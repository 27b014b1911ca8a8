// The PostScript pages of both patterns (colour and black and white, portrait
// and landscape) as Ghostscript renders them, the escaped title, the paths of
// the precession page and the index labels of two wavelengths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/output_state.h"
#include "core/testing/scripted_ui.h"
#include "diffraction/patterns.h"
#include "diffraction/settings.h"
#include "output/hooks.h"
#include "output/outfile.h"
#include "output/outjob.h"
#include "output/psout.h"
#include "output/testing/gsjudge.h"
#include "diffraction/tests/powder_fixture.h"
#include "core/textutil.h"  // copytext
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

class PatternPages : public PowderCalc {
protected:
    TempDir dir;
    OutputJob job{outstate};

    void SetUp() override {
        PowderCalc::SetUp();
        nacl();
        title = "NaCl (halite) \\ test";
        diffont.size = 10;
        patterns();
        OutputState& o = outstate;
        o = OutputState{};
        o.psdpi = 300;
        o.pspagew = 8.5;
        o.pspageh = 11;
        o.psmarginx = 0.25;
        o.psmarginy = 0.5;
        o.psdest = 1;
        for (int k = 0; k <= 10; ++k) o.transfer[k] = k / 10.0;
        registerpatterns(programfolders(), doc, lists, powsettings, presettings, labelsettings, xfsettings, {});
    }
    void TearDown() override {
        setdrawer(1, nullptr);
        setdrawer(2, nullptr);
    }
    // Writes a 4 x 3 inch EPS page of kind and returns its lines.
    std::vector<std::string> page(int kind, bool bw, bool portrait, const std::string& name) {
        ScriptedUi user;
        outstate.psbw = bw;
        outstate.psportrait = portrait;
        user.expect_file(dir / name);
        psout(job, 0, 0, 1200, 900, kind);
        for (const auto& m : user.messages) ADD_FAILURE() << m.text;
        return pslines(readfile(dir / name));
    }
    // The coordinates of the "m" line before the first line that shows text.
    static std::pair<int, int> labelat(const std::vector<std::string>& lines, const std::string& text) {
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i].find("(" + text + ") show") != std::string::npos) {
                int x = 0, y = 0;
                EXPECT_EQ(std::sscanf(lines[i - 1].c_str(), "%d %d m", &x, &y), 2) << lines[i - 1];
                return {x, y};
            }
        ADD_FAILURE() << "no label " << text;
        return {0, 0};
    }
};

TEST_F(PatternPages, RenderedByGhostscript) {
    for (int kind : {1, 2})
        for (bool bw : {false, true})
            for (bool portrait : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << (bw ? " b/w" : " colour")
                                                  << (portrait ? " portrait" : " landscape"));
                std::string name = "k" + std::to_string(kind) + (bw ? "bw" : "c") + (portrait ? "p" : "l") + ".eps";
                std::vector<std::string> lines = page(kind, bw, portrait, name);
                std::string text;
                for (const auto& l : lines) text += l + "\n";
                EXPECT_NE(text.find("(NaCl \\(halite\\) \\\\ test) show"), std::string::npos);
                Render r = gsrender(dir / name, true);
                ASSERT_TRUE(r.ok) << r.log;
                EXPECT_EQ(r.w, 288);
                int ink = r.ink(0, 0, r.w, r.h), red = 0, coloured = 0;
                for (int y = 0; y < r.h; ++y)
                    for (int x = 0; x < r.w; ++x) {
                        const unsigned char* p = r.px(x, y);
                        red += r.red(x, y);
                        coloured += std::abs(p[0] - p[1]) > 40 || std::abs(p[1] - p[2]) > 40;
                    }
                EXPECT_GT(ink, 500);
                if (bw) {
                    EXPECT_EQ(coloured, 0);
                } else if (kind == 2) {
                    EXPECT_GT(red, 50) << "the red grid";
                }
            }
}

TEST_F(PatternPages, PrecessionPathsStartAfresh) {
    std::vector<std::string> lines = page(2, false, true, "paths.eps");
    int arcs = 0;
    std::size_t picture = 0;  // the picture starts after the page clip
    while (picture < lines.size() && lines[picture] != "clip") ++picture;
    ASSERT_LT(picture, lines.size());
    for (std::size_t i = picture + 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() > 2 && l.compare(l.size() - 2, 2, " a") == 0) {
            ++arcs;
            EXPECT_EQ(lines[i - 1], "n") << "no line joins the arc to the point before";
            ASSERT_LT(i + 1, lines.size());
            EXPECT_TRUE(lines[i + 1] == "f" || lines[i + 1] == "s" || lines[i + 1].back() == 'q') << lines[i + 1];
        }
        // Every grid chord is stroked at once.
        if (l.size() > 2 && l.compare(l.size() - 2, 2, " l") == 0) {
            EXPECT_EQ(lines[i + 1], "s");
        }
    }
    EXPECT_EQ(arcs, 8 + 36 + 1);
}

TEST_F(PatternPages, SecondWavelengthLabelsOneAndAHalfTimesHigher) {
    powindex = 1;
    lists[0].nlam = 2;
    lists[0].lambda[1] = 1.5443;
    // Peaks of 20 and 40 under one of 100: raised half as high again, their
    // labels still stand inside the plot (the highest peak's label stops
    // below the upper scale).
    lists[0].refl.resize(3);
    lists[0].refl[0] = Reflection{};
    lists[0].refl[0].tth[0] = 30;
    lists[0].refl[0].tth[1] = 30.1;
    lists[0].refl[0].inten[0] = 20;
    lists[0].refl[0].h = 1;
    lists[0].refl[1] = Reflection{};
    lists[0].refl[1].tth[0] = 50;
    lists[0].refl[1].tth[1] = 50.2;
    lists[0].refl[1].inten[0] = 40;
    lists[0].refl[1].h = 2;
    lists[0].refl[2] = Reflection{};
    lists[0].refl[2].tth[0] = 70;
    lists[0].refl[2].tth[1] = 70.2;
    lists[0].refl[2].inten[0] = 100;
    lists[0].refl[2].h = 3;
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        auto gap = [&](int kind) {
            radkind = kind;
            std::vector<std::string> lines = page(1, false, portrait, "labels.eps");
            auto a = labelat(lines, "1 0 0"), b = labelat(lines, "2 0 0");
            // Layout y of a label: the page's y in portrait, its x in landscape.
            return portrait ? a.second - b.second : b.first - a.first;
        };
        int single = gap(0), pair = gap(1);
        EXPECT_GT(single, 80);
        EXPECT_NEAR(pair, 1.5 * single, 1.5);
    }
}

}  // namespace

// A square 4 x 4 inch EPS frame of the indexed powder pattern (two
// wavelengths: the index labels stand half as high again): the header and
// the highest labels stay inside the frame, which the file clips to, so no
// ink reaches the frame's edges (the picture draws no border of its own).
TEST_F(PatternPages, SquareFrameKeepsHeaderAndLabelsInsideTheBox) {
    calc(choice(1, 4), 80);
    tthmax = 80;
    powindex = 1;
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        ScriptedUi user;
        outstate.psportrait = portrait;
        std::string name = portrait ? "square.eps" : "squarel.eps";
        user.expect_file(dir / name);
        psout(job, 0, 0, 1200, 1200, 1);
        Render r = gsrender(dir / name, true);
        ASSERT_TRUE(r.ok) << r.log;
        ASSERT_EQ(r.w, 288);
        ASSERT_EQ(r.h, 288);
        EXPECT_GT(r.ink(0, 0, r.w, r.h), 1000);
        // The outermost two points all round stay blank.
        EXPECT_EQ(r.inkoutside(2, 2, r.w - 2, r.h - 2), 0);
    }
    powindex = 0;
}
