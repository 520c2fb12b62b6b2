/*
 * Checks how image arrays in an XDF container are counted, opened and described. Each test writes
 * its own container of three arrays, closes it and then reads it back by record index. Opening
 * loads a record as the iterator's source, while the info path fills in the shape and leaves no
 * source. The key stored with a record decides the alpha flag, and its rank decides whether it can
 * be read as an image.
 */
#include "image/ImageFileIter.h"

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ORV_UNITY_ID {

namespace {

Arry Filled(ArryElemType type, std::initializer_list<int32_t> extents)
{
    Arry a;
    // The rank is the number of extents, so {5, 2} is 2-D and {2, 2, 2} is 3-D. The element count
    // used for the fill exists only after this call.
    a.InitN(type, static_cast<int>(extents.size()), extents.begin());
    a.FillLinear(1.0, static_cast<double>(a.GetElemCount()));
    return a;
}

// A container holding a 2-D double image (key 11201), a 2-D float array and a
// 3-D double array, in this order.
std::string WriteContainer(const std::string& name, uint16_t imageKey)
{
    const std::string path = TestTempPath(name);
    XtdDataFile f;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(f.Create(path.c_str(), 0, "Bilder"), nullptr);
    Arry image;
    const int32_t ext[2] = {4, 3};
    image.InitN(ArryElemType::Double, 2, ext);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t idx[2] = {x, y};
            dRGB16Pixel(uint16_t(x << 8), uint16_t(y << 8), 0x1234, 0x7FF0)
                .StoreTo(reinterpret_cast<double*>(image.ElemAddress(idx, 1)));
        }
    // The order of these writes fixes the record indexes 0, 1 and 2 that the tests pass to Open
    // and ReadInfo. Only the first record takes the caller's key.
    EXPECT_EQ(f.WriteArray(image, 0, imageKey), nullptr);
    EXPECT_EQ(f.WriteArray(Filled(ArryElemType::Float, {5, 2}), 0, kXdfImageKey), nullptr);
    EXPECT_EQ(f.WriteArray(Filled(ArryElemType::Double, {2, 2, 2}), 0, kXdfImageKey), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

TEST(ImageFileXdf, OnlyTwoDimensionalDoubleArraysCountAsFrames)
{
    const std::string path = WriteContainer("frames.xdf", kXdfImageKey);
    Arry list;
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, &list), 1);
    ASSERT_EQ(list.GetSize1D(), 4u);
    const int32_t* slots = reinterpret_cast<const int32_t*>(list.Data());
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[1], 0);
    // The list is optional: null is accepted, and naming the kind gives the same count as
    // detecting it.
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindXdf, nullptr), 1);
}

TEST(ImageFileXdf, OpensTheImageArrayBitExact)
{
    const std::string path = WriteContainer("image.xdf", kXdfImageKey);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.formatCode, kFormatXdfArray);
    EXPECT_EQ(it.SourceKind(), uint32_t(kSourceOwnedArray));
    EXPECT_EQ(it.is16Bit, 1);
    EXPECT_EQ(it.hasAlpha, 0);
    EXPECT_EQ(it.channels, 3);
    EXPECT_EQ(it.bits, 16);
    EXPECT_EQ(it.width, 4);
    EXPECT_EQ(it.height, 3);
    dRGB16Pixel px;
    // GetPixel reads at the position set here. (3, 2) is the last element of the 4 x 3 image, and
    // comparing Bits() covers the fourth word as well as the colours.
    ASSERT_NE(it.SetPos(3, 2), nullptr);
    it.GetPixel(px);
    EXPECT_EQ(px.Bits(), dRGB16Pixel(3 << 8, 2 << 8, 0x1234, 0x7FF0).Bits());

    // A rank-2 float array is read as doubles; the 3-D array is refused.
    EXPECT_TRUE(it.Open(path.c_str(), 1, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 5u);
    // The iterator still holds record 1 here, so the failed open must also drop that earlier
    // source.
    EXPECT_FALSE(it.Open(path.c_str(), 2, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Kann kein 2D-Feld lesen!");
    EXPECT_EQ(it.errorCode, -1);
    EXPECT_FALSE(it.HasSource());
}

TEST(ImageFileXdf, InfoReadsOnlyTheShape)
{
    const std::string path = WriteContainer("info.xdf", kXdfImageKey);
    ImageFileIter it;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.width, 4);
    EXPECT_EQ(it.height, 3);
    EXPECT_EQ(it.formatCode, kFormatXdfArray);
    EXPECT_FALSE(it.HasSource());
    EXPECT_FALSE(it.ReadInfo(path.c_str(), 2, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Kein 2D-Feld!");
    EXPECT_FALSE(it.ReadInfo(path.c_str(), 7, FileKindUnknown));
    EXPECT_STRNE(it.ErrorText(), "");
}

TEST(ImageFileXdf, WeightsKeyMarksAFourthChannel)
{
    const std::string path = WriteContainer("weights.xdf", kXdfImageWithWeightsKey);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.hasAlpha, 1);
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindXdf));
    EXPECT_EQ(it.hasAlpha, 1);
    // Record 1 has the plain image key, so the flag set by record 0 must be cleared when the
    // iterator is reused.
    ASSERT_TRUE(it.Open(path.c_str(), 1, true, FileKindUnknown));
    EXPECT_EQ(it.hasAlpha, 0);
}

TEST(ImageFileXdf, MissingRecordGivesTheContainersText)
{
    const std::string path = WriteContainer("short.xdf", kXdfImageKey);
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 3, true, FileKindUnknown));
    EXPECT_STRNE(it.ErrorText(), "");
    EXPECT_EQ(it.errorCode, -1);
    EXPECT_FALSE(it.HasSource());
}

} // namespace

}  // namespace ORV_UNITY_ID
