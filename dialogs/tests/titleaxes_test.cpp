// What the title and axes dialog writes on OK: every axes entry's fixed values,
// the monoclinic unique axis with its two messages, and the title kept on one
// line within its field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/defs.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"
#include "dialogs/titleaxes.h"

namespace {
constexpr double kRight = 1.570796, kHex = 2.094395;
constexpr const char* kNone = "No angles non-ninety in monoclinic - unique axis indeterminate";
constexpr const char* kMany = "Error - more than one angle non-ninety in monoclinic";
}  // namespace

TEST(TitleAxes, EachEntryWritesItsTypeAndFixedValues) {
    const double typed[6] = {5, 6, 7, 80, 85, 95};
    const double r = 80 * degtorad, a = 85 * degtorad, g = 95 * degtorad;
    struct Case {
        int choice, axestype, rhomb;
        double cell[6];
    } cases[] = {
        {0, 8, 0, {1, 1, 1, kRight, kRight, kRight}},
        {1, 1, 0, {5, 6, 7, r, a, g}},
        {3, 3, 0, {5, 6, 7, kRight, kRight, kRight}},
        {4, 4, 1, {5, 5, 5, r, r, r}},
        {5, 4, 0, {5, 5, 7, kRight, kRight, kHex}},
        {6, 5, 0, {5, 5, 7, kRight, kRight, kRight}},
        {7, 6, 0, {5, 5, 7, kRight, kRight, kHex}},
        {8, 7, 0, {5, 5, 5, kRight, kRight, kRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kAxesEntries[c.choice].text);
        ScriptedUi user;
        xtal[0].rhombaxes = 1 - c.rhomb;
        storetitleaxes(c.choice, typed, "t");
        EXPECT_EQ(xtal[0].axestype, c.axestype);
        EXPECT_EQ(xtal[0].rhombaxes, c.rhomb);
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(xtal[0].cell[i], c.cell[i]) << i;
        EXPECT_TRUE(user.messages.empty());
        // The entry opens again on the choice that wrote it.
        EXPECT_EQ(axeschoice(c.axestype, c.rhomb), c.choice);
    }
}

TEST(TitleAxes, MonoclinicUniqueAxis) {
    struct Case {
        double al, be, ga;
        int axis;
        const char* message;
    } cases[] = {
        {90, 100, 90, 0, nullptr},  {90, 90, 95, 2, nullptr}, {95, 90, 90, 1, nullptr},
        {90, 90, 90, 0, kNone},     {95, 100, 90, 0, kMany},  {95, 100, 120, 0, kMany},
        {90.05, 100, 89.95, 0, nullptr},  // within 0.001 radians of 90 counts as 90
        {90.05, 90, 90, 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.al << " " << c.be << " " << c.ga);
        ScriptedUi user;
        xtal[0].uniqueaxis = 7;
        const double typed[6] = {5, 6, 7, c.al, c.be, c.ga};
        storetitleaxes(2, typed, "m");
        EXPECT_EQ(xtal[0].axestype, 2);
        EXPECT_EQ(xtal[0].uniqueaxis, c.axis);
        EXPECT_DOUBLE_EQ(xtal[0].cell[4], c.be * degtorad) << "written as typed";
        if (c.message) {
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_TRUE(user.said(c.message, "Message"));
        } else {
            EXPECT_TRUE(user.messages.empty());
        }
    }
}

TEST(TitleAxes, OpeningEntryOfEveryAxesType) {
    EXPECT_EQ(axeschoice(4, 1), 4);
    EXPECT_EQ(axeschoice(4, 0), 5);
    for (int bad : {0, 8, 9, -1, 1000}) EXPECT_EQ(axeschoice(bad, 0), 0) << bad;
}

TEST(TitleAxes, TitleStaysOnOneLineWithinItsField) {
    const double typed[6] = {5, 6, 7, 90, 90, 90};
    storetitleaxes(1, typed, "Two\nlines\r\nand\rmore");
    EXPECT_STREQ(title.c_str(), "Two lines  and more");
    storetitleaxes(1, typed, std::string(100, 'x'));
    EXPECT_EQ(std::string(title), std::string(79, 'x'));
    // A two-byte character that would straddle the 79th byte is left out whole.
    storetitleaxes(1, typed, std::string(78, 'x') + "\xc3\xa9z");
    EXPECT_EQ(std::string(title), std::string(78, 'x'));
    storetitleaxes(1, typed, std::string(77, 'x') + "\xc3\xa9z");
    EXPECT_EQ(std::string(title), std::string(77, 'x') + "\xc3\xa9");
}
