#include <gtest/gtest.h>

#include "core/layers.h"
#include "core/testing/scripted_ui.h"
#include "fixtures.h"

namespace {
void setexpand(int zero, double factor, int planes) {
    layersettings.expandzero = zero;
    layersettings.expandfactor = factor;
    layersettings.expandplanes = planes;
    layersettings.expandaxis = 2;
    layersettings.expandtol = 0.0001;
}
}  // namespace

TEST(Layers, CoordinatesMoveTowardsTheirLayerCentre) {
    struct Case {
        int zero;
        int planes;
        double z, expect;
    } cases[] = {
        {1, 1, 0.25, 0.375}, {1, 1, 0.0, 0.0},   {1, 1, -0.25, 0.625}, {0, 1, 0.2, 0.1},
        {0, 1, 0.8, 0.9},    {1, 2, 0.25, 0.25}, {1, 2, 0.5, 0.5},     {1, 2, 0.6, 0.675},
    };
    for (const auto& c : cases) {
        makestructure(4, 4, 10, 90, 90, 90, "P 1", {{"A1", 0.1, 0.2, c.z}});
        setexpand(c.zero, 2.0, c.planes);
        ASSERT_TRUE(expandlayers(doc, layersettings));
        EXPECT_NEAR(inat[0][0].xyz[2], c.expect, 1e-12) << c.z << " planes " << c.planes;
        EXPECT_DOUBLE_EQ(inat[0][0].xyz[0], 0.1);
        EXPECT_DOUBLE_EQ(xtal[0].cell[2], 20);
    }
}

TEST(Layers, UnusableSettingsAreRefused) {
    ScriptedUi user;
    makestructure(4, 4, 10, 90, 90, 90, "P 1", {{"A1", 0, 0, 0.25}});
    user.clear();  // P 1 on orthogonal axes: the axis-type note
    struct Case {
        int zero, planes;
        double factor;
    } cases[] = {{1, 14, 2}, {0, 13, 2}, {1, 0, 2}, {1, -3, 2}, {1, 1, 0}};
    for (const auto& c : cases) {
        setexpand(c.zero, c.factor, c.planes);
        EXPECT_FALSE(expandlayers(doc, layersettings));
    }
    EXPECT_DOUBLE_EQ(xtal[0].cell[2], 10);
    EXPECT_DOUBLE_EQ(inat[0][0].xyz[2], 0.25);
    EXPECT_EQ(user.messages.size(), 5u);
    setexpand(1, 2, 13);
    EXPECT_TRUE(expandlayers(doc, layersettings));
}
