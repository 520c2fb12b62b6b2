/*
 * Checks flips, quarter turns, scaling and Bayer handling on 2-D arrays whose 8-byte elements hold
 * packed pixels. Flips and turns change the array in place, so the tests keep a copy and compare
 * bit patterns against it. Scaling writes to a second array, by block means for the whole-number
 * reductions tested and through a settable resampler for another factor. The Bayer tests build
 * mosaics from a phase and check that the phase still names the right colour after the change.
 */
#include "image/ImageGeometry.h"

#include "DemosaicTestUtil.h"
#include "image/BayerPhase.h"
#include "image/Demosaic.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <random>

namespace ORV_UNITY_ID {

namespace {

// An array of arbitrary bit patterns (NaN and subnormal ones included).
void RandomBits(Arry& a, int w, int h, uint32_t seed)
{
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937_64 rng(seed);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint64_t v = rng();
        // Copying bytes keeps each pattern intact; no floating-point conversion can alter a NaN on
        // the way in.
        std::memcpy(a.Data() + 8 * i, &v, 8);
    }
}

uint64_t Bits(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    uint64_t v;
    std::memcpy(&v, it.SetPos(x, y), 8);
    return v;
}

Grid Uniform3x3()
{
    Grid g(3, 3);
    for (auto& p : g.px)
        p = {10, 20, 30};
    return g;
}

bool SameBits(const Arry& a, const Arry& b)
{
    Arr2DIter ia, ib;
    ia.Init(&a);
    ib.Init(&b);
    // Shapes are compared first, so the loops below never index outside the second array.
    if (ia.Lane(0).count != ib.Lane(0).count || ia.Lane(1).count != ib.Lane(1).count)
        return false;
    for (uint32_t x = 0; x < ia.Lane(0).count; ++x)
        for (uint32_t y = 0; y < ia.Lane(1).count; ++y)
            if (Bits(a, x, y) != Bits(b, x, y))
                return false;
    return true;
}

// The copy needs storage of its own: callers change one array in place and use the other as the
// reference.
void Copy(const Arry& from, Arry& to)
{
    to.InitCopy(from, from.ElemType(), 0);
}

TEST(ImageGeometry, FlipsMirrorAndTwiceGiveInputBack)
{
    Arry a, orig;
    RandomBits(a, 5, 4, 1);
    Copy(a, orig);
    // Flag 1 mirrors x, 2 mirrors y and 3 both. With width 5, column 0 now holds the old column 4.
    FlipArray(a, 1);
    EXPECT_EQ(Bits(a, 0, 2), Bits(orig, 4, 2));
    FlipArray(a, 1);
    EXPECT_TRUE(SameBits(a, orig));
    FlipArray(a, 2);
    EXPECT_EQ(Bits(a, 1, 0), Bits(orig, 1, 3));
    // The array is already mirrored in y, so flipping both axes leaves only x mirrored: (1, 0)
    // holds the old (3, 0). The flip by 1 below then restores the input.
    FlipArray(a, 3);
    EXPECT_EQ(Bits(a, 1, 0), Bits(orig, 3, 0));
    FlipArray(a, 1);
    EXPECT_TRUE(SameBits(a, orig));
}

TEST(ImageGeometry, QuarterTurnSwapsSizeAndHalfTurnIsBothFlips)
{
    Arry a, orig;
    RandomBits(a, 5, 3, 2);
    Copy(a, orig);
    // One turn makes 5 x 3 into 3 x 5, and (x, y) takes the old (y, 2 - x): the corner (0, 0)
    // comes from (0, 2). Three more turns complete the circle.
    RotateArrayQuarter(a, 1);
    int32_t ext[2];
    a.GetCounts(ext);
    EXPECT_EQ(ext[0], 3);
    EXPECT_EQ(ext[1], 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(Bits(a, x, y), Bits(orig, y, 3 - 1 - x));
    RotateArrayQuarter(a, 3); // back
    EXPECT_TRUE(SameBits(a, orig));
    for (int k = 0; k < 4; ++k)
        RotateArrayQuarter(a, 1);
    EXPECT_TRUE(SameBits(a, orig));

    Arry b;
    Copy(orig, b);
    RotateArrayQuarter(a, 2);
    FlipArray(b, 3);
    EXPECT_TRUE(SameBits(a, b));
}

// The phase carried along by TransformBayerPhase predicts the colours of
// the turned and mirrored mosaic; width and height are the result's.
TEST(ImageGeometry, BayerPhaseFollowsTurnsAndMirrors)
{
    const int turnFlags[4] = {0, 1, 2, 3}; // 0, 90, 180, 270 degrees
    // Even and odd sizes behave differently. Mirroring width 4 moves old column 3 to column 0,
    // which changes the column's parity, while width 5 moves column 4 there and keeps it.
    for (int w : {4, 5})
        for (int h : {4, 5, 6})
            for (int q = 0; q < 4; ++q)
                for (int mirror = 0; mirror < 4; ++mirror)
                    for (int code = 0; code < 4; ++code) {
                        const BayerPhase ph = BayerPhase::FromPattern(code);
                        Grid g(w, h);
                        // The first channel carries the colour number itself, so after the turn
                        // and flip each element still tells which filter colour it came from.
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x)
                                g.At(x, y) = {ph.ColourAt(x, y), 0, 0};
                        Arry a;
                        GridToArray(g, a);
                        // Turn first, then mirror: the phase transform is checked against this
                        // order, and swapping the two would change the result for quarter turns
                        // combined with a single mirror.
                        RotateArrayQuarter(a, turnFlags[q]);
                        FlipArray(a, mirror);
                        const Grid t = ArrayToGrid(a);
                        const BayerPhase np = TransformBayerPhase(ph, 90.0 * q, mirror, t.w, t.h);
                        for (int y = 0; y < t.h; ++y)
                            for (int x = 0; x < t.w; ++x)
                                ASSERT_EQ(t.At(x, y)[0], np.ColourAt(x, y))
                                    << w << "x" << h << " turn " << q << " mirror " << mirror << " code " << code;
                    }
}

// Reference box mean: the truncated mean of each word.
TEST(ImageGeometry, IntegerReductionTakesBlockMeans)
{
    struct Case {
        double factor;
        int w, h, n;
    };
    // n is the block edge. 7 x 5 at 0.5 gives 3 x 2, leaving the last column and row unused. At
    // 0.25 the 3 x 3 image uses a block of 3, not 4, and gives one pixel.
    for (const Case c : {Case{0.5, 8, 6, 2}, Case{0.5, 7, 5, 2}, Case{1.0 / 3.0, 10, 9, 3}, Case{0.25, 3, 3, 3},
                         Case{1.0, 4, 3, 1}, Case{0.2, 12, 11, 5}}) {
        const Grid g = RandomMosaic(c.w, c.h, 0, 0, c.w * 10 + c.h);
        Arry src, dst;
        GridToArray(g, src);
        ASSERT_EQ(ScaleImageArray(src, dst, c.factor), nullptr);
        const Grid out = ArrayToGrid(dst);
        ASSERT_EQ(out.w, c.w / c.n);
        ASSERT_EQ(out.h, c.h / c.n);
        for (int Y = 0; Y < out.h; ++Y)
            for (int X = 0; X < out.w; ++X) {
                std::array<int32_t, 3> want{};
                for (int ch = 0; ch < 3; ++ch) {
                    int64_t s = 0;
                    for (int j = 0; j < c.n; ++j)
                        for (int i = 0; i < c.n; ++i)
                            s += g.At(X * c.n + i, Y * c.n + j)[ch];
                    // Integer division drops the fraction: a 2 x 2 block of 1, 2, 3 and 4 sums to
                    // 10 and gives 2.
                    want[ch] = int32_t(s / (c.n * c.n));
                }
                ASSERT_EQ(out.At(X, Y), want) << c.factor;
                // Equal tags keep their exact value, whatever the block size.
                ASSERT_EQ(Bits(dst, X, Y) >> 48, dRGB16Pixel::kTag);
            }
    }
}

const char* FakeResample(const Arry&, Arry& dst, double factor)
{
    // Puts the factor into the width, so 0.3 gives 3 columns and the caller can see that it
    // arrived.
    const int32_t ext[2] = {int32_t(factor * 10), 1};
    dst.InitN(ArryElemType::Double, 2, ext);
    return nullptr;
}

TEST(ImageGeometry, OtherFactorsGoToTheResampler)
{
    Arry src, dst;
    GridToArray(Uniform3x3(), src);
    // With no resampler set, 0.3 is refused because it is not one over a whole number; 0.0 gets
    // the same text.
    EXPECT_STREQ(ScaleImageArray(src, dst, 0.3), "Fehler bei der Skalierung des Bildes");
    EXPECT_STREQ(ScaleImageArray(src, dst, 0.0), "Fehler bei der Skalierung des Bildes");
    SetScaleResampler(FakeResample);
    EXPECT_EQ(ScaleImageArray(src, dst, 0.3), nullptr);
    EXPECT_EQ(dst.GetDimSize(0), 3u);
    // The resampler outlives the test, so it is removed again for those that run later in the
    // process.
    SetScaleResampler(nullptr);
}

TEST(ImageGeometry, ReductionOnThreadsGivesIdenticalBits)
{
    Arry src, one, many;
    RandomBits(src, 1200, 900, 4);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(ScaleImageArray(src, one, 0.5), nullptr);
    omp_set_num_threads(6);
    ASSERT_EQ(ScaleImageArray(src, many, 0.5), nullptr);
    omp_set_num_threads(saved);
    EXPECT_TRUE(SameBits(one, many));
    // A destination of the result's shape is written in place; one shared
    // with another array is replaced, leaving the other untouched.
    const uint8_t* buffer = many.Data();
    RandomBits(src, 1200, 900, 5);
    ASSERT_EQ(ScaleImageArray(src, many, 0.5), nullptr);
    EXPECT_EQ(many.Data(), buffer);
    ASSERT_EQ(ScaleImageArray(src, one, 0.5), nullptr);
    EXPECT_TRUE(SameBits(one, many));
    Arry view;
    // Sharing makes the next scaling into one need a new buffer. The separate copy in keep records
    // what view must still show afterwards.
    view.Assign(one, ArryCopyMode::Share);
    Arry keep;
    Copy(one, keep);
    RandomBits(src, 1200, 900, 6);
    ASSERT_EQ(ScaleImageArray(src, one, 0.5), nullptr);
    EXPECT_TRUE(SameBits(view, keep));
}

// Back from an interpolated image to the grey mosaic of its own samples.
TEST(ImageGeometry, BayerMosaicToGreyKeepsOwnSamples)
{
    for (int h : {6, 7})
        for (int display = 0; display < 4; ++display) {
            // The expected phase depends on the height: display 1 gives code 3 for 6 rows but code
            // 1 for 7.
            const int code = (h & 1) ? display : display ^ 2;
            const BayerPhase ph = BayerPhase::FromPattern(code);
            const Grid g = RandomMosaic(8, h, ph.col, ph.row, h * 4 + display);
            Arry a;
            GridToArray(g, a);
            Arr2DIter it;
            it.Init(&a);
            DemosaicBilinear(ph, it);
            EXPECT_EQ(BayerMosaicToGrey(a, display), code);
            const Grid out = ArrayToGrid(a);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Each position's own sample survives the interpolation and must end up in all
                    // three channels.
                    const int v = g.At(x, y)[ph.ColourAt(x, y)];
                    ASSERT_EQ(out.At(x, y), (std::array<int32_t, 3>{v, v, v}));
                    ASSERT_EQ(Bits(a, x, y) >> 48, dRGB16Pixel::kTag);
                }
        }
    Arry a;
    GridToArray(Uniform3x3(), a);
    // A display of -1 comes back as -1.
    EXPECT_EQ(BayerMosaicToGrey(a, -1), -1);
}

TEST(ImageGeometry, ColorToDouble)
{
    EXPECT_EQ(ColorToDouble(0x030201, false), double(0x030201));
    // With true, the bytes 1, 2 and 3 are summed to 6 and multiplied by a third; with false, the
    // whole number 197121 is converted.
    EXPECT_EQ(ColorToDouble(0x030201, true), 6 * 0.3333333333333333);
    EXPECT_EQ(ColorToDouble(0xFFFFFFFFu, false), 4294967295.0);
}

} // namespace

}  // namespace ORV_UNITY_ID
