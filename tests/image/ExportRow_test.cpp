/*
 * Checks how rows of a 16-bit image are packed for export in different sample sizes and channel
 * layouts. Each test builds a small image whose words encode their position, sets a format and the
 * image on an iterator, then pulls rows until it has what it needs or gets null. Reading single
 * samples back from the row bytes shows which array row and which word they came from.
 */
#include "image/ExportRow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Arry.h"
#include "image/ImageFileTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using imagetest::MakeImage;

// Pixel (x, y) carries x and y in its words so each packed sample shows
// where it came from.
void MakeTaggedImage(Arry& image, int32_t w, int32_t h)
{
    // Pixel (2, 1), for example, holds 0x1002, 0x2002, 0x3001 and 0xA012. The fourth word is the
    // one expected as alpha.
    MakeImage(image, w, h, [](int32_t x, int32_t y) {
        return dRGB16Pixel(static_cast<uint16_t>(0x1000 * y + x), static_cast<uint16_t>(0x2000 + x),
                           static_cast<uint16_t>(0x3000 + y), static_cast<uint16_t>(0xA000 + 16 * y + x));
    });
}

TEST(dRGB16ExportIter, BottomUpDeliversLastArrayRowFirstThenNull)
{
    Arry image;
    MakeTaggedImage(image, 2, 3);
    dRGB16ExportIter rows;
    // The arguments are bytes per sample, alpha, grey and bottom-up order.
    rows.SetFormat(2, false, true, true);
    rows.SetImage(image);
    for (int expectedRow : {2, 1, 0}) {
        const uint8_t* row = rows.NextRow();
        ASSERT_NE(row, nullptr);
        uint16_t first;
        std::memcpy(&first, row, 2);
        EXPECT_EQ(first, 0x1000 * expectedRow);
    }
    // Once the rows run out, the index equals the row count and further calls keep giving null.
    EXPECT_EQ(rows.NextRow(), nullptr);
    EXPECT_EQ(rows.RowIndex(), 3);
    EXPECT_EQ(rows.NextRow(), nullptr);
}

TEST(dRGB16ExportIter, TopDownKeepsArrayOrder)
{
    Arry image;
    MakeTaggedImage(image, 1, 2);
    dRGB16ExportIter rows;
    rows.SetFormat(2, false, true, false);
    rows.SetImage(image);
    uint16_t v;
    std::memcpy(&v, rows.NextRow(), 2);
    EXPECT_EQ(v, 0);
    std::memcpy(&v, rows.NextRow(), 2);
    EXPECT_EQ(v, 0x1000);
}

// The samples cover two pixels, so half their number is the expected count of samples per pixel.
struct PackCase {
    uint32_t bytes;
    bool alpha;
    bool grey;
    std::vector<uint32_t> samples; // of pixel (1, 0), then pixel (2, 0)
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << c.bytes << " bytes" << (c.alpha ? " alpha" : "") << (c.grey ? " grey" : " colour");
}

class ExportRowPacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(ExportRowPacking, PacksSamplesOfTheLayout)
{
    const PackCase& c = GetParam();
    Arry image;
    MakeTaggedImage(image, 3, 1);
    dRGB16ExportIter rows;
    rows.SetFormat(c.bytes, c.alpha, c.grey, true);
    rows.SetImage(image);
    EXPECT_EQ(rows.SamplesPerPixel(), c.samples.size() / 2);
    const uint8_t* row = rows.NextRow();
    ASSERT_NE(row, nullptr);
    const size_t perPixel = c.samples.size() / 2;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        // Adding perPixel skips pixel 0, whose x of 0 would not reveal a wrong column. With 2
        // bytes and 4 samples, i = 0 reads at byte 8.
        const uint8_t* p = row + (perPixel + i) * c.bytes;
        uint32_t v = 0;
        if (c.bytes == 1)
            v = *p;
        else if (c.bytes == 2)
            v = static_cast<uint32_t>(p[0] | p[1] << 8);
        else
            std::memcpy(&v, p, 4);
        EXPECT_EQ(v, c.samples[i]) << "sample " << i;
    }
}

// Grey layouts take the first word alone. One-byte samples keep the high byte, so 0x2001 becomes
// 0x20, while four-byte samples hold the 16-bit value unscaled.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ExportRowPacking,
    ::testing::Values(PackCase{2, false, false, {0x0001, 0x2001, 0x3000, 0x0002, 0x2002, 0x3000}},
                      PackCase{2, true, false, {0x0001, 0x2001, 0x3000, 0xA001, 0x0002, 0x2002, 0x3000, 0xA002}},
                      PackCase{2, true, true, {0x0001, 0xA001, 0x0002, 0xA002}},
                      PackCase{1, false, false, {0x00, 0x20, 0x30, 0x00, 0x20, 0x30}},
                      PackCase{1, true, true, {0x00, 0xA0, 0x00, 0xA0}},
                      PackCase{4, false, true, {0x0001, 0x0002}}),
    PrintedCaseName());

TEST(dRGB16ExportIter, LargerLayoutAfterFirstRowStillFits)
{
    Arry image;
    MakeTaggedImage(image, 5, 2);
    dRGB16ExportIter rows;
    rows.SetFormat(1, false, true, true);
    rows.SetImage(image);
    ASSERT_NE(rows.NextRow(), nullptr);
    // The row grows from 5 bytes to 5 * 4 * 4 = 80, so a buffer sized for the first format would
    // be too small. Changing the format also restarts the rows: the expected 0xA014 belongs to
    // array row 1, which was already delivered once.
    rows.SetFormat(4, true, false, true);
    const uint8_t* row = rows.NextRow();
    ASSERT_NE(row, nullptr);
    uint32_t last;
    // Pixel 4, sample 3 starts at byte 76 and is the last sample of the row.
    std::memcpy(&last, row + (4 * 4 + 3) * 4, 4);
    EXPECT_EQ(last, 0xA000u + 16 + 4);
}

TEST(dRGB16ExportIter, EmptyImageGivesNoRows)
{
    Arry empty;
    dRGB16ExportIter rows;
    rows.SetFormat(2, false, false, true);
    rows.SetImage(empty);
    EXPECT_EQ(rows.NextRow(), nullptr);
}

}  // namespace

}  // namespace ORV_UNITY_ID
