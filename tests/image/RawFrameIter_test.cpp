#include "image/RawFrameIter.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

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

}  // namespace ORV_UNITY_ID
