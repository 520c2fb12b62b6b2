/*
 * Takes ImageViewParams through a data file: Write stores the block and, when there is one, the
 * gradation curve behind it, and Read fetches a record by its index and upgrades it. The bits of
 * objectMask in the block announce the records that follow, so several tests write block and
 * followers by hand to make the two disagree. Each file that is read back is closed before it is
 * opened again. The last test stays in memory and covers Assign, Init and the switching of the
 * curve type.
 */
#include "image/ImageViewParams.h"

#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Elem1D gives the address of an element, and the cast to double is right because the array was
// made with that element type one line before.
Arry Ramp(std::initializer_list<double> values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    uint32_t i = 0;
    for (double v : values)
        *reinterpret_cast<double*>(a.Elem1D(i++)) = v;
    return a;
}

// An array without data gives an empty vector, so a missing curve can be compared like any other.
std::vector<double> ValuesOf(const Arry& a)
{
    std::vector<double> v;
    if (!a.Data())
        return v;
    for (uint32_t i = 0; i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

// Comparing encoded blocks covers all stored fields at once, reserved bytes included, but not the
// curve, which lies outside the block.
std::vector<uint8_t> BlockOf(const ImageViewParams& p)
{
    std::vector<uint8_t> b(ImageViewParams::kRecordSize);
    p.EncodeRecord(b.data());
    return b;
}

// The values differ from the defaults, so a field that is not carried over shows up. The reserved
// byte stands for content that has no field of its own.
void Customise(ImageViewParams& p)
{
    p.gamma = 2.2;
    p.black = 100;
    p.white = 60000;
    p.offset = -300;
    p.format = 0x0171;
    p.rawFlags = 0x0025;
    p.saturation = -40;
    p.reserved[7] = 0x5A;
}

TEST(ImageViewParamsStore, RecordAndCurveRoundTrip)
{
    const std::string path = TestTempPath("view.xdf");
    ImageViewParams p;
    Customise(p);
    const Arry x = Ramp({0.0, 0.25, 1.0});
    const Arry y = Ramp({0.0, 0.6, 1.0});
    p.SetCurve(&x, &y);
    EXPECT_EQ(p.gradationType, kGradationCurve);
    ImageViewParams plain; // a second record without a curve
    {
        // The scope ends the writing object before the same path is opened for reading.
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "Sitzung"), nullptr);
        ASSERT_EQ(p.Write(f), nullptr);
        ASSERT_EQ(plain.Write(f), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    // After Write the mask agrees with what was stored: bit 0 is set for the record with a curve
    // and clear for the one without. The block comparison below relies on this, since the mask is
    // part of the block.
    EXPECT_EQ(p.objectMask, 1);
    EXPECT_EQ(plain.objectMask, 0);

    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    ImageViewParams q;
    ASSERT_EQ(q.Read(f, 0), nullptr);
    EXPECT_EQ(BlockOf(q), BlockOf(p));
    EXPECT_EQ(ValuesOf(q.curve.X), ValuesOf(x));
    EXPECT_EQ(ValuesOf(q.curve.Y), ValuesOf(y));
    EXPECT_TRUE(q.UsesCurve());

    // Reading the record without a curve empties the one held.
    ASSERT_EQ(q.Read(f, 1), nullptr);
    EXPECT_EQ(BlockOf(q), BlockOf(plain));
    EXPECT_FALSE(q.HasCurve());
}

TEST(ImageViewParamsStore, OldVersionIsUpgradedOnReading)
{
    const std::string path = TestTempPath("old.xdf");
    ImageViewParams old;
    old.version = 0;
    old.offset = 2;
    old.black = 10;
    old.white = 255;
    old.whiteScale = 3.0;
    old.rawFlags = 0x18;
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(old.Write(f), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    ImageViewParams q;
    ASSERT_EQ(q.Read(f, 0), nullptr);
    EXPECT_EQ(q.version, 5);
    EXPECT_EQ(q.offset, 512);
    // Levels grow by 257, so 10 becomes 2570 and 255 becomes 65535, the full 16-bit range. Read
    // does this itself; the caller makes no call to Upgrade.
    EXPECT_EQ(q.black, 2570u);
    EXPECT_EQ(q.white, 65535u);
    EXPECT_EQ(q.whiteScale, 1.0);
    EXPECT_EQ(q.rawFlags, 0x38);
}

TEST(ImageViewParamsStore, AnnouncedCurveMissingGivesTheReadersError)
{
    const std::string path = TestTempPath("nocurve.xdf");
    ImageViewParams p;
    // The block promises a curve but is written alone through WriteBlock, so Read runs into the
    // end of the file while looking for it. The text expected is that of the data file layer,
    // passed on unchanged.
    p.objectMask = 1;
    std::vector<uint8_t> block = BlockOf(p);
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(f.WriteBlock(XdfColorSettings, block.data(), block.size(), 0), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    ImageViewParams q;
    EXPECT_STREQ(q.Read(f, 0), DataFileErrorText(DFE_UnexpectedEof));
    // There is no second record, which must be an error as well.
    EXPECT_FALSE(q.Read(f, 1) == nullptr);
}

TEST(ImageViewParamsStore, FurtherAnnouncedRecordsAreSkipped)
{
    const std::string path = TestTempPath("more.xdf");
    ImageViewParams p;
    const Arry x = Ramp({0.0, 1.0});
    p.SetCurve(&x, &x);
    // Bits 0 and 1 announce two followers: the curve and one more that Read does not know. It has
    // to step over "weiter", or whoever reads next from the same file would get the wrong record.
    p.objectMask = 3;
    std::vector<uint8_t> block = BlockOf(p);
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(f.WriteBlock(XdfColorSettings, block.data(), block.size(), 0), nullptr);
        ASSERT_EQ(f.WriteDataSet(p.curve, -1, 0, "", 0), nullptr);
        ASSERT_EQ(f.WriteCString("weiter", 0, 0), nullptr);
        ASSERT_EQ(f.WriteCString("danach", 0, 0), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    ImageViewParams q;
    ASSERT_EQ(q.Read(f, 0), nullptr);
    EXPECT_EQ(ValuesOf(q.curve.Y), ValuesOf(x));
    // The cursor stands on the record after the skipped one.
    NewStr text;
    ASSERT_EQ(f.ReadString(-1, text, XdfStrings), nullptr);
    EXPECT_STREQ(text.Text(), "danach");
}

TEST(ImageViewParamsStore, FailedWriteReportsTheError)
{
    const std::string path = TestTempPath("full.xdf");
    XtdDataFile f;
    ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    ImageViewParams p;
    const Arry x = Ramp({0.0, 1.0});
    p.SetCurve(&x, &x);
    // Create stays outside the lambda, so the fault meets Write alone. The test asks for some
    // error text and not for a particular one.
    const char* error = WithWriteFault(1, [&] { return p.Write(f); });
    EXPECT_NE(error, nullptr);
}

TEST(ImageViewParamsStore, AssignCopiesBlockAndCurve)
{
    ImageViewParams p;
    Customise(p);
    const Arry x = Ramp({0.0, 0.5, 1.0});
    p.SetCurve(&x, &x);
    ImageViewParams q;
    q.Assign(p);
    EXPECT_EQ(BlockOf(q), BlockOf(p));
    EXPECT_EQ(ValuesOf(q.curve.X), ValuesOf(x));
    // The curve must be a copy with its own memory; with a shared buffer a later change to one
    // object would reach the other.
    EXPECT_FALSE(q.curve.X.SharesBuffer(p.curve.X));

    // Init restores the block and keeps the curve.
    q.Init();
    EXPECT_EQ(BlockOf(q), BlockOf(ImageViewParams()));
    EXPECT_TRUE(q.HasCurve());
    // HasCurve asks whether a curve is held, UsesCurve also whether gradationType selects it. Init
    // put the type back to its default, so the curve is held but idle.
    EXPECT_FALSE(q.UsesCurve());

    // DropCurveType reports whether there was something to drop: false while another type is set,
    // true after SetCurveType(true) selected the curve, and then the type is off.
    EXPECT_FALSE(q.DropCurveType());
    q.SetCurveType(true);
    EXPECT_TRUE(q.UsesCurve());
    EXPECT_TRUE(q.DropCurveType());
    EXPECT_EQ(q.gradationType, kGradationOff);
    q.SetCurve(nullptr, nullptr);
    EXPECT_EQ(q.gradationType, kGradationOff);
}

} // namespace

}  // namespace ORV_UNITY_ID
