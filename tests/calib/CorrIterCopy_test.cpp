/*
 * Checks that a corrector which keeps its own copies of the dark, the flat and the factor table
 * goes on working after the sources are changed or freed. The small ramp images give each pixel a
 * value of its own, so a result tells which master pixel was used. The last test follows the
 * copies into a file iterator, which receives pointers to them.
 */
#include "calib/CorrIterCopy.h"

#include "base/ArryDim.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

#include "MasterImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Sends one grey pixel through Apply, which also moves the master cursor on, so two calls in a row
// meet two neighbouring master pixels.
uint16_t Corrected(CorrIter& it, uint16_t v)
{
    double e;
    dRGB16Pixel(v, v, v).StoreTo(&e);
    it.Apply(&e);
    return dRGB16Pixel::FromElement(&e).Red();
}

Arry Ramp(int w, int h)
{
    return MasterImage(w, h, [](int x, int y) {
        const uint16_t v = static_cast<uint16_t>(100 * x + y);
        return dRGB16Pixel(v, v, v);
    });
}

TEST(CorrIterCopy, DarkCopySurvivesTheMaster)
{
    Arry dark = Ramp(4, 3);
    CorrIterCopy it;
    it.SetFrame(0, &dark, nullptr);
    it.hasDark = true;
    it.UpdateMode();
    PutPixel(dark, 0, 0, dRGB16Pixel(900, 900, 900));
    dark.Free();
    // Pixel (0, 0) was 0 when copied; the later 900 would have given 100. The next call meets
    // pixel (1, 0), which is 100.
    EXPECT_EQ(Corrected(it, 1000), 1000);
    EXPECT_EQ(Corrected(it, 1000), 1000 - 100);
    EXPECT_FALSE(it.darkCopy.image.IsShared());
}

TEST(CorrIterCopy, SectionIsCopiedCompact)
{
    const Arry flat = Ramp(6, 5);
    const SubFieldRange section[2] = {{2, 3, 1}, {1, 2, 1}};
    CorrIterCopy it;
    it.SetFrame(1, &flat, section);
    ASSERT_EQ(it.flatCopy.GetDimSize(0), 3u);
    ASSERT_EQ(it.flatCopy.GetDimSize(1), 2u);
    EXPECT_EQ(it.flatCopy.CountNarrowedDims(), 0);
    // Columns 2..4 of rows 1..2: pixel (x, y) of the copy is 100 (x + 2) + y + 1.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const dRGB16Pixel p = PixelAt(it.flatCopy, x, y);
            const int want = 100 * (x + 2) + y + 1;
            EXPECT_EQ(p.Red(), want) << x << "," << y;
            EXPECT_EQ(p.Green(), want) << x << "," << y;
            EXPECT_EQ(p.Blue(), want) << x << "," << y;
        }
    EXPECT_EQ(it.flatIter.Lane(0).count, 3u);
}

TEST(CorrIterCopy, NullOrEmptyImageLeavesTheCursor)
{
    CorrIterCopy it;
    Arry empty;
    it.SetFrame(0, nullptr, nullptr);
    it.SetFrame(1, &empty, nullptr);
    EXPECT_TRUE(it.darkIter.Done());
    EXPECT_TRUE(it.flatIter.Done());
}

TEST(CorrIterCopy, FlatTableIsCopied)
{
    std::vector<float> table(65536, 0.5f);
    CorrIterCopy it;
    it.SetFlatTable(table.data());
    // The size is unchanged, so the vector keeps its storage, and a cursor holding only the
    // pointer would now read 2.0.
    table.assign(65536, 2.0f);
    ASSERT_NE(it.flatTable, table.data());
    EXPECT_EQ(it.flatTable[1234], 0.5f);
    it.SetFlatTable(nullptr);
    EXPECT_EQ(it.flatTable, nullptr);
}

TEST(CorrIterCopy, RawCorrectionHandsOverCopiesWithData)
{
    ImageFileIter file;
    CorrIterCopy it;
    it.SetRawCorrection(file);
    EXPECT_EQ(file.rawDark, nullptr);
    EXPECT_EQ(file.crop.badPixelMap, nullptr);

    DarkMaster master;
    master.image = Ramp(4, 4);
    master.ComputeScaled(0.5, -1, true, nullptr);
    it.CopyRawDark(master, true, nullptr);
    it.badPixelCopy = GreyImage(2, 2, 0);
    it.SetRawCorrection(file);
    // The file points at the members themselves, so the CorrIterCopy has to outlive their use by
    // the file.
    ASSERT_EQ(file.rawDark, &it.darkCopy);
    EXPECT_EQ(file.crop.badPixelMap, &it.badPixelCopy);
    EXPECT_TRUE(it.darkCopy.blackPending);
    EXPECT_EQ(it.darkCopy.scaleFactor, 0.5);
    // The copy is brought to the black level, the master is not.
    file.rawDark->AdjustToBlack(1000);
    // Ramp pixel (3, 0) is 300, scaled by 0.5 to 150; the black level of 1000 then adds 500.
    EXPECT_EQ(PixelAt(it.darkCopy.scaled, 3, 0).Red(), 150 + 500);
    EXPECT_EQ(PixelAt(master.scaled, 3, 0).Red(), 150);
}

} // namespace

}  // namespace ORV_UNITY_ID
