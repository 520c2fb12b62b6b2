#include "stack/StackCombineSettings.h"

#include "StackImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

// A mean-deviation stack started from an existing image: a pixel whose
// every frame falls outside the band keeps the start image's value.
struct StartCase {
    int type;
    uint16_t start;
    uint16_t frame;
    uint32_t expected;
    uint32_t weight;
};

class CombineFromStartImage : public testing::TestWithParam<StartCase> {};

TEST_P(CombineFromStartImage, RejectedPixelKeepsTheStartValue)
{
    const StartCase& c = GetParam();
    StackAccumulator acc;
    acc.SetSizeUnit(3, 2);
    StackCombineSettings cs;
    cs.Begin(c.type, acc);
    ASSERT_EQ(cs.SetReference(GreyFrame(3, 2, c.start)), nullptr);
    cs.NextPass();
    for (int i = 0; i < 3; ++i) {
        const Arry frame = GreyFrame(5, 4, c.frame);
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ASSERT_TRUE(acc.AddFrame(it, ImageListEntry{}, nullptr, 0, &cs));
    }
    EXPECT_EQ(cs.Finish(), 0u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(acc.Colour()->Sum(x, y, ch), c.expected) << x << "," << y << " channel " << ch;
                EXPECT_EQ(acc.Colour()->Weight(x, y, ch), c.weight);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(StackCombineSettings, CombineFromStartImage,
    testing::Values(StartCase{0, 1000, 2000, 1000, 256},   // above the band
                    StartCase{0, 1000, 500, 1000, 256},    // below the band
                    StartCase{1, 1000, 2000, 1000, 256},   // upper limit only
                    StartCase{0, 1000, 1050, 1050, 768},   // inside: the frames' mean
                    StartCase{1, 1000, 10, 10, 768}));      // upper only keeps the dark ones

} // namespace

}  // namespace ORV_UNITY_ID
