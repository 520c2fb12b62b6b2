/*
 * Runs mainly single-channel Bayer mosaics through the image computation and compares each result
 * with a reference worked out in the test. For a mosaic shown as it is, the reference puts the
 * sample into the channel BayerPhase names; for most interpolated images it comes from one
 * DebayerIter pass over the mosaic. A Computer holds parameters and input for the length of a
 * test, so a setting made for one comparison stays in force for the next unless it is reset.
 */
#include "calib/ImageCompute.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "calib/DebayerIter.h"
#include "calib/TransferTables.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"

#include "ComputeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace compute_test;

TEST(ImageComputeBayer, MosaicShownWithoutInterpolation)
{
    Computer r;
    Plain(r.params, 0x11 | (2 << 5)); // kind 1, Bayer, pattern 2
    r.params.gain = 0.9;
    Arry img = Mosaic(8, 6, 10);
    const BayerPhase ph = BayerPhase::FromPattern(2);
    std::vector<uint16_t> T(65536);
    // The expected samples pass through a level table with the same gain, both in the coloured
    // view and in the raw mosaic below.
    BuildLevelTable(T.data(), 16, 0, 0.9);
    ExpectEach(img, r.Array(img), [&](int x, int y) {
        Px v{0, 0, 0};
        const int S = ph.ColourAt(x, y);
        v[S] = T[Words(img, x, y)[0]];
        return v;
    });
    // RawMosaic with interpolation on: the sample in all three channels.
    r.params.correctionFlags |= kCorrDebayer;
    ExpectEach(img, r.Array(img, kComputeRawMosaic), [&](int x, int y) {
        const int32_t s = T[Words(img, x, y)[0]];
        return Px{s, s, s};
    });
    const auto dib = r.ToDib(img, kComputeRawMosaic);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // A DIB byte is the high byte of the 16-bit value, so 0x1234 becomes 0x12.
            const int32_t s = T[Words(img, x, y)[0]] >> 8;
            ASSERT_EQ(dib->Row(y)[3 * x], s);
            ASSERT_EQ(dib->Row(y)[3 * x + 2], s);
        }
    // An odd height toggles the row phase (the stored pattern refers to
    // the image's height).
    Arry odd = Mosaic(8, 5, 11);
    r.params.correctionFlags &= ~kCorrDebayer;
    const BayerPhase toggled{ph.col, uint8_t(ph.row ^ 1)};
    ExpectEach(odd, r.Array(odd), [&](int x, int y) {
        Px v{0, 0, 0};
        v[toggled.ColourAt(x, y)] = T[Words(odd, x, y)[0]];
        return v;
    });
}

TEST(ImageComputeBayer, RawMosaicLeavesNonBayerImagesAlone)
{
    Computer r;
    Plain(r.params, kKindRGB16);
    Arry img = Random16(5, 4, 12);
    ExpectEach(img, r.Array(img, kComputeRawMosaic), [&](int x, int y) { return Words(img, x, y); });
}

TEST(ImageComputeBayer, OnePixelWideImageIsShownAsMosaic)
{
    Computer r;
    Plain(r.params, 0x11);
    r.params.correctionFlags |= kCorrDebayer;
    for (auto [w, h] : {std::pair{1, 6}, {7, 1}}) {
        Arry img = Mosaic(w, h, 13);
        // The stored pattern is 0, and 2 is that pattern with the other row phase: height 6 keeps
        // 0, height 1 needs 2.
        const int pattern = h & 1 ? 2 : 0; // an odd height toggles the row phase
        const BayerPhase ph = BayerPhase::FromPattern(pattern);
        ExpectEach(img, r.Array(img), [&](int x, int y) {
            Px v{0, 0, 0};
            v[ph.ColourAt(x, y)] = Words(img, x, y)[0];
            return v;
        });
    }
}

// The streaming interpolation run directly over the whole mosaic.
std::vector<Px> Interpolated(const Arry& img, int pattern, uint32_t gain, CorrIter* corr, double balR, double balG)
{
    Arr2DIter src;
    src.Init(&img);
    const int w = int(src.Lane(0).count), h = int(src.Lane(1).count);
    DebayerIter it;
    const BayerPhase ph = BayerPhase::FromPattern(pattern);
    // Phases, flags, gain and balance are set before Begin, which prepares row 0.
    it.colPhase = ph.col;
    it.rowPhase = ph.row;
    it.flags = DebayerIter::kSourceWord16;
    it.gain = gain;
    it.SetBalanceFactors(balR, balG);
    it.Begin(src, corr);
    std::vector<Px> out;
    for (int y = 0; y < h; ++y) {
        // NextRow moves the iterator on by one row, so it is skipped for row 0 and the rows must
        // be taken in order.
        if (y)
            it.NextRow(src, corr);
        for (int x = 0; x < w; ++x) {
            // Interpolate works at the column in x and leaves its result in R, G and B, which are
            // clamped to 16 bits here.
            it.x = x;
            it.Interpolate();
            out.push_back({Clamp16(it.R), Clamp16(it.G), Clamp16(it.B)});
        }
    }
    return out;
}

TEST(ImageComputeBayer, InterpolationWithGainDarkAndBalance)
{
    Computer r;
    Plain(r.params, 0x11 | (1 << 5));
    r.params.correctionFlags |= kCorrDebayer | kCorrBayerBalance;
    r.params.bayerBalanceR = 1.25;
    r.params.bayerBalanceG = 0.875;
    const int w = 16, h = 12;
    Arry img = Mosaic(w, h, 14);
    Arry dark = Mosaic(w, h, 15);
    Arry darkSmall = Image(w, h, [&](int x, int y, double* e) {
        // The shift keeps the dark at or below 65535 >> 5 = 2047, and the same value goes into the
        // three colour words.
        const uint16_t v = uint16_t(Words(dark, x, y)[0] >> 5);
        dRGB16Pixel(v, v, v).StoreTo(e);
    });
    r.in.preamp = 1.5;
    r.in.correction.dark = &darkSmall;
    CorrIter corr;
    corr.SetFrame(0, &darkSmall, nullptr);
    corr.hasDark = true;
    corr.UpdateMode();
    // The iterator's gain is 8.8 fixed point, so the preamp of 1.5 becomes 1.5 * 256 = 384.
    const std::vector<Px> ref = Interpolated(img, 1, 384, &corr, 1.25, 0.875);
    const Arry out = r.Array(img);
    ExpectEach(img, out, [&](int x, int y) { return ref[size_t(y) * w + x]; });
    const auto dib = r.ToDib(img);
    ExpectDibIsArrayHighBytes(*dib, out);
    // Tiles starting their own interpolation give the same image as one
    // pass over whole rows, with the star-fringe moderation too.
    r.params.gamma = 3.0;
    r.params.starFringeWidth = 2;
    r.params.intensityThreshold = 0.05;
    r.in.fringeMap = nullptr;
    r.in.tileRows = h;
    r.in.tileColumns = w;
    const Arry whole = r.Array(img);
    // The sizes run from one tile per pixel to one tile for the image. Tiles of 7 rows by 3
    // columns don't divide 12 x 16 and leave 5 rows and 1 column over.
    for (auto [rows, cols] : {std::pair{1u, 1u}, {3u, 5u}, {5u, 2u}, {12u, 16u}, {2u, 7u}, {7u, 3u}}) {
        r.in.tileRows = rows;
        r.in.tileColumns = cols;
        const Arry tiled = r.Array(img);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Bits(tiled, x, y), Bits(whole, x, y)) << rows << "x" << cols << ": " << x << "," << y;
    }
}

TEST(ImageComputeBayer, SectionShiftsThePattern)
{
    Computer r;
    Plain(r.params, 0x11 | (0 << 5));
    r.params.correctionFlags |= kCorrDebayer;
    const int w = 14, h = 10;
    Arry img = Mosaic(w, h, 16);
    // The section covers columns 3 to 10 and rows 2 to 7.
    SubFieldRange sec[2] = {{3, 8, 1}, {2, 6, 1}};
    r.in.section = sec;
    const Arry out = r.Array(img);
    ASSERT_EQ(out.GetDimSize(0), 8u);
    ASSERT_EQ(out.GetDimSize(1), 6u);
    // The reference sees only these 48 pixels, so interpolation at the section's rim must not draw
    // on mosaic samples outside it.
    Arry cut = Image(8, 6, [&](int x, int y, double* e) { SetElementBits(e, Bits(img, x + 3, y + 2)); });
    // Height 10 is even: the row phase stays; origin (3, 2) toggles the
    // column phase.
    const std::vector<Px> ref = Interpolated(cut, 1, 256, nullptr, 1.0, 1.0);
    ExpectEach(cut, out, [&](int x, int y) { return ref[size_t(y) * 8 + x]; });
    // The whole image ignores the section.
    EXPECT_EQ(r.Array(img, kComputeWholeImage).GetDimSize(0), uint32_t(w));
}

TEST(ImageComputeBayer, LargestPreampSaturatesInsteadOfWrapping)
{
    Computer r;
    Plain(r.params, 0x11);
    r.params.correctionFlags |= kCorrDebayer;
    r.in.preamp = 10000.0;
    // In 8.8 fixed point the gain is 2560000, and 60000 times that is about 1.5e11, far beyond 32
    // bits. The product has to be formed wider and then capped.
    Arry bright = Image(6, 4, [](int, int, double* e) { dRGB16Pixel(60000, 60000, 60000).StoreTo(e); });
    ExpectEach(bright, r.Array(bright), [](int, int) { return Px{65535, 65535, 65535}; });
}

} // namespace

}  // namespace ORV_UNITY_ID
