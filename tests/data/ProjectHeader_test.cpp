/*
 * A header with known values is written to its byte form and compared with bytes worked out by
 * hand, then read back and written again to show that the bytes survive the round trip. The other
 * tests feed Read raw bytes to see which tags pass, and give stored counters to RestoredCounter,
 * which needs no header. In the expected bytes the low byte of a value comes first.
 */
#include "data/ProjectHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ORV_UNITY_ID {

// Sets 0, 3 and 4 with data, one data view, one plot, recent list 0 and the
// manager closed: the bytes worked by hand from the record's layout.
TEST(ProjectHeader, BytesOfAWorkspaceWithThreeSetsAndTwoWindows)
{
    ProjectHeader h;
    h.setCount = 3;
    h.lastSet = 4;
    h.contentFlags = ProjectHeader::kVariables | (1u << ProjectHeader::kRecentShift);
    h.groupCounts[0] = 1;
    h.groupCounts[3] = 1;
    h.counters[1] = 1;
    h.layerNamesFlag = ProjectHeader::kLayerNamesFlag;
    h.palette[15] = 0x00C0FFEE;
    // The 0xAA fill proves that Write clears the tail itself: a byte it skipped would still hold
    // 0xAA in the loop from 164 on.
    std::vector<uint8_t> b(ProjectHeader::kBytes, 0xAA);
    h.Write(b.data());

    // Each entry is an offset and the bytes from there. Group counts take two bytes each, so
    // groupCounts[3] lands at 52 + 2 * 3 = 58.
    const std::vector<std::pair<size_t, std::vector<uint8_t>>> expected = {
        {0, {0x22, 0x66, 0x02, 0x00}},
        {4, {0x03, 0, 0, 0}},
        {8, {0x04, 0, 0, 0}},
        {12, {0x02, 0x01, 0, 0}},
        {16, {0xFF, 0x01, 0, 0}},
        {24, {0x01, 0, 0, 0}},
        {48, {0, 0, 0, 0}},
        {52, {0x01, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0}},
        {84, {0x00, 0x80, 0x00, 0x80}},
        {148, {0xEE, 0xFF, 0xC0, 0x00}},
        {152, {0xFF, 0xFF, 0xFF, 0xFF}},
        {158, {0x20, 0x09}},
    };
    for (const auto& [offset, bytes] : expected)
        for (size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(b[offset + i], bytes[i]) << "offset " << offset + i;
    for (size_t i = 164; i < ProjectHeader::kBytes; ++i)
        ASSERT_EQ(b[i], 0) << "offset " << i;

    const ProjectHeader back = ProjectHeader::Read(b.data());
    std::vector<uint8_t> again(ProjectHeader::kBytes);
    back.Write(again.data());
    EXPECT_EQ(again, b);
    EXPECT_TRUE(back.HasRecentList(0));
    EXPECT_FALSE(back.HasRecentList(1));
}

TEST(ProjectHeader, TagsAReaderAccepts)
{
    std::vector<uint8_t> b(ProjectHeader::kBytes, 0);
    for (const auto& [tag, valid] : std::vector<std::pair<uint16_t, bool>>{
             {0x6622, true}, {0x6623, true}, {0x6621, false}, {0x6601, false}, {0, false}}) {
        // Only these two bytes differ from zero, so a tag is judged without help from the rest of
        // the record.
        b[0] = static_cast<uint8_t>(tag);
        b[1] = static_cast<uint8_t>(tag >> 8);
        EXPECT_EQ(ProjectHeader::Read(b.data()).TagValid(), valid) << tag;
    }
}

// The plot counter stays inside the plot ids; the other counters are their
// bases plus the stored values.
TEST(ProjectHeader, RestoredCounters)
{
    struct Case {
        int index;
        int32_t stored;
        int32_t restored;
    };
    // Counter 1 has base 15302 and accepts 4998, giving 20300, but 4999 and negative values fall
    // back to 15312. Counter 3 is not limited this way: 5202 - 5 = 5197.
    const Case cases[] = {
        {1, 0, 15302},    {1, 4998, 20300},       {1, 4999, 15312},  {1, -1, 15312},
        {1, INT32_MAX, 15312}, {1, INT32_MIN, 15312}, {0, 7, 107},   {6, 3, 20305},
        {3, -5, 5197},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredCounter(c.index, c.stored), c.restored) << c.index << " " << c.stored;
}

}  // namespace ORV_UNITY_ID
