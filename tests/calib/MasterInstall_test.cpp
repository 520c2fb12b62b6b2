/*
 * Tests how masters enter a MasterSet: arrays of doubles become colour pixels, a finished import
 * is classified, a dark is prepared as a target for adding, and the raw dark and bad pixels are
 * handed to a file iterator. The fixture builds the set on its own params, state, questions and
 * host, so a test changes those members and the next call on the set sees the change. Images are 3
 * x 2, the shape of the current image, unless a test needs a misfit.
 */
#include "calib/MasterHost.h"
#include "calib/MasterQuestions.h"
#include "calib/MasterSet.h"

#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"

#include "MasterImages.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Cancels each question and keeps the texts, so a step that succeeds here did not need a
// consenting answer.
class SilentQuestions : public MasterQuestions {
public:
    std::vector<std::string> texts;
    Answer Ask(const std::string& text, const std::string&, Buttons) override
    {
        texts.push_back(text);
        return Cancel;
    }
    void Inform(const std::string& text, const std::string&) override { texts.push_back(text); }
    void Error(const std::string& text, const std::string&) override { texts.push_back(text); }
};

// Refuses to scale, decode, save or load, so the results tested here cannot come from the host.
// Only a crop change is accepted.
class CountingHost : public MasterHost {
public:
    int modified = 0;
    void MarkModified() override { ++modified; }
    void RefreshImage(bool) override {}
    bool ScaleImage(const Arry&, double, Arry&) override { return false; }
    bool DecodeBayerDark(int) override { return false; }
    bool SaveMaster(int) override { return false; }
    bool LoadMasterFile(int) override { return false; }
    bool AdaptToCropChange(int, int, int, int) override { return true; }
    std::string ChooseMasterFile(const std::string&, const std::string&) override { return {}; }
};

class MasterInstallTest : public ::testing::Test {
protected:
    // The set is declared last in the fixture, so the members passed to it are constructed before
    // it and destroyed after it.
    MasterInstallTest() : masters(params, state, questions, host)
    {
        params.correctionFlags = 0;
        params.rawFlags = 0;
        state.current = &current;
    }

    // Stores plain numbers, not packed pixels as MasterImage does, because the conversion under
    // test starts from such numbers. The loop writes before it steps and so needs at least one
    // element.
    Arry Values(double v)
    {
        Arry a;
        const int32_t ext[2] = {3, 2};
        a.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter it;
        it.Init(&a);
        do
            *reinterpret_cast<double*>(it.Ptr()) = v;
        while (it.Step());
        return a;
    }

    ImageViewParams params;
    MasterImageState state;
    SilentQuestions questions;
    CountingHost host;
    Arry current = GreyImage(3, 2, 10);
    MasterSet masters;
};

struct ConvertCase {
    const char* name;
    int format;
    double value;
    uint16_t r, g, b;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class MasterArrayFormats : public MasterInstallTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(MasterArrayFormats, ElementsBecomeColourPixels)
{
    const ConvertCase& c = GetParam();
    ASSERT_TRUE(masters.SetMasterFromArray(MasterKind::Bias, Values(c.value), 0, c.format));
    // The last pixel of the 3 x 2 image is read, which shows that the conversion reached the end
    // of the array.
    const dRGB16Pixel p = PixelAt(masters.bias.image, 2, 1);
    EXPECT_EQ(p.Red(), c.r);
    EXPECT_EQ(p.Green(), c.g);
    EXPECT_EQ(p.Blue(), c.b);
    EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
}

// Format 0 takes red from the lowest byte and moves each byte up by 8 bits: 0x123456 gives red
// 0x5600, green 0x3400, blue 0x1200. Format 2 multiplies by 256, so 12.5 gives 3200, and 300 would
// give 76800 and is held at 65535.
const ConvertCase kConversions[] = {
    {"Colour24Bytes", 0, 0x123456, 0x5600, 0x3400, 0x1200},
    // Beyond 0 .. 16,777,215 the low three bytes count, as the image window
    // shows such a value: 1e9 = 0x3B9ACA00, -5 = ...FFFFFB, 5.9e9 beyond 32 bits.
    {"Colour24LowBytesOfLargeValue", 0, 1e9, 0x0000, 0xCA00, 0x9A00},
    {"Colour24LowBytesOfNegativeValue", 0, -5, 0xFB00, 0xFF00, 0xFF00},
    {"Colour24LowBytesBeyond32Bits", 0, 5900000123.75, 0x7B00, 0xDB00, 0xAA00},
    {"Colour24NaNIsBlack", 0, std::nan(""), 0, 0, 0},
    {"Grey88", 2, 12.5, 3200, 3200, 3200},
    {"Grey88Clamped", 2, 300, 65535, 65535, 65535},
};

INSTANTIATE_TEST_SUITE_P(Formats, MasterArrayFormats, ::testing::ValuesIn(kConversions),
                         NamedCaseName());

TEST_F(MasterInstallTest, InfoClassifiesRawByDiagonal)
{
    masters.bias.image = GreyImage(3, 2, 40);
    masters.FinishMasterImport(MasterKind::Bias, "bias 1", 2, 5);
    EXPECT_EQ(masters.bias.description, "bias 1");
    EXPECT_EQ(masters.bias.weight, 5);
    EXPECT_EQ(masters.bias.flags & (MasterFrame::kRawMark | MasterFrame::kGrey),
              MasterFrame::kRawMark | MasterFrame::kGrey);
    // Each pixel is now coloured, so classifying with 2 again has to take the raw mark away.
    masters.bias.image = MasterImage(3, 2, [](int x, int) { return dRGB16Pixel(x, 1, 2); });
    masters.FinishMasterImport(MasterKind::Bias, nullptr, 2, -1);
    EXPECT_EQ(masters.bias.flags & MasterFrame::kRawMark, 0u);
    // A weight of -1 leaves the stored weight as it was.
    EXPECT_EQ(masters.bias.weight, 5);
    // The image is still coloured, yet the raw mark returns: with 1 the caller decides and not the
    // pixels.
    masters.FinishMasterImport(MasterKind::Bias, nullptr, 1 | 8, -1);
    EXPECT_TRUE(masters.bias.flags & MasterFrame::kRawMark);
    EXPECT_TRUE(masters.bias.flags & MasterFrame::kConfirmed);
    // The flat never carries the raw mark from here.
    masters.flat.image = GreyImage(3, 2, 40);
    masters.FinishMasterImport(MasterKind::Flat, nullptr, 1, -1);
    EXPECT_EQ(masters.flat.flags & MasterFrame::kRawMark, 0u);
    // Finishing the import also switches the flat on, as the fixture starts with all correction
    // flags at 0.
    EXPECT_TRUE(params.correctionFlags & MasterSet::kFlatOn);
}

TEST_F(MasterInstallTest, InfoDropsBareFileNameOfFileBackedMaster)
{
    masters.dark.image = GreyImage(3, 2, 40);
    masters.dark.path = "/data/darks/Dark_20.FITS";
    // Equals the file name in the path except for upper and lower case, and is dropped all the
    // same.
    masters.dark.description = "dark_20.fits";
    masters.dark.flags = MasterFrame::kFileBacked;
    masters.FinishMasterImport(MasterKind::Dark, nullptr, 3, -1);
    EXPECT_EQ(masters.dark.description, "");
    EXPECT_EQ(masters.dark.flags & MasterFrame::kFileBacked, 0u);
}

TEST_F(MasterInstallTest, DarkAsTargetIsBlackImageOfCurrentShape)
{
    masters.dark.image = GreyImage(7, 7, 900);
    masters.dark.description = "old";
    masters.dark.weight = 4;
    // The dark is switched on, so its 7 x 7 size alone is the reason for replacing it.
    params.correctionFlags = MasterSet::kDarkOn;
    MasterFrame* target = masters.PrepareDarkForAdding();
    // The caller gets the set's own dark, not a copy, and adds straight into it.
    ASSERT_EQ(target, &masters.dark);
    EXPECT_EQ(masters.dark.Width(), 3);
    EXPECT_EQ(masters.dark.Height(), 2);
    EXPECT_EQ(PixelAt(masters.dark.image, 2, 1).Bits(), dRGB16Pixel::kBlackBits);
    EXPECT_EQ(masters.dark.description, "");
    EXPECT_EQ(masters.dark.weight, 0);
    // A fitting dark that is switched on is kept.
    PutPixel(masters.dark.image, 0, 0, dRGB16Pixel(5, 5, 5));
    masters.PrepareDarkForAdding();
    EXPECT_EQ(PixelAt(masters.dark.image, 0, 0).Red(), 5);
}

TEST_F(MasterInstallTest, RawDarkAndBadPixelsHandedToIterator)
{
    ImageFileIter iter;
    masters.dark.image = GreyImage(3, 2, 900);
    // A dark that is switched off is no failure: the call returns true and leaves the iterator
    // without a dark.
    EXPECT_TRUE(masters.SetRawDark(iter, false));
    EXPECT_EQ(iter.rawDark, nullptr); // switched off
    params.correctionFlags = MasterSet::kDarkOn;
    params.darkWeight = 0.5;
    EXPECT_TRUE(masters.SetRawDark(iter, false));
    // The iterator points at the dark inside the set, so the set has to live as long as the
    // iterator uses it. With weight 0.5 the raw dark image is the scaled one.
    ASSERT_EQ(iter.rawDark, &masters.dark);
    EXPECT_EQ(iter.rawDark->RawDarkImage(), &masters.dark.scaled);
    EXPECT_FALSE(masters.SetBadPixelMap(iter));
    // The pending flag alone is enough for success, although no bad pixel image is loaded.
    masters.badPixels.flags = MasterFrame::kPending;
    EXPECT_TRUE(masters.SetBadPixelMap(iter));
}

} // namespace

}  // namespace ORV_UNITY_ID
