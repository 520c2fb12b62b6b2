/*
 * Runs seeded synthetic darks and flats through FrameAccumulator and MasterBuild and compares the
 * results with values worked out separately from the same frames. A dark is prepared before its
 * frames are added, then finished and merged into a MasterFrame; a flat is summed first and
 * finished in place in the accumulator. Flat tests therefore feed a second accumulator with the
 * same frames and leave it unfinished as the reference. Other tests cover the hot-pixel image,
 * merging by weight, and the exact description and parameter texts.
 */
#include "calib/MasterBuild.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/FrameAccumulator.h"
#include "calib/MasterFrame.h"
#include "calib/MasterText.h"
#include "calib/PackedBits.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 48, kH = 32, kFrames = 16;

// The channels are wider than the 16 bits of a stored pixel, so three of them can be added without
// overflow: 3 x 65535 is 196605.
struct Px {
    uint32_t c[3];
};

// Frames as plain values, so the test can sum them its own way.
using Frame = std::vector<Px>;  // x fastest

// Each pixel is packed into one Double element, with its channels cut to 16 bits, so frame values
// must not exceed 65535.
Arry ToArray(const Frame& f)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Px& p = f[size_t(y) * kW + x];
            dRGB16Pixel(uint16_t(p.c[0]), uint16_t(p.c[1]), uint16_t(p.c[2]))
                .StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
        }
    return a;
}

// Returns the packed pixel as raw bits for Field(): fields 0 to 2 are the channels, and field 3
// holds either a frame count or the plain pixel tag.
uint64_t PixelBits(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return LoadBits(it.SetPos(x, y));
}

// Sixteen seeded darks: a level with noise, cosmic-ray hits in single
// frames and (optionally) hot pixels in every frame.
struct DarkSeries {
    // The positions in hot and rays are drawn independently, so they may repeat or coincide. A
    // position listed twice in hot is raised by 3000 twice, which is why the tests compute their
    // expectations from frames and not from these constants.
    std::vector<Frame> frames;
    std::vector<std::pair<int, int>> hot;
    std::vector<std::pair<int, int>> rays;

    DarkSeries(bool withHot, bool mosaic, bool withRays = true)
    {
        // The fixed seed makes the series repeatable, but the standard leaves the algorithms of
        // the distributions to the library, so the exact values can differ between platforms.
        std::mt19937 rng(42);
        std::normal_distribution<double> noise(0.0, 25.0);
        std::uniform_int_distribution<int> px(0, kW - 1), py(0, kH - 1);
        if (withHot)
            for (int i = 0; i < 12; ++i)
                hot.emplace_back(px(rng), py(rng));
        for (int f = 0; f < kFrames; ++f) {
            Frame fr(size_t(kW) * kH);
            // The channels lie around 1000, 1040 and 1080, with a noise of 25.
            for (Px& p : fr)
                for (int c = 0; c < 3; ++c)
                    p.c[c] = uint32_t(std::lround(1000.0 + 40.0 * c + noise(rng)));
            if (mosaic)
                for (Px& p : fr)
                    p.c[1] = p.c[2] = p.c[0];
            for (auto [x, y] : hot)
                for (uint32_t& v : fr[size_t(y) * kW + x].c)
                    v += 3000;
            // Two rays per frame.
            for (int k = 0; k < (withRays ? 2 : 0); ++k) {
                const int x = px(rng), y = py(rng);
                rays.emplace_back(x, y);
                // A ray replaces the value instead of adding to it, so on a hot pixel it still
                // gives 20000.
                for (uint32_t& v : fr[size_t(y) * kW + x].c)
                    v = 20000;
            }
            frames.push_back(std::move(fr));
        }
    }
};

// --- master darks: the per-pixel mean as the limits define it ---

struct DarkCase {
    const char* name;
    bool cutBright;
    double limit;     // the same for R, G, B
    double meanLimit;
    const char* params;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const DarkCase& c, std::ostream* os) { *os << c.name; }

class MasterDarkMean : public testing::TestWithParam<DarkCase> {};

TEST_P(MasterDarkMean, EqualsAcceptedMeanPerPixel)
{
    const DarkCase& c = GetParam();
    const DarkSeries series(false, false);
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    DarkBuildOptions o;
    o.cutBright = c.cutBright;
    o.limit[0] = o.limit[1] = o.limit[2] = c.limit;
    o.meanLimit = c.meanLimit;
    // A filled gap would hold interpolated values, which the reference below does not model.
    o.fillGaps = false;
    build.PrepareDark(o);
    for (const Frame& f : series.frames)
        ASSERT_EQ(acc.AddArray(ToArray(f)), nullptr);
    build.FinishDark(o, nullptr);
    MasterFrame master;
    // With an old weight of 0 the result is the number of frames added, even where single pixels
    // were rejected in some of them.
    EXPECT_EQ(build.Merge(master, 0.0), kFrames);
    EXPECT_EQ(build.params, c.params);

    // Reference: a frame's pixel is left out when every channel exceeds
    // its limit or the channels' sum exceeds three times the mean limit;
    // with limits of 255 or more only the mean test applies.
    const uint32_t lim = uint32_t(std::min(65535.0, c.limit * 256));
    // A mean limit of 8 gives 2048 per channel and 6144 for the sum: the dark level of about 3120
    // passes, while a ray of 3 x 20000 is left out.
    const uint32_t meanTotal = 3 * uint32_t(std::min(65535.0, c.meanLimit * 256));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint64_t sum[3] = {0, 0, 0};
            uint32_t n = 0;
            for (const Frame& f : series.frames) {
                const Px& p = f[size_t(y) * kW + x];
                if (c.cutBright) {
                    const uint32_t s = p.c[0] + p.c[1] + p.c[2];
                    // 65280 is 255 x 256. The limit 255.996 becomes 65534 and so switches the
                    // channel test off, whereas 10 becomes 2560 and keeps it on.
                    const bool all = lim < 65280 && p.c[0] > lim && p.c[1] > lim && p.c[2] > lim;
                    if (all || s > meanTotal)
                        continue;
                }
                for (int k = 0; k < 3; ++k)
                    sum[k] += p.c[k];
                ++n;
            }
            ASSERT_GT(n, 0u);
            const uint64_t bits = PixelBits(master.image, x, y);
            // The mean is cut to a whole number, not rounded. Field 3 has to carry this pixel's
            // own count of accepted frames, so it varies over the image.
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Field(bits, k), sum[k] / n) << x << "," << y << " channel " << k;
            ASSERT_EQ(Field(bits, 3), n);
        }
}

// ChannelLimitsLow puts the limit at 1024, inside the noise around red's 1000. Ordinary pixels are
// then rejected in some frames too, and the counts vary far more than rays alone would make them.
// Limits of 255.996 appear in the text as 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterDarkMean,
    testing::Values(DarkCase{"PlainMean", false, 255.996, 255.996, ""},
                    DarkCase{"ChannelAndMeanLimits", true, 10.0, 8.0, " Limits 10,10,10,8"},
                    DarkCase{"MeanLimitOnly", true, 255.996, 12.0, " Limits 256,256,256,12"},
                    DarkCase{"ChannelLimitsLow", true, 4.0, 255.0, " Limits 4,4,4,255"}),
    [](const testing::TestParamInfo<DarkCase>& i) { return std::string(i.param.name); });

// A Bayer dark: a pixel rejected in nearly every frame is a hot pixel of
// the sensor and is restored; a ray in one frame stays out.
TEST(MasterDark, BayerHotLimitRestoresHotPixels)
{
    const DarkSeries series(true, true);
    FrameAccumulator acc;
    MasterBuild build(acc, 1);
    DarkBuildOptions o;
    o.cutBright = true;
    // This is 2048 in pixel values, between the dark level of about 1000 and the hot pixels at
    // 4000 or more.
    o.limit[0] = o.limit[1] = o.limit[2] = 8.0;
    // Hot pixels are rejected in 16 of 16 frames and so pass 90 percent; a single ray is rejected
    // in 1 of 16, about 6 percent, and does not.
    o.hotLimit = 90.0;
    build.PrepareDark(o);
    // A mosaic has one value per pixel, so PrepareDark() reduces the sums to channel 0. This must
    // be settled before the first frame is added.
    EXPECT_EQ(acc.topChannel, 0);
    EXPECT_EQ(acc.sumLimit, ~1);
    for (const Frame& f : series.frames)
        ASSERT_EQ(acc.AddArray(ToArray(f)), nullptr);
    build.FinishDark(o, nullptr);
    EXPECT_EQ(build.params, " Limits 8,8,8 Hot-Restore-Limit 90%");
    MasterFrame master;
    build.Merge(master, 0.0);
    for (auto [x, y] : series.hot) {
        uint64_t sum = 0;
        for (const Frame& f : series.frames)
            sum += f[size_t(y) * kW + x].c[0];
        // A restored pixel gets back the mean of all 16 frames, including any in which a ray also
        // struck it.
        EXPECT_EQ(Field(PixelBits(master.image, x, y), 0), sum / kFrames) << x << "," << y;
    }
    const std::set<std::pair<int, int>> hot(series.hot.begin(), series.hot.end());
    for (auto [x, y] : series.rays) {
        // A ray on a hot pixel is restored along with it and may well exceed the bound below.
        if (!hot.count({x, y})) {
            // One ray let through would lift the mean by about 19000 / 16 = 1187, to nearly 2200,
            // while the clean level stays close to 1000.
            EXPECT_LT(Field(PixelBits(master.image, x, y), 0), 1200u) << x << "," << y;
        }
    }
}

// --- hot-pixel image ---

TEST(HotPixelImage, ListsEveryPlantedHotPixelAndNoOther)
{
    // Rays are left out because one of them raises a pixel's mean by over 1000, and it could then
    // be marked like a hot pixel.
    const DarkSeries series(true, false, false);
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    for (const Frame& f : series.frames)
        ASSERT_EQ(acc.AddArray(ToArray(f)), nullptr);
    HotPixelBuildOptions o;
    o.threshold = 4.0;
    o.radius = 1;
    o.options = 0x04;
    MasterFrame dark;
    EXPECT_EQ(build.MakeHotPixels(dark.image, o), uint32_t(kFrames));
    const std::set<std::pair<int, int>> hot(series.hot.begin(), series.hot.end());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint64_t bits = PixelBits(dark.image, x, y);
            // A pixel counts as marked when at least one channel is not zero, so unmarked ones
            // must be zero in all three.
            const bool marked = Field(bits, 0) || Field(bits, 1) || Field(bits, 2);
            ASSERT_EQ(marked, hot.count({x, y}) == 1) << x << "," << y;
        }
    MasterSource src;
    src.firstPath = "C:\\Darks\\dark_001.fit";
    DescribeHotPixelMaster(dark, src, o, kFrames);
    // The stack is written as S(16) here, where DescribeMaster() writes Stack(16).
    EXPECT_EQ(dark.description, "HotPixel: Schwelle=4, Median, R=1, dark_001.fit S(16)");
    EXPECT_EQ(dark.path, "C:\\Darks\\dark_001.fit");
}

// --- merging by weight ---

TEST(MasterMerge, CountsAndWeightedValues)
{
    Frame level(size_t(kW) * kH, Px{{2000, 2000, 2000}});
    Frame old(size_t(kW) * kH, Px{{1000, 1100, 1200}});
    struct Case {
        double w;
        int32_t count;
        uint32_t red;  // (5 x 2000 + w x 1000) / (5 + w)
    };
    // Both counts fit (5 + w) x 10 / w, with 10 the count of the old master: w = 10 gives 15, and
    // w = 5 gives 10 x 2 = 20. Red is cut to a whole number: 20000 / 15 becomes 1333.
    for (const Case c : {Case{10.0, 15, 1333}, Case{5.0, 20, 1500}}) {
        FrameAccumulator acc;
        MasterBuild build(acc, -1);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(acc.AddArray(ToArray(level)), nullptr);
        MasterFrame master;
        master.image = ToArray(old);
        master.weight = 10;
        EXPECT_TRUE(build.WeightUsable(c.w));
        EXPECT_EQ(build.Merge(master, c.w), c.count) << c.w;
        EXPECT_EQ(Field(PixelBits(master.image, 3, 4), 0), c.red) << c.w;
        // After merging with an old master, field 3 holds the plain tag and no longer a frame
        // count.
        EXPECT_EQ(Field(PixelBits(master.image, 3, 4), 3), dRGB16Pixel::kTag);
    }
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(acc.AddArray(ToArray(level)), nullptr);
    // The weight is added to the number of frames to form the divisor: 5 - 5 leaves nothing to
    // divide by, while 5 - 4 still leaves 1.
    EXPECT_FALSE(build.WeightUsable(-5.0));
    EXPECT_TRUE(build.WeightUsable(-4.0));
    // A master of another size is replaced; its old count does not scale the new one.
    MasterFrame other;
    Arry small;
    const int32_t ext[2] = {8, 8};
    small.InitN(ArryElemType::Double, 2, ext);
    other.image = std::move(small);
    other.weight = 10;
    EXPECT_EQ(build.Merge(other, 5.0), 5);
    EXPECT_EQ(other.Width(), kW);
}

// --- texts ---

TEST(MasterText, Descriptions)
{
    MasterSource list;
    list.firstPath = "/data/darks/dark-007.cr2";
    MasterSource image;
    image.currentImage = true;
    image.windowDescription = "M31 Einzelbild\r\nISO 800";

    MasterFrame m;
    DescribeMaster(m, list, 0.0, 16, " Limits 10,10,10,8");
    EXPECT_EQ(m.description, "dark-007.cr2, Stack(16) Limits 10,10,10,8");
    EXPECT_EQ(m.path, "/data/darks/dark-007.cr2");
    // A merged master keeps its description up to the first "(".
    DescribeMaster(m, list, 10.0, 26, "");
    // The cut at the first "(" also drops the old count and the limits behind it; only the new
    // count is written.
    EXPECT_EQ(m.description, "dark-007.cr2, Stack, Stack(26)");
    m.description = "Dark (alt), Stack(10)";
    DescribeMaster(m, image, 5.0, 1, " -D");
    // The cut leaves "Dark " with its blank, and the parameter text starts with another, hence two
    // blanks. A count of 1 adds no Stack part.
    EXPECT_EQ(m.description, "Dark  -D");
    // An image taken from a window has no file, so the path of the earlier source must not
    // survive.
    EXPECT_EQ(m.path, "");
    DescribeMaster(m, image, 0.0, 1, "");
    EXPECT_EQ(m.description, "M31 Einzelbild\r\nISO 800");

    HotPixelBuildOptions o;
    o.threshold = 2.5;
    o.radius = 3;
    struct HotCase {
        uint32_t options;
        const char* expected;
    };
    // 0x04 names the median and 0x08 the mean, and the radius appears only with one of them. 0x10
    // alone appends " - Dark"; 0x02 puts the old description in front, joined by " - ", or by " x
    // " when 0x10 is set as well. Only the first line of the window's description is used.
    for (const HotCase c : {HotCase{0x00, "HotPixel: Schwelle=2.5, M31 Einzelbild"},
                            HotCase{0x08, "HotPixel: Schwelle=2.5, Mean, R=3, M31 Einzelbild"},
                            HotCase{0x0C, "HotPixel: Schwelle=2.5, Median+Mean, R=3, M31 Einzelbild"},
                            HotCase{0x14, "HotPixel: Schwelle=2.5, Median, R=3, M31 Einzelbild - Dark"},
                            HotCase{0x06, "Dark - HotPixel: Schwelle=2.5, Median, R=3, M31 Einzelbild"},
                            HotCase{0x16, "Dark x HotPixel: Schwelle=2.5, Median, R=3, M31 Einzelbild"}}) {
        MasterFrame d;
        d.description = "Dark";
        d.path = "old.fit";
        o.options = c.options;
        DescribeHotPixelMaster(d, image, o, 1);
        EXPECT_EQ(d.description, c.expected) << c.options;
        // With 0x02 the old dark stays part of the result, so its path is kept too.
        EXPECT_EQ(d.path, (c.options & 0x02) ? "old.fit" : "") << c.options;
    }
}

TEST(MasterText, RawParameterText)
{
    struct Case {
        uint32_t flags;
        double gain, zero;
        const char* expected;
    };
    // 0x04 removes "white" from the list, and 0x10 together with 0x20 removes "black&saturation";
    // the last case shows that 0x20 with 0x40 does not. A gain of 1 and a zero of 0 are not
    // mentioned.
    for (const Case c : {Case{0x00, 1.0, 0.0, " RAW (auto-black&saturation&white)"},
                         Case{0x34, 1.0, 0.0, " RAW"}, Case{0x34, 2.0, 0.0, " RAW (auto-gain=2)"},
                         Case{0x04, 1.0, -10.0, " RAW (auto-black&saturation, zero=-10)"},
                         Case{0x20 | 0x10, 1.5, 64.0, " RAW (auto-white, gain=1.5, zero=64)"},
                         Case{0x60, 1.0, 0.0, " RAW (auto-black&saturation&white)"}}) {
        std::string s;
        AppendRawText(s, c.flags, c.gain, c.zero);
        EXPECT_EQ(s, c.expected) << c.flags;
    }
    EXPECT_EQ(UnreconstructedText(1), "Achtung: Ein Pixel konnte nicht rekonstruiert werden!");
    EXPECT_EQ(UnreconstructedText(3), "Achtung: 3 Pixel konnten nicht rekonstruiert werden!");
    MasterFrame m;
    m.flags = MasterFrame::kFileBacked | MasterFrame::kConfirmed;
    SetMasterRawMark(m, true);
    // Setting the mark also clears kFileBacked, while kConfirmed is left as it was.
    EXPECT_EQ(m.flags, MasterFrame::kRawMark | MasterFrame::kConfirmed);
    SetMasterRawMark(m, false);
    EXPECT_EQ(m.flags, MasterFrame::kConfirmed);
}

// --- flats ---

Frame FlatFrame(std::mt19937& rng, bool dead)
{
    std::normal_distribution<double> noise(0.0, 100.0);
    Frame f(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The brightness falls off from its peak at (25, 15) to about 0.71 in the corner (0,
            // 31). Blue stays near 14000 there, so the noise cannot push a value below zero before
            // the unsigned conversion.
            const double dx = (x - 25.0) / 30.0, dy = (y - 15.0) / 30.0;
            const double v = 1.0 - 0.3 * (dx * dx + dy * dy);
            Px& p = f[size_t(y) * kW + x];
            p.c[0] = uint32_t(std::lround(30000 * v + noise(rng)));
            p.c[1] = uint32_t(std::lround(40000 * v + noise(rng)));
            p.c[2] = uint32_t(std::lround(20000 * v + noise(rng)));
        }
    if (dead)
        f[size_t(9) * kW + 30] = Px{{0, 0, 0}};
    return f;
}

// Equalised colours, a dead pixel cut and filled, then smoothed; the
// parameter text says what was done.
TEST(MasterFlat, CutEqualiseSmooth)
{
    std::mt19937 rng(5);
    FrameAccumulator acc, ref;
    MasterBuild build(acc, -1);
    for (int f = 0; f < kFrames; ++f) {
        const Arry a = ToArray(FlatFrame(rng, true));
        ASSERT_EQ(acc.AddArray(a), nullptr);
        ASSERT_EQ(ref.AddArray(a), nullptr);
    }
    double means[4];
    // The factors must come from ref, since FinishFlat() changes the cells of acc.
    ref.ChannelMeans(means, -1);
    FlatBuildOptions o;
    o.mean = true;
    o.meanRadius = 1;
    build.FinishFlat(o, nullptr);
    char expected[200];
    // Red and blue are scaled to the level of green, by roughly 40000 / 30000 = 1.333 and 40000 /
    // 20000 = 2. The 1 after "Low-Cut 10:" is the single dead pixel.
    std::snprintf(expected, sizeof expected, ", Low-Cut 10: 1, R * %.4g, B * %.4g Mean r=1", means[1] / means[0],
                  means[1] / means[2]);
    EXPECT_EQ(build.params, expected);
    EXPECT_TRUE(build.messages.empty());
    // From here on the cells hold means and not sums of 16 frames, so the values below are on the
    // scale of one frame.
    EXPECT_TRUE(acc.averaged);
    // The dead pixel now holds about its neighbours' value, and the three
    // channels are alike.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(double(acc.Cell(30, 9)[c]), 40000.0 * (1 - 0.3 * (0.0278 + 0.04)), 400.0) << c;
    EXPECT_NEAR(double(acc.Cell(10, 20)[0]), double(acc.Cell(10, 20)[1]), 200.0);
    EXPECT_NEAR(double(acc.Cell(10, 20)[2]), double(acc.Cell(10, 20)[1]), 200.0);
}

TEST(MasterFlat, MonochromeFromRedAndGreen)
{
    std::mt19937 rng(6);
    FrameAccumulator acc, ref;
    MasterBuild build(acc, -1);
    for (int f = 0; f < 4; ++f) {
        const Arry a = ToArray(FlatFrame(rng, false));
        ASSERT_EQ(acc.AddArray(a), nullptr);
        ASSERT_EQ(ref.AddArray(a), nullptr);
    }
    FlatBuildOptions o;
    o.monoChannels = 2;
    o.channels = 3;
    o.equalise = false;
    o.pixelCut = false;
    build.FinishFlat(o, nullptr);
    EXPECT_EQ(build.params, " Monochrom(RG)");
    EXPECT_EQ(acc.topChannel, 0);
    // Without smoothing the cells remain sums over the four frames, and channel 0 takes the halved
    // sum of red and green.
    EXPECT_EQ(acc.Cell(7, 7)[0], (ref.Cell(7, 7)[0] + ref.Cell(7, 7)[1]) / 2);
}

// A Bayer flat: kept as a mosaic it is left alone and named by its
// pattern; with debayering each pixel gets all three colours.
TEST(MasterFlat, BayerKeptOrDemosaiced)
{
    // Pattern 0: green at (0, 0), blue at (1, 0), red at (0, 1).
    Frame mosaic(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Each colour is constant over the image: 4000 for green, 6000 for red on odd rows and
            // 2000 for blue on even rows.
            const uint32_t v = (x + y) % 2 == 0 ? 4000 : (y % 2 ? 6000 : 2000);
            mosaic[size_t(y) * kW + x] = Px{{v, v, v}};
        }
    for (const bool keep : {true, false}) {
        FrameAccumulator acc;
        // No preparing call is made for a flat, so the test itself limits the sums to one channel
        // before frames are added.
        acc.topChannel = 0;
        MasterBuild build(acc, 0);
        for (int f = 0; f < 4; ++f)
            ASSERT_EQ(acc.AddArray(ToArray(mosaic)), nullptr);
        FlatBuildOptions o;
        o.pattern = 0;
        o.patternIndex = 1;
        o.keepMosaic = keep;
        o.equalise = false;
        o.pixelCut = false;
        o.mean = true;
        o.meanRadius = 2;
        build.FinishFlat(o, nullptr);
        if (keep) {
            // The name follows patternIndex, not pattern. The requested mean is missing from the
            // text because smoothing a mosaic would mix neighbouring colours.
            EXPECT_EQ(build.params, std::string(" ") + BayerPatternName(1));
            // These are still sums: 4 x 4000 for green and 4 x 2000 for blue.
            EXPECT_EQ(acc.Cell(0, 0)[0], 16000u);
            EXPECT_EQ(acc.Cell(1, 0)[0], 8000u);
            EXPECT_FALSE(acc.averaged);
        } else {
            EXPECT_EQ(build.params, " Mean r=2");
            EXPECT_EQ(acc.topChannel, 2);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    // With constant colours, interpolation and mean must reproduce them exactly,
                    // borders included. The values are those of one frame, so the sums were
                    // divided by 4.
                    ASSERT_EQ(acc.Cell(x, y)[0], 6000u) << x << "," << y;
                    ASSERT_EQ(acc.Cell(x, y)[1], 4000u) << x << "," << y;
                    ASSERT_EQ(acc.Cell(x, y)[2], 2000u) << x << "," << y;
                }
        }
    }
}

// The dark is taken off the sums of every frame; a smoothing that cannot
// run is reported and marks the text as faulty; a dark of the wrong size
// is reported and the build goes on.
TEST(MasterFlat, DarkSubtractionAndFailedSmoothing)
{
    std::mt19937 rng(8);
    FrameAccumulator acc, ref;
    MasterBuild build(acc, -1);
    for (int f = 0; f < 4; ++f) {
        const Arry a = ToArray(FlatFrame(rng, false));
        ASSERT_EQ(acc.AddArray(a), nullptr);
        ASSERT_EQ(ref.AddArray(a), nullptr);
    }
    const Arry dark = ToArray(Frame(size_t(kW) * kH, Px{{100, 200, 300}}));
    FlatBuildOptions o;
    o.dark = &dark;
    o.equalise = false;
    o.pixelCut = false;
    // 48 x 32 fits tiles of 15 with margin 1: 13 inner pixels.
    o.order = 14;
    // The 13 inner pixels do not exceed the order 14, so the fit is refused, though the text still
    // names the order and the tile width asked for.
    o.tileWidth = 16;
    build.FinishFlat(o, nullptr);
    EXPECT_EQ(build.params, " -DPoly(14, b=16) - FEHLERHAFT");
    ASSERT_EQ(build.messages.size(), 1u);
    EXPECT_TRUE(build.messages[0].warning);
    EXPECT_EQ(build.messages[0].text, "Die innere Kachelgröße muss die Polynomordnung übertreffen!");
    // Averaged, otherwise unchanged: (sum - 4 x dark) / 4.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(acc.Cell(11, 12)[c], (ref.Cell(11, 12)[c] - 4 * (100 * (c + 1))) / 4) << c;

    FrameAccumulator acc2;
    MasterBuild build2(acc2, -1);
    ASSERT_EQ(acc2.AddArray(ToArray(FlatFrame(rng, false))), nullptr);
    Arry small;
    const int32_t ext[2] = {4, 4};
    small.InitN(ArryElemType::Double, 2, ext);
    FlatBuildOptions o2;
    o2.dark = &small;
    o2.equalise = false;
    o2.pixelCut = false;
    build2.FinishFlat(o2, nullptr);
    EXPECT_EQ(build2.params, " -D");
    ASSERT_EQ(build2.messages.size(), 1u);
    // Unlike the refused fit, a dark of the wrong size is no warning and does not mark the text as
    // faulty.
    EXPECT_FALSE(build2.messages[0].warning);
    EXPECT_EQ(build2.messages[0].text, "Dunkelbildgröße passt nicht!");
}

} // namespace

}  // namespace ORV_UNITY_ID
