// The alignment transform of a list entry: similarity form and matcher
// transform in both directions, stored match results and their rating (also
// of detected star fields with the default criteria), and the point, section
// and size queries of resampling and accumulation.
#include "stack/ImageListEntryTrans.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iostream>
#include <random>
#include <string>

#include "align/MatchSettings.h"
#include "align/StarField.h"
#include "align/StarList.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// x and y are shifts in 1/256 pixel and angle is in radians. The rotated point is divided by
// scale, so a scale of 2 halves distances.
struct SimilarityCase {
    const char* name;
    float x, y, angle, scale;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// struct. Failure messages then show the case name in place of the struct's raw bytes.
void PrintTo(const SimilarityCase& c, std::ostream* os) { *os << c.name; }

class EntrySimilarity : public testing::TestWithParam<SimilarityCase> {};

} // namespace

// The fields go into Trans through UpdateTrans and come back through SetFromTrans into a second
// entry, so an error in either direction shows up as a changed field.
TEST_P(EntrySimilarity, UpdateTransAndSetFromTransRoundTrip)
{
    const SimilarityCase& c = GetParam();
    ImageListEntry e;
    e.X = c.x, e.Y = c.y, e.Angle = c.angle, e.Scaling = c.scale;
    e.UpdateTrans();
    ImageListEntry back;
    // Aspect and Preamp are no part of a similarity. Values other than the default 1 show that
    // SetFromTrans leaves them alone.
    back.Aspect = 0.5f;
    back.Preamp = 3.0f;
    SetFromTrans(back, e.Trans);
    EXPECT_FLOAT_EQ(back.X, c.x);
    EXPECT_FLOAT_EQ(back.Y, c.y);
    // Neighbouring floats near 3.1 lie about 2.4e-7 apart, so for the upsideDown case this
    // tolerance accepts only the very same float.
    EXPECT_NEAR(back.Angle, c.angle, 1e-7);
    EXPECT_FLOAT_EQ(back.Scaling, c.scale);
    EXPECT_EQ(back.Aspect, 0.5f);
    EXPECT_EQ(back.Preamp, 3.0f);
    EXPECT_EQ(back.Trans.order, 0); // the entry's own transform untouched
    // The mapped point of the entry agrees with its transform's mapping.
    int32_t px = 256 * 40, py = -256 * 25;
    // MapPoint rewrites both coordinates in place. The start point has a negative y, so the -y sin
    // term of the x formula appears below with a plus. Results are cut toward zero: for shiftOnly,
    // 10240 + 3200.5 gives 13440 and -6400 - 77.25 gives -6477, where rounding down would give
    // -6478.
    MapPoint(e, px, py);
    const double cs = e.CosAngle(), sn = e.SinAngle();
    EXPECT_EQ(px, static_cast<int32_t>(std::trunc((256.0 * 40 * cs + 256.0 * 25 * sn) / c.scale + c.x)));
    EXPECT_EQ(py, static_cast<int32_t>(std::trunc((-256.0 * 25 * cs + 256.0 * 40 * sn) / c.scale + c.y)));
}

// The angle 3.1 is close to half a turn, where the cosine is negative, so the angle can only be
// recovered from sine and cosine together.
INSTANTIATE_TEST_SUITE_P(
    Entry, EntrySimilarity,
    testing::Values(SimilarityCase{"identity", 0.0f, 0.0f, 0.0f, 1.0f},
                    SimilarityCase{"shiftOnly", 3200.5f, -77.25f, 0.0f, 1.0f},
                    SimilarityCase{"rotated", -512.0f, 1024.0f, 0.0175f, 1.0f},
                    SimilarityCase{"scaled", 10.0f, 20.0f, -1.2f, 0.5f},
                    SimilarityCase{"upsideDown", 256.0f, 256.0f, 3.1f, 2.0f}),
    NamedCaseName());

TEST(EntryTrans, StoreTransKeepsADistortionOnlyForALinearResult)
{
    ImageListEntry e;
    e.Trans.order = 4;
    e.Trans.D = 1e-6, e.Trans.P = -2e-9;
    TRANS linear;
    linear.SetRotScale(2.5, -1.0, 0.01, 1.0);
    linear.nr = 33, linear.nm = 35, linear.sx = 0.04, linear.sy = 0.05, linear.id = 40;
    // The linear result brings a new shift, rotation and match statistics, while the order 4 and
    // its coefficient D stay from the entry.
    StoreTrans(e, linear);
    EXPECT_EQ(e.Trans.order, 4);
    EXPECT_EQ(e.Trans.D, 1e-6);
    EXPECT_EQ(e.Trans.A, 2.5);
    EXPECT_EQ(e.Trans.nr, 33);
    EXPECT_EQ(e.Trans.sx, 0.04);
    EXPECT_FLOAT_EQ(e.X, 2.5f * 256);
    EXPECT_FLOAT_EQ(e.Angle, 0.01f);

    // A result of higher order replaces the polynomial as a whole. Its own D is 0, so the 1e-6
    // kept a moment ago must not linger beside the new G.
    TRANS cubic = linear;
    cubic.order = 3;
    cubic.G = 5e-9;
    StoreTrans(e, cubic);
    EXPECT_EQ(e.Trans.order, 3);
    EXPECT_EQ(e.Trans.D, 0.0);
    EXPECT_EQ(e.Trans.G, 5e-9);

    ImageListEntry plain;
    plain.Trans.order = 3;
    plain.Trans.G = 7.0;
    TakeLinearPart(plain, linear);
    EXPECT_EQ(plain.Trans.order, 3); // only the similarity form changes
    // Unlike the order 4 above, an order 3 is not carried over by a linear result, and the entry
    // drops to order 1.
    StoreTrans(plain, linear);
    EXPECT_EQ(plain.Trans.order, 1);
}

namespace {

// In these cases mode 1 may select a good entry but leaves a bad one as it was, while modes 2 and
// 3 deselect a bad one. The result is 0 for not rated, 1 for newly selected, 2 for selected
// already, 3 for deselected, 4 for bad but not selected before and 5 for bad yet left selected.
struct RateCase {
    const char* name;
    int nr, id, nm;
    double sig;
    uint16_t selectBefore;
    int mode;
    int result;
    uint16_t mismatch;
    uint16_t selectAfter;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class EntryRating : public testing::TestWithParam<RateCase> {};

} // namespace

TEST_P(EntryRating, RatesSelectsAndDeselects)
{
    const RateCase& c = GetParam();
    // limit 10; sigma, drift, unmatched share, FWHM - 1, scale deviation.
    const double weights[6] = {10.0, 1.0, 100.0, 10.0, 0.5, 0.0};
    // Ratings are stored times 256. A good case gives 0.5 + 2 = 2.5, stored as 640. With 18 of 20
    // master stars unmatched the share adds 9, which makes 11.5, above the limit 10 and stored as
    // 2944. A sigma of 1e9 exceeds 16 bits and is held at 65535.
    ImageListEntry e;
    e.Trans.order = 1;
    e.Trans.nr = c.nr;
    e.Trans.id = c.id;
    e.Trans.nm = c.nm;
    e.Trans.sig = c.sig;
    e.Trans.sx = 0.0; // a residual, never the star count
    e.FWHM = 3.0;
    e.Drift = 0.01;
    e.Select = c.selectBefore;
    // A start value that no rated case produces: two pairs are too few for a rating, and the field
    // must then still read 1234.
    e.Mismatch = 1234;
    EXPECT_EQ(RateMismatch(e, weights, c.mode), c.result);
    EXPECT_EQ(e.Mismatch, c.mismatch);
    // Deselecting clears bit 0 alone, so 0x5 becomes 0x4. With a master count of 0 the unmatched
    // share is 0 / 0; a 0 is stored and the entry is deselected all the same.
    EXPECT_EQ(e.Select, c.selectAfter);
}

// v = sig + 0.01 * 100 + (id - nm) * 10 / id + (3 - 1) * 0.5 = sig + 2 + share.
INSTANTIATE_TEST_SUITE_P(
    Entry, EntryRating,
    testing::Values(RateCase{"twoPairsUnrated", 2, 10, 10, 0.0, 0, 3, 0, 1234, 0},
                    RateCase{"goodSelected", 20, 20, 20, 0.5, 0, 1, 1, 640, 1},
                    RateCase{"goodAlreadySelected", 20, 20, 20, 0.5, 1, 1, 2, 640, 1},
                    RateCase{"badDeselected", 20, 20, 2, 0.5, 0x5, 2, 3, 2944, 0x4},
                    RateCase{"badWasUnselected", 20, 20, 2, 0.5, 0, 3, 4, 2944, 0},
                    RateCase{"badKeptWithoutDeselect", 20, 20, 2, 0.5, 1, 1, 5, 2944, 1},
                    RateCase{"hugeSaturates", 20, 20, 20, 1e9, 1, 2, 3, 65535, 0},
                    RateCase{"noMasterCountStoresZero", 20, 0, 0, 0.5, 1, 3, 3, 0, 0}),
    NamedCaseName());

TEST(EntryTrans, StoreMatchResultKeepsTheResidualAndRates)
{
    MatchSettings settings;
    settings.result.trans.SetRotScale(4.0, -3.0, 0.02, 1.0);
    settings.result.trans.id = 50; // master stars
    settings.result.trans.nr = 45;
    settings.result.trans.nm = 48;
    settings.result.trans.sig = 0.001;
    settings.result.trans.sx = 0.031;
    settings.result.trans.sy = 0.029;
    // Called after the counts and residuals are filled in, so that the result receives the
    // finished transform.
    settings.result.StoreTrans(settings.result.trans);
    StarList stars;
    stars.sectionCount = 7;
    stars.count = 60;
    stars.meanFwhm = 1.5;
    stars.meanEccentricity = 0.2;
    stars.meanAngle = 0.3;
    stars.meanDeformation = 0.4;
    stars.drift = 0.005;
    ImageListEntry e;
    // The 0x10 is a selection flag that ends up in Select beside the matched and marked bits. The
    // 99 is the Mismatch an entry gets when the result is refused.
    ASSERT_TRUE(StoreMatchResult(stars, e, settings, 0x10, 99));
    EXPECT_EQ(e.Trans.sx, 0.031);
    EXPECT_EQ(e.Trans.sy, 0.029);
    EXPECT_EQ(e.Trans.id, 50);
    EXPECT_FLOAT_EQ(e.X, 4.0f * 256);
    EXPECT_FLOAT_EQ(e.Angle, 0.02f);
    // The star list's own figures land in the entry: sectionCount in Nsub, count in N and
    // meanDeformation in Chi2. The count of 60 must not end up in Trans.sx, which holds a
    // residual.
    EXPECT_EQ(e.Nsub, 7);
    EXPECT_EQ(e.N, 60);
    EXPECT_EQ(e.Chi2, 0.4);
    EXPECT_EQ(e.Drift, 0.005);
    // Default criteria: 0.001 sigma + 100 x 0.005 drift + 10 x 2 / 50
    // unmatched = 0.901, below the limit 10: marked.
    EXPECT_EQ(e.Select, 0x10 | ImageListEntry::kMatched | ImageListEntry::kMarked);
    // 0.901 x 256 is 230.656, and the fraction is cut off rather than rounded.
    EXPECT_EQ(e.Mismatch, 230);

    // Two pairs do not make a usable match, so the call returns false and stores the fallback 99
    // as the rating.
    settings.result.trans.nr = 2;
    ImageListEntry unusable;
    EXPECT_FALSE(StoreMatchResult(stars, unusable, settings, 0, 99));
    EXPECT_EQ(unusable.Mismatch, 99);
}

namespace {

struct FieldRatingCase {
    const char* name;
    double minorWidth; // 0: round stars of 1/e radius 2 px; else 2.4 px along angleDeg
    double angleDeg;
    bool marked;
};

void PrintTo(const FieldRatingCase& c, std::ostream* os) { *os << c.name; }

class DefaultFieldRating : public testing::TestWithParam<FieldRatingCase> {};

} // namespace

// A frame's own stars, rated with the default criteria after a good match
// (295 of 300 master stars paired, sigma 0.0004 px²): round stars, faint and
// bright, keep the frame marked; stars stretched by a drift unmark it.
TEST_P(DefaultFieldRating, RoundStarsAreMarkedDriftedOnesNot)
{
    const FieldRatingCase& c = GetParam();
    // The noise is built from the same 1000 and 5 that the field is given: the root of 1000 + 5
    // squared is about 32.
    const double noise = std::sqrt(1000.0 + 25.0);
    StarField field(1000, 800, 1000.0, 5.0, 77);
    std::uniform_real_distribution<double> phase(-0.5, 0.5), unit(0.0, 1.0);
    // The grid of 20 by 15 stars, 50 pixels apart, keeps the 300 stars clear of each other and of
    // the edges: x runs from about 25 to 975 and y from about 25 to 725.
    for (int gy = 0; gy < 15; ++gy)
        for (int gx = 0; gx < 20; ++gx) {
            // Braces evaluate their items from left to right, so the draws for x, y and peak come
            // in a fixed order. The peak runs from 20 to 100 times the noise, evenly in its
            // logarithm, and the phases put the stars at varying subpixel positions.
            FieldStar s{25.0 + 50.0 * gx + phase(field.Rng()), 25.0 + 50.0 * gy + phase(field.Rng()),
                        noise * 20.0 * std::pow(5.0, unit(field.Rng())), c.minorWidth > 0.0 ? 2.4 : 2.0};
            s.minorWidth = c.minorWidth;
            s.angle = c.angleDeg * M_PI / 180.0;
            field.AddStar(s);
        }
    StarList stars;
    // The rating below rests on averages over the detected stars, so the test stops here if too
    // few of the 300 are found.
    ASSERT_GT(stars.Detect(field.Render(), false), 200);
    MatchSettings settings = GetDefaultMatchSettings();
    settings.result.trans.SetRotScale(12.0, -7.0, 0.01, 1.0);
    settings.result.trans.id = 300;
    settings.result.trans.nm = 295;
    settings.result.trans.nr = 290;
    settings.result.trans.sig = 0.0004;
    settings.result.StoreTrans(settings.result.trans);
    ImageListEntry e;
    ASSERT_TRUE(StoreMatchResult(stars, e, settings, ImageListEntry::kMarked, 0));
    // The stored rating is divided by 256 to print it on the scale of the limit.
    std::cout << "[ rating   ] " << c.name << ": drift " << e.Drift << ", rating " << e.Mismatch / 256.0 << "\n";
    EXPECT_EQ((e.Select & ImageListEntry::kMarked) != 0, c.marked);
    // The bounds of 8 and 50 leave a gap on both sides of the default limit 10, so a rating that
    // only just falls on the right side fails as well.
    if (c.marked)
        EXPECT_LT(e.Mismatch, 8 * 256);
    else
        EXPECT_GT(e.Mismatch, 50 * 256);
}

// The two drifted cases stretch the stars equally but along perpendicular axes, so a drift measure
// that worked along one axis only would fail one of them.
INSTANTIATE_TEST_SUITE_P(Entry, DefaultFieldRating,
                         testing::Values(FieldRatingCase{"Round", 0.0, 0.0, true},
                                         FieldRatingCase{"DriftAlongX", 2.0, 0.0, false},
                                         FieldRatingCase{"DriftAlongY", 2.0, 90.0, false}),
                         NamedCaseName());

TEST(EntryTrans, SectionsPointsAndSubpixelSteps)
{
    ImageListEntry e;
    // 256 units make one pixel, so 512 and -256 below are whole shifts and -255 is not. A higher
    // order or the slightest rotation rules out a plain pixel copy even when the shift is whole.
    EXPECT_TRUE(IsWholePixelShift(e));
    e.X = 512.0f, e.Y = -256.0f;
    EXPECT_TRUE(IsWholePixelShift(e));
    e.Y = -255.0f;
    EXPECT_FALSE(IsWholePixelShift(e));
    e.Y = -256.0f, e.Trans.order = 3;
    EXPECT_FALSE(IsWholePixelShift(e));
    e.Trans.order = 1, e.Angle = 1e-3f;
    EXPECT_FALSE(IsWholePixelShift(e));
    e.Angle = 0.0f, e.X = std::nanf("");
    EXPECT_FALSE(IsWholePixelShift(e)); // no undefined conversion

    ImageListEntry back;
    // Shifts are rounded down to whole pixels: -1/256 becomes -1, where cutting toward zero would
    // give 0, and 700/256 = 2.73 becomes 2, which moves the start 10 to 12.
    back.X = -1.0f, back.Y = 700.0f;
    SubFieldRange section[2] = {{0, 100, 1}, {10, 50, 1}};
    ShiftSection(back, section);
    EXPECT_EQ(section[0].start, 0u); // one pixel back, not below 0
    EXPECT_EQ(section[1].start, 12u);
    section[0].start = 5;
    ShiftSection(back, section);
    EXPECT_EQ(section[0].start, 4u);
    // A reset section has the largest count, meaning the whole frame, and so has no offset from
    // the frame's centre. The section of 200 pixels from 100 is centred at 200 instead of 320:
    // -120 pixels, or -30720 units.
    ResetSection(section);
    EXPECT_EQ(section[1].count, 0xFFFFFFFFu);
    EXPECT_EQ(CenterOffset(section[0], 640), 0);
    EXPECT_EQ(CenterOffset(SubFieldRange{100, 200, 1}, 640), (200 + 200 - 640) * 128);

    // The second argument is the number of fraction bits kept. With 0 the grid is a whole pixel
    // and an exact half, 128, goes to 0. With 3 the grid is 256 / 8 = 32 units, and with 8 it is a
    // single unit.
    EXPECT_EQ(RoundToSubpixel(128, 0), 0);
    EXPECT_EQ(RoundToSubpixel(129, 0), 256);
    EXPECT_EQ(RoundToSubpixel(-129, 0), -256);
    EXPECT_EQ(RoundToSubpixel(33, 3), 32);
    EXPECT_EQ(RoundToSubpixel(33, 8), 33);

    ImageListEntry huge;
    huge.X = 1e30f;
    int32_t px = 0, py = 0;
    // A position beyond the 32-bit range is held at the largest value, since converting such a
    // float directly would be undefined.
    MapPoint(huge, px, py);
    EXPECT_EQ(px, INT_MAX);
}

TEST(EntryTrans, TransformedSizeBoundsTheMappedFrame)
{
    ImageListEntry e;
    // TransformedSize works from Trans and not from X, Angle or Scaling, so UpdateTrans has to
    // follow each change of those fields.
    e.UpdateTrans();
    int32_t size[2] = {100, 80};
    ASSERT_TRUE(TransformedSize(e, size, 2.0));
    EXPECT_EQ(size[0], 100);
    EXPECT_EQ(size[1], 80);

    e.X = 256.0f * 3;
    e.UpdateTrans();
    int32_t shifted[2] = {100, 80};
    ASSERT_TRUE(TransformedSize(e, shifted, 2.0));
    EXPECT_EQ(shifted[0], 100 + 6); // plus margin x |inverse shift|
    EXPECT_EQ(shifted[1], 80);

    // After a quarter turn the inverse shift of 3 pixels points along the other axis, so the
    // margin of 2 x 3 = 6 is added to the height.
    e.Angle = static_cast<float>(M_PI / 2); // the float angle leaves cos a hair above 0
    e.UpdateTrans();
    int32_t turned[2] = {100, 80};
    ASSERT_TRUE(TransformedSize(e, turned, 2.0));
    EXPECT_NEAR(turned[0], 80, 1); // width from the height
    EXPECT_NEAR(turned[1], 100 + 6, 1);

    ImageListEntry unset; // order 0, every coefficient 0: no inverse
    int32_t kept[2] = {100, 80};
    EXPECT_FALSE(TransformedSize(unset, kept, 2.0));
    EXPECT_EQ(kept[0], 100);
}

TEST(EntryTrans, SetFromArrayReadsShortAndTransformVectors)
{
    Arry shortForm;
    shortForm.Init1D(ArryElemType::Double, 4);
    // v points into the array's own storage, so the later change of v[2] is seen by the next
    // SetFromArray.
    double* v = reinterpret_cast<double*>(shortForm.Data());
    v[0] = 12.5, v[1] = -3.0, v[2] = 0.5, v[3] = 0.2; // magnification 0.5: scale 2
    ImageListEntry e;
    ASSERT_TRUE(SetFromArray(e, shortForm, false));
    EXPECT_EQ(e.X, 12.5f * 256);
    EXPECT_EQ(e.Y, -3.0f * 256);
    EXPECT_EQ(e.Scaling, 2.0f);
    EXPECT_EQ(e.Angle, 0.2f);
    EXPECT_EQ(e.Trans.order, 1);
    EXPECT_DOUBLE_EQ(e.Trans.A, 12.5);

    // The inverse maps every point back.
    ImageListEntry inv;
    // The inverse shift is not just the negated one, as it is rotated and scaled too. It is
    // therefore checked by sending points through both transforms; the tolerance allows for fields
    // held as floats.
    ASSERT_TRUE(SetFromArray(inv, shortForm, true));
    EXPECT_EQ(inv.Scaling, 0.5f);
    EXPECT_EQ(inv.Angle, -0.2f);
    for (double x : {-300.0, 0.0, 450.0})
        for (double y : {-200.0, 75.0}) {
            double u = x, w = y;
            TransApply(e.Trans, u, w, 1);
            TransApply(inv.Trans, u, w, 1);
            EXPECT_NEAR(u, x, 1e-3);
            EXPECT_NEAR(w, y, 1e-3);
        }
    v[2] = 0.0;
    // A magnification of 0 has no reciprocal, so the scale falls back to 1 and the call still
    // succeeds.
    ASSERT_TRUE(SetFromArray(e, shortForm, false));
    EXPECT_EQ(e.Scaling, 1.0f);

    // The transform vector keeps its order; with invert only the linear part.
    TRANS t;
    t.SetRotScale(4.0, 5.0, 0.1, 1.0);
    t.order = 3;
    t.G = 1e-9;
    Arry full;
    TransToArray(t, full);
    ImageListEntry fromVector;
    ASSERT_TRUE(SetFromArray(fromVector, full, false));
    EXPECT_EQ(fromVector.Trans.order, 3);
    EXPECT_EQ(fromVector.Trans.G, 1e-9);
    EXPECT_FLOAT_EQ(fromVector.X, 4.0f * 256);
    ASSERT_TRUE(SetFromArray(fromVector, full, true));
    EXPECT_EQ(fromVector.Trans.order, 1);
    EXPECT_NEAR(fromVector.Angle, -0.1f, 1e-7);

    // A singular vector cannot be inverted: the entry stays.
    t.B = t.C = t.J = t.K = 0.0;
    TransToArray(t, full);
    // The copy is taken before the failing call, to show that a refused inversion writes nothing
    // to the entry.
    const ImageListEntry before = fromVector;
    EXPECT_FALSE(SetFromArray(fromVector, full, true));
    EXPECT_EQ(fromVector.X, before.X);
    EXPECT_EQ(fromVector.Trans.order, before.Trans.order);

    Arry plane;
    const int32_t extents[2] = {2, 2};
    // This array holds four doubles just like the short form, but in two dimensions. A wrong shape
    // throws, while a transform without an inverse only returns false.
    plane.InitN(ArryElemType::Double, 2, extents);
    EXPECT_THROW(SetFromArray(fromVector, plane, false), ArryError);
}

}  // namespace ORV_UNITY_ID
