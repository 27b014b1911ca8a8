// Reflection conditions, equivalents and the powder reflection list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/defs.h"
#include "core/powder_settings.h"
#include "core/sginfo.h"
#include "core/testing/scripted_ui.h"
#include "core/xtal.h"

namespace {

// Builds a record from a table symbol in reduced form and keeps the return code for the test to
// check. The destructor frees the lists whatever the build returned.
struct ReflGroup {
    SgInfo sg;
    int rc;
    explicit ReflGroup(const char* symbol) {
        rc = MakeSgInfo(&sg, symbol, 0, 0, 1);
    }
    ~ReflGroup() { FreeSgInfo(&sg); }
};

}  // namespace

TEST(SgRefl, AbsencesOfScrewsGlidesAndCentring) {
    ReflGroup p21c("P 1 21/c 1");
    ASSERT_EQ(p21c.rc, 0) << p21c.sg.Error.text;
    // A positive code marks an absence from a listed operation. Here the 2₁ along b removes 0k0
    // with k odd.
    EXPECT_GT(HklAbsent(&p21c.sg, 0, 1, 0, nullptr), 0);
    EXPECT_GT(HklAbsent(&p21c.sg, 0, 3, 0, nullptr), 0);
    EXPECT_EQ(HklAbsent(&p21c.sg, 0, 2, 0, nullptr), 0);
    // A negative code marks an absence from an operation times the inversion. Here the c-glide
    // removes h0l with l odd.
    EXPECT_LT(HklAbsent(&p21c.sg, 1, 0, 1, nullptr), 0);  // through the implied inversion
    EXPECT_LT(HklAbsent(&p21c.sg, 2, 0, 3, nullptr), 0);
    EXPECT_EQ(HklAbsent(&p21c.sg, 1, 0, 2, nullptr), 0);
    EXPECT_EQ(HklAbsent(&p21c.sg, 1, 1, 1, nullptr), 0);
    // The restriction is preset to 99 to show that the call writes it even for an allowed
    // reflection.
    int restriction = 99;
    EXPECT_EQ(HklAbsent(&p21c.sg, 1, 1, 1, &restriction), 0);
    EXPECT_EQ(restriction, 0);

    ReflGroup i4("I 4");
    ASSERT_EQ(i4.rc, 0) << i4.sg.Error.text;
    for (int h = -2; h <= 2; ++h)
        for (int k = -2; k <= 2; ++k)
            for (int l = -2; l <= 2; ++l) {
                int code = HklAbsent(&i4.sg, h, k, l, nullptr);
                // Body centring (½,½,½) removes every hkl with h+k+l odd. For example, 1 0 0 is
                // absent and 1 1 0 is allowed.
                if ((h + k + l) % 2 != 0) {
                    EXPECT_GT(code, i4.sg.ListCount) << h << k << l;  // counts the centring vector
                } else {
                    EXPECT_EQ(code, 0) << h << k << l;
                }
            }
}

TEST(SgRefl, Multiplicities) {
    ReflGroup p1("P 1");
    ASSERT_EQ(p1.rc, 0);
    // P 1 merges only Friedel mates, so a general hkl has 2 members. 000 is its own mate and has
    // 1.
    EXPECT_EQ(HklEquiv(&p1.sg, nullptr, 1, 2, 3), 2);
    EXPECT_EQ(HklEquiv(&p1.sg, nullptr, 0, 0, 0), 1);
    ReflGroup fm3m("Fm-3m");
    ASSERT_EQ(fm3m.rc, 0);
    SgEquivHkl eq[SgMaxEquiv];
    // Fm-3m has 24 rotations with inversion, giving 48 for a general hkl. 111 lies on a threefold
    // axis and gets 8; 200 gets 6.
    EXPECT_EQ(HklEquiv(&fm3m.sg, eq, 1, 2, 3), 48);
    EXPECT_EQ(HklEquiv(&fm3m.sg, eq, 1, 1, 1), 8);
    EXPECT_EQ(HklEquiv(&fm3m.sg, eq, 2, 0, 0), 6);
    // The first equivalent returned is the input reflection itself.
    EXPECT_EQ(eq[0].h, 2);
    int minh, mink, minl;
    HklMinima(&p1.sg, 3, 4, &minh, &mink, &minl);
    EXPECT_EQ(minh + mink + minl, -7);
    ReflGroup p2c("P 1 1 2");
    HklMinima(&p2c.sg, 3, 4, &minh, &mink, &minl);
    EXPECT_EQ(mink, -3);
    EXPECT_EQ(minl, 0);
}

// The globals are shared between tests, so each test starts from data set 0. It holds a 5 Å cube
// with right angles given in radians (acos(0) = π/2), wavelength 1.5406, a 2-theta limit of 90 and
// the default list limit.
class SgHklList : public ::testing::Test {
protected:
    void SetUp() override {
        iset = 0;
        std::memset(&xtal[0], 0, sizeof xtal[0]);
        for (int i = 0; i < 3; ++i) {
            xtal[0].cell[i] = 5.0;
            xtal[0].cell[3 + i] = std::acos(0.0);
        }
        lambda[0] = 1.5406;
        thetamax = 90;
        maxrefl = kMaxRefl;
    }
    ReflectionList list;  // the last list made
};

TEST_F(SgHklList, ListsOneMemberOfEachFriedelPairByDescendingSpacing) {
    ReflGroup p1("P 1");
    ASSERT_EQ(p1.rc, 0);
    // Index limits of 1 give 26 nonzero hkl. Keeping one of each Friedel pair leaves 13.
    list = Simple_hklList(&p1.sg, xtal[iset].cell, powsettings, 1, 1, 1);
    ASSERT_EQ(list.count(), 13);
    // Equal spacings keep their enumeration order.
    const int first[3][3] = {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.refl[i].h, first[i][0]);
        EXPECT_EQ(list.refl[i].k, first[i][1]);
        EXPECT_EQ(list.refl[i].l, first[i][2]);
        EXPECT_DOUBLE_EQ(list.refl[i].d, 5.0);
        EXPECT_EQ(list.refl[i].mult, 2);
    }
    for (int i = 1; i < list.count(); ++i) EXPECT_GE(list.refl[i - 1].d, list.refl[i].d);
    for (int i = 0; i < list.count(); ++i) {
        const Reflection& r = list.refl[i];
        // The member kept from each Friedel pair has h > 0, or h = 0 with k < 0, or h = k = 0 with
        // l < 0.
        EXPECT_TRUE(r.h > 0 || (r.h == 0 && (r.k < 0 || (r.k == 0 && r.l < 0))));
    }
}

TEST_F(SgHklList, CubicGroupListsUniqueAllowedReflections) {
    ReflGroup fm3m("Fm-3m");
    ASSERT_EQ(fm3m.rc, 0);
    // Face centring allows only all-even or all-odd indices. Sorted by d, these are 111 (2.89 Å),
    // 200 (2.5), 220 (1.77) and 222 (1.44).
    list = Simple_hklList(&fm3m.sg, xtal[iset].cell, powsettings, 2, 2, 2);
    // 111, 200, 220, 222 (311 lies beyond the index limit).
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.refl[0].mult, 8);
    EXPECT_EQ(list.refl[1].mult, 6);
    EXPECT_EQ(list.refl[2].mult, 12);
    EXPECT_EQ(list.refl[3].mult, 8);
}

// A full list keeps the reflections of largest spacing (the first ones of the
// complete list, ties in the order generated), never splits a group of equal
// spacings (it ends before the group the limit falls into) and says up to which
// 2-theta it is complete: the angle of the first group left out.
TEST_F(SgHklList, KeepsTheLargestSpacingsAtTheListLimit) {
    // Three different edges split the spacings into smaller tie groups. SetUp restores the 5 Å
    // cube for the next test.
    xtal[0].cell[1] = 6.0;
    xtal[0].cell[2] = 7.5;
    ReflGroup p1("P 1");
    ASSERT_EQ(p1.rc, 0);
    {
        // ScriptedUi captures messages. Under the default limit none is shown and complete stays
        // 0.
        ScriptedUi user;
        list = Simple_hklList(&p1.sg, xtal[iset].cell, powsettings, 3, 3, 3);
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(list.complete, 0);
    }
    std::vector<Reflection> full = list.refl;
    ASSERT_GT(full.size(), 40u);
    // 10 ends between groups; 31 falls inside a group of equal spacings; 1
    // leaves no room at all.
    for (int limit : {10, 31, 1}) {
        SCOPED_TRACE(limit);
        // Starts one below the limit and backs up to the start of a tie group. With limit 1, kept
        // is 0 and the list is empty.
        int kept = limit - 1;
        while (kept > 0 && full[kept].d == full[kept - 1].d) --kept;
        if (limit == 31) {
            EXPECT_LT(kept, limit - 1);
        }
        ScriptedUi user;
        maxrefl = limit;
        list = Simple_hklList(&p1.sg, xtal[iset].cell, powsettings, 3, 3, 3);
        ASSERT_EQ(list.count(), kept);
        for (int i = 0; i < kept; ++i) {
            EXPECT_EQ(list.refl[i].h, full[i].h);
            EXPECT_EQ(list.refl[i].k, full[i].k);
            EXPECT_EQ(list.refl[i].l, full[i].l);
            EXPECT_EQ(list.refl[i].d, full[i].d);
        }
        // Bragg's law for the first reflection left out, full[kept], converted from radians to
        // degrees.
        double tth = 2 * std::asin(lambda[0] / (2 * full[kept].d)) / degtorad;
        EXPECT_NEAR(list.complete, tth, 1e-9);
        ASSERT_EQ(user.messages.size(), 1u);
        char text[100];
        std::snprintf(text, sizeof text,
                      "Limit exceeded for hkls - the pattern is complete up to 2-theta %.2f",
                      std::floor(tth * 100) / 100);
        EXPECT_TRUE(user.said(text, "Message")) << user.messages[0].text;
    }
    // maxrefl is global, so the test restores it.
    maxrefl = kMaxRefl;
}
