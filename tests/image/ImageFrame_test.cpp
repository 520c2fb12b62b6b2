/*
 * Checks that a frame prepares either a 16-bit array or a padded bitmap as its target, and how it
 * keeps messages. A refused size leaves the target at none and sets the error. Errors, warnings
 * and notes share one text, so the order of the calls decides which one stays.
 */
#include "image/ImageFrame.h"

#include <gtest/gtest.h>

#include "image/dRGB16Pixel.h"

namespace ORV_UNITY_ID {

namespace {

TEST(ImageFrame, SixteenBitTargetStartsBlackWhenCleared)
{
    ImageFrame frame;
    ASSERT_TRUE(frame.PrepareTarget(3, 2, true, true));
    EXPECT_EQ(frame.target, ImageFrame::kArray);
    EXPECT_EQ(frame.TargetWidth(), 3);
    EXPECT_EQ(frame.TargetHeight(), 2);
    EXPECT_EQ(ElementBits(frame.Element(2, 1)), dRGB16Pixel::kBlackBits);
    // Element (x, y) lies at x x height + y: columns are contiguous.
    EXPECT_EQ(frame.Element(1, 0) - frame.Element(0, 0), 2);
}

TEST(ImageFrame, BitmapRowsArePaddedToFourBytes)
{
    ImageFrame frame;
    ASSERT_TRUE(frame.PrepareTarget(5, 3, false, false));
    EXPECT_EQ(frame.target, ImageFrame::kBitmap);
    // Five pixels of 3 bytes make 15, padded to 16; three rows give 48. Pixel (1, 2) lies at 2 x
    // 16 + 1 x 3 = 35.
    EXPECT_EQ(frame.bitmap.stride, 16u);
    EXPECT_EQ(frame.bitmap.bytes.size(), 48u);
    EXPECT_EQ(frame.BitmapPixel(1, 2) - frame.bitmap.bytes.data(), 35);
}

TEST(ImageFrame, ImpossibleSizesGiveTheMemoryMessage)
{
    // The last size is positive but has 2^29 elements, which at 8 bytes each make 2^32 bytes, one
    // more than 32 bits can count.
    for (auto size : {std::pair<int32_t, int32_t>{0, 5}, {5, -1}, {1 << 15, 1 << 14}}) {
        ImageFrame frame;
        EXPECT_FALSE(frame.PrepareTarget(size.first, size.second, true, false));
        EXPECT_EQ(frame.errorText, kOutOfMemoryText);
        EXPECT_EQ(frame.errorCode, -1);
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
}

TEST(ImageFrame, WarningsAndNotesOnlyWhenNoMessageIsSet)
{
    ImageFrame frame;
    frame.SetErrorIfNone(2, "Warnung");
    EXPECT_EQ(frame.errorCode, 2);
    frame.SetNoteIfNone("Notiz");
    EXPECT_EQ(frame.errorText, "Warnung");
    frame.SetError(nullptr);
    EXPECT_EQ(frame.errorCode, 0);
    frame.SetNoteIfNone("Notiz");
    EXPECT_EQ(frame.errorText, "Notiz");
    EXPECT_EQ(frame.errorCode, 0);
    frame.SetError("Fehler");
    EXPECT_EQ(frame.errorCode, -1);
}

}  // namespace

}  // namespace ORV_UNITY_ID
