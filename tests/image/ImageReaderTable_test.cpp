// The reader table: the dispatch order of the file kinds, camera RAW for
// every kind without a row and for TIFF files the probe rejects, and the
// AVI row that keeps its source open between frames.
#include "image/ImageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

TEST(ImageReaderTable, RowsFollowTheDispatchOrderWithCameraRawLast)
{
    const std::vector<uint16_t> order = {FileKindAvi, FileKindPng,      FileKindJpeg,    FileKindTiff,
                                         FileKindXdf, FileKindFits,     FileKindMlv,     FileKindBmp,
                                         FileKindAndorSif, FileKindLockIn, FileKindRawFrame, 0};
    ASSERT_EQ(ImageReaderCount(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(ImageReaderAt(i).kind, order[i]) << i;
        EXPECT_EQ(ImageReaderIndex(order[i]), i);
    }
    // Kinds without a row go to camera RAW.
    for (uint16_t kind : std::vector<uint16_t>{FileKindUnknown, FileKindAsyst, FileKindText, 200})
        EXPECT_EQ(ImageReaderIndex(kind), order.size() - 1) << kind;
}

struct FallbackCase {
    const char* name;
    uint16_t kind;
    const char* text;
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class FallbackReaders : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackReaders, OpenAndInfoGiveTheText)
{
    const FallbackCase& c = GetParam();
    const std::string path = TestTempPath("pending.bin");
    WriteBytes(path, std::vector<uint8_t>(64, 0x11));
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, c.kind));
    EXPECT_STREQ(it.ErrorText(), c.text);
    EXPECT_EQ(it.errorCode, -1);
    EXPECT_FALSE(it.HasSource());
    EXPECT_FALSE(it.ReadInfo(path.c_str(), 0, c.kind));
    EXPECT_STREQ(it.ErrorText(), c.text);
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), c.kind, nullptr), 0);
}

// An undetected file and a TIFF file its probe rejects go to the camera-RAW
// reader, which cannot read these bytes either.
INSTANTIATE_TEST_SUITE_P(
    CameraRawFallback, FallbackReaders,
    ::testing::Values(FallbackCase{"CameraRaw", FileKindUnknown, "Die Bilddatei konnte nicht geöffnet werden!"},
                      FallbackCase{"TiffRejectedByTheProbe", FileKindTiff,
                                  "Die Bilddatei konnte nicht geöffnet werden!"}),
    NamedCaseName());

// An AVI frame does not close the current source before its reader runs;
// its reader closes it itself when it opens another file.
TEST(ImageReaderTable, OnlyTheAviRowKeepsTheSourceUntilItsReaderRuns)
{
    for (size_t i = 0; i < ImageReaderCount(); ++i)
        EXPECT_EQ(ImageReaderAt(i).make()->ClosesSourceFirst(), ImageReaderAt(i).kind != FileKindAvi) << i;
}

// Unreadable content counts no frames whichever reader the name selects.
TEST(ImageReaderTable, UndetectedFileCountsNoFrames)
{
    for (const char* name : {"count.raw", "count.fits", "count.png"}) {
        const std::string path = TestTempPath(name);
        WriteBytes(path, std::vector<uint8_t>(300, 0x42));
        EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), 0) << name;
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
