/*
 * Tests the dark and flat correction of pixels against hand-worked values and against a reference
 * computed in the test. The usual path builds a factor table from a flat, attaches masters and
 * table to a CorrIter, chooses the mode and then corrects pixels one by one or a mosaic in place.
 * Bit 0 of the mode selects the dark, bit 1 the flat. Calls for single pixels move the master
 * cursors along, so pixels have to be fed in cursor order, whereas the mosaic call walks the image
 * itself. Later tests cover thread counts, small masters and sections.
 */
#include "calib/CorrIter.h"

#include "MasterImages.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cstring>

#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// One grey pixel serves as a whole flat. A table built from Flat1(1000) has 1000 as its smallest
// value, so a flat value of 2000 gets the factor 1000 / 2000 = 0.5.
Arry Flat1(uint16_t v)
{
    return MasterImage(1, 1, [&](int, int) { return dRGB16Pixel(v, v, v); });
}

struct UCase {
    const char* name;
    int mode;
    uint16_t v, d, f; // pixel, dark and flat values (all channels)
    uint16_t flatMin; // smallest flat value: factors flatMin / f
    int32_t offset;
    int32_t want;
};

// GoogleTest finds this by argument type and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const UCase& c, std::ostream* os) { *os << c.name; }

class CorrFormulaU : public ::testing::TestWithParam<UCase> {};

// The table is built from flatMin while the flat frame holds f, so these two numbers alone set the
// factor of a case.
TEST_P(CorrFormulaU, SixteenBitWords)
{
    const UCase& c = GetParam();
    std::vector<float> table;
    BuildFlatFactorTable(Flat1(c.flatMin), table);
    Arry dark = MasterImage(1, 1, [&](int, int) { return dRGB16Pixel(c.d, c.d, c.d); });
    Arry flat = Flat1(c.f);
    CorrIter it;
    it.SetFrame(0, &dark, nullptr);
    it.SetFrame(1, &flat, nullptr);
    it.SetFlatTable(table.data());
    it.SetMode(c.mode);
    it.offset[0] = it.offset[1] = it.offset[2] = c.offset;
    double px;
    // The fourth word has to come through the correction unchanged.
    dRGB16Pixel(c.v, c.v, c.v, 0x1234).StoreTo(&px);
    it.Apply(&px);
    const dRGB16Pixel out = dRGB16Pixel::FromElement(&px);
    EXPECT_EQ(out.Red(), c.want);
    EXPECT_EQ(out.Blue(), c.want);
    EXPECT_EQ(out.Fourth(), 0x1234);
}

// The flat alone scales the distance from the offset and truncates last: (90 - 100) / 3 + 100 =
// 96.67 gives 96. Dark and flat together truncate before the offset is added back: (5000 - 1000 -
// 100) / 3 = 1300, then + 100 = 1400.
const UCase kU[] = {
    {"DarkSubtracted", 1, 5000, 1000, 0, 1, 0, 4000},
    {"DarkAboveValueIsZero", 1, 500, 1000, 0, 1, 0, 0},
    {"FlatHalf", 2, 5000, 0, 2000, 1000, 0, 2500},
    {"FlatZeroIsFactorOne", 2, 5000, 0, 0, 1000, 0, 5000},
    {"FlatOffsetAddedBeforeTruncation", 2, 90, 0, 3000, 1000, 100, 96},
    {"DarkThenFlat", 3, 5000, 1000, 4000, 1000, 0, 1000},
    {"DarkThenFlatNegativeIsZero", 3, 500, 1000, 2000, 1000, 0, 0},
    {"DarkThenFlatOffsetAfterTruncation", 3, 5000, 1000, 3000, 1000, 100, 1400},
    {"ModeZeroUnchanged", 0, 5000, 1000, 2000, 1000, 0, 5000},
};

INSTANTIATE_TEST_SUITE_P(All, CorrFormulaU, ::testing::ValuesIn(kU),
                         NamedCaseName());

struct ICase {
    const char* name;
    int mode;
    bool allowNegative;
    int32_t v, d;
    uint16_t f, flatMin;
    int32_t offset;
    int32_t want;
};

void PrintTo(const ICase& c, std::ostream* os) { *os << c.name; }

class CorrFormulaI : public ::testing::TestWithParam<ICase> {};

TEST_P(CorrFormulaI, SignedIntegers)
{
    const ICase& c = GetParam();
    std::vector<float> table;
    BuildFlatFactorTable(Flat1(c.flatMin), table);
    // Two pixels wide, so that after one correction the cursor still has a second pixel to stand
    // on, at position 1.
    Arry dark = MasterImage(2, 1, [&](int, int) { return dRGB16Pixel(uint16_t(c.d), uint16_t(c.d), uint16_t(c.d)); });
    Arry flat = MasterImage(2, 1, [&](int, int) { return dRGB16Pixel(c.f, c.f, c.f); });
    CorrIter it;
    it.SetFrame(0, &dark, nullptr);
    it.SetFrame(1, &flat, nullptr);
    it.SetFlatTable(table.data());
    it.SetMode(c.mode);
    it.allowNegative = c.allowNegative;
    it.offset[0] = it.offset[1] = it.offset[2] = c.offset;
    int32_t v[3] = {c.v, c.v, c.v};
    it.ApplyInt(v);
    EXPECT_EQ(v[0], c.want);
    EXPECT_EQ(v[2], c.want);
    // Both cursors used have moved on by one pixel.
    if (c.mode & 1) {
        EXPECT_EQ(it.darkIter.Lane(0).pos, 1);
    }
    if (c.mode & 2) {
        EXPECT_EQ(it.flatIter.Lane(0).pos, 1);
    }
}

// Here the flat formula truncates before the offset is added: (90 - 100) / 3 becomes -3, and + 100
// gives 97 where the 16-bit path gives 96. The flat alone does not clip, so -400 becomes -200
// although allowNegative is false. With a dark, that flag decides between -250 and 0.
const ICase kI[] = {
    {"DarkAboveValueNegative", 1, true, 500, 1000, 0, 1, 0, -500},
    {"DarkAboveValueZero", 1, false, 500, 1000, 0, 1, 0, 0},
    {"FlatNoClamp", 2, false, -400, 0, 2000, 1000, 0, -200},
    {"FlatOffsetAfterTruncation", 2, false, 90, 0, 3000, 1000, 100, 97},
    {"DarkThenFlatNegativeKept", 3, true, 500, 1000, 2000, 1000, 0, -250},
    {"DarkThenFlatNegativeIsZero", 3, false, 500, 1000, 2000, 1000, 0, 0},
    {"DarkThenFlat", 3, false, 5000, 1000, 4000, 1000, 0, 1000},
};

INSTANTIATE_TEST_SUITE_P(All, CorrFormulaI, ::testing::ValuesIn(kI),
                         NamedCaseName());

TEST(CorrIter, SignedPixelCarriesNegativeMarks)
{
    Arry dark = MasterImage(1, 1, [](int, int) { return dRGB16Pixel(105, 10, 0); });
    CorrIter it;
    it.SetFrame(0, &dark, nullptr);
    it.SetMode(1);
    it.allowNegative = true;
    double px;
    dRGB16Pixel(100, 20, 0).StoreTo(&px);
    it.ApplySigned(&px);
    const dRGB16Pixel out = dRGB16Pixel::FromElement(&px);
    // 100 - 105 = -5 is stored as 65536 - 5 = 0xFFFB. Red() returns the raw word, while
    // SignedChannel(0) below gives -5 again.
    EXPECT_EQ(out.Red(), 0xFFFB);
    EXPECT_EQ(out.Green(), 10);
    EXPECT_EQ(out.Fourth(), 0xBF9D);
    EXPECT_EQ(out.SignedChannel(0), -5);
}

TEST(CorrIter, ModesAndMatching)
{
    CorrIter it;
    EXPECT_TRUE(it.MatchesFrame(Arr2DIter()));
    it.SetMode(3);
    EXPECT_TRUE(it.hasDark && it.hasFlat);
    // SetMode returns the mode that was in force before the call; -1 ends as mode 0 with both
    // flags down.
    EXPECT_EQ(it.SetMode(-1), 3);
    EXPECT_EQ(it.mode, 0);
    EXPECT_FALSE(it.hasDark || it.hasFlat);
    // Flags set by hand take effect through UpdateMode, which derives the mode from them: the flat
    // alone gives 2. It also drops allowNegative here, so that flag has to be set after the mode
    // is settled.
    it.hasFlat = true;
    it.allowNegative = true;
    EXPECT_TRUE(it.UpdateMode());
    EXPECT_EQ(it.mode, 2);
    EXPECT_FALSE(it.allowNegative);

    Arry dark = MasterImage(4, 3, [](int, int) { return dRGB16Pixel(1, 1, 1); });
    Arry flat = MasterImage(4, 2, [](int, int) { return dRGB16Pixel(1, 1, 1); });
    it.SetFrame(0, &dark, nullptr);
    it.SetFrame(1, &flat, nullptr);
    Arr2DIter frame, flatFrame;
    frame.Init(&dark);
    flatFrame.Init(&flat);
    it.SetMode(2); // the flat is the cursor applied
    EXPECT_FALSE(it.MatchesFrame(frame));
    EXPECT_TRUE(it.MatchesFrame(flatFrame));
    it.SetMode(3); // the dark is
    EXPECT_TRUE(it.MatchesFrame(frame));
    EXPECT_FALSE(it.MatchesFrame(flatFrame));
    // Row 2 exists in the dark but not in the flat.
    EXPECT_FALSE(it.SetLanePos(1, 2));
    // A call that succeeds puts both cursors on the same row, whatever the refused call did before
    // it.
    EXPECT_TRUE(it.SetLanePos(1, 1));
    EXPECT_EQ(it.darkIter.Lane(1).pos, 1);
    EXPECT_EQ(it.flatIter.Lane(1).pos, 1);
}

TEST(CorrIter, OffsetsFromZeroAndMultipliers)
{
    CorrIter it;
    const float mul[3] = {1.5f, 1.0f, 2.0f};
    it.SetOffsets(-100, mul);
    EXPECT_EQ(it.offset[0], -150);
    EXPECT_EQ(it.offset[1], -100);
    EXPECT_EQ(it.offset[2], -200);
    // The fourth offset equals that of channel 0: -100 * 1.5.
    EXPECT_EQ(it.offset[3], -150);
    it.SetOffsets(-100, nullptr);
    // Without multipliers the zero level has no effect. The OR is 0 only if all four offsets are
    // 0.
    EXPECT_EQ(it.offset[0] | it.offset[1] | it.offset[2] | it.offset[3], 0);
}

TEST(CorrIter, FlatTableFromSmallestNonZeroValue)
{
    std::vector<float> t;
    // The non-zero samples are 777 and 778 three times each, 1000 and 2000 twice each. The lower
    // middle one of these ten is 778, and a tenth of it truncates to 77, so 77 still gets a real
    // factor and 76 does not.
    BuildFlatFactorTable(MasterImage(3, 2, [](int x, int y) { return dRGB16Pixel(uint16_t(x * 1000), 0, uint16_t(777 + y)); }),
                         t);
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[777], 1.0f);
    // Entries also exist for values the flat does not hold; below the smallest one the factor
    // exceeds 1, here 7.77.
    EXPECT_EQ(t[100], 777.0f / 100.0f);
    // Below a tenth of the median (778) a value is a dead pixel.
    EXPECT_EQ(t[3], 1.0f);
    EXPECT_EQ(t[76], 1.0f);
    EXPECT_EQ(t[77], 777.0f / 77.0f);
    // With no non-zero sample the smallest value stays at 65535, so entry 1 becomes 65535 / 1 and
    // entry 65535 becomes 1.
    BuildFlatFactorTable(Flat1(0), t);
    EXPECT_EQ(t[1], 65535.0f);
    EXPECT_EQ(t[65535], 1.0f);
}

// A whole frame corrected by dark and flat equals, bit for bit, the
// single-precision arithmetic of the formulas done pixel by pixel here.
TEST(CorrIter, FrameCorrectionMatchesSinglePrecisionReference)
{
    std::mt19937 rng(17);
    auto rnd = [&](int lo, int hi) { return uint16_t(lo + int(rng() % uint32_t(hi - lo))); };
    const int w = 37, h = 23;
    // C++ leaves open in which order the three arguments are drawn. That does no harm, as the
    // reference reads its pixels back from the images.
    Arry frame = MasterImage(w, h, [&](int, int) { return dRGB16Pixel(rnd(0, 65535), rnd(0, 65535), rnd(0, 65535)); });
    Arry dark = MasterImage(w, h, [&](int, int) { return dRGB16Pixel(rnd(0, 3000), rnd(0, 3000), rnd(0, 3000)); });
    // Blue starts at 0 to bring in zero and dead flat values; red and green start at 9000, above
    // the cut.
    Arry flat = MasterImage(w, h, [&](int, int) { return dRGB16Pixel(rnd(9000, 40000), rnd(9000, 40000), rnd(0, 40000)); });
    std::vector<float> table;
    BuildFlatFactorTable(flat, table);
    // m: the smallest flat value that is not below a tenth of the median of
    // the non-zero values (those below are dead pixels and keep the value).
    Arr2DIter fi, di, pi;
    fi.Init(&flat);
    di.Init(&dark);
    pi.Init(&frame);
    std::vector<uint16_t> live;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const dRGB16Pixel f = dRGB16Pixel::FromElement(reinterpret_cast<double*>(fi.SetPos(x, y)));
            for (int c = 0; c < 3; ++c)
                if (f.word[c])
                    live.push_back(f.word[c]);
        }
    std::sort(live.begin(), live.end());
    // For an even count this takes the lower of the two middle values, and the product is
    // truncated. Both steps must agree with the table's own cut, or values near it get a different
    // factor here.
    const uint32_t cut = uint32_t(live[(live.size() - 1) / 2] * kDeadFlatFraction);
    uint32_t m = 0xFFFF;
    for (uint16_t v : live)
        if (v >= cut && v < m)
            m = v;
    ASSERT_GT(cut, live.front()); // the flat has dead pixels
    for (const int offset : {0, 300})
        for (const int mode : {1, 2, 3}) {
            Arry work;
            // Correction works in place, so each round needs a fresh copy, and frame keeps the
            // input values for the reference.
            work.InitCopy(frame, frame.ElemType(), 0);
            CorrIter it;
            it.SetFrame(0, &dark, nullptr);
            it.SetFrame(1, &flat, nullptr);
            it.SetFlatTable(table.data());
            it.SetMode(mode);
            for (int c = 0; c < 3; ++c)
                it.offset[c] = offset;
            Arr2DIter wi;
            wi.Init(&work);
            // Apply moves the masters and Step moves the frame, so they stay on the same pixel
            // only if each pixel is fed exactly once. Stepping first would skip the first pixel.
            do
                it.Apply(reinterpret_cast<double*>(wi.Ptr()));
            while (wi.Step());
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const dRGB16Pixel v = dRGB16Pixel::FromElement(reinterpret_cast<double*>(pi.SetPos(x, y)));
                    const dRGB16Pixel d = dRGB16Pixel::FromElement(reinterpret_cast<double*>(di.SetPos(x, y)));
                    const dRGB16Pixel f = dRGB16Pixel::FromElement(reinterpret_cast<double*>(fi.SetPos(x, y)));
                    const dRGB16Pixel got = dRGB16Pixel::FromElement(reinterpret_cast<double*>(wi.SetPos(x, y)));
                    for (int c = 0; c < 3; ++c) {
                        // Kept in float, since a double quotient could end up on a neighbouring
                        // integer after truncation. A zero flat value also gets the factor 1,
                        // because cut is above 0.
                        const float t = f.word[c] >= cut ? float(m) / float(f.word[c]) : 1.0f;
                        int32_t want;
                        if (mode == 1)
                            want = v.word[c] >= d.word[c] ? v.word[c] - d.word[c] : 0;
                        else if (mode == 2) {
                            // The offset goes in before truncation: v = 1000, offset 300 and t =
                            // 0.5 give 350 + 300 = 650.
                            const float xv = float(int(v.word[c]) - offset) * t + float(offset);
                            want = xv < 0 ? 0 : int32_t(xv);
                        } else {
                            // Truncated first, then shifted back: v = 1000, d = 200, offset 300
                            // and t = 0.5 give 250 + 300 = 550. Clipping waits until the offset is
                            // back, so a scaled part of -200 still ends at 100.
                            want = int32_t(float(int(v.word[c]) - d.word[c] - offset) * t) + offset;
                            want = want < 0 ? 0 : want;
                        }
                        ASSERT_EQ(got.word[c], uint16_t(want)) << mode << " " << x << "," << y << " c" << c;
                    }
                }
        }
}

struct MCase {
    const char* name;
    int mode;
    bool allowNegative;
    uint16_t v, d, fWord3;
    int32_t want;
};

void PrintTo(const MCase& c, std::ostream* os) { *os << c.name; }

class CorrMosaic : public ::testing::TestWithParam<MCase> {};

// Mosaic samples take the flat factor of the value in the flat's fourth
// word; a saturated dark (65535) gives 0 when negative values are allowed.
TEST_P(CorrMosaic, GreyMosaicSamples)
{
    const MCase& c = GetParam();
    std::vector<float> table;
    BuildFlatFactorTable(Flat1(1000), table);
    // Only red holds the sample; the 1 and 2 have to be overwritten, as the result goes to all
    // three channels.
    Arry img = MasterImage(3, 2, [&](int, int) { return dRGB16Pixel(c.v, 1, 2); });
    Arry dark = MasterImage(3, 2, [&](int, int) { return dRGB16Pixel(c.d, 0, 0); });
    // Colour words of 1 lie below the dead-pixel cut of 100 and would give the factor 1, so 5000
    // turning into 2500 shows that the fourth word was used.
    Arry flat = MasterImage(3, 2, [&](int, int) { return dRGB16Pixel(1, 1, 1, c.fWord3); });
    CorrIter it;
    it.SetFrame(0, &dark, nullptr);
    it.SetFrame(1, &flat, nullptr);
    it.SetFlatTable(table.data());
    it.SetMode(c.mode);
    it.allowNegative = c.allowNegative;
    EXPECT_TRUE(it.ApplyToMosaic(img, nullptr));
    Arr2DIter a;
    a.Init(&img);
    const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<double*>(a.SetPos(2, 1)));
    const uint16_t w = uint16_t(c.want);
    EXPECT_EQ(p.Red(), w);
    EXPECT_EQ(p.Green(), w);
    EXPECT_EQ(p.Blue(), w);
    // A negative result in all three channels adds 0x70 to the fourth word that the other results
    // carry.
    EXPECT_EQ(p.Fourth(), c.want < 0 ? 0xBFFD : 0xBF8D);
}

// A saturated dark gives 0 under both settings. Without negatives, 5000 - 65535 is simply clipped;
// with them, the plain difference of -60535 would not even fit a signed 16-bit word, so the
// special rule is needed.
const MCase kM[] = {
    {"Dark", 1, false, 5000, 1000, 0, 4000},
    {"SaturatedDarkNegativeAllowed", 1, true, 5000, 65535, 0, 0},
    {"SaturatedDarkSixteenBit", 1, false, 5000, 65535, 0, 0},
    {"DarkAboveValueNegative", 1, true, 500, 1000, 0, -500},
    {"FlatOfWordThree", 2, false, 5000, 0, 2000, 2500},
    {"DarkThenFlat", 3, true, 5000, 1000, 2000, 2000},
    {"DarkThenFlatSaturatedDark", 3, true, 5000, 65535, 2000, 0},
    {"DarkThenFlatNegative", 3, true, 500, 1000, 1000, -500},
    {"DarkThenFlatNegativeIsZero", 3, false, 500, 1000, 1000, 0},
};

INSTANTIATE_TEST_SUITE_P(All, CorrMosaic, ::testing::ValuesIn(kM),
                         NamedCaseName());

TEST(CorrIter, MosaicSectionOnlyAndModeZeroRefused)
{
    Arry img = MasterImage(4, 4, [](int, int) { return dRGB16Pixel(100, 100, 100); });
    // This dark has the size of the section, not of the image, so it is attached without a section
    // of its own.
    Arry dark = MasterImage(2, 2, [](int, int) { return dRGB16Pixel(30, 0, 0); });
    CorrIter it;
    EXPECT_FALSE(it.ApplyToMosaic(img, nullptr));
    it.SetFrame(0, &dark, nullptr);
    it.SetMode(1);
    SubFieldRange s[2];
    s[0].start = 1;
    s[0].count = 2;
    s[1].start = 2;
    s[1].count = 2;
    EXPECT_TRUE(it.ApplyToMosaic(img, s));
    Arr2DIter a;
    a.Init(&img);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const bool inside = x >= 1 && x <= 2 && y >= 2;
            EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<double*>(a.SetPos(x, y))).Red(), inside ? 70 : 100);
        }
    // The mosaic run leaves the object's own cursor at its start, unlike Apply.
    EXPECT_EQ(it.darkIter.Lane(0).pos, 0);
}

} // namespace

namespace {

TEST(CorrIter, MosaicOnThreadsGivesIdenticalBits)
{
    std::mt19937 rng(5);
    auto make = [&](uint16_t lo, uint16_t span) {
        return MasterImage(640, 400, [&](int, int) {
            const uint16_t v = uint16_t(lo + rng() % span);
            return dRGB16Pixel(v, v, v, uint16_t(lo + rng() % span));
        });
    };
    const Arry frame = make(0, 60000);
    Arry dark = make(0, 3000);
    Arry flat = make(9000, 30000);
    std::vector<float> table;
    BuildFlatFactorTable(flat, table);
    Arry results[2];
    const int saved = omp_get_max_threads();
    for (int k = 0; k < 2; ++k) {
        // Neither 640 nor 400 divides evenly by 7, so whole lines cannot be shared out equally
        // among the threads.
        omp_set_num_threads(k == 0 ? 1 : 7);
        results[k].InitCopy(frame, frame.ElemType(), 0);
        CorrIter it;
        it.SetFrame(0, &dark, nullptr);
        it.SetFrame(1, &flat, nullptr);
        it.SetFlatTable(table.data());
        it.SetMode(3);
        it.allowNegative = true;
        it.ApplyToMosaic(results[k], nullptr);
    }
    // The setting outlasts this test, so it is put back for those that run later in the same
    // process.
    omp_set_num_threads(saved);
    // Eight bytes per pixel take in the fourth word too, so it must not depend on the thread count
    // either.
    EXPECT_EQ(0, std::memcmp(results[0].Data(), results[1].Data(), size_t(640) * 400 * 8));
}

} // namespace

namespace {

// A master smaller than the frame is never read beyond its end.
TEST(CorrIter, SmallerMasterIsNotReadPastItsEnd)
{
    Arry dark = MasterImage(1, 1, [](int, int) { return dRGB16Pixel(10, 10, 10); });
    CorrIter it;
    it.SetFrame(0, &dark, nullptr);
    it.SetMode(1);
    double px[3];
    for (double& p : px)
        dRGB16Pixel(100, 100, 100).StoreTo(&p);
    for (double& p : px)
        it.Apply(&p);
    // The single dark pixel serves the first value, 100 - 10 = 90. The cursor is then at its end,
    // and the third value passes through unchanged.
    EXPECT_EQ(dRGB16Pixel::FromElement(&px[0]).Red(), 90);
    EXPECT_EQ(dRGB16Pixel::FromElement(&px[2]).Red(), 100);

    Arry img = MasterImage(3, 3, [](int, int) { return dRGB16Pixel(100, 1, 2); });
    CorrIter m;
    m.SetFrame(0, &dark, nullptr);
    m.SetMode(1);
    EXPECT_TRUE(m.ApplyToMosaic(img, nullptr));
    Arr2DIter a;
    a.Init(&img);
    // No dark pixel belongs to (2, 2), so its sample stays 100, yet it is still spread over all
    // three channels in place of 1 and 2.
    EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<double*>(a.SetPos(2, 2))).Bits(),
              dRGB16Pixel(100, 100, 100).Bits());
}

} // namespace

namespace {

// A section of a mosaic is corrected by the same section of the masters:
// every sample meets the flat value of its own place (and so its colour).
TEST(CorrIter, MosaicSectionKeepsEachPixelsPlace)
{
    const int w = 9, h = 7;
    Arry img = MasterImage(w, h, [](int x, int y) { return dRGB16Pixel(uint16_t(10000 + 10 * x + y), 0, 0); });
    Arry dark = MasterImage(w, h, [](int x, int y) { return dRGB16Pixel(uint16_t(x + 2 * y), 0, 0); });
    // Word 3: the flat value of the pixel's Bayer colour; factors m / f.
    Arry flat = MasterImage(w, h, [](int x, int y) { return dRGB16Pixel(1000, 1000, 1000, uint16_t(1000 + 100 * ((x + y) & 1) + 300 * (y & 1))); });
    std::vector<float> table;
    BuildFlatFactorTable(flat, table);
    SubFieldRange s[2];
    s[0].start = 3;
    s[0].count = 5;
    s[1].start = 1;
    s[1].count = 5;
    CorrIter it;
    // The masters are as large as the image, so they have to be narrowed to the section given to
    // ApplyToMosaic. Its corner (3, 1) is odd in x and y; masters read from their own corner would
    // meet 1000 there instead of 1300.
    it.SetFrame(0, &dark, s);
    it.SetFrame(1, &flat, s);
    it.SetFlatTable(table.data());
    it.SetMode(3);
    Arry before;
    before.InitCopy(img, img.ElemType(), 0);
    ASSERT_TRUE(it.ApplyToMosaic(img, s));
    Arr2DIter a, b, d, f;
    a.Init(&img);
    b.Init(&before);
    d.Init(&dark);
    f.Init(&flat);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const auto px = [&](Arr2DIter& i) { return dRGB16Pixel::FromElement(reinterpret_cast<double*>(i.SetPos(x, y))); };
            const bool inside = x >= 3 && x < 8 && y >= 1 && y < 6;
            const int v = px(b).Red();
            int want = v;
            if (inside) {
                // At (3, 1) the value 10031, the dark 3 + 2 = 5 and the flat 1300 give 10026 / 1.3
                // = 7712.3, so 7712.
                const float t = 1000.0f / float(px(f).Fourth());
                want = int32_t(float(v - px(d).Red()) * t);
            }
            ASSERT_EQ(px(a).Red(), want) << x << "," << y;
        }
}

} // namespace

}  // namespace ORV_UNITY_ID
