/*
 * Checks image mapping by round trip: synthetic stars are drawn at known positions, mapped,
 * detected again and compared with where they should be. The transform comes either from matching
 * two star tables or from a short vector of shift, magnification and angle. Most comparisons go
 * through detected star centres with a tolerance of 0.05 pixel, so they measure geometry and not
 * exact pixel values. The remaining tests cover the size of the result, with and without keeping
 * the frame, and the refusal of unusable input.
 */
#include "stack/ImageMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarTable.h"
#include "align/StarTableMatch.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "base/ArryDoubles.h"
#include "image/dRGB16Pixel.h"

namespace ORV_UNITY_ID {

namespace {

struct Point {
    double x, y;
};

// The halves, 160 and 120, are whole numbers, so integer division gives the exact centre used for
// turning.
constexpr int32_t kW = 320, kH = 240;

// Draws positions until n of them are at least 14 pixels apart, so that star images do not merge
// in detection. The fixed seed makes runs repeatable. The loop ends only when n stars fit, so n
// must stay small for this frame; the 25-pixel border keeps whole stars inside.
std::vector<Point> Field(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> px(25.0, kW - 25.0), py(25.0, kH - 25.0);
    std::vector<Point> stars;
    while (stars.size() < n) {
        const Point p{px(rng), py(rng)};
        bool clear = true;
        for (const Point& s : stars)
            clear = clear && std::hypot(s.x - p.x, s.y - p.y) >= 14.0;
        if (clear)
            stars.push_back(p);
    }
    return stars;
}

// Turns the point about the frame's centre first and shifts it afterwards; the other order would
// turn the shift too.
Point Moved(const Point& p, double dx, double dy, double angle)
{
    const double u = p.x - kW / 2, v = p.y - kH / 2;
    return {kW / 2 + std::cos(angle) * u - std::sin(angle) * v + dx,
            kH / 2 + std::sin(angle) * u + std::cos(angle) * v + dy};
}

// Round Gaussian stars (1/e radius 1.8, peak 20000) on a sky of 300, grey
// in all three channels of packed 16-bit pixels.
Arry Render(const std::vector<Point>& stars)
{
    Arry image;
    const int32_t extents[2] = {kW, kH};
    // Double serves only as an 8-byte container here: each element holds one packed 16-bit pixel,
    // not a floating-point value.
    image.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < uint32_t(kW); ++x)
        for (uint32_t y = 0; y < uint32_t(kH); ++y) {
            double v = 300.0;
            for (const Point& s : stars) {
                const double d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                // Beyond 10 pixels a star adds less than a millionth of a count, so skipping it
                // saves time without changing the rounded pixel.
                if (d2 < 100.0)
                    v += 20000.0 * std::exp(-d2 / (1.8 * 1.8));
            }
            // Clamped before the conversion, since a value above 65535 would not fit the 16-bit
            // channel.
            const auto c = static_cast<uint16_t>(std::lround(std::min(v, 65535.0)));
            const uint32_t index[2] = {x, y};
            // The second argument of ElemAddress is the highest dimension index: 1 for this
            // two-dimensional array, 0 for the vectors below.
            dRGB16Pixel(c, c, c).StoreTo(reinterpret_cast<double*>(image.ElemAddress(index, 1)));
        }
    return image;
}

// Returns the centres from columns 0 and 1 of the star table, one row per star. If nothing is
// found the list is empty, which WorstDistance turns into a huge distance, so the calling test
// fails.
std::vector<Point> Detect(const Arry& image)
{
    Arry table;
    FindStarsParams params;
    params.value[0] = 2; // green
    params.value[4] = 5;
    std::vector<Point> found;
    if (FindStarsInArray(table, image, params, nullptr, 0) <= 0)
        return found;
    for (uint32_t r = 0; r < table.GetDimSize(1); ++r) {
        const uint32_t ix[2] = {0, r}, iy[2] = {1, r};
        found.push_back({*reinterpret_cast<const double*>(table.ElemAddress(ix, 1)),
                         *reinterpret_cast<const double*>(table.ElemAddress(iy, 1))});
    }
    return found;
}

// Builds a star table straight from known positions, so that matching is not affected by detection
// errors.
Arry Table(const std::vector<Point>& stars)
{
    Arry table;
    const int32_t extents[2] = {kStarTableColumns, int32_t(stars.size())};
    table.InitN(ArryElemType::Double, 2, extents);
    // Only the first four columns are written below; the rest must not hold leftover memory.
    table.FillZero();
    for (uint32_t r = 0; r < stars.size(); ++r) {
        // The third value falls by one per row, so no two stars tie in it and the rows are in
        // descending order.
        const double row[4] = {stars[r].x, stars[r].y, 20000.0 - r, 2.5};
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t index[2] = {c, r};
            *reinterpret_cast<double*>(table.ElemAddress(index, 1)) = row[c];
        }
    }
    return table;
}

Arry Vector(const std::vector<double>& values)
{
    Arry v;
    const int32_t n = int32_t(values.size());
    v.InitN(ArryElemType::Double, 1, &n);
    for (uint32_t i = 0; i < values.size(); ++i)
        *reinterpret_cast<double*>(v.ElemAddress(&i, 0)) = values[i];
    return v;
}

// The largest distance from each expected star to the nearest found one.
double WorstDistance(const std::vector<Point>& expected, const std::vector<Point>& found)
{
    // Only missing stars count: extra detections are not noticed, and an empty expected list gives
    // 0.
    double worst = 0.0;
    for (const Point& e : expected) {
        double best = 1e9;
        for (const Point& f : found)
            best = std::min(best, std::hypot(f.x - e.x, f.y - e.y));
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

TEST(MapImageArray, MapsTheOtherImageOntoTheMastersStarsThroughTheMatch)
{
    // B is A turned by half a degree about the centre and shifted by (5, -3). The match of the two
    // tables then supplies the transform that lays B's image on A.
    const std::vector<Point> a = Field(30, 21);
    std::vector<Point> b;
    for (const Point& p : a)
        b.push_back(Moved(p, 5.0, -3.0, 0.5 * M_PI / 180.0));
    Arry transform;
    ASSERT_EQ(MatchStarTables(transform, Table(a), Table(b), 0, StarMatchOptions{}), 0);

    const Arry imageB = Render(b);
    Arry mapped;
    ASSERT_EQ(MapImageArray(mapped, imageB, transform, kMapKeepSize), kMapDone);
    ASSERT_EQ(mapped.GetDimSize(0), uint32_t(kW));
    ASSERT_EQ(mapped.GetDimSize(1), uint32_t(kH));
    // Stars near the edge may leave the frame; the inner ones must sit on A's.
    std::vector<Point> inner;
    for (const Point& p : a)
        if (p.x > 30 && p.x < kW - 30 && p.y > 30 && p.y < kH - 30)
            inner.push_back(p);
    // Compared with A's positions although the image was drawn from B's, so the match and the
    // mapping must agree in direction.
    EXPECT_LT(WorstDistance(inner, Detect(mapped)), 0.05);

    // The inverse maps A's image onto B's stars.
    ASSERT_EQ(MapImageArray(mapped, Render(a), transform, kMapKeepSize | kMapInvert), kMapDone);
    std::vector<Point> innerB;
    for (const Point& p : b)
        if (p.x > 30 && p.x < kW - 30 && p.y > 30 && p.y < kH - 30)
            innerB.push_back(p);
    EXPECT_LT(WorstDistance(innerB, Detect(mapped)), 0.05);
}

TEST(MapImageArray, TheShortFormPlacesTheImageAsAListEntry)
{
    // Shift (6, -4), magnification 1, no rotation: the result's pixel q
    // shows the image at q + shift.
    const std::vector<Point> stars = {{100.0, 80.0}, {200.0, 150.0}};
    Arry mapped;
    ASSERT_EQ(MapImageArray(mapped, Render(stars), Vector({6.0, -4.0, 1.0, 0.0}), kMapKeepSize), kMapDone);
    const std::vector<Point> expected = {{94.0, 84.0}, {194.0, 154.0}};
    EXPECT_LT(WorstDistance(expected, Detect(mapped)), 0.05);

    // A quarter turn about the centre (160, 120) under the same rule.
    ASSERT_EQ(MapImageArray(mapped, Render(stars), Vector({0.0, 0.0, 1.0, M_PI / 2}), kMapKeepSize), kMapDone);
    const std::vector<Point> found = Detect(mapped);
    // Both stars are 72.1 and 50 pixels from the centre, so a quarter turn keeps them inside the
    // 320 by 240 frame and neither may be lost.
    ASSERT_EQ(found.size(), 2u);
    // Turned either way, each star keeps its distance from the centre.
    for (const Point& f : found) {
        const double r = std::hypot(f.x - 160.0, f.y - 120.0);
        EXPECT_TRUE(std::fabs(r - std::hypot(60.0, 40.0)) < 0.05 || std::fabs(r - std::hypot(40.0, 30.0)) < 0.05)
            << f.x << " " << f.y;
    }
}

TEST(MapImageArray, GrowsToTheMappedBoundingBoxUnlessTheSizeIsKept)
{
    const Arry image = Render({{160.0, 120.0}});
    struct Case {
        std::vector<double> transform;
        bool grows;
    };
    const Case cases[] = {
        {{0.0, 0.0, 1.0, 0.0}, false},
        {{10.0, -6.0, 1.0, 0.0}, true},
        {{0.0, 0.0, 1.0, 0.3}, true},
        {{0.0, 0.0, 0.5, 0.0}, true}, // magnification 1/2: the frame covers twice the area
    };
    for (const Case& c : cases) {
        Arry kept, grown;
        ASSERT_EQ(MapImageArray(kept, image, Vector(c.transform), kMapKeepSize), kMapDone);
        ASSERT_EQ(kept.GetDimSize(0), uint32_t(kW));
        ASSERT_EQ(kept.GetDimSize(1), uint32_t(kH));
        if (!c.grows) {
            // No shift, turn or scale: every pixel keeps its colours (the
            // fourth word counts the frame that covered it).
            int differ = 0;
            for (uint32_t x = 0; x < uint32_t(kW); ++x)
                for (uint32_t y = 0; y < uint32_t(kH); ++y) {
                    const uint32_t index[2] = {x, y};
                    const auto bits = [&](const Arry& a) {
                        uint64_t b;
                        std::memcpy(&b, a.ElemAddress(index, 1), 8);
                        // Keeps the low 48 bits, the three colour channels, and drops the fourth
                        // word, which the mapping may change.
                        return b & 0xFFFFFFFFFFFFull;
                    };
                    differ += bits(kept) != bits(image);
                }
            EXPECT_EQ(differ, 0);
        }
        ASSERT_EQ(MapImageArray(grown, image, Vector(c.transform), 0), kMapDone);
        if (c.grows) {
            EXPECT_GT(grown.GetDimSize(0), uint32_t(kW)) << c.transform[3];
            EXPECT_GT(grown.GetDimSize(1), uint32_t(kH)) << c.transform[3];
        } else {
            EXPECT_EQ(grown.GetDimSize(0), uint32_t(kW));
        }
        // The centre star stays on the result's centre for a turn about it.
        if (c.transform[0] == 0.0 && c.transform[2] == 1.0) {
            const std::vector<Point> found = Detect(grown);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NEAR(found[0].x, grown.GetDimSize(0) / 2, 0.05);
            EXPECT_NEAR(found[0].y, grown.GetDimSize(1) / 2, 0.05);
        }
    }
    // Shifted by (10, -6), the bounding box takes twice the shift.
    Arry grown;
    ASSERT_EQ(MapImageArray(grown, image, Vector({10.0, -6.0, 1.0, 0.0}), 0), kMapDone);
    // The frame grows on both sides to stay centred: 320 + 2 * 10 = 340 wide and 240 + 2 * 6 = 252
    // high.
    EXPECT_EQ(grown.GetDimSize(0), uint32_t(kW + 20));
    EXPECT_EQ(grown.GetDimSize(1), uint32_t(kH + 12));
    // The kept frame shows the star at (160, 120) - (10, -6); the grown one
    // holds that frame in its middle, 10 and 6 pixels in.
    const std::vector<Point> found = Detect(grown);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].x, 150.0 + 10.0, 0.05);
    EXPECT_NEAR(found[0].y, 126.0 + 6.0, 0.05);
}

TEST(MapImageArray, RefusesWhatCannotBeMapped)
{
    const Arry image = Render({{160.0, 120.0}});
    // A one-element result serves as a marker: if a refused call had resized or replaced it, the
    // element count at the end would differ.
    Arry result = Vector({7.0});
    EXPECT_EQ(MapImageArray(result, Vector({1.0, 2.0}), Vector({0.0, 0.0, 1.0, 0.0}), 0), kMapNoImage);
    // A singular linear part has no inverse.
    std::vector<double> singular(23, 0.0);
    // A single nonzero value leaves the linear part without an inverse, which matters because
    // kMapInvert asks for one.
    singular[0] = 1.0;
    EXPECT_EQ(MapImageArray(result, image, Vector(singular), kMapInvert), kMapRefused);
    EXPECT_EQ(result.GetElemCount(), 1u) << "a refused mapping leaves the result alone";
}

}  // namespace ORV_UNITY_ID
