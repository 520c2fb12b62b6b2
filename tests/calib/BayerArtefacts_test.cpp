// The 2 x 2 mosaic pattern: measured on display bitmaps built in code
// (uniform, dark pixels, a planted gain pattern per channel), turned into
// factor tables (strength, preview channels, section parity) and multiplied
// into 16-bit images (evened, clamped, fourth word kept).
#include "calib/BayerArtefacts.h"

#include "base/ArryDim.h"
#include "image/Dib.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ORV_UNITY_ID {

namespace {

// Index of a pixel within its 2 x 2 cell, the same index that the factor tables use first: 0 for
// even x and y, 1 for odd x, 2 for odd y, 3 for both odd.
int Position(int x, int y)
{
    return (x & 1) + 2 * (y & 1);
}

// Planted gains of the four positions, per channel (red, green, blue). The
// greens share P00 and P11 so the diagonal carries no pattern of its own.
const double kGain[3][4] = {
    {1.00, 1.04, 0.97, 1.02},
    {1.00, 1.04, 0.97, 1.00},
    {0.97, 1.02, 1.00, 1.04},
};

// The level of a cell: 100 in the left half, 200 in the right, so that
// every planted gain gives a whole byte and a whole 16-bit value.
int Level(int x)
{
    // The border lies at an even x, so no cell mixes the two levels and the ratios within a cell
    // show the planted gains alone.
    return x < 32 ? 100 : 200;
}

// The callback fills red, green, blue, while the bitmap stores its bytes as blue, green, red; the
// swap happens here so that the tests can index channels as the tables do.
template <class F>
std::unique_ptr<Dib> Display(int w, int h, F rgb)
{
    std::unique_ptr<Dib> d = Dib::Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t c[3];
            rgb(x, y, c);
            uint8_t* p = d->Row(y) + 3 * x;
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    return d;
}

// The 8-bit side of the planted pattern, used for measuring. Rounding matters because a product
// such as 100 x 0.97 may come out just below 97 in floating point, and a plain cast would then
// lose a whole step.
std::unique_ptr<Dib> PlantedDisplay()
{
    return Display(64, 48, [](int x, int y, uint8_t* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = uint8_t(std::lround(Level(x) * kGain[k][Position(x, y)]));
    });
}

// The same pattern at 256 times the level, used for correcting. The largest value is 200 x 256 x
// 1.04 = 53248, so nothing clips, and the fourth word carries a marker that the correction must
// leave alone.
Arry PlantedImage()
{
    return MasterImage(64, 48, [](int x, int y) {
        uint16_t v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = uint16_t(std::lround(Level(x) * 256 * kGain[k][Position(x, y)]));
        return dRGB16Pixel(v[0], v[1], v[2], 0x1234);
    });
}

// Gives the four words as a std::array, which compares by value and is printed word by word when a
// check fails.
std::array<uint16_t, 4> Words(const dRGB16Pixel& p)
{
    return {p.word[0], p.word[1], p.word[2], p.word[3]};
}

} // namespace

// Bitmap and image both have odd sizes on purpose. Measuring uses whole cells only, so the last
// column and row drop out of the 31 x 21 bitmap, while the correction has to reach the border
// pixels of the 9 x 7 image too. A factor of 1024 means one and must return each value unchanged,
// 65535 included.
TEST(BayerArtefacts, UniformGreyLeavesEverythingAlone)
{
    const auto display = Display(31, 21, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 128; });
    ArtefaktParams a;
    EstimateBayerArtefacts(a, *display, nullptr);
    uint32_t table[4][3];
    a.MakeFactors(table, false, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(a.ratioRight[k], 1.0);
        EXPECT_DOUBLE_EQ(a.ratioNext[k], 1.0);
        EXPECT_DOUBLE_EQ(a.ratioDiag[k], 1.0);
        // 15 x 10 cells, each of weight (128 + 128) / 64 + 1.
        EXPECT_EQ(a.weightRight[k], 150 * 5);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(table[p][k], 1024u);
    }
    Arry img = MasterImage(9, 7, [](int x, int y) { return dRGB16Pixel(uint16_t(x * 7000), uint16_t(y * 9000), 65535, 77); });
    const Arry before = MasterImage(9, 7, [](int x, int y) { return dRGB16Pixel(uint16_t(x * 7000), uint16_t(y * 9000), 65535, 77); });
    ApplyBayerArtefactFactors(img, table);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Words(PixelAt(img, x, y)), Words(PixelAt(before, x, y))) << x << ", " << y;
}

// A pair is measured only if both of its pixels are above 10: with p00 at 10 all three ratios drop
// out, at 11 all three count. An unmeasured ratio has weight 0 and stays at 1.0, so it asks for no
// correction.
TEST(BayerArtefacts, DarkPixelsAreNotMeasured)
{
    struct Case {
        uint8_t p00, p01, p10, p11;
        bool right, next, diag;  // which neighbours are measured
    };
    const Case cases[] = {
        {10, 200, 200, 200, false, false, false},
        {11, 200, 200, 200, true, true, true},
        {200, 10, 100, 50, false, true, true},
        {200, 100, 9, 50, true, false, true},
        {200, 100, 50, 0, true, true, false},
    };
    for (const Case& c : cases) {
        const auto display = Display(8, 8, [&](int x, int y, uint8_t* px) {
            const uint8_t v[4] = {c.p00, c.p01, c.p10, c.p11};
            // Only red carries the case; green and blue stay at an even 128, and the checks below
            // look at channel 0 alone.
            px[0] = v[Position(x, y)];
            px[1] = px[2] = 128;
        });
        ArtefaktParams a;
        EstimateBayerArtefacts(a, *display, nullptr);
        EXPECT_EQ(a.weightRight[0] > 0, c.right) << int(c.p00) << " " << int(c.p01);
        EXPECT_EQ(a.weightNext[0] > 0, c.next) << int(c.p00) << " " << int(c.p10);
        EXPECT_EQ(a.weightDiag[0] > 0, c.diag) << int(c.p00) << " " << int(c.p11);
        EXPECT_DOUBLE_EQ(a.ratioRight[0], c.right ? double(c.p00) / c.p01 : 1.0);
        EXPECT_DOUBLE_EQ(a.ratioNext[0], c.next ? double(c.p00) / c.p10 : 1.0);
        EXPECT_DOUBLE_EQ(a.ratioDiag[0], c.diag ? double(c.p00) / c.p11 : 1.0);
    }
}

// The ratios are p00 over its right, next-row and diagonal neighbour, for red 1 / 1.04 = 0.9615 to
// the right. They are measured on the 8-bit bitmap and then applied to the 16-bit image, so the
// test covers the whole path from estimate to corrected pixel.
TEST(BayerArtefacts, PlantedGainPatternIsMeasuredAndEvenedOut)
{
    ArtefaktParams a;
    EstimateBayerArtefacts(a, *PlantedDisplay(), nullptr);
    for (int k = 0; k < 3; ++k) {
        const double* g = kGain[k];
        EXPECT_NEAR(a.ratioRight[k] / (g[0] / g[1]), 1.0, 0.003) << "channel " << k;
        EXPECT_NEAR(a.ratioNext[k] / (g[0] / g[2]), 1.0, 0.003) << "channel " << k;
        if (k != 1)
            EXPECT_NEAR(a.ratioDiag[k] / (g[0] / g[3]), 1.0, 0.003) << "channel " << k;
        else
            EXPECT_DOUBLE_EQ(a.ratioDiag[k], 1.0);
    }
    uint32_t table[4][3];
    a.MakeFactors(table, false, nullptr);
    Arry img = PlantedImage();
    ApplyBayerArtefactFactors(img, table);
    // Every position comes to the mean level of the four, within one step
    // of the factor table (1/1024 of the value before) and one for the
    // rounding.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const dRGB16Pixel p = PixelAt(img, x, y);
            EXPECT_EQ(p.word[3], 0x1234);
            for (int k = 0; k < 3; ++k) {
                const double* g = kGain[k];
                // Worked for red at level 100: the mean gain is 4.03 / 4 = 1.0075, so the target
                // is 25792. Position 1 starts at 26624 and ideally gets the factor 1024 x 1.0075 /
                // 1.04 = 992, which leads exactly there.
                const double want = Level(x) * 256.0 * (g[0] + g[1] + g[2] + g[3]) / 4.0;
                const double in = Level(x) * 256.0 * g[Position(x, y)];
                ASSERT_LE(std::fabs(p.word[k] - want), in / 1024.0 + 1.0)
                    << "channel " << k << " at " << x << ", " << y;
            }
        }
}

// An exponent of 0 turns the correction of one channel off, here red, and leaves the other
// channels as they were. The steps build on one another: red stays at exponent 0 for the rest of
// the test.
TEST(BayerArtefacts, StrengthAndPreviewShapeTheTable)
{
    ArtefaktParams a;
    EstimateBayerArtefacts(a, *PlantedDisplay(), nullptr);
    uint32_t table[4][3];
    a.exponent[0] = 0.0;
    a.MakeFactors(table, false, nullptr);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(table[p][0], 1024u);
        EXPECT_NE(table[1][2], 1024u);
    }
    // A colour switched off is black in the preview only.
    a.flags = kArtefaktShowRed | kArtefaktShowBlue;
    uint32_t preview[4][3];
    a.GetFactorMatrix(preview, nullptr);
    a.MakeFactors(table, false, nullptr);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(preview[p][1], 0u);
        // The smallest green factor belongs to the gain 1.04 and is about 1024 x 1.0025 / 1.04 =
        // 987, so 900 separates a real factor from a blacked-out channel with room to spare.
        EXPECT_GT(table[p][1], 900u);
        EXPECT_EQ(preview[p][0], table[p][0]);
        EXPECT_EQ(preview[p][2], table[p][2]);
    }
    // A stronger exponent over-corrects: the factors move further from 1024.
    a.exponent[2] = 2.0;
    uint32_t strong[4][3];
    a.MakeFactors(strong, false, nullptr);
    for (int p = 0; p < 4; ++p)
        EXPECT_GE(std::abs(int(strong[p][2]) - 1024), std::abs(int(table[p][2]) - 1024)) << p;
}

// The ratios belong to positions counted from the corner of the measured section. If the section
// starts at an odd column or row and no longer cuts the image, the columns or rows of the table
// have to change places; if it is still in force, both count from the same corner and nothing
// moves.
TEST(BayerArtefacts, SectionParityMovesThePositions)
{
    struct Case {
        uint32_t measuredX, measuredY;  // section at the measurement
        bool sectionInForce;            // the same section still cuts the image
        int swapX, swapY;
    };
    const Case cases[] = {
        {0, 0, false, 0, 0}, {1, 0, false, 1, 0}, {0, 3, false, 0, 1},
        {5, 7, false, 1, 1}, {5, 7, true, 0, 0},  {4, 2, false, 0, 0},
    };
    ArtefaktParams plain;
    EstimateBayerArtefacts(plain, *PlantedDisplay(), nullptr);
    uint32_t base[4][3];
    plain.MakeFactors(base, false, nullptr);
    for (const Case& c : cases) {
        SubFieldRange s[2];
        s[0].start = c.measuredX;
        s[0].count = 20;
        s[1].start = c.measuredY;
        s[1].count = 20;
        // Each case reuses the one measurement and changes only its origin, so the table must hold
        // the numbers of base in another order.
        ArtefaktParams a = plain;
        a.originX = uint8_t(c.measuredX);
        a.originY = uint8_t(c.measuredY);
        uint32_t table[4][3];
        a.MakeFactors(table, false, c.sectionInForce ? s : nullptr);
        for (int p = 0; p < 4; ++p) {
            // Flips the column bit, the row bit or both. With both swapped, position 2 (even x,
            // odd y) takes the factors of position 1 (odd x, even y).
            const int from = ((p & 1) ^ c.swapX) + 2 * (((p >> 1) & 1) ^ c.swapY);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(table[p][k], base[from][k]) << c.measuredX << ", " << c.measuredY << " position " << p;
        }
    }
    // The measurement keeps the low bytes of the section's start.
    SubFieldRange s[2];
    // 0x103 is cut to 3. The parity survives, since it sits in the lowest bit, and parity is what
    // decides the swap.
    s[0].start = 0x103;
    s[1].start = 6;
    ArtefaktParams a;
    EstimateBayerArtefacts(a, *PlantedDisplay(), s);
    EXPECT_EQ(a.originX, 3);
    EXPECT_EQ(a.originY, 6);
    EXPECT_EQ(a.flags, 15);
}

TEST(BayerArtefacts, ThreadCountChangesNoBit)
{
    // Levels that vary from cell to cell, so that the order of the sums
    // would show.
    const auto display = Display(301, 203, [](int x, int y, uint8_t* c) {
        // The values run from 20 to 249, all above the dark limit, so no pair drops out of the
        // sums.
        for (int k = 0; k < 3; ++k)
            c[k] = uint8_t(20 + (x * 7 + y * 13 + k * 31) % 230);
    });
    // The thread setting is global to the process, so it is kept here and restored before the
    // checks; later tests then run as they would have without this one.
    const int threads = omp_get_max_threads();
    ArtefaktParams one, many;
    omp_set_num_threads(1);
    EstimateBayerArtefacts(one, *display, nullptr);
    omp_set_num_threads(8);
    EstimateBayerArtefacts(many, *display, nullptr);
    omp_set_num_threads(threads);
    for (int k = 0; k < 3; ++k) {
        // Compared exactly, not nearly: floating-point sums depend on the order of adding, so the
        // estimate must add in an order that does not depend on the number of threads.
        EXPECT_EQ(one.ratioRight[k], many.ratioRight[k]);
        EXPECT_EQ(one.ratioNext[k], many.ratioNext[k]);
        EXPECT_EQ(one.ratioDiag[k], many.ratioDiag[k]);
        EXPECT_EQ(one.weightDiag[k], many.weightDiag[k]);
    }
}

// Products above 65535 stop there: 40000 x 2048 / 1024 = 80000 does not wrap. Fractions are
// dropped, not rounded, as 40000 x 1100 / 1024 = 42968.75 gives 42968.
TEST(BayerArtefacts, ResultsClampAtFullScale)
{
    const uint32_t table[4][3] = {{2048, 1024, 512}, {1100, 1100, 1100}, {0, 1024, 1024}, {1024, 1024, 4096}};
    Arry img = GreyImage(2, 2, 40000);
    ApplyBayerArtefactFactors(img, table);
    EXPECT_EQ(Words(PixelAt(img, 0, 0)), Words(dRGB16Pixel(65535, 40000, 20000)));
    EXPECT_EQ(Words(PixelAt(img, 1, 0)), Words(dRGB16Pixel(42968, 42968, 42968)));
    EXPECT_EQ(Words(PixelAt(img, 0, 1)), Words(dRGB16Pixel(0, 40000, 40000)));
    EXPECT_EQ(Words(PixelAt(img, 1, 1)), Words(dRGB16Pixel(40000, 40000, 65535)));
}

// The exponent grows with the square of the slider position, with 1 at 400: position 200 gives
// (200 / 400)² = 0.25. Each position must survive the way to an exponent and back, or the slider
// would creep when it is set from its own value.
TEST(BayerArtefacts, SliderScale)
{
    struct Case {
        int position;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{400, "1"}, Case{566, "2"}, Case{200, "0.25"}, Case{100, "0.0625"}}) {
        const double e = ArtefaktSliderExponent(c.position);
        EXPECT_EQ(ArtefaktExponentText(e), c.text);
        EXPECT_EQ(ArtefaktSliderPosition(e), c.position);
    }
    EXPECT_EQ(ArtefaktSliderPosition(1.0), 400);
    // 400 x √2 = 565.7 is cut to 565, while position 566 stands for about 2.002 and is merely
    // shown as "2". An exponent of exactly 2 therefore lands one step lower.
    EXPECT_EQ(ArtefaktSliderPosition(2.0), 565);
}

}  // namespace ORV_UNITY_ID
