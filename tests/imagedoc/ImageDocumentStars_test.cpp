/*
 * Builds synthetic star fields and checks a document's star operations on them: finding stars,
 * painting a table's stars into the image, matching a table to master stars and mapping the image
 * through that match. A star table travels between the steps, one star per row, its doubles read
 * by column and row. The search is steered by eight numbers, by the alignment settings kept in the
 * document, or by a dialog callback that edits those settings. Matching needs master stars
 * detected beforehand, and mapping needs the result of a match. Finding and mapping are also
 * compared exactly with the direct array functions.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarTable.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/StarFunctions.h"
#include "stack/ImageMapping.h"

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kW = 200, kH = 150;

struct Spot {
    double x, y;
    double amplitude[3];
};

// Gaussian stars (1/e radius 1.7) on a noisy sky of 250, packed 16-bit RGB.
Arry Field(const std::vector<Spot>& spots)
{
    // The fixed seed repeats the same sky in every call, so the expected star counts are stable
    // from run to run.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 5.0);
    return DocImage(kW, kH, [&](int x, int y) {
        uint16_t c[3];
        for (int k = 0; k < 3; ++k) {
            double v = 250.0 + noise(rng);
            for (const Spot& s : spots) {
                const double d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                v += s.amplitude[k] * std::exp(-d2 / (1.7 * 1.7));
            }
            // Clamping comes before the conversion, because a value below 0 or above 65535 would
            // not fit the 16-bit channel.
            c[k] = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
        }
        return dRGB16Pixel(c[0], c[1], c[2]);
    });
}

// The third star has no blue at all, so a search in blue alone must find three of the four.
const std::vector<Spot> kSpots = {
    {40.3, 30.6, {4000, 8000, 3000}}, {120.7, 45.2, {3000, 6000, 2500}},
    {80.1, 100.4, {3500, 5000, 0}},   {160.5, 110.8, {2000, 9000, 2600}},
};

// The column is the first index and the row the second. The element is read as a double without a
// check, so the table must have been made with that type.
double At(const Arry& table, uint32_t column, uint32_t row)
{
    const uint32_t index[2] = {column, row};
    return *reinterpret_cast<const double*>(table.ElemAddress(index, 1));
}

// The questions are declared before the document because members are built in this order and the
// document takes a reference to them. The format is set after the image and tells the document how
// to read the stored doubles.
struct StarsDoc {
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    explicit StarsDoc(Arry image)
    {
        doc.SetLocalImage(std::move(image), false);
        doc.View().ownParams.format = kKindRGB16;
    }
};

// The values are compared for exact equality, since both tables must come from the same
// calculation. A failed ASSERT leaves just this helper, before rows are read that the other table
// may lack; the calling test goes on.
void ExpectSameTable(const Arry& a, const Arry& b)
{
    ASSERT_EQ(a.Rank(), 2);
    ASSERT_EQ(a.GetDimSize(1), b.GetDimSize(1));
    for (uint32_t r = 0; r < a.GetDimSize(1); ++r)
        for (uint32_t c = 0; c < uint32_t(kStarTableColumns); ++c)
            EXPECT_EQ(At(a, c, r), At(b, c, r)) << c << " " << r;
}

}  // namespace

TEST(DocumentFindStars, TheStoredImageGivesTheTableOfTheDetectionItself)
{
    StarsDoc d(Field(kSpots));
    const double params[8] = {0x80 | 0x8, 1000000, 1, 8, 2, 0, 2, 0.5};
    Arry table;
    ASSERT_EQ(d.doc.Stars().FindStars(table, params, nullptr), 4);
    FindStarsParams direct;
    // The direct call gets the same eight numbers and the document's own stored image, so any
    // difference comes from what FindStars does around the detection.
    std::copy(params, params + 8, direct.value);
    Arry expected;
    ASSERT_EQ(FindStarsInArray(expected, d.doc.LocalImage(), direct, nullptr, 0), 4);
    ExpectSameTable(table, expected);
}

TEST(DocumentFindStars, TheAlignmentSettingsSteerTheSearch)
{
    StarsDoc d(Field(kSpots));
    Arry table;
    // 0x40: the settings of the alignment, here at most two stars.
    d.doc.Alignment().matchSettings.detection.maxStars = 2;
    d.doc.Alignment().matchSettings.detection.planeMask = 2;
    // The second number would allow 1000000 stars, yet two are expected: with 0x40 the limit of
    // the alignment settings wins over the one passed in.
    const double fromSettings[8] = {0x80 | 0x40, 1000000, 1, 8, 2, 0, 2, 0};
    EXPECT_EQ(d.doc.Stars().FindStars(table, fromSettings, nullptr), 2);

    // 0x20: the parameters go to the dialog, which may change them; the
    // colours travel in flag bits 8-10.
    const double edit[8] = {0x80 | 0x20 | 0x2, 1000000, 1, 8, 2, 0, 2, 0};
    int shown = 0;
    // The callback runs after the parameters have been written to the alignment settings: the
    // limit of 2 set above has already become 1000000 here. It swaps green for blue and returns
    // true to let the search go on with the changed settings.
    const auto onlyBlue = [&] {
        ++shown;
        EXPECT_EQ(d.doc.Alignment().matchSettings.flags & MatchFlagPlanes, uint32_t(MatchFlagPlaneGreen));
        EXPECT_EQ(d.doc.Alignment().matchSettings.detection.maxStars, 1000000);
        d.doc.Alignment().matchSettings.flags = (d.doc.Alignment().matchSettings.flags & ~MatchFlagPlanes) | MatchFlagPlaneBlue;
        return true;
    };
    ASSERT_EQ(d.doc.Stars().FindStars(table, edit, onlyBlue), 3) << "the star without blue is not found";
    EXPECT_EQ(shown, 1);
    // Column 7 belongs to green and column 12 to blue. The three stars with blue have amplitudes
    // of 2500 to 3000, well above the bound of 1000.
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(At(table, 7, r), 0.0) << "no green searched";
        EXPECT_GT(At(table, 12, r), 1000.0);
    }
    EXPECT_EQ(d.doc.Alignment().matchSettings.flags & MatchFlagPlanes, uint32_t(MatchFlagPlaneBlue)) << "the dialog's choice stays";
}

TEST(DocumentFindStars, ACancelledDialogLeavesTableAndSettings)
{
    StarsDoc d(Field(kSpots));
    Arry table;
    const double first[8] = {0x80, 1000000, 1, 8, 2, 0, 2, 0};
    ASSERT_EQ(d.doc.Stars().FindStars(table, first, nullptr), 4);
    // Kept as a copy, since a reference would follow any change made by the cancelled calls and
    // hide it.
    const MatchSettings before = d.doc.Alignment().matchSettings;
    // The limit of 5 differs from the stored one, so it would show if a cancelled call left its
    // parameters behind.
    const double edit[8] = {0x80 | 0x20, 5, 1, 8, 9, 0, 2, 0};
    EXPECT_EQ(d.doc.Stars().FindStars(table, edit, [] { return false; }), -2);
    // A missing callback counts as a cancelled dialog when 0x20 asks for one.
    EXPECT_EQ(d.doc.Stars().FindStars(table, edit, nullptr), -2);
    EXPECT_EQ(table.GetDimSize(1), 4u) << "the table is untouched";
    EXPECT_EQ(d.doc.Alignment().matchSettings.detection.maxStars, before.detection.maxStars);
    EXPECT_EQ(d.doc.Alignment().matchSettings.flags, before.flags);

    // Without an image the search fails with -1, distinct from the -2 of a cancelled dialog, and
    // the table filled by the other document keeps its rows.
    ScriptedImageQuestions questions;
    ImageDocument empty(questions);
    EXPECT_EQ(empty.Stars().FindStars(table, first, nullptr), -1);
    EXPECT_EQ(table.GetDimSize(1), 4u);
}

TEST(DocumentAddStars, PaintsDiscsOfAFixedRadiusIntoTheSection)
{
    // The image starts at 0, so the pixels read back below are the painted values themselves.
    StarsDoc d(GreyDocImage(40, 30, 0));
    d.doc.View().ownParams.format = kKindRGB16;
    // Stars at (20.5, 10) and (14, 20), red amplitude 1000, FWHM 4.
    Arry table;
    const int32_t extents[2] = {kStarTableColumns, 2};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    // The columns are x, y, red amplitude and FWHM. The remaining ones stay zero from FillZero.
    const double rows[2][4] = {{20.5, 10.0, 1000.0, 4.0}, {14.0, 20.0, 1000.0, 4.0}};
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t index[2] = {c, r};
            *reinterpret_cast<double*>(table.ElemAddress(index, 1)) = rows[r][c];
        }
    // A section from (15, 5) on: the stars keep their place in the image,
    // and nothing is painted outside the section.
    const SubFieldRange section[2] = {{15, 20, 1}, {5, 20, 1}};
    // Set stores the section, and SetActive makes it count. With start 15 and 20 columns it covers
    // x from 15 to 34, which leaves the second star's centre at x = 14 outside while part of its
    // disc lies inside.
    d.doc.Sections().Set(2, section);
    d.doc.Sections().SetActive(2);
    const double params[3] = {1, 1, -6}; // red, factor 1, radius 3 px
    ASSERT_TRUE(d.doc.Stars().AddStars(table, params));
    const Arry& image = d.doc.LocalImage();
    const auto red = [&](int x, int y) { return DocPixel(image, x, y).Red(); };
    // 1000·exp(-ln 16·d²/16), truncated.
    EXPECT_EQ(red(20, 10), 957); // d² = 0.25
    // Pixels 20 and 21 lie 0.5 to either side of the centre at 20.5 and so get the same value. The
    // formula halves the amplitude at d = 2, half the FWHM: exp(-ln 16 · 4 / 16) = 1/2.
    EXPECT_EQ(red(21, 10), 957);
    EXPECT_EQ(red(22, 10), 677); // d² = 2.25
    EXPECT_EQ(red(23, 10), 338); // d² = 6.25, still inside the radius 3
    EXPECT_EQ(red(22, 12), 338);
    EXPECT_EQ(red(24, 10), 0);   // d = 3.5
    EXPECT_EQ(red(20, 13), 0);   // d² = 9.25
    EXPECT_EQ(red(15, 20), 840); // d² = 1
    EXPECT_EQ(red(14, 20), 0) << "left of the section";
    EXPECT_EQ(DocPixel(image, 20, 10).Green(), 0) << "only red asked for";
}

TEST(DocumentMatchStars, MatchesATableToTheCentredMasterStarsAndMapsTheImageBack)
{
    // The master: stars found on A, centred on its image as the alignment
    // keeps them. The window shows B, A turned by 0.4 degrees about the
    // centre and shifted by (4, -2).
    std::vector<Spot> a, b;
    std::mt19937 rng(3);
    // The margin of 20 pixels keeps the stars of B inside the frame: the shift moves them by at
    // most 4 pixels along an axis and the small turn by less than one.
    std::uniform_real_distribution<double> px(20, kW - 20), py(20, kH - 20);
    // A candidate is dropped when it lies within 15 pixels of an accepted star, so that neighbours
    // don't merge in the detection or get confused in the match.
    while (a.size() < 14) {
        const Spot s{px(rng), py(rng), {6000, 6000, 6000}};
        bool clear = true;
        for (const Spot& o : a)
            clear = clear && std::hypot(o.x - s.x, o.y - s.y) > 15;
        if (clear)
            a.push_back(s);
    }
    const double t = 0.4 * M_PI / 180;
    for (const Spot& s : a) {
        const double u = s.x - kW / 2, v = s.y - kH / 2;
        // Turn about the centre (100, 75), then shift. A star at (180, 75) has u = 80, v = 0 and
        // lands near (184.0, 73.56).
        b.push_back({kW / 2 + std::cos(t) * u - std::sin(t) * v + 4, kH / 2 + std::sin(t) * u + std::cos(t) * v - 2,
                     {6000, 6000, 6000}});
    }
    StarsDoc d(Field(b));
    Arry result, table;
    EXPECT_EQ(d.doc.Stars().MatchStarsToMaster(result, table, 0, 1, 5), -1) << "no master stars yet";
    d.doc.Alignment().masterStars.settings.planeMask = 2;
    ASSERT_EQ(d.doc.Alignment().masterStars.DetectInImage(Field(a), 0, nullptr, false), 14);
    // A zero offset would mean that the master stars are not centred, and the match below would
    // then not show that the centring is undone.
    ASSERT_NE(d.doc.Alignment().masterStars.axisX.offset, 0.0f);

    const double find[8] = {0x80 | 2, 1000000, 1, 8, 2, 0, 2, 0};
    ASSERT_EQ(d.doc.Stars().FindStars(table, find, nullptr), 14);
    ASSERT_EQ(d.doc.Stars().MatchStarsToMaster(result, table, 2, 1, 5), 0);
    TRANS trans;
    TransFromArray(trans, result);
    EXPECT_EQ(trans.id, 14);
    // The transformation leads from the master's coordinates to the window's, so applying it to a
    // star of A must give the position computed for B.
    for (const Spot& s : a) {
        double x = s.x, y = s.y;
        TransApply(trans, x, y, 1);
        const double u = s.x - kW / 2, v = s.y - kH / 2;
        EXPECT_NEAR(x, kW / 2 + std::cos(t) * u - std::sin(t) * v + 4, 0.05);
        EXPECT_NEAR(y, kH / 2 + std::sin(t) * u + std::cos(t) * v - 2, 0.05);
    }

    // The id counts the master stars inside its section filter.
    const SubFieldRange left[2] = {{0, kW / 2, 1}, {0, kH, 1}};
    const int32_t inside = d.doc.Alignment().masterStars.SetSectionFilter(left);
    // The filter must keep some stars and drop others; with none or all 14 inside, the id could
    // not tell the filtered count from the full one.
    ASSERT_GT(inside, 0);
    ASSERT_LT(inside, 14);
    ASSERT_EQ(d.doc.Stars().MatchStarsToMaster(result, table, 2, 1, 5), 0);
    TransFromArray(trans, result);
    EXPECT_EQ(trans.id, inside);

    // Mapped through the match, B's stars land on A's.
    Arry mapped, expected;
    // This uses the result of the second, filtered match, which has overwritten the first.
    ASSERT_EQ(d.doc.Stars().MapImage(mapped, result, 0x80, kMapKeepSize), kMapDone);
    ASSERT_EQ(MapImageArray(expected, d.doc.LocalImage(), result, kMapKeepSize), kMapDone);
    ASSERT_EQ(mapped.GetElemCount(), expected.GetElemCount());
    // The counts are compared first because memcmp reads that many 8-byte elements from both
    // arrays.
    EXPECT_EQ(std::memcmp(mapped.FirstElemAddress(), expected.FirstElemAddress(), 8 * mapped.GetElemCount()), 0);
    FindStarsParams params;
    params.value[0] = 2;
    Arry found;
    ASSERT_GE(FindStarsInArray(found, mapped, params, nullptr, 0), 12);
    // The edge of the moved frame and the sky's noise give no stars.
    for (uint32_t r = 0; r < found.GetDimSize(1); ++r) {
        // Detections within 12 pixels of the border or with a weak green value are skipped, since
        // they may come from the frame's edge or the noise.
        const double x = At(found, 0, r), y = At(found, 1, r);
        if (x < 12 || y < 12 || x > kW - 12 || y > kH - 12 || At(found, 7, r) < 1000)
            continue;
        // Looks for the nearest star of A; the start value is larger than any distance within the
        // frame.
        double best = 1e9;
        for (const Spot& s : a)
            best = std::min(best, std::hypot(At(found, 0, r) - s.x, At(found, 1, r) - s.y));
        EXPECT_LT(best, 0.1) << r << " at " << x << ", " << y;
    }

    ScriptedImageQuestions questions;
    ImageDocument empty(questions);
    EXPECT_EQ(empty.Stars().MapImage(mapped, result, 0x80, 0), kMapNoImage);
}

}  // namespace ORV_UNITY_ID
