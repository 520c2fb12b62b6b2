#include "image/FrameCrop.h"

#include "base/Arry.h"

#include "image/RawFrameIter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MarginCase {
    int32_t w, h, left, right, m1, m2;
    bool fileOrder;
    int32_t minSize;
    int32_t x0, x1, y0, y1;
};

const MarginCase kMarginCases[] = {
    {100, 80, 2, 3, 5, 4, false, 1, 2, 97, 5, 76},
    {100, 80, 2, 3, 5, 4, true, 1, 2, 97, 4, 75},
    // Too narrow: widened at the right edge, or kept at the left margin.
    {10, 10, 9, 5, 0, 0, false, 3, 7, 10, 0, 10},
    {10, 10, 2, 7, 0, 0, false, 3, 2, 5, 0, 10},
    {2, 10, 0, 5, 0, 0, false, 3, 0, 2, 0, 10},
    // Too low: rows taken below y0, or from row 0 up to old y0 + minSize.
    {10, 10, 0, 0, 8, 8, false, 1, 0, 10, 1, 2},
    {10, 10, 0, 0, 2, 10, false, 1, 0, 10, 0, 3},
    {10, 10, 0, 0, 50, 70, false, 2, 0, 10, 0, 10},
    // No minimum: the window may be empty.
    {10, 10, 6, 6, 0, 0, false, 0, 6, 4, 0, 10},
};

class CropWindowMargins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(CropWindowMargins, NarrowsAndWidensToMinimum)
{
    const MarginCase& c = GetParam();
    CropWindow w;
    w.SetWhole(c.w, c.h);
    w.SetMargins(c.left, c.right, c.m1, c.m2, c.fileOrder, c.minSize);
    EXPECT_EQ(w.x0, c.x0);
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.y0, c.y0);
    EXPECT_EQ(w.y1, c.y1);
}

INSTANTIATE_TEST_SUITE_P(Table, CropWindowMargins, ::testing::ValuesIn(kMarginCases));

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

    EXPECT_EQ(crop.ApplyCrop(crop.window, 1, true), 0); // y0 = top = 4
    EXPECT_EQ(crop.window.y0, 4);
    EXPECT_EQ(crop.window.y1, 75);
    EXPECT_EQ(crop.cropTop, 4);
    EXPECT_EQ(crop.cropBottom, 5);

    FrameCrop none;
    none.window.SetWhole(7, 5);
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
    EXPECT_EQ(crop.CroppedSize(0, 100, 80, -3, 0, 0), 31);
    EXPECT_EQ(crop.CroppedSize(1, 100, 80, -3, 0, 0), 23);
    EXPECT_EQ(crop.cropBottom, 5);
    EXPECT_EQ(crop.cropTop, 4);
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

// Walking the crop window bottom-up visits samples in image-array order.
TEST(RawFrameIter, WalksWindowBottomUpWithRowColours)
{
    std::vector<uint16_t> samples(4 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i);
    RAWRawIter it;
    it.Init(samples.data(), 4, 3, 4, 0);
    it.window.x0 = 1;
    it.window.x1 = 3;
    std::vector<int> seen;
    it.StartBottom(0);
    do {
        do
            seen.push_back(*it.Sample());
        while (it.NextX());
    } while (it.PrevRow());
    EXPECT_EQ(seen, (std::vector<int>{9, 10, 5, 6, 1, 2}));

    it.SetRow(0, 0);
    EXPECT_EQ(it.colour[0], 0); // R G
    EXPECT_EQ(it.colour[1], 1);
    it.SetRow(1, 0);
    EXPECT_EQ(it.colour[0], 3); // G B
    EXPECT_EQ(it.plainColour[0], 1);
    EXPECT_EQ(it.colour[1], 2);

    // A demosaic buffer holds four words per pixel: the pixel's own colour.
    std::vector<uint16_t> quad(2 * 2 * 4);
    for (size_t i = 0; i < quad.size(); ++i)
        quad[i] = static_cast<uint16_t>(i);
    RawIter q;
    q.Init(quad.data(), 2, 2, 8, 0);
    EXPECT_EQ(*q.SetRow(0, 1), 4 + 1);      // green of pixel (1, 0)
    EXPECT_EQ(*q.SetRow(1, 1), 8 + 4 + 2);  // blue of pixel (1, 1)
}

} // namespace
