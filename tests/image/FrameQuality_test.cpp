#include "image/FrameQuality.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/Dib.h"

namespace ORV_UNITY_ID {

namespace {

// A 24-bit DIB of grey values g(x, y), y counted from the top row.
template <class F>
std::unique_ptr<Dib> GreyDib(int w, int h, F g)
{
    auto dib = Dib::Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = dib->Row(h - 1 - y) + 3 * x;
            p[0] = p[1] = p[2] = g(x, y);
        }
    return dib;
}

} // namespace

TEST(FrameQuality, TooSmallOrDarkGivesMinusOne)
{
    EXPECT_EQ(FrameQuality(*GreyDib(2, 2, [](int, int) { return uint8_t(255); })), -1.0);
    EXPECT_EQ(FrameQuality(*GreyDib(5, 40, [](int, int) { return uint8_t(255); })), -1.0); // 2 cells wide
    EXPECT_EQ(FrameQuality(*GreyDib(40, 40, [](int, int) { return uint8_t(30); })), -1.0);
}

// 10 x 10 in 2 x 2 blocks: a 5 x 5 average with one bright cell (2, 2) of
// 200 x 256; its 3 x 3 marks see three differences of 51200 and one of
// 102400 per channel over nine marked cells: 100 x (204800 / 9) / 51200.
TEST(FrameQuality, HandComputedTenByTen)
{
    auto dib = GreyDib(10, 10, [](int x, int y) { return uint8_t(x / 2 == 2 && y / 2 == 2 ? 200 : 0); });
    EXPECT_NEAR(FrameQuality(*dib), 400.0 / 9.0, 1e-9);
    // The same block inside a larger DIB, addressed as a section.
    auto big = GreyDib(30, 20, [](int x, int y) {
        const int sx = x - 7, sy = y - 4;
        return uint8_t(sx >= 0 && sx < 10 && sy >= 0 && sy < 10 && sx / 2 == 2 && sy / 2 == 2 ? 200 : 0);
    });
    EXPECT_NEAR(FrameQuality(*big, DibRect{7, 20 - 4 - 10, 10, 10}), 400.0 / 9.0, 1e-9);
}

TEST(FrameQuality, SharperFrameScoresHigher)
{
    // Fine detail of one mean brightness; blurring lowers its contrast.
    auto detail = [](double contrast) {
        return GreyDib(150, 150, [contrast](int x, int y) {
            return uint8_t(140 + contrast * std::sin(x * 0.3) * std::sin(y * 0.3));
        });
    };
    const double sharp = FrameQuality(*detail(90.0)), soft = FrameQuality(*detail(20.0));
    EXPECT_GT(sharp, 0.0);
    EXPECT_GT(sharp, 1.5 * soft);
}

}  // namespace ORV_UNITY_ID
