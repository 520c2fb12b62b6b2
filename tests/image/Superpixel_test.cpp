// Superpixel decoding: block means worked by hand, hot-pixel dropping with
// single samples kept and the capacity cap, sums, and flat fields of every
// phase decoding to their colour.
#include "image/Superpixel.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A mosaic of w x h samples, row by row from y = 0.
struct Mosaic {
    // Side lengths in samples. v must hold w * h values, because Sampler() finds a sample at y * w
    // + x without a bounds check.
    uint32_t w, h;
    std::vector<int32_t> v;

    // The returned function keeps a pointer to this Mosaic, not a copy of the samples. The Mosaic
    // must therefore outlive each use of it, and later changes to v show through.
    MosaicSampleFn Sampler() const
    {
        return [this](uint32_t x, uint32_t y) { return v[y * w + x]; };
    }
};

// Reads one pixel through a cursor set up for each call. Column and row are zero based and must
// lie inside the array.
dRGB16Pixel Pixel(const Arry& a, uint32_t x, uint32_t y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

// Passing 0 as hot turns the dropping of bright samples off. Fields that are not set here, such as
// the balance factors, keep the defaults of SuperpixelParams.
SuperpixelParams Params(int32_t factor, int32_t hot, bool sums = false)
{
    SuperpixelParams p;
    p.factor = factor;
    p.hotPixels = hot;
    p.sums = sums;
    return p;
}

const BayerPhase kPhase00 = BayerPhase::FromPattern(0);

} // namespace

TEST(Superpixel, ByTwoGivesTheMeansOfEachColour)
{
    // Phase 0: row 0 reads G B G B, row 1 R G R G.
    const Mosaic m{4, 4, {2000, 3000, 2010, 3010, //
                          1000, 2100, 1010, 2110, //
                          2200, 3200, 2210, 3210, //
                          1200, 2300, 1210, 2310}};
    Arry out;
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(2, 0), out));
    ASSERT_EQ(out.GetDimSize(0), 2u);
    ASSERT_EQ(out.GetDimSize(1), 2u);
    // Block (0, 0) holds green 2000 and 2100, blue 3000 and red 1000. Only green is averaged,
    // (2000 + 2100) / 2 = 2050, as a 2 x 2 block has one red and one blue sample.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(1000, 2050, 3000).Bits());
    EXPECT_EQ(Pixel(out, 1, 0).Bits(), dRGB16Pixel(1010, 2060, 3010).Bits());
    EXPECT_EQ(Pixel(out, 0, 1).Bits(), dRGB16Pixel(1200, 2250, 3200).Bits());
    EXPECT_EQ(Pixel(out, 1, 1).Bits(), dRGB16Pixel(1210, 2260, 3210).Bits());

    // Sums: the means times f², clamped to 16 bits.
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(2, 0, true), out));
    // Four times the means of the first block: 1000, 2050 and 3000 become 4000, 8200 and 12000.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(4000, 8200, 12000).Bits());
    const Mosaic bright{2, 2, {20000, 30000, 17000, 20000}};
    ASSERT_TRUE(SuperpixelReduce(bright.Sampler(), 2, 2, kPhase00, Params(2, 0, true), out));
    // Each colour passes the 16-bit limit: red 17000 x 4 = 68000, green 20000 x 4 = 80000, blue
    // 30000 x 4 = 120000.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(65535, 65535, 65535).Bits());
}

TEST(Superpixel, ByThreeDropsTheBrightestButKeepsASingleSample)
{
    // Block 1 (x 3..5): blue at (3,0) (5,0) (3,2) (5,2), red only at (4,1),
    // green at (4,0) (3,1) (5,1) (4,2).
    Mosaic m{6, 3, std::vector<int32_t>(18, 0)};
    auto set = [&m](uint32_t x, uint32_t y, int32_t v) { m.v[y * m.w + x] = v; };
    set(3, 0, 100), set(5, 0, 200), set(3, 2, 300), set(5, 2, 9000);
    set(4, 1, 500);
    set(4, 0, 10), set(3, 1, 20), set(5, 1, 30), set(4, 2, 4000);
    Arry out;
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(3, 1), out));
    // Blue loses 9000 and gives (100 + 200 + 300) / 3 = 200, green loses 4000 and gives (10 + 20 +
    // 30) / 3 = 20. Red keeps its only sample, since nothing would be left to average.
    EXPECT_EQ(Pixel(out, 1, 0).Bits(), dRGB16Pixel(500, 20, 200).Bits());
    // Without hot-pixel dropping the bright ones count.
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(3, 0), out));
    // Blue is 9600 / 4 = 2400 and green 4060 / 4 = 1015, so one hot sample shifts a block mean a
    // long way.
    EXPECT_EQ(Pixel(out, 1, 0).Bits(), dRGB16Pixel(500, 1015, 2400).Bits());
}

TEST(Superpixel, OneInNIsCappedByTheCapacity)
{
    // 12 x 12: 36 red samples, 18 of them hot. One in two would drop 18, the
    // red capacity keeps track of 16, so two hot ones stay among 20 samples.
    const BayerPhase phase = kPhase00;
    // Each sample starts at 100, so the 18 red ones raised to 1000 are the only hot ones.
    Mosaic m{12, 12, std::vector<int32_t>(144, 100)};
    int hot = 0;
    for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            if (phase.ColourAt(int32_t(x), int32_t(y)) == 0 && hot < 18) {
                m.v[y * 12 + x] = 1000;
                ++hot;
            }
    // The mean expected below rests on this capacity of 16. Were it changed, this line fails first
    // and names the cause.
    ASSERT_EQ(MaxKeepRedBlue(12, 2), 16);
    Arry out;
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, phase, Params(12, 2), out));
    // 16 of the 36 red samples are dropped, which leaves 2 hot and 18 normal ones: 3800 / 20 =
    // 190.
    EXPECT_EQ(Pixel(out, 0, 0).Red(), (2 * 1000 + 18 * 100) / 20);
    EXPECT_EQ(Pixel(out, 0, 0).Green(), 100);
    // One in four: 9 of 36 dropped, all of them hot.
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, phase, Params(12, 4), out));
    // With 9 hot samples gone, 9 hot and 18 normal ones remain: 10800 / 27 = 400.
    EXPECT_EQ(Pixel(out, 0, 0).Red(), (9 * 1000 + 18 * 100) / 27);
}

TEST(Superpixel, FlatFieldsOfEveryPhaseGiveTheirColour)
{
    // Indexed by ColourAt(): 0 is red, 1 green, 2 blue.
    const int32_t colour[3] = {1234, 2345, 3456};
    for (int pattern = 0; pattern < 4; ++pattern)
        for (int32_t f : {2, 3, 4}) {
            const BayerPhase phase = BayerPhase::FromPattern(pattern);
            // 9 x 8 is not a multiple of each factor, so columns or rows that fill no whole block
            // are left out. Factor 4 gives 2 x 2 blocks and leaves the ninth column unused.
            Mosaic m{9, 8, std::vector<int32_t>(72)};
            for (uint32_t y = 0; y < m.h; ++y)
                for (uint32_t x = 0; x < m.w; ++x)
                    m.v[y * m.w + x] = colour[phase.ColourAt(int32_t(x), int32_t(y))];
            Arry out;
            ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, phase, Params(f, f == 2 ? 0 : 1), out));
            EXPECT_EQ(out.GetDimSize(0), 9u / uint32_t(f));
            EXPECT_EQ(out.GetDimSize(1), 8u / uint32_t(f));
            for (uint32_t y = 0; y < out.GetDimSize(1); ++y)
                for (uint32_t x = 0; x < out.GetDimSize(0); ++x)
                    EXPECT_EQ(Pixel(out, x, y).Bits(), dRGB16Pixel(1234, 2345, 3456).Bits())
                        << "pattern " << pattern << " factor " << f;
        }
}

TEST(Superpixel, BalanceNegativeSamplesAndTooSmallMosaics)
{
    const Mosaic m{2, 2, {2000, 3000, 1000, -2000}};
    SuperpixelParams p = Params(2, 0);
    p.balanceR = 1.5;
    p.balanceG = 0.5;
    Arry out;
    // The negative sample enters the sum as it is. Clamped to 0 beforehand it would make green
    // (2000 + 0) / 2 x 0.5 = 500.
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), 2, 2, kPhase00, p, out));
    // Green (2000 - 2000) / 2 = 0, red 1000 x 1.5, blue unbalanced.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(1500, 0, 3000).Bits());
    const Mosaic dark{2, 2, {-5, -5, -5, -5}};
    ASSERT_TRUE(SuperpixelReduce(dark.Sampler(), 2, 2, kPhase00, Params(2, 0), out));
    // A negative mean stops at 0 and does not wrap round to a large 16-bit value.
    EXPECT_EQ(Pixel(out, 0, 0).Bits(), dRGB16Pixel(0, 0, 0).Bits());

    Arry kept;
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), 2, 2, kPhase00, Params(2, 0), kept));
    // Neither this mosaic nor the one a single column wide holds a whole block. Both calls return
    // false, and kept still has the width of the good result before them.
    EXPECT_FALSE(SuperpixelReduce(m.Sampler(), 2, 2, kPhase00, Params(3, 0), kept));
    EXPECT_FALSE(SuperpixelReduce(m.Sampler(), 1, 2, kPhase00, Params(2, 0), kept));
    EXPECT_EQ(kept.GetDimSize(0), 1u);
}

TEST(Superpixel, OneThreadAndManyGiveTheSameBits)
{
    Mosaic m{61, 47, std::vector<int32_t>(61 * 47)};
    uint32_t r = 12345;
    for (int32_t& v : m.v) {
        // Unsigned arithmetic wraps at 32 bits by definition, so each run gets the same noise.
        r = r * 1103515245u + 12345u;
        // Samples run from -2000 to 63535, so negative values are covered too.
        v = int32_t((r >> 8) & 0xFFFF) - 2000;
    }
    Arry one, many;
    // The thread count belongs to the whole process. It is put back after the two reductions so
    // that later tests run with the setting they started with.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(3, 2), one));
    omp_set_num_threads(8);
    ASSERT_TRUE(SuperpixelReduce(m.Sampler(), m.w, m.h, kPhase00, Params(3, 2), many));
    omp_set_num_threads(threads);
    ASSERT_EQ(one.GetDimSize(0), many.GetDimSize(0));
    for (uint32_t y = 0; y < one.GetDimSize(1); ++y)
        for (uint32_t x = 0; x < one.GetDimSize(0); ++x)
            ASSERT_EQ(Pixel(one, x, y).Bits(), Pixel(many, x, y).Bits()) << x << "," << y;
}

}  // namespace ORV_UNITY_ID
