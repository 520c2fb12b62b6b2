// The artefact preview against a plain per-byte reference: odd widths and
// heights, factors above and below 1 with clamping at 255, a bitmap reused
// for the next preview, and the refusal of a bitmap that does not fit.
#include "calib/ArtefactPreview.h"

#include "image/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ORV_UNITY_ID {

namespace {

std::unique_ptr<Dib> NoiseDisplay(int32_t w, int32_t h)
{
    std::unique_ptr<Dib> d = Dib::Create(w, h, 24);
    uint32_t s = 12345;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x) {
            s = s * 1664525u + 1013904223u;
            d->Row(y)[x] = uint8_t(s >> 24);
        }
    return d;
}

uint8_t Reference(const Dib& display, const uint32_t m[4][3], int32_t x, int32_t y, int byte)
{
    const uint64_t v = (uint64_t(display.Row(y)[3 * x + byte]) * m[(x & 1) + 2 * (y & 1)][2 - byte]) >> 10;
    return uint8_t(std::min<uint64_t>(v, 255));
}

void ExpectReference(const Dib& display, const uint32_t m[4][3], const Dib& out)
{
    for (int32_t y = 0; y < display.Height(); ++y)
        for (int32_t x = 0; x < display.Width(); ++x)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(out.Row(y)[3 * x + b], Reference(display, m, x, y, b)) << x << "," << y << " byte " << b;
}

}  // namespace

TEST(ArtefactPreview, EveryByteFollowsItsCellAndChannel)
{
    const uint32_t first[4][3] = {{1024, 900, 0}, {1100, 1024, 2048}, {512, 3000, 1023}, {1, 1024, 65536}};
    const uint32_t second[4][3] = {{1024, 1024, 1024}, {1000, 1050, 980}, {990, 1010, 1030}, {0, 0, 0}};
    for (const int32_t w : {1, 2, 7, 64}) {
        const std::unique_ptr<Dib> display = NoiseDisplay(w, 5);
        const std::unique_ptr<Dib> fresh = ArtefactPreviewDib(*display, first);
        ASSERT_TRUE(fresh);
        ExpectReference(*display, first, *fresh);
        // The next preview into the same bitmap leaves nothing of the first.
        ASSERT_TRUE(FillArtefactPreview(*display, second, *fresh));
        ExpectReference(*display, second, *fresh);
    }
}

TEST(ArtefactPreview, RefusesBitmapsThatDoNotFit)
{
    const uint32_t m[4][3] = {{2048, 2048, 2048}, {2048, 2048, 2048}, {2048, 2048, 2048}, {2048, 2048, 2048}};
    const std::unique_ptr<Dib> display = NoiseDisplay(6, 4);
    std::unique_ptr<Dib> smaller = Dib::Create(6, 3, 24);
    std::unique_ptr<Dib> grey = Dib::Create(6, 4, 8);
    EXPECT_FALSE(FillArtefactPreview(*display, m, *smaller));
    EXPECT_FALSE(FillArtefactPreview(*display, m, *grey));
    EXPECT_EQ(smaller->Row(0)[0], 0);
    EXPECT_FALSE(ArtefactPreviewDib(*grey, m));
}

}  // namespace ORV_UNITY_ID
