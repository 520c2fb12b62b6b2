// Compressed array data: round trips through one and through many staging
// buffers, and damaged or short streams.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Doubles along a slow curve with some noise: compressible, but not trivially.
std::vector<double> Samples(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i / 7) + static_cast<double>(rng() % 4);
    return v;
}

// Writes data deflated as one record of type 13 (plus a string behind it)
// and returns the compressed size.
uint32_t WriteDeflated(xdfile& f, const void* data, uint32_t n)
{
    uint32_t entry = 0;
    EXPECT_EQ(f.AddEntry(&entry, 0), nullptr);
    uint32_t size = n;
    EXPECT_EQ(f.Deflate(data, size), 0);
    f.SetEntryType(entry, XdfArray);
    EXPECT_EQ(f.AdvanceEnd(size), nullptr);
    EXPECT_EQ(f.WriteCString("danach", 0, 1), nullptr);
    return size;
}

class XdfZip : public XdfWriteThenRead {
protected:
    XdfZip() : XdfWriteThenRead("zip.xdf") {}
};

}  // namespace

TEST_F(XdfZip, RoundTripsThroughOneAndManyBuffers)
{
    std::vector<double> small = Samples(128, 1);
    std::vector<double> large = Samples(400000, 2);  // 3.2 MB
    uint32_t smallSize = WriteDeflated(w_, small.data(), 1024);
    uint32_t largeSize = WriteDeflated(w_, large.data(), static_cast<uint32_t>(large.size() * 8));
    EXPECT_LT(smallSize, 1024u);
    EXPECT_GT(largeSize, xdfile::kCompressionBufferSize);
    Reopen();

    std::vector<double> back(small.size());
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), 1024, smallSize), 0);
    EXPECT_EQ(back, small);
    back.assign(large.size(), 0);
    ASSERT_EQ(r_.SeekEntry(1, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), large.size() * 8, largeSize), 0);
    EXPECT_EQ(back, large);
}

TEST_F(XdfZip, ShortOrDamagedStreamsFail)
{
    std::vector<double> data = Samples(4096, 3);
    uint32_t size = WriteDeflated(w_, data.data(), 4096 * 8);
    Reopen();
    std::vector<double> back(data.size());
    // Stream cut short: the output cannot be filled.
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), 4096 * 8, size / 2), DFE_InflateFailed);
    // The record claims more data than its stream holds.
    std::vector<double> bigger(data.size() + 1);
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(bigger.data(), bigger.size() * 8, size), DFE_InflateFailed);
    // A smaller destination is filled and never overrun.
    std::vector<double> half(data.size() / 2);
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(half.data(), half.size() * 8, size), 0);
    EXPECT_TRUE(std::equal(half.begin(), half.end(), data.begin()));
    // Stored bytes beyond the end of the file.
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), 4096 * 8, 0x7FFFFFFF), DFE_UnexpectedEof);
    // Not a zlib stream at all: the string record behind it.
    ASSERT_EQ(r_.SeekEntry(0, XdfString), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), 16, 8), DFE_InflateFailed);
}

TEST_F(XdfZip, CorruptedBytesInsideTheStreamFail)
{
    std::vector<double> data = Samples(4096, 4);
    uint32_t size = WriteDeflated(w_, data.data(), 4096 * 8);
    uint32_t at = w_.GetEntry(0).offset;
    ASSERT_EQ(w_.Close(true), nullptr);
    std::vector<uint8_t> bytes = FileBytes(path_);
    for (uint32_t i = at + 2; i < at + size - 8; i += 3)
        bytes[i] ^= 0x5A;
    WriteFileBytes(path_, bytes);
    ASSERT_EQ(r_.Open(path_.c_str(), 0), nullptr);
    std::vector<double> back(data.size());
    ASSERT_EQ(r_.SeekEntry(0, XdfArray), nullptr);
    EXPECT_EQ(r_.Inflate(back.data(), 4096 * 8, size), DFE_InflateFailed);
}

TEST_F(XdfZip, FailedWriteOfCompressedDataIsReported)
{
    std::vector<double> data = Samples(1024, 5);
    uint32_t entry = 0;
    ASSERT_EQ(w_.AddEntry(&entry, 0), nullptr);
    uint32_t size = 1024 * 8;
    EXPECT_EQ(WithWriteFault(1, [&] { return w_.Deflate(data.data(), size); }), DFE_DiskFull);
    EXPECT_EQ(size, 1024u * 8);
}

}  // namespace ORV_UNITY_ID
