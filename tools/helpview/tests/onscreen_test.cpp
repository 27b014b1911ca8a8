// Placements of the help window against a screen's work area.
#include <gtest/gtest.h>

#include "onscreen.h"

TEST(OnScreen, MovesAWindowOntoTheScreen) {
    const ScreenRect screen{0, 0, 1600, 1200};
    struct Case {
        ScreenRect in, out;
    } cases[] = {
        {{100, 100, 700, 480}, {100, 100, 700, 480}},    // inside: unchanged
        {{800, 760, 1000, 600}, {600, 600, 1000, 600}},  // past the right and bottom edges
        {{-50, -20, 700, 480}, {0, 0, 700, 480}},        // before the left and top edges
        {{10, 10, 2000, 1500}, {0, 0, 1600, 1200}},      // larger than the screen
        {{1600, 1200, 100, 100}, {1500, 1100, 100, 100}},  // wholly off the screen
    };
    for (const Case& c : cases) EXPECT_EQ(onscreen(c.in, screen), c.out) << c.in.x << "," << c.in.y;
    // A work area that does not start at the origin (a panel on the left).
    EXPECT_EQ(onscreen({0, 0, 300, 200}, {40, 30, 800, 600}), (ScreenRect{40, 30, 300, 200}));
}
