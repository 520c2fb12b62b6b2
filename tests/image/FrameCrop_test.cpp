/*
 * Checks how a bad pixel map trims a frame and repairs its samples. Each test builds a map from a
 * pixel list and margins, points a FrameCrop at it, then compares the resulting window, margins
 * and return values with figures worked out by hand. The crop holds only a pointer to the map, so
 * the map has to stay alive while the crop is used.
 */
#include "image/FrameCrop.h"

#include "base/Arry.h"
#include "image/RawFrameIter.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Margins are given in the order left, right, top, bottom; an empty list makes a map of margins
// alone.
Arry MapOf(const std::vector<BadPixel>& list, CropMargins crop)
{
    Arry map;
    BadPixelCursor(map).Build(list, &crop, map);
    return map;
}

TEST(FrameCrop, MarginsOfMapGiveWindowMarginsAndParity)
{
    const Arry map = MapOf({}, {2, 3, 4, 5});
    FrameCrop crop;
    crop.badPixelMap = &map;
    crop.window.SetWhole(100, 80);
    EXPECT_EQ(crop.ApplyCrop(crop.window, 1, false), 2); // y0 = bottom = 5
    EXPECT_EQ(crop.window.Width(), 95);
    EXPECT_EQ(crop.window.Height(), 71);
    EXPECT_EQ(crop.cropLeft, 2);
    EXPECT_EQ(crop.cropRight, 3);
    EXPECT_EQ(crop.cropTop, 4);
    EXPECT_EQ(crop.cropBottom, 5);

    // The window is already cropped here, yet y1 becomes 80 - 5 = 75: margins count from the whole
    // frame and do not add up over repeated calls.
    EXPECT_EQ(crop.ApplyCrop(crop.window, 1, true), 0); // y0 = top = 4
    EXPECT_EQ(crop.window.y0, 4);
    EXPECT_EQ(crop.window.y1, 75);
    EXPECT_EQ(crop.cropTop, 4);
    EXPECT_EQ(crop.cropBottom, 5);

    FrameCrop none;
    none.window.SetWhole(7, 5);
    // A stale start must be reset to 0 even when there is no map.
    none.window.x0 = 3;
    EXPECT_EQ(none.ApplyCrop(none.window, 1, false), 0);
    EXPECT_EQ(none.window.x0, 0);
    EXPECT_EQ(none.cropRight, 0);
}

TEST(FrameCrop, CropIsAppliedAtOnceOnlyWithoutPixels)
{
    const Arry cropOnly = MapOf({}, {1, 0, 0, 0});
    const Arry withPixels = MapOf({{3, 3, 7}}, {1, 0, 0, 0});
    const Arry pixelsOnly = MapOf({{3, 3, 7}}, {});

    FrameCrop crop;
    EXPECT_FALSE(crop.PrepareCropOnly(20, 10, true));
    EXPECT_EQ(crop.window.x1, 20);
    crop.badPixelMap = &cropOnly;
    EXPECT_TRUE(crop.PrepareCropOnly(20, 10, true));
    EXPECT_EQ(crop.window.x0, 1);
    EXPECT_EQ(crop.cropLeft, 1);
    // A map that also lists pixels returns false and puts the window back to the whole frame,
    // undoing the x0 = 1 set above.
    crop.badPixelMap = &withPixels;
    EXPECT_FALSE(crop.PrepareCropOnly(20, 10, true));
    EXPECT_EQ(crop.window.x0, 0);
    crop.badPixelMap = &pixelsOnly;
    EXPECT_FALSE(crop.PrepareCropOnly(20, 10, true));
}

TEST(FrameCrop, CroppedSizeDividesByBlockSize)
{
    const Arry map = MapOf({}, {2, 3, 4, 5});
    FrameCrop crop;
    crop.badPixelMap = &map;
    EXPECT_EQ(crop.CroppedSize(0, 100, 80, 0, 0, 0), 95);
    EXPECT_EQ(crop.CroppedSize(1, 100, 80, -1, 0, 0), 71);
    // Margins come off before the division, which drops the remainder: (100 - 2 - 3) / 3 = 31, and
    // (80 - 4 - 5) / 3 = 23 for the height.
    EXPECT_EQ(crop.CroppedSize(0, 100, 80, -3, 0, 0), 31);
    EXPECT_EQ(crop.CroppedSize(1, 100, 80, -3, 0, 0), 23);
    EXPECT_EQ(crop.cropBottom, 5);
    EXPECT_EQ(crop.cropTop, 4);
    // If either side of the frame is 0, the last two arguments are returned as width and height.
    EXPECT_EQ(crop.CroppedSize(0, 0, 80, -3, 17, 9), 17);
    EXPECT_EQ(crop.CroppedSize(1, 100, 0, -3, 17, 9), 9);
    FrameCrop none;
    EXPECT_EQ(none.CroppedSize(0, 100, 80, -2, 0, 0), 50);
}

TEST(FrameCrop, RawCropKeepsBlockSizeAndShiftsPattern)
{
    std::vector<uint16_t> samples(12 * 10);
    RAWRawIter frame;
    frame.Init(samples.data(), 12, 10, 12, 1);
    const Arry map = MapOf({}, {1, 9, 3, 0});
    FrameCrop crop;
    crop.badPixelMap = &map;
    // Columns 1..3 are only 2 wide: widened to the block size 3.
    EXPECT_EQ(crop.ApplyRawCrop(frame, -3), (1 | 2) ^ 1 ^ 2);
    EXPECT_EQ(frame.window.x0, 1);
    EXPECT_EQ(frame.window.x1, 4);
    EXPECT_EQ(frame.window.y0, 3);
    EXPECT_EQ(frame.window.y1, 10);
}

TEST(FrameCrop, RepairNeedsMapWithPixels)
{
    std::vector<uint16_t> samples(4 * 4, 100);
    // Index 5 is column 1, row 1 of the 4-wide frame, the pixel listed in the last map; the repair
    // writes into this buffer.
    samples[5] = 7;
    RAWRawIter frame;
    frame.Init(samples.data(), 4, 4, 4, 0);
    FrameCrop crop;
    EXPECT_FALSE(crop.RepairRawBadPixels(frame, true));
    const Arry cropOnly = MapOf({}, {1, 0, 0, 0});
    crop.badPixelMap = &cropOnly;
    EXPECT_FALSE(crop.RepairRawBadPixels(frame, true));
    const Arry map = MapOf({{1, 1, 7}}, {});
    crop.badPixelMap = &map;
    EXPECT_TRUE(crop.RepairRawBadPixels(frame, true));
    EXPECT_EQ(samples[5], 100);
}

} // namespace

}  // namespace ORV_UNITY_ID
