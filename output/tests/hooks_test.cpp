// The drawer table behind the hooks and the frame-unit rule of the device dialogs.
#include <gtest/gtest.h>

#include "core/testing/scripted_ui.h"
#include "output/frameunit.h"
#include "output/hooks.h"
#include "output/outjob.h"
#include "core/output_state.h"

namespace {

// Filled by recorder so that each test can check what drawkind passed.
int calls;
int lastw, lasth, lastdevice;
double lastdpi;
void recorder(OutputJob&, int w, int h, int toDevice, double dpi, int yoffset) {
    ++calls;
    lastw = w, lasth = h, lastdpi = dpi;
    lastdevice = toDevice;
    // Every drawkind call in these tests passes yoffset 0.
    EXPECT_EQ(yoffset, 0);
}

TEST(Hooks, OnlyKindsOneAndTwoAreDrawn) {
    for (int kind : {1, 2}) setdrawer(kind, recorder);
    // Kinds 0 and 3 lie outside the table, so setting them leaves getdrawer null.
    setdrawer(0, recorder);
    setdrawer(3, recorder);
    EXPECT_EQ(getdrawer(0), nullptr);
    EXPECT_EQ(getdrawer(3), nullptr);
    calls = 0;
    OutputJob job(outstate);
    // Kinds outside 1 and 2 draw nothing, so calls stays 0.
    for (int kind : {-1, 0, 3, 4, 5, 7, 1000}) drawkind(kind, job, 10, 10, 96);
    EXPECT_EQ(calls, 0);
    drawkind(2, job, 640, 480, 96.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastw, 640);
    EXPECT_EQ(lasth, 480);
    EXPECT_EQ(lastdpi, 96.5);
    // drawkind passes toDevice 1.
    EXPECT_EQ(lastdevice, 1);
    // Clearing a kind with nullptr stops its drawing, so calls stays at 1.
    setdrawer(1, nullptr);
    setdrawer(2, nullptr);
    drawkind(1, job, 10, 10, 96);
    EXPECT_EQ(calls, 1);
}

TEST(Hooks, BusyCursorFollowsTheFlag) {
    ScriptedUi user;
    busycursor(1);
    EXPECT_TRUE(user.busynow);
    busycursor(0);
    EXPECT_FALSE(user.busynow);
}

TEST(FrameUnit, ShownValuesAndBack) {
    outstate.cmperinch = 2.54;
    struct {
        int unit;
        double dpi, inches, shown;
    } cases[] = {{1, 300, 4, 1200}, {1, 72, 3, 216}, {2, 300, 4, 4}, {3, 300, 4, 10.16},
                 {3, 2540, 0.5, 1.27}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(frameshown(outstate, c.inches, c.unit, c.dpi), c.shown) << c.unit;
        EXPECT_DOUBLE_EQ(frameinches(outstate, c.shown, c.unit, c.dpi), c.inches) << c.unit;
    }
    double frame[4] = {1200, 900, 300, 600};
    // Converts n values in place: 1200 dots at 300 dpi is 4 inches, or 10.16 cm; 600 dots is 2
    // inches, or 5.08 cm.
    convertframe(outstate, frame, 4, 1, 3, 300);
    EXPECT_DOUBLE_EQ(frame[0], 10.16);
    EXPECT_DOUBLE_EQ(frame[3], 5.08);
    convertframe(outstate, frame, 4, 3, 2, 300);
    EXPECT_DOUBLE_EQ(frame[1], 3);
    // frame[2], first 300 dots at 300 dpi, is 1 inch by now, so it becomes 600 dots at 600 dpi.
    convertframe(outstate, frame, 4, 2, 1, 600);
    EXPECT_DOUBLE_EQ(frame[2], 600);
}

}  // namespace
