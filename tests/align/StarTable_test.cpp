/*
 * Checks the star table from detection to use: stars found per colour in a packed RGB image become
 * rows, which can be turned back into a star list or painted into an image. StarImage renders
 * planted stars of known amplitude, and the detection tests compare the rows with them. Columns 0
 * and 1 hold the position; five values each for red, green and blue follow: amplitude, FWHM,
 * eccentricity, angle and deformation. The tests address these by number through At and Set, so a
 * change of the layout touches expectations throughout.
 */
#include "align/StarTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarDetectSettings.h"
#include "align/StarImagePlane.h"
#include "align/StarList.h"
#include "align/StarPlane.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ColourPlaneIter.h"
#include "image/dRGB16Pixel.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kW = 160, kH = 120;

struct TestStar {
    double x, y;
    double amplitude[3]; // red, green, blue (0: not there)
};

// Round Gaussian stars (1/e radius 1.6) on a sky of 200 with seeded noise,
// packed 16-bit RGB.
Arry StarImage(const std::vector<TestStar>& stars, double noiseSigma = 6.0)
{
    // The elements are typed Double but are not numbers to compute with: each one carries a
    // pixel's three 16-bit values, written through dRGB16Pixel.
    Arry image;
    const int32_t extents[2] = {kW, kH};
    image.InitN(ArryElemType::Double, 2, extents);
    // Seeded afresh in each call, so the same stars and noise level give the same pixels in every
    // test.
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (uint32_t x = 0; x < uint32_t(kW); ++x)
        for (uint32_t y = 0; y < uint32_t(kH); ++y) {
            uint16_t c[3];
            for (int k = 0; k < 3; ++k) {
                double v = 200.0 + noiseSigma * noise(rng);
                for (const TestStar& s : stars) {
                    // The profile exp(-d²/1.6²) has a FWHM of 2·1.6·sqrt(ln 2), about 2.66 px.
                    const double d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                    v += s.amplitude[k] * std::exp(-d2 / (1.6 * 1.6));
                }
                // Clamped before the cast, as a value outside 0 to 65535 would wrap in 16 bits.
                c[k] = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
            }
            const uint32_t index[2] = {x, y};
            dRGB16Pixel(c[0], c[1], c[2]).StoreTo(reinterpret_cast<double*>(image.ElemAddress(index, 1)));
        }
    return image;
}

double At(const Arry& table, uint32_t column, uint32_t row)
{
    const uint32_t index[2] = {column, row};
    return *reinterpret_cast<const double*>(table.ElemAddress(index, 1));
}

void Set(Arry& table, uint32_t column, uint32_t row, double v)
{
    const uint32_t index[2] = {column, row};
    *reinterpret_cast<double*>(table.ElemAddress(index, 1)) = v;
}

// Red and green hold four stars and blue three, so the row count tells which colour served as the
// reference.
const std::vector<TestStar> kStars = {
    {30.3, 40.6, {3000, 6000, 2500}},
    {100.7, 25.2, {2000, 5000, 1800}},
    {70.1, 90.4, {2500, 4000, 0}}, // not in blue
    {130.5, 70.8, {1500, 7000, 2000}},
};

// The row whose position is within 1 px of (x, y); -1 when none.
int32_t RowNear(const Arry& table, double x, double y)
{
    // The planted stars stand more than 50 px apart, so a 1 px radius cannot confuse two of them
    // and the first hit is enough.
    for (uint32_t r = 0; r < table.GetDimSize(1); ++r)
        if (std::hypot(At(table, 0, r) - x, At(table, 1, r) - y) < 1.0)
            return int32_t(r);
    return -1;
}

} // namespace

TEST(StarTable, GreenFirstGivesTheRowsOfGreensOwnDetection)
{
    const Arry image = StarImage(kStars);
    FindStarsParams params;
    params.value[0] = 0x8;
    Arry table;
    const int32_t rows = FindStarsInArray(table, image, params, nullptr, 0);
    ASSERT_EQ(rows, 4);
    ASSERT_EQ(table.Rank(), 2);
    EXPECT_EQ(table.GetDimSize(0), uint32_t(kStarTableColumns));
    EXPECT_EQ(table.GetDimSize(1), 4u);

    // Green detected alone, in plane coordinates, with the same fields.
    ColourPlaneIter iter;
    StarPlane plane;
    ASSERT_TRUE(ExtractStarPlane(image, 0, 1, nullptr, iter, plane));
    StarList green;
    green.settings = StarDetectSettings{8, 1, 2.0, 1000000, 2};
    ASSERT_EQ(green.Detect(plane, true), 4);
    // Exact equality is intended: with green as the reference its rows must be the same doubles in
    // the same order as this list's. Green's five values start at column 2 + 5·1 = 7.
    for (int32_t i = 0; i < 4; ++i) {
        const StarRecord& s = green.Star(i);
        EXPECT_EQ(At(table, 0, uint32_t(i)), s.x) << i;
        EXPECT_EQ(At(table, 1, uint32_t(i)), s.y) << i;
        const double five[5] = {s.amplitude, s.fwhm, s.eccentricity, s.angle, s.deformation};
        for (uint32_t k = 0; k < 5; ++k)
            EXPECT_EQ(At(table, 7 + k, uint32_t(i)), five[k]) << i << " " << k;
    }
    for (const TestStar& s : kStars) {
        const int32_t r = RowNear(table, s.x, s.y);
        ASSERT_GE(r, 0) << s.x;
        EXPECT_NEAR(At(table, 7, uint32_t(r)), s.amplitude[1], s.amplitude[1] * 0.05);
        // Red is measured separately from green, so this shows that its value landed in the row of
        // the same star.
        EXPECT_NEAR(At(table, 2, uint32_t(r)), s.amplitude[0], s.amplitude[0] * 0.05);
    }
}

TEST(StarTable, AStarMissingInOneColourTakesTheReferenceWidthAndAScaledAmplitude)
{
    const Arry image = StarImage(kStars);
    for (double factor : {0.0, 0.5, 100.0}) {
        FindStarsParams params;
        params.value[0] = 0x8;
        params.value[7] = factor;
        Arry table;
        ASSERT_EQ(FindStarsInArray(table, image, params, nullptr, 0), 4);
        const uint32_t r = uint32_t(RowNear(table, 70.1, 90.4));
        const double greenAmplitude = At(table, 7, r);
        EXPECT_EQ(At(table, 13, r), At(table, 8, r)) << "blue FWHM is green's";
        // Green's amplitude is about 4000 here. A factor of 0 leaves blue at 0, 0.5 gives about
        // 2000, and 100 would give 400000, which is held at 65535.
        const double expected = factor > 0.0 ? std::min(65535.0, greenAmplitude * factor) : 0.0;
        EXPECT_EQ(At(table, 12, r), expected) << factor;
        // A star every colour saw keeps blue's own values.
        const uint32_t other = uint32_t(RowNear(table, 30.3, 40.6));
        EXPECT_NEAR(At(table, 12, other), 2500.0, 125.0);
    }
}

TEST(StarTable, ColoursOrderAndEmptyResults)
{
    const Arry image = StarImage(kStars);
    FindStarsParams params;
    params.value[0] = 4; // blue only: three stars, other colours untouched
    Arry table;
    ASSERT_EQ(FindStarsInArray(table, image, params, nullptr, 0), 3);
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(At(table, 2, r), 0.0);
        EXPECT_EQ(At(table, 7, r), 0.0);
        EXPECT_GT(At(table, 12, r), 1000.0);
    }
    // The rows are the three stars that shine in blue, each at its place
    // with about its blue amplitude.
    for (const TestStar& s : kStars) {
        const int32_t row = RowNear(table, s.x, s.y);
        if (s.amplitude[2] == 0) {
            EXPECT_LT(row, 0) << s.x;
            continue;
        }
        ASSERT_GE(row, 0) << s.x;
        EXPECT_NEAR(At(table, 12, uint32_t(row)), s.amplitude[2], 0.1 * s.amplitude[2]) << s.x;
    }

    // Blue first: blue is the reference, the star it lacks is not a row.
    params.value[0] = 0x10;
    ASSERT_EQ(FindStarsInArray(table, image, params, nullptr, 0), 3);
    // Red and green both see this star, but a colour that is not the reference adds no rows.
    EXPECT_LT(RowNear(table, 70.1, 90.4), 0);

    // An empty sky: no rows and no table; a one-dimensional image: -1.
    const Arry sky = StarImage({}, 0.0);
    EXPECT_EQ(FindStarsInArray(table, sky, FindStarsParams{}, nullptr, 0), 0);
    // The table held three rows from the call before, so an empty result has to clear it.
    EXPECT_TRUE(table.IsEmpty());
    Arry line;
    line.Init1D(ArryElemType::Double, 10);
    EXPECT_EQ(FindStarsInArray(table, line, FindStarsParams{}, nullptr, 0), -1);

    // The window's detection settings replace the parameters' fields.
    const StarDetectSettings fromWindow{8, 1, 2.0, 2, 2};
    // The image has four stars and only two come back: the fourth field, 2 here against 1000000 in
    // the first test, caps the count.
    EXPECT_EQ(FindStarsInArray(table, image, FindStarsParams{}, &fromWindow, 0), 2);
}

TEST(StarTable, ListFromATableAveragesTheChosenColours)
{
    Arry table;
    const int32_t extents[2] = {kStarTableColumns, 2};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    for (uint32_t r = 0; r < 2; ++r) {
        Set(table, 0, r, 10.0 + r);
        Set(table, 1, r, 20.0 + r);
        // Each cell encodes its place: 100 per colour, 1 per field and 1000 per row. Blue's
        // deformation in row 1 is 300 + 4 + 1000 = 1304, so a value taken from a wrong column
        // shows up in the averages.
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t k = 0; k < 5; ++k)
                Set(table, 2 + 5 * c + k, r, 100.0 * (c + 1) + k + 1000.0 * r);
    }
    struct Case {
        int colours;
        double amplitude; // of row 0
    };
    // The mask has bit 0 for red, bit 1 for green and bit 2 for blue, and 0 means all three. Mask
    // 5 averages red and blue, (100 + 300) / 2 = 200; mask 3 averages red and green, (100 + 200) /
    // 2 = 150.
    for (const Case& c : {Case{0, 200.0}, Case{7, 200.0}, Case{1, 100.0}, Case{2, 200.0}, Case{5, 200.0},
                          Case{3, 150.0}}) {
        StarList list;
        ASSERT_EQ(list.FromTable(table, c.colours), 2) << c.colours;
        EXPECT_DOUBLE_EQ(list.Star(0).amplitude, c.amplitude) << c.colours;
        EXPECT_DOUBLE_EQ(list.Star(0).deformation, c.amplitude + 4.0) << c.colours;
        // The key is the negated amplitude, so ascending keys mean falling brightness. The list
        // still keeps the table's row order: row 1 is the brighter one and stays second.
        EXPECT_DOUBLE_EQ(list.Star(0).sortKey, -c.amplitude);
        EXPECT_DOUBLE_EQ(list.Star(1).amplitude, c.amplitude + 1000.0);
        EXPECT_EQ(list.Star(1).x, 11.0);
        EXPECT_EQ(list.Star(1).y, 21.0);
    }

    StarList list;
    list.settings.maxStars = 77;
    ASSERT_EQ(list.FromTable(table, 0), 2);
    EXPECT_EQ(list.settings.maxStars, 77) << "other fields stay";
    Arry narrow;
    const int32_t sixteen[2] = {16, 2};
    narrow.InitN(ArryElemType::Double, 2, sixteen);
    narrow.FillZero();
    // The list holds two stars at this point; a table one column short must empty it rather than
    // leave the old ones.
    EXPECT_EQ(list.FromTable(narrow, 0), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.HasStars());
}

TEST(StarTable, PaintedDiscsFollowTheProfileAndClipAtWhite)
{
    Arry image;
    const int32_t extents[2] = {24, 20};
    image.InitN(ArryElemType::Double, 2, extents);
    // Green starts at 65000 in column 20 alone, to test the upper limit there, and blue at 7
    // everywhere, to show whether painting disturbs it.
    for (uint32_t x = 0; x < 24; ++x)
        for (uint32_t y = 0; y < 20; ++y) {
            const uint32_t index[2] = {x, y};
            dRGB16Pixel(0, x == 20 ? 65000 : 0, 7).StoreTo(reinterpret_cast<double*>(image.ElemAddress(index, 1)));
        }
    Arry table;
    const int32_t tableExtents[2] = {kStarTableColumns, 2};
    table.InitN(ArryElemType::Double, 2, tableExtents);
    table.FillZero();
    Set(table, 0, 0, 10.0), Set(table, 1, 0, 10.0);
    Set(table, 7, 0, 1000.0), Set(table, 8, 0, 4.0); // green: a = 1000, F = 4
    Set(table, 12, 0, 0.4), Set(table, 13, 0, 4.0);  // blue below 0.5: nothing
    Set(table, 0, 1, 20.0), Set(table, 1, 1, 5.0);
    Set(table, 7, 1, 1000.0), Set(table, 8, 1, 4.0);

    Arr2DIter cursor;
    cursor.Init(&image);
    // A negative size is a fixed diameter in pixels: -6 gives the radius 3.
    const double params[3] = {0, 1.0, -6.0}; // a disc of radius 3 whatever the width
    ASSERT_TRUE(PaintStars(cursor, table, params));
    const auto green = [&](uint32_t x, uint32_t y) {
        const uint32_t index[2] = {x, y};
        return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(image.ElemAddress(index, 1))).Green();
    };
    // 1000·16^(-d²/16), truncated: d² = 0, 1, 2, 5.
    EXPECT_EQ(green(10, 10), 1000);
    // The factor equals 2^(-d²/4), which is one half at d = 2, half the FWHM of 4. At d² = 1 it is
    // 0.8409, so 840.9 becomes 840.
    EXPECT_EQ(green(11, 10), 840);
    EXPECT_EQ(green(9, 11), 707);
    EXPECT_EQ(green(12, 11), 420);
    EXPECT_EQ(green(13, 10), 0) << "d = 3 is outside the disc";
    EXPECT_EQ(green(10, 14), 0);
    // The sum of 66000 does not fit 16 bits and would wrap to 464 without the limit.
    EXPECT_EQ(green(20, 5), 65535) << "65000 + 1000 held at white";
    const uint32_t index[2] = {10, 10};
    const dRGB16Pixel centre = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(image.ElemAddress(index, 1)));
    EXPECT_EQ(centre.Red(), 0);
    // The background's 7 is unchanged, as blue's amplitude of 0.4 is too small to be painted.
    EXPECT_EQ(centre.Blue(), 7);

    // A positive size scales with the width: r = 1, F = 4 gives radius 2.
    Set(table, 7, 1, 0.0);
    // The image is not cleared between the two calls, so the star moves to (4, 4), away from the
    // first disc, which reaches no further than 3 px from (10, 10). Row 1 has its green amplitude
    // set to 0 and adds nothing this time.
    Set(table, 0, 0, 4.0), Set(table, 1, 0, 4.0);
    const double scaled[3] = {2, 1.0, 1.0};
    ASSERT_TRUE(PaintStars(cursor, table, scaled));
    // One pixel off in both directions, d² = 2, gives the same 707 as before: the size sets where
    // the disc ends, not the shape of the profile.
    EXPECT_EQ(green(5, 5), 707);
    EXPECT_EQ(green(6, 4), 0) << "d = 2 is outside";

    Arry narrow;
    const int32_t sixteen[2] = {16, 1};
    narrow.InitN(ArryElemType::Double, 2, sixteen);
    EXPECT_FALSE(PaintStars(cursor, narrow, params));
}

}  // namespace ORV_UNITY_ID
