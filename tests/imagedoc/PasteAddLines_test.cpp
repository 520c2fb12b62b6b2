// Adding the clipboard's image, which runs two pixels at a time along the
// contiguous lines: every pixel of lines of even and odd length, also where
// the sums saturate, is the sum a pixel-by-pixel reference gives, and the
// fourth word of each pixel stays the local one.
#include "imagedoc/PasteCombine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

TEST(PasteAddLines, EveryPixelIsTheSaturatedSumAndKeepsItsFourthWord)
{
    std::mt19937 rng(17);
    // Values near the top make about half the sums saturate.
    auto value = [&rng] { return uint16_t(20000 + rng() % 45536); };
    for (int h : {1, 2, 3, 8, 31}) {
        SCOPED_TRACE(h);
        const int w = 5;
        const Arry local0 = DocImage(w, h, [&](int, int) { return dRGB16Pixel(value(), value(), value(), value()); });
        const Arry clip = DocImage(w, h, [&](int, int) { return dRGB16Pixel(value(), value(), value(), value()); });
        Arry local;
        local.AssignCopy(local0, ArryCopyMode::Reset);
        local.MakeUnique();
        CombineArithmetic(GridOf(local), GridOf(clip), kCombineAdd);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const dRGB16Pixel a = DocPixel(local0, x, y), b = DocPixel(clip, x, y), r = DocPixel(local, x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(r.word[c], std::min(a.word[c] + b.word[c], 65535)) << x << "," << y << " c" << c;
                ASSERT_EQ(r.word[3], a.word[3]) << x << "," << y;
            }
    }
}

}  // namespace ORV_UNITY_ID
