// Shading of surface cells by coloured lights and the colour values of
// cells by colour source.
#include "diagram/SurfaceShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/ColorPalette.h"

namespace ORV_UNITY_ID {

TEST(SurfaceShading, LightsScaleTheCellColour)
{
    struct Light {
        double xy, xz;
        int32_t color;
    };
    struct Case {
        const char* what;
        int shading;
        bool ignoreOrientation;
        Light lights[3];
        int lightCount;
        double gx, gy;
        uint32_t expected;
    };
    const Case cases[] = {
        // 160 × 128/255 = 80.3 rounds up, as the palette scales colours.
        {"overhead light", 100, false, {{0, 90, 0x808080}}, 1, 0, 0, 0x510000},
        {"no shading", 0, false, {{0, 90, 0x808080}}, 1, 0.3, -2, 0xA00000},
        {"ambient only", 50, false, {{0, 90, 0}}, 1, 0, 0, 0x500000},
        {"switched-off light", 50, false, {{0, 90, -1}}, 1, 0, 0, 0x500000},
        {"capped at 1", 100, false, {{0, 90, 0xFFFFFF}, {0, 90, 0xFFFFFF}}, 2, 0, 0, 0xA00000},
        // Light along x onto a cell rising towards it by 1: incidence 1/√2.
        {"side light", 100, false, {{0, 0, 0xFFFFFF}}, 1, 1, 0, 0x720000},
        {"facing away", 100, false, {{0, 0, 0xFFFFFF}}, 1, -1, 0, 0x000000},
        {"orientation ignored", 100, true, {{0, 0, 0xFFFFFF}}, 1, -1, 0, 0x720000},
        // Channels scale on their own: a red-only light leaves blue dark.
        {"one channel", 100, false, {{0, 90, 0x0000FF}}, 1, 0, 0, 0x000000},
        {"nan slope", 100, false, {{0, 90, 0x808080}}, 1, std::nan(""), 0, 0x000000},
    };
    for (const Case& c : cases) {
        SurfaceShading s;
        s.Init(c.shading, c.ignoreOrientation);
        for (int i = 0; i < c.lightCount; ++i)
            s.AddLight(c.lights[i].xy, c.lights[i].xz, c.lights[i].color);
        EXPECT_EQ(s.Shade(0xA00000, c.gx, c.gy), c.expected) << c.what;
    }
    SurfaceShading mixed;
    mixed.Init(100, false);
    mixed.AddLight(0, 90, 0x0000FF);
    EXPECT_EQ(mixed.Shade(0xA000C0, 0, 0), 0x0000C0u);
    // The cut face of a bar is its fill colour × 0.7.
    EXPECT_EQ(ScaleColor(0xA00000, 0.7), 0x700000u);
}

TEST(SurfaceShading, CellColourValuesBySource)
{
    struct Case {
        int source;
        double h0, h1, gx, gy;
        bool coded;
        double value;
    };
    const Case cases[] = {
        {0, 0.2, 0.6, 0, 0, true, 0.4},
        {3, 0.2, 0.6, 0, 0, true, 0.6},
        {4, 0.2, 0.6, 0, 0, true, 0.2},
        {2, 0, 0, 0, 0, true, 0},
        {2, 0, 0, 3, 4, true, 1 - 1 / std::sqrt(26.0)},
        {5, 0, 0, 3, 4, true, (4.0 / 5 + 1) / 2},
        {5, 0, 0, 0, -2, true, 0},
        {5, 0, 0, 0, 0, true, 0.5},
        {1, 0.2, 0.6, 0, 0, false, 0},
        {99, 0.2, 0.6, 0, 0, false, 0},
        {-3, 0.2, 0.6, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(SurfaceColorValue(c.source, c.h0, c.h1, c.gx, c.gy, v), c.coded) << c.source;
        if (c.coded) {
            EXPECT_NEAR(v, c.value, 1e-12) << c.source;
        }
    }
}

}  // namespace ORV_UNITY_ID
