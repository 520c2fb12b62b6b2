#include "imagedoc/ImageComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AlignTextures.h"
#include "image/FrameQuality.h"
#include "stack/ImageListEntry.h"

namespace ORV_UNITY_ID {

namespace {

using Texture = AlignTexture;

Arry TextureImage(const Texture& tex, int w, int h, double tx = 0, double ty = 0, double theta = 0, double s = 1)
{
    return AlignTextureImage(tex, w, h, tx, ty, theta, s);
}

SubFieldRange Range(uint32_t start, uint32_t count)
{
    return AlignRange(start, count);
}

struct Rig {
    ManualAlignSettings settings;
    ImageComparison cmp{settings};
    Arry master;
    Rig()
    {
        settings.levels[0] = settings.levels[1] = settings.levels[2] = 1;
        settings.options = 0;
    }
    void Frame(const Arry& frame)
    {
        AlignPreview p;
        int32_t ext[2];
        frame.GetExtents(ext);
        BuildPreview(frame, 0, 0, ext[0], ext[1], PreviewMapping(settings.levels, settings.backgrounds, 1.0),
                     BayerPhase{255, 0}, p);
        cmp.SetFrame(std::move(p));
        for (int a = 0; a < cmp.WindowCount(); ++a)
            std::copy(cmp.Window(a).masterStart, cmp.Window(a).masterStart + 2, cmp.Window(a).current);
        for (int a = 0; a < cmp.WindowCount(); ++a)
            for (int k = 0; k < 2; ++k)
                cmp.Window(a).current[k] += cmp.FrameOffset()[k];
    }
};

// Random previews: valid pixels mostly, some invalid.
AlignPreview RandomPreview(int w, int h, std::mt19937& rng, double invalidShare)
{
    AlignPreview p;
    p.Resize(w, h);
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution invalid(invalidShare);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p.At(x, y);
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<uint8_t>(byte(rng));
            q[3] = invalid(rng) ? 0 : AlignPreview::kValid;
        }
    return p;
}

} // namespace

// C and V of every method against the formulas, evaluated here in double
// precision over the pixels the frame holds validly at whole-pixel places,
// with channels switched off for C.
TEST(ImageComparison, SearchAndDisplayValuesFollowTheFormulas)
{
    std::mt19937 rng(11);
    const AlignPreview master = RandomPreview(23, 17, rng, 0.0);
    const AlignPreview frame = RandomPreview(40, 30, rng, 0.15);
    struct Place {
        int x, y;
    };
    const Place places[] = {{0, 0}, {9, 5}, {-6, 4}, {30, 20}};
    const unsigned masks[] = {7u, 2u, 5u};
    for (const Place& pl : places)
        for (unsigned mask : masks)
            for (int method = 0; method <= 4; ++method) {
                double n = 0, ms = 0, mm = 0, ss = 0, ad = 0, sq = 0, prod = 0;
                double vms = 0, vmm = 0, vss = 0, vad = 0, k = 0;
                for (int y = 0; y < master.height; ++y)
                    for (int x = 0; x < master.width; ++x) {
                        const int fx = x + pl.x, fy = y + pl.y;
                        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height)
                            continue;
                        const uint8_t* s = frame.At(fx, fy);
                        if (!(s[3] & 0x80))
                            continue;
                        const uint8_t* m = master.At(x, y);
                        n += 1;
                        double p = 1;
                        for (int c = 0; c < 3; ++c) {
                            const double dm = m[c], ds = s[c];
                            vms += dm * ds, vmm += dm * dm, vss += ds * ds, vad += std::fabs(ds - dm), k += 1;
                            if (!(mask & (1u << c)))
                                continue;
                            ms += dm * ds, mm += dm * dm, ss += ds * ds, ad += std::fabs(ds - dm);
                            sq += (ds - dm) * (ds - dm), p *= std::fabs(ds - dm);
                        }
                        prod += p;
                    }
                double cRef = 1 - ms / std::sqrt((1 + mm) * (1 + ss));
                if (method == 1)
                    cRef = ad / n;
                else if (method == 2)
                    cRef = sq / n;
                else if (method == 3)
                    cRef = prod / n;
                const CompareSums sums = CompareSections(master, frame, pl.x * 256, pl.y * 256, mask);
                EXPECT_NEAR(SearchValue(method, sums), cRef, 1e-9 * std::max(1.0, cRef))
                    << method << " " << pl.x << "," << pl.y << " mask " << mask;

                auto p1 = Dib::Create(master.width, master.height, 24);
                auto p2 = Dib::Create(master.width, master.height, 24);
                const double v = DisplayValue(method, master, frame, pl.x * 256, pl.y * 256, 3.5, p1.get(), p2.get());
                double vRef = method == 0 ? 100 * (1 - vms / std::sqrt((1 + vmm) * (1 + vss)))
                              : method == 3 ? vms / k
                                            : vad / k;
                if (method == 4)
                    vRef = 3.5 / std::max(0.01, FrameQuality(*p1));
                EXPECT_NEAR(v, vRef, 1e-9 * std::max(1.0, vRef)) << "V " << method;
            }
}

// Identical sections: method 1 shows 0, method 0 shows 100 / (1 + Σm²);
// with red and blue switched off only green is compared; a frame outside
// the section gives 0.
TEST(ImageComparison, IdenticalSectionsAndSwitchedOffChannels)
{
    std::mt19937 rng(3);
    const AlignPreview master = RandomPreview(16, 12, rng, 0.0);
    AlignPreview frame;
    frame.Resize(30, 20);
    double mm = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            std::copy(master.At(x, y), master.At(x, y) + 4, frame.At(x + 5, y + 4));
            for (int c = 0; c < 3; ++c)
                mm += double(master.At(x, y)[c]) * master.At(x, y)[c];
        }
    EXPECT_EQ(DisplayValue(1, master, frame, 5 * 256, 4 * 256, 1, nullptr, nullptr), 0.0);
    EXPECT_NEAR(DisplayValue(0, master, frame, 5 * 256, 4 * 256, 1, nullptr, nullptr), 100.0 / (1.0 + mm), 1e-12);

    // Red and blue of the frame scrambled: green alone still matches.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            frame.At(x, y)[0] ^= 0x5A;
            frame.At(x, y)[2] ^= 0xA5;
        }
    for (int method = 1; method <= 3; ++method) {
        EXPECT_EQ(SearchValue(method, CompareSections(master, frame, 5 * 256, 4 * 256, 2u)), 0.0) << method;
        EXPECT_GT(SearchValue(method, CompareSections(master, frame, 5 * 256, 4 * 256, 5u)), 0.0) << method;
    }
    EXPECT_EQ(SearchValue(2, CompareSections(master, frame, 100 * 256, 0, 7u)), 0.0);
    EXPECT_EQ(DisplayValue(2, master, frame, 100 * 256, 0, 1, nullptr, nullptr), 0.0);
}

// The preview mapping: gain and smallest level scale to 8 bits, then the
// background is added and each level applied in 16.16 fixed point.
TEST(ImageComparison, PreviewMappingOfLevelsAndBackgrounds)
{
    const uint16_t levels[3] = {4, 2, 0};
    const int16_t backgrounds[3] = {-10, 20, 0};
    const PreviewMapping map(levels, backgrounds, 1.5);
    EXPECT_EQ(PreviewMapping::SmallestLevel(levels), 2u);
    // e = min(255, p·1.5·2/256); red: (e - 20)·4/2, green (e + 40)·2/2.
    EXPECT_EQ(map.Map(0, 2560), (30 - 20) * 2);
    EXPECT_EQ(map.Map(1, 2560), 30 + 40);
    EXPECT_EQ(map.Map(2, 2560), 0);
    EXPECT_EQ(map.Map(0, 65535), 255);
    EXPECT_EQ(map.Map(0, 100), 0); // negative clips to 0
}

// The pattern search finds a whole-pixel shift; centroid iterations
// reach beyond the search radius; the entry stores the shift.
TEST(ImageComparison, PatternAndCentroidSearchFindWholePixelShifts)
{
    const Texture tex(240, 200);
    struct Case {
        const char* name;
        double tx, ty;
        int count, radius;
        uint16_t options;
    };
    const Case cases[] = {
        {"pattern 3", 3, -2, -1, 3, 0},
        {"centroid then pattern", 7, 5, 4, 1, ManualAlignSettings::kAlwaysCentroid},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.master = TextureImage(tex, 240, 200);
        rig.settings.method = 2;
        rig.settings.resolution = 0;
        rig.settings.searchRadius = static_cast<uint16_t>(c.radius);
        rig.settings.options = c.options;
        const SubFieldRange s1[2] = {Range(70, 100), Range(50, 100)};
        rig.cmp.Setup(rig.master, s1, nullptr, 1.0, BayerPhase{255, 0});
        rig.Frame(TextureImage(tex, 240, 200, c.tx, c.ty));
        ASSERT_TRUE(rig.cmp.MoveBy(0, 0, 0, c.count, false)) << c.name;
        ImageListEntry e;
        rig.cmp.StoreEntry(e);
        EXPECT_EQ(e.X, c.tx * 256) << c.name;
        EXPECT_EQ(e.Y, c.ty * 256) << c.name;
        EXPECT_TRUE(rig.cmp.moved);
        EXPECT_NEAR(rig.cmp.Window(0).value, 0.0, 0.5) << c.name;
        // "&u" goes back to where the search began.
        rig.cmp.SwapPositions(false);
        rig.cmp.StoreEntry(e);
        EXPECT_EQ(e.X, 0.0f) << c.name;
    }
}

// The sub-pixel search finds a quarter pixel within 1/16 pixel, and a frame
// of another size is placed by its centre.
TEST(ImageComparison, SubPixelSearchFindsAQuarterPixel)
{
    const Texture tex(240, 200);
    struct Case {
        double tx, ty;
        int fw, fh;
    };
    const Case cases[] = {{0.25, 0.0, 240, 200}, {-1.25, 0.75, 240, 200}, {2.5, -0.25, 260, 210}};
    for (const Case& c : cases) {
        Rig rig;
        rig.master = TextureImage(tex, 240, 200);
        rig.settings.method = 2;
        rig.settings.resolution = 3;
        rig.settings.searchRadius = 2;
        rig.settings.interpRadius = 2;
        const SubFieldRange s1[2] = {Range(60, 120), Range(40, 120)};
        rig.cmp.Setup(rig.master, s1, nullptr, 1.0, BayerPhase{255, 0});
        // A larger frame holds the same texture about its own centre.
        rig.Frame(TextureImage(tex, c.fw, c.fh, c.tx + (c.fw - 240) / 2.0, c.ty + (c.fh - 200) / 2.0));
        ASSERT_TRUE(rig.cmp.MoveBy(0, 0, 0, -1, false));
        ImageListEntry e;
        rig.cmp.StoreEntry(e);
        EXPECT_NEAR(e.X / 256.0, c.tx, 1.0 / 16) << c.tx;
        EXPECT_NEAR(e.Y / 256.0, c.ty, 1.0 / 16) << c.ty;
        // Positions are multiples of the resolution step (1/8 pixel).
        EXPECT_EQ(static_cast<int>(e.X) % 32, 0);
    }
}

// Two windows in rotation mode give rotation and scale; storing then
// loading the entry gives the same positions to the 1/256 pixel.
TEST(ImageComparison, TwoWindowsMeasureRotationAndScale)
{
    const int w = 420, h = 360;
    const Texture tex(w, h);
    const double theta = 0.5 * M_PI / 180.0, scale = 1.002;
    Rig rig;
    rig.master = TextureImage(tex, w, h);
    rig.settings.method = 2;
    rig.settings.resolution = 3;
    rig.settings.searchRadius = 3;
    rig.settings.interpRadius = 2;
    rig.settings.options = ManualAlignSettings::kRotation;
    const SubFieldRange s1[2] = {Range(20, 90), Range(20, 90)};
    const SubFieldRange s2[2] = {Range(300, 90), Range(240, 90)};
    rig.cmp.Setup(rig.master, s1, s2, 1.0, BayerPhase{255, 0});
    ASSERT_EQ(rig.cmp.WindowCount(), 2);
    rig.Frame(TextureImage(tex, w, h, 1.5, -0.75, theta, 1.0 / scale));
    ASSERT_TRUE(rig.cmp.MoveBy(8, 0, 0, -1, false)); // window 1 alone
    ASSERT_TRUE(rig.cmp.MoveBy(1, 0, 0, -1, false)); // window 2
    ImageListEntry e;
    rig.cmp.StoreEntry(e);
    EXPECT_NEAR(e.Angle * 180.0 / M_PI, 0.5, 0.01);
    EXPECT_NEAR(e.Scaling, scale, 1e-4);
    EXPECT_NEAR(e.X / 256.0, 1.5, 0.1);
    EXPECT_NEAR(e.Y / 256.0, -0.75, 0.1);

    rig.cmp.LoadEntry(e);
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(rig.cmp.Window(a).stored[k], rig.cmp.Window(a).current[k], 1) << a << k;
}

// Scale snap: within 3 % of a whole number the second window is moved so
// that the scale becomes it (1.98 and 1.95 become 2), 1.93 stays.
TEST(ImageComparison, ScaleSnapsToAWholeNumberWithinThreePercent)
{
    const struct {
        double r, expected;
    } cases[] = {{1.98, 2.0}, {1.95, 2.0}, {1.93, 1.93}, {1.02, 1.0}};
    const Texture tex(200, 200);
    for (const auto& c : cases) {
        Rig rig;
        rig.master = TextureImage(tex, 200, 200);
        rig.settings.resolution = 3;
        rig.settings.options = ManualAlignSettings::kRotation | ManualAlignSettings::kSnapScale;
        const SubFieldRange s1[2] = {Range(10, 40), Range(10, 40)};
        const SubFieldRange s2[2] = {Range(150, 40), Range(130, 40)};
        rig.cmp.Setup(rig.master, s1, s2, 1.0, BayerPhase{255, 0});
        rig.Frame(rig.master);
        AlignWindow& w1 = rig.cmp.Window(0);
        AlignWindow& w2 = rig.cmp.Window(1);
        // v = u / r: window 2 shifted by u - u / r.
        for (int k = 0; k < 2; ++k) {
            const double u = double(w1.centreOffset[k]) - w2.centreOffset[k];
            w2.current[k] = w2.masterStart[k] + static_cast<int32_t>(std::lround(u - u / c.r));
        }
        double rot, r;
        rig.cmp.Geometry(rot, r);
        ASSERT_NEAR(r, c.r, 1e-3);
        ASSERT_TRUE(rig.cmp.MoveTo(0, w1.current[0], w1.current[1], 0, false, false));
        rig.cmp.Geometry(rot, r);
        EXPECT_NEAR(r, c.expected, 2e-3) << c.r;
        EXPECT_NEAR(rot, 0.0, 1e-3);
        // A coupled move leaves the scale.
        rig.settings.options &= ~ManualAlignSettings::kSnapScale;
    }
}

// A mosaic master keeps whole 2-pixel steps; a section moved wholly off
// the frame sets its flags, turns the display value to 0 and is not searched.
TEST(ImageComparison, MosaicStepsAndSectionOutsideTheFrame)
{
    const Texture tex(120, 100);
    Rig rig;
    rig.master = TextureImage(tex, 120, 100);
    rig.settings.resolution = 3;
    const SubFieldRange s1[2] = {Range(20, 40), Range(20, 40)};
    rig.cmp.Setup(rig.master, s1, nullptr, 1.0, BayerPhase{0, 0});
    EXPECT_EQ(rig.cmp.PixelSize(), 512);
    EXPECT_EQ(rig.cmp.Step(), 512);
    rig.Frame(rig.master);
    AlignWindow& w = rig.cmp.Window(0);
    for (int32_t target : {5 * 256 + 77, 3 * 256, -7 * 256 - 100, 2 * 256 + 128}) {
        ASSERT_TRUE(rig.cmp.MoveTo(0, w.masterStart[0] + target, w.masterStart[1] - target, 0, false, false));
        EXPECT_EQ((w.current[0] - w.masterStart[0]) % 512, 0) << target;
        EXPECT_EQ((w.current[1] - w.masterStart[1]) % 512, 0) << target;
    }

    const int32_t farX = 200 * 256, farY = -100 * 256;
    ASSERT_TRUE(rig.cmp.MoveTo(0, farX, farY, -1, false, false));
    EXPECT_EQ(w.rangeFlags, 2 | 4);
    EXPECT_EQ(w.value, 0.0);
    EXPECT_EQ(w.current[0], farX);   // not searched: the rounded target
    EXPECT_EQ(w.current[1], farY);
    EXPECT_EQ(rig.cmp.DisplacementText(0), std::to_string(w.masterStart[0] - farX) + " " +
                                               std::to_string(w.masterStart[1] - farY));
}

// Picture drags accumulate: a drag smaller than a step moves nothing and
// is kept; a double click on picture 2 toggles the whole view.
TEST(ImageComparison, PictureDragsAddUpToWholeSteps)
{
    const Texture tex(120, 100);
    Rig rig;
    rig.master = TextureImage(tex, 120, 100);
    rig.settings.resolution = 0;
    const SubFieldRange s1[2] = {Range(20, 40), Range(20, 40)};
    rig.cmp.Setup(rig.master, s1, nullptr, 1.0, BayerPhase{255, 0});
    rig.cmp.Window(0).zoom = 2;
    rig.Frame(rig.master);
    const int32_t start = rig.cmp.Window(0).current[0];
    int32_t acc[2] = {256, 0}; // one screen pixel = half a frame pixel
    rig.cmp.OnPictureMouse(0x10, acc);
    EXPECT_EQ(rig.cmp.Window(0).current[0], start);
    acc[0] += 256;
    rig.cmp.OnPictureMouse(0x10, acc);
    EXPECT_EQ(rig.cmp.Window(0).current[0], start - 256);
    EXPECT_EQ(acc[0], 0);
    rig.cmp.OnPictureMouse(0x22, nullptr);
    EXPECT_TRUE(rig.cmp.Window(0).wholeView);
    rig.cmp.OnPictureMouse(0x22, nullptr);
    EXPECT_FALSE(rig.cmp.Window(0).wholeView);
}

}  // namespace ORV_UNITY_ID
