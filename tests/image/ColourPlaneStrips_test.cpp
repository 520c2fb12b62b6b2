// A colour plane copied from an image too tall for one pass: every plane
// pixel, on both sides of each strip of rows the copy works in and in the
// short last strip, holds the image sample its axes point to.
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kW = 150, kH = 203;

// The mosaic sample (channel 0) at x, y: x + 256 y, unique per pixel.
uint16_t Code(int32_t x, int32_t y)
{
    return static_cast<uint16_t>(x + 256 * y);
}

// Channel 1 is the code halved, channel 2 its complement to 60000.
Arry Coded()
{
    Arry a;
    const int32_t extents[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, extents);
    for (int32_t x = 0; x < kW; ++x)
        for (int32_t y = 0; y < kH; ++y) {
            const uint32_t index[2] = {uint32_t(x), uint32_t(y)};
            const uint16_t v = Code(x, y);
            dRGB16Pixel(v, uint16_t(v / 2), uint16_t(60000 - v))
                .StoreTo(reinterpret_cast<double*>(a.ElemAddress(index, 1)));
        }
    return a;
}

struct StripCase {
    const char* name;
    int plane;
    int flags;
    uint32_t sectionX; // x start of a section over the rest; 0: none
    int32_t height;    // rows of the plane
    // The expected value at image position x, y (the plane pixel's axes).
    uint16_t (*expected)(int32_t x, int32_t y);
};

} // namespace

TEST(ColourPlaneIter, PlanesOfATallImageHoldTheirSamplesInEveryRow)
{
    // Bayer pattern 0: red at even columns of odd rows, the first green at
    // odd columns of odd rows, blue at odd columns of even rows, the second
    // green at even columns of even rows.
    const StripCase cases[] = {
        {"Red", 0, 0, 0, kH / 2, [](int32_t x, int32_t y) { return Code(x, y); }},
        {"Blue", 2, 0, 0, (kH + 1) / 2, [](int32_t x, int32_t y) { return Code(x, y); }},
        {"GreenMean", kPlaneGreenMean, 0, 0, kH / 2,
         [](int32_t x, int32_t y) { return uint16_t((Code(x, y) + Code(x - 1, y - 1)) / 2); }},
        {"GreenRows", kPlaneGreenRows, 0, 0, 2 * (kH / 2),
         [](int32_t x, int32_t y) { return Code(x + (y & 1), y); }},
        {"BlueChannelOfASection", 2, kPlaneNotMosaic, 3, kH,
         [](int32_t x, int32_t y) { return uint16_t(60000 - Code(x, y)); }},
        {"GreenChannel", 1, kPlaneNotMosaic, 0, kH, [](int32_t x, int32_t y) { return uint16_t(Code(x, y) / 2); }},
    };
    const Arry image = Coded();
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        SubFieldRange section[2];
        section[0].start = c.sectionX;
        section[0].count = kW - c.sectionX;
        section[1].start = 0;
        section[1].count = kH;
        ColourPlaneIter it;
        ASSERT_NE(it.Extract(image, c.plane, c.flags, c.sectionX ? section : nullptr), nullptr);
        ASSERT_EQ(it.Height(), c.height);
        const int32_t w = it.Width();
        int wrong = 0;
        for (int32_t py = 0; py < c.height; ++py)
            for (int32_t px = 0; px < w; ++px) {
                const int32_t x = it.axisX.origin + px * it.axisX.step;
                const int32_t y = it.axisY.origin + py * it.axisY.step;
                const uint16_t got = it.pixels[size_t(py) * w + px];
                if (got != c.expected(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "plane pixel " << px << ", " << py << ": " << got << " instead of "
                                  << c.expected(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace ORV_UNITY_ID
