/*
 * Checks how summed flat frames are smoothed, by a running mean or median and by polynomial
 * surfaces fitted to the whole image, to overlapping tiles or around a centre. Synthetic frames
 * with known illumination, dust and seeded noise go into an accumulator, one smoothing call
 * follows, and the cells are compared with the known illumination, a brute-force calculation or a
 * second accumulator that was only averaged. Because the frames are reproducible, two accumulators
 * filled alike start from equal sums. Further tests cover refusal, abort through the progress
 * window and equal results for different thread counts.
 */
#include "calib/FrameAccumulator.h"

#include "MasterImages.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "image/dRGB16Pixel.h"

#include "base/LSqLinear2DFit.h"
#include "base/Polynomial.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The tile counts and corner positions expected further down follow from this size, so changing it
// means working out those numbers again.
constexpr int kW = 96, kH = 64, kFrames = 16;

// Rounding comes before the cast, and the clamp keeps noisy values below 0 or above 65535 from
// wrapping. The bounds are long because std::clamp needs one type for all its arguments and lround
// returns long.
uint16_t Clamp16(double v) { return uint16_t(std::clamp(std::lround(v), 0L, 65535L)); }

// Illumination of the optics: a radial fall-off around an off-centre point
// (an even polynomial in the distance), per channel level.
double Vignetting(int c, double x, double y)
{
    // The levels leave room for the noise below 65535. At the corner farthest from the centre, (0,
    // 63), q is about 1.65 and the factor about 0.61, so green falls from 40000 to about 24600.
    static const double level[3] = {30000.0, 40000.0, 24000.0};
    // Both axes are divided by half the width, which keeps the fall-off circular on the oblong
    // image.
    const double dx = (x - 52.0) / (kW / 2.0), dy = (y - 30.0) / (kW / 2.0);
    const double q = dx * dx + dy * dy;
    return level[c] * (1.0 - 0.3 * q + 0.04 * q * q);
}

// Centre of a shadow, in pixels.
struct Dust {
    int x, y;
};
const Dust kDust[] = {{20, 20}, {70, 45}, {48, 10}};

double DustFactor(int x, int y)
{
    // A squared distance of up to 4 makes a disc of 13 pixels. That is well under half of a 7 x 7
    // window (49 values), which is what lets a median remove it.
    for (const Dust& d : kDust)
        if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= 4)
            return 0.7;
    return 1.0;
}

// Sixteen seeded flats: vignetting, three dust shadows, sensor noise.
void AddFlats(FrameAccumulator& acc)
{
    for (int f = 0; f < kFrames; ++f) {
        // The seed depends only on the frame index, so each call adds the same sixteen frames.
        // Tests that fill acc and ref separately rely on this.
        std::mt19937 rng(1000 + f);
        // The distribution is created anew for each frame, so no value it may hold back is carried
        // into the next one. Averaging sixteen frames reduces the deviation of 150 to about 37.
        std::normal_distribution<double> noise(0.0, 150.0);
        const Arry frame = MasterImage(kW, kH, [&](int x, int y) {
            const double d = DustFactor(x, y);
            // The three draws are separate statements because the evaluation order of function
            // arguments is unspecified. Drawn inside the constructor call, the channels could swap
            // their noise between compilers.
            const uint16_t r = Clamp16(Vignetting(0, x, y) * d + noise(rng));
            const uint16_t g = Clamp16(Vignetting(1, x, y) * d + noise(rng));
            const uint16_t b = Clamp16(Vignetting(2, x, y) * d + noise(rng));
            return dRGB16Pixel(r, g, b);
        });
        // A failed ASSERT leaves only this helper, not the calling test. It also requires the
        // helper to return void.
        ASSERT_EQ(acc.AddArray(frame), nullptr);
    }
}

// A quadratic in the whole-image coordinates (x from -1 to 1), the same in
// every frame.
double Quadratic(int px, int py)
{
    // Pixel 0 maps to -1 and pixel 95 to 1. The rows use the same scale and run from -2/3 to 2/3,
    // so a step in y is about as long as a step in x.
    const double x = -1.0 + 2.0 * px / (kW - 1);
    const double r = double(kH) / kW;
    const double y = -r + 2.0 * r * py / (kH - 1);
    // The values stay inside 16 bits, so Clamp16 only rounds here. The top right corner (x = 1, y
    // = -2/3), for example, gives 26900.
    return 20000.0 + 3000.0 * x - 2000.0 * y + 1500.0 * x * x - 800.0 * x * y + 1200.0 * y * y;
}

void AddQuadratics(FrameAccumulator& acc)
{
    const Arry frame = MasterImage(kW, kH, [](int x, int y) {
        // Green and blue are cut from the rounded red value, so they miss an exact quadratic by
        // less than 1. The tests that use this frame therefore allow 1 LSB.
        const uint16_t v = Clamp16(Quadratic(x, y));
        return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
    });
    // Adding one frame repeatedly makes the mean equal to that frame exactly, without an averaging
    // error on top of the fit's.
    for (int f = 0; f < kFrames; ++f)
        ASSERT_EQ(acc.AddArray(frame), nullptr);
}

// Copies all four words of each cell, row by row, so that one comparison covers the count or
// weight in word 3 as well as the three channels.
std::vector<uint32_t> Words(const FrameAccumulator& acc)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < int(acc.Height()); ++y)
        for (int x = 0; x < int(acc.Width()); ++x)
            out.insert(out.end(), acc.Cell(x, y), acc.Cell(x, y) + 4);
    return out;
}

// A progress window that the user closes after a number of steps.
class FakeProgress : public ProgressInfo {
public:
    // The default is more steps than any fit here takes, so the window stays open unless a test
    // passes a small number.
    explicit FakeProgress(int closeAfter = 1 << 30) : left_(closeAfter) {}
    // Counts the requests for a window. A test can then tell a fit that was refused before opening
    // one (0) from a fit that ran.
    int EnsureWindow() override { return ++windows; }
    bool IsAborted() override { return left_ <= 0; }
    void SetRange(int lo, int hi) override { low = lo, high = hi; }
    void SetPos(int p) override { pos = p; }
    // Each call uses up one step, whatever the distance d. The abort is reported through IsAborted
    // alone, since the return value stays false.
    bool SetPosRel(int d) override
    {
        pos += d;
        --left_;
        return false;
    }
    // The -1 in low and high shows that no range has been set yet.
    int windows = 0, low = -1, high = -1, pos = 0;

private:
    int left_;
};

// ---- running filters against a brute-force window over the means ----

struct FilterCase {
    // The window side is 2 x radius + 1. For a median, meanCount is the number of middle values
    // averaged, with 1 giving the plain median; the mean cases pass 1 and the reference ignores
    // it.
    const char* name;
    bool median;
    int radius;
    int meanCount;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FlatRunningFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(FlatRunningFilter, EqualsWindowOverTheMeans)
{
    const FilterCase& c = GetParam();
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    // Only ref is averaged by hand. acc still holds sums when Smooth is called, so the test also
    // shows that Smooth forms the means first and sets averaged.
    ref.Average();
    const int n = 2 * c.radius + 1;
    acc.Smooth(-1, n, n, c.median, c.meanCount);
    EXPECT_TRUE(acc.averaged);
    std::vector<uint32_t> win;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                win.clear();
                // Coordinates outside the image are clamped, so border pixels repeat and each
                // window has n x n values even in a corner. The filter has to treat its edges the
                // same way to match.
                for (int j = -c.radius; j <= c.radius; ++j)
                    for (int i = -c.radius; i <= c.radius; ++i)
                        win.push_back(ref.Cell(std::clamp(x + i, 0, kW - 1), std::clamp(y + j, 0, kH - 1))[ch]);
                uint64_t expected = 0;
                if (c.median) {
                    std::sort(win.begin(), win.end());
                    const size_t t = size_t(c.meanCount);
                    // The averaged values lie centred around the median. With 25 values and t = 3
                    // the start is (25 - 3) / 2 = 11, so ranks 11, 12 and 13 are used, and the
                    // median has rank 12.
                    if (t > 1) {
                        for (size_t k = (win.size() - t) / 2; k < (win.size() - t) / 2 + t; ++k)
                            expected += win[k];
                        expected /= t;
                    } else {
                        expected = win[win.size() / 2];
                    }
                } else {
                    for (uint32_t v : win)
                        expected += v;
                    // This division truncates, and the comparison below is exact, so a filter that
                    // rounds to nearest would fail.
                    expected /= win.size();
                }
                ASSERT_EQ(acc.Cell(x, y)[ch], expected) << x << "," << y << " channel " << ch;
            }
            // Word 3 keeps the number of frames although words 0 to 2 now hold means.
            ASSERT_EQ(acc.Cell(x, y)[3], uint32_t(kFrames));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatRunningFilter,
                         testing::Values(FilterCase{"Median5", true, 2, 1}, FilterCase{"Median7", true, 3, 1},
                                         FilterCase{"Median5Mean3", true, 2, 3}, FilterCase{"Mean3", false, 1, 1},
                                         FilterCase{"Mean5", false, 2, 1}),
                         [](const testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

TEST(FlatSmoothing, MedianRemovesDustAndKeepsVignetting)
{
    FrameAccumulator acc;
    AddFlats(acc);
    // At a dust centre 13 of the 49 values are about 30 % too low. They sort to the bottom, and
    // the middle rank 24 falls among the 36 unshaded pixels.
    acc.Smooth(-1, 7, 7, true, 1);
    for (const Dust& d : kDust) {
        const double v = Vignetting(1, d.x, d.y);
        EXPECT_NEAR(acc.Cell(d.x, d.y)[1], v, 0.02 * v) << d.x << "," << d.y;
    }
}

// ---- polynomial surfaces ----

enum class Method { Whole, Tiled, Radial };

// The tile size counts only for Method::Tiled, where 0 means one fit over the whole image.
struct PolyCase {
    const char* name;
    Method method;
    unsigned order;
    unsigned tile;
    double tolerance;  // relative, against the true illumination
};

void PrintTo(const PolyCase& c, std::ostream* os) { *os << c.name; }

// Returns nullptr on success and a message otherwise. Bit n of the mask selects channel n, so -1
// takes all three.
const char* RunPoly(FrameAccumulator& acc, const PolyCase& c, int mask = -1)
{
    FakeProgress progress;
    switch (c.method) {
    case Method::Whole:
        return acc.FitPolynomial(mask, c.order);
    case Method::Tiled:
        return acc.FitPolynomialTiled(mask, c.order, c.tile, progress);
    case Method::Radial:
        return acc.FitRadialPolynomial(mask, int(c.order), progress);
    }
    // Reached only for a value outside the enumeration. The text is not nullptr, so the calling
    // test fails.
    return "?";
}

class FlatPolynomial : public testing::TestWithParam<PolyCase> {};

// The smoothed flat follows the illumination and no longer shows the dust
// (30 % deep in the means); a whole-image fit gives way a little to the
// dust and the noise near the corners.
TEST_P(FlatPolynomial, FollowsIlluminationWithoutDust)
{
    const PolyCase& c = GetParam();
    FrameAccumulator acc;
    AddFlats(acc);
    ASSERT_EQ(RunPoly(acc, c), nullptr);
    double worst = 0.0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const double v = Vignetting(ch, x, y);
                // The error is relative to the true illumination, so one bound serves all three
                // levels. A dust shadow left in place would show up as about 0.3.
                worst = std::max(worst, std::fabs(acc.Cell(x, y)[ch] - v) / v);
            }
    EXPECT_LT(worst, c.tolerance);
}

// The illumination is itself an even polynomial of degree 4 in the distance, so the radial fit can
// represent it and gets the tightest bound. Tile size 0 shares the bound of the whole-image fit
// because it has to do the same.
INSTANTIATE_TEST_SUITE_P(Cases, FlatPolynomial,
                         testing::Values(PolyCase{"WholeOrder4", Method::Whole, 4, 0, 0.03},
                                         PolyCase{"TiledOrder2Tile32", Method::Tiled, 2, 32, 0.025},
                                         PolyCase{"TiledOrder3Tile48", Method::Tiled, 3, 48, 0.015},
                                         PolyCase{"TileZeroIsWhole", Method::Tiled, 4, 0, 0.03},
                                         PolyCase{"RadialOrder4", Method::Radial, 4, 0, 0.01}),
                         [](const testing::TestParamInfo<PolyCase>& i) { return std::string(i.param.name); });

// The tolerance field is 0 in these cases because the test applies a fixed bound of 1. No radial
// case is listed, since the surface has an xy term and is not symmetric around a point.
class QuadraticSurface : public testing::TestWithParam<PolyCase> {};

// A surface the polynomial can represent comes back within 1 LSB.
TEST_P(QuadraticSurface, ReproducedWithinOneLsb)
{
    const PolyCase& c = GetParam();
    FrameAccumulator acc;
    AddQuadratics(acc);
    ASSERT_EQ(RunPoly(acc, c), nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The expected values repeat the rounding and the integer divisions of AddQuadratics,
            // so they are the means that went into the fit.
            const int v = Clamp16(Quadratic(x, y));
            ASSERT_NEAR(double(acc.Cell(x, y)[0]), v, 1.0) << x << "," << y;
            ASSERT_NEAR(double(acc.Cell(x, y)[1]), v / 2, 1.0) << x << "," << y;
            ASSERT_NEAR(double(acc.Cell(x, y)[2]), v / 3, 1.0) << x << "," << y;
        }
}

// The sizes cover tiles smaller than the image, a tile as high as the image and one larger than it
// in both directions.
INSTANTIATE_TEST_SUITE_P(Cases, QuadraticSurface,
                         testing::Values(PolyCase{"Whole", Method::Whole, 2, 0, 0},
                                         PolyCase{"Tile24", Method::Tiled, 2, 24, 0},
                                         PolyCase{"Tile64", Method::Tiled, 2, 64, 0},
                                         PolyCase{"TileLargerThanImage", Method::Tiled, 2, 500, 0}),
                         [](const testing::TestParamInfo<PolyCase>& i) { return std::string(i.param.name); });

TEST(FlatSmoothing, RadialSurfaceReproducedWithinOneLsb)
{
    // Radial in the fit coordinates, around an off-centre point.
    const auto surface = [](int px, int py) {
        // These are the coordinates of Quadratic, shifted so that the centre lies near pixel (38,
        // 36). The fit has to find that point itself. Values fall from 36000 there to about 17750
        // in the farthest corner.
        const double r = double(kH) / kW;
        const double dx = -1.0 + 2.0 * px / (kW - 1) + 0.2;
        const double dy = -r + 2.0 * r * py / (kH - 1) - 0.1;
        return Clamp16(36000.0 - 9000.0 * (dx * dx + dy * dy));
    };
    const Arry frame = MasterImage(kW, kH, [&](int x, int y) {
        const uint16_t v = surface(x, y);
        return dRGB16Pixel(v, v, v);
    });
    FrameAccumulator acc;
    for (int f = 0; f < 4; ++f)
        ASSERT_EQ(acc.AddArray(frame), nullptr);
    FakeProgress progress;
    // Mask 1 fits red alone, so only channel 0 is compared below.
    ASSERT_EQ(acc.FitRadialPolynomial(1, 2, progress), nullptr);
    EXPECT_GT(progress.windows, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_NEAR(double(acc.Cell(x, y)[0]), double(surface(x, y)), 1.0) << x << "," << y;
}

// Tile 16 has margin 2: its inner 12 pixels do not exceed order 12, so the
// fit is refused and the means stay; order 11 runs.
TEST(FlatSmoothing, InnerTileMustExceedOrder)
{
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    ref.Average();
    FakeProgress progress;
    EXPECT_STREQ(acc.FitPolynomialTiled(-1, 12, 16, progress),
                 "Die innere Kachelgröße muss die Polynomordnung übertreffen!");
    // ref has been averaged, so equality here means that the refused call had already turned the
    // sums into means. The second fit starts from them.
    EXPECT_EQ(Words(acc), Words(ref));
    EXPECT_EQ(progress.windows, 0);
    EXPECT_EQ(acc.FitPolynomialTiled(-1, 11, 16, progress), nullptr);
    // 96 = 9 tiles of 16 (advance 10), 64 = 6 tiles of 16 (advance 10), three channels.
    EXPECT_EQ(progress.FormatText(), "%d von 162 Polynomen berechnet");
    // Nine tiles cover the width exactly, 8 x 10 + 16 = 96. Five would reach only 4 x 10 + 16 = 56
    // of the 64 rows, hence six. 9 x 6 x 3 = 162.
    EXPECT_EQ(progress.high, 162);
    EXPECT_EQ(progress.pos, 162);
}

// Closing the progress window ends the fit at once with an empty text; the
// channel in work keeps its means.
TEST(FlatSmoothing, ClosedProgressEndsWithEmptyText)
{
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    ref.Average();
    // Three steps end inside the first channel, since tiles of 32 need at least 3 x 2 = 6 fits to
    // cover the image once.
    FakeProgress progress(3);
    const char* text = acc.FitPolynomialTiled(-1, 2, 32, progress);
    // The pointer must not be null, because null means success. The empty text marks an abort that
    // needs no message.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(acc.Cell(x, y)[0], ref.Cell(x, y)[0]);
}

// Green only: red and blue stay the plain means; the weights in word 3
// come from the green pass, the corner from its corner tile alone.
TEST(FlatSmoothing, GreenOnlyMaskAndBlendingWeights)
{
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    ref.Average();
    FakeProgress progress;
    ASSERT_EQ(acc.FitPolynomialTiled(2, 2, 32, progress), nullptr);
    // The range has to count only the selected channel. If it counted all three, the position
    // would stop short of the end.
    EXPECT_EQ(progress.high, int(progress.pos));
    bool greenChanged = false;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(acc.Cell(x, y)[0], ref.Cell(x, y)[0]);
            ASSERT_EQ(acc.Cell(x, y)[2], ref.Cell(x, y)[2]);
            // These tiles overlap enough that each pixel receives weight from at least one of
            // them, unlike the tiles of 4 in the next test.
            ASSERT_GT(acc.Cell(x, y)[3], 0u) << x << "," << y;
            greenChanged |= acc.Cell(x, y)[1] != ref.Cell(x, y)[1];
        }
    EXPECT_TRUE(greenChanged);
    EXPECT_EQ(acc.Cell(0, 0)[3], 1u);
    EXPECT_EQ(acc.Cell(kW - 1, kH - 1)[3], 1u);
    EXPECT_EQ(acc.Cell(0, kH - 1)[3], 1u);
}

// Tiles of 4 have no margin and do not overlap: the first pixel of an inner
// tile gets no weight from any tile and keeps its mean instead of a
// division by zero.
TEST(FlatSmoothing, PixelsWithoutWeightKeepTheirMean)
{
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    ref.Average();
    FakeProgress progress;
    ASSERT_EQ(acc.FitPolynomialTiled(-1, 0, 4, progress), nullptr);
    // Column 4 is the first column of the second tile, and word 3 shows its zero weight.
    EXPECT_EQ(acc.Cell(4, 1)[3], 0u);
    EXPECT_EQ(acc.Cell(4, 1)[1], ref.Cell(4, 1)[1]);
    // Order 0: a weighted tile pixel holds its tile's mean.
    uint64_t sum = 0;
    // Sums the means of the tile covering columns and rows 4 to 7. Pixel (6, 6) lies inside it,
    // away from the first row and column, so it does receive a weight.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            sum += ref.Cell(x, y)[1];
    EXPECT_NEAR(double(acc.Cell(6, 6)[1]), double(sum) / 16.0, 1.0);
}

// The whole-image surface equals, within 1 LSB, the one of the plain
// point-by-point least squares over the averaged flat.
TEST(FlatSmoothing, WholeSurfaceMatchesPointByPointFit)
{
    FrameAccumulator acc, ref;
    AddFlats(acc);
    AddFlats(ref);
    ref.Average();
    ASSERT_EQ(acc.FitPolynomial(-1, 4), nullptr);
    // The reference must use the same coordinates as Quadratic: x from -1 to 1, and y scaled by
    // the aspect ratio.
    std::vector<double> xs(kW), ys(kH);
    for (int x = 0; x < kW; ++x)
        xs[x] = -1.0 + 2.0 * x / (kW - 1);
    const double r = double(kH) / kW;
    for (int y = 0; y < kH; ++y)
        ys[y] = -r + 2.0 * r * y / (kH - 1);
    Arry xa, ya, za;
    xa.Init1D(ArryElemType::Double, kW);
    ya.Init1D(ArryElemType::Double, kH);
    std::memcpy(xa.Data(), xs.data(), sizeof(double) * kW);
    std::memcpy(ya.Data(), ys.data(), sizeof(double) * kH);
    const int32_t ext[2] = {kW, kH};
    za.InitN(ArryElemType::Double, 2, ext);
    for (int ch = 0; ch < 3; ++ch) {
        Arr2DIter it;
        it.Init(&za);
        // za is shared by the channels. Each pass overwrites all its elements, so nothing of the
        // previous channel enters the next fit.
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) {
                const double v = ref.Cell(x, y)[ch];
                std::memcpy(it.SetPos(x, y), &v, sizeof v);
            }
        // A polynomial of order 4 in two variables has 5 x 6 / 2 = 15 coefficients. The fit writes
        // them into this vector, which therefore has to outlive it.
        std::vector<double> c(15, 0.0);
        LSqLinear2DFit fit(c.data(), 15, nullptr, nullptr);
        fit.SetData(&xa, &ya, &za, nullptr);
        fit.Solve();
        // Cells hold integers, so the reference surface is cut down with floor before it is
        // compared.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_NEAR(double(acc.Cell(x, y)[ch]), std::floor(Poly2DValue(xs[x], ys[y], c.data(), 4, false)),
                            1.0)
                    << x << "," << y << " channel " << ch;
    }
}

// ---- the same result on one core and on seven ----

struct ThreadCase {
    // There is no tolerance here, since the two runs are compared with each other and not with the
    // true illumination.
    const char* name;
    Method method;
    unsigned order;
    unsigned tile;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class FlatSmoothingThreads : public testing::TestWithParam<ThreadCase> {};

// A 640 x 420 noisy vignetted flat, large enough for rows, tiles and bands
// to spread over the threads.
Arry LargeFlat()
{
    // Each test builds this frame once and adds the same object to both accumulators, so the order
    // in which the channels draw their noise does not matter.
    std::mt19937 rng(17);
    std::normal_distribution<double> noise(0.0, 300.0);
    return MasterImage(640, 420, [&](int x, int y) {
        const double dx = (x - 350.0) / 320.0, dy = (y - 190.0) / 320.0;
        const double v = 36000.0 * (1.0 - 0.3 * (dx * dx + dy * dy));
        return dRGB16Pixel(Clamp16(v + noise(rng)), Clamp16(0.8 * v + noise(rng)), Clamp16(0.6 * v + noise(rng)));
    });
}

// The flat smoothed on one thread and on seven gives the same words, to the bit.
TEST_P(FlatSmoothingThreads, GiveIdenticalWords)
{
    const ThreadCase& c = GetParam();
    const int w = 640, h = 420;
    const Arry frame = LargeFlat();
    const int saved = omp_get_max_threads();
    FrameAccumulator one, seven;
    for (FrameAccumulator* acc : {&one, &seven}) {
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(acc->AddArray(frame), nullptr);
        // Set after the frames are added, so that the smoothing is what runs on 1 or 7 threads.
        omp_set_num_threads(acc == &one ? 1 : 7);
        FakeProgress progress;
        switch (c.method) {
        case Method::Whole:
            ASSERT_EQ(acc->FitPolynomial(-1, c.order), nullptr);
            break;
        case Method::Tiled:
            ASSERT_EQ(acc->FitPolynomialTiled(-1, c.order, c.tile, progress), nullptr);
            break;
        case Method::Radial:
            ASSERT_EQ(acc->FitRadialPolynomial(-1, int(c.order), progress), nullptr);
            break;
        }
    }
    // The thread count outlives the test, so it is put back for those that follow.
    omp_set_num_threads(saved);
    // Compares the whole block of cells at once, at four 32-bit words or 16 bytes each. This
    // relies on the rows following one another without padding.
    EXPECT_EQ(0, std::memcmp(one.Cell(0, 0), seven.Cell(0, 0), size_t(w) * h * 16));
    // Two buffers of zeros would be equal as well, so a cell in the middle has to hold something.
    EXPECT_NE(one.Cell(w / 2, h / 2)[1], 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatSmoothingThreads,
                         testing::Values(ThreadCase{"WholeOrder4", Method::Whole, 4, 0},
                                         ThreadCase{"WholeOrder9", Method::Whole, 9, 0},
                                         ThreadCase{"TiledOrder3Tile64", Method::Tiled, 3, 64},
                                         ThreadCase{"TiledOrder2Tile100", Method::Tiled, 2, 100},
                                         ThreadCase{"RadialOrder4", Method::Radial, 4, 0}),
                         [](const testing::TestParamInfo<ThreadCase>& i) { return std::string(i.param.name); });

// The running median (from its window histogram) and mean on one thread
// and on seven.
TEST(FlatSmoothingThreads, RunningFiltersGiveIdenticalWords)
{
    const Arry frame = LargeFlat();
    const int saved = omp_get_max_threads();
    for (const bool median : {true, false}) {
        FrameAccumulator one, seven;
        for (FrameAccumulator* acc : {&one, &seven}) {
            for (int f = 0; f < 3; ++f)
                ASSERT_EQ(acc->AddArray(frame), nullptr);
            omp_set_num_threads(acc == &one ? 1 : 7);
            // Width 11 and height 9 differ, so the two radii cannot be exchanged unnoticed between
            // the accumulators' expected windows and the rows they are spread over.
            acc->Smooth(-1, 11, 9, median, 1);
        }
        omp_set_num_threads(saved);
        EXPECT_EQ(0, std::memcmp(one.Cell(0, 0), seven.Cell(0, 0), size_t(640) * 420 * 16)) << median;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
