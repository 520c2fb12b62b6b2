/*
 * Checks the in-memory container stream in its two roles. After InitForWriting() it collects
 * records in a buffer of its own, which stays available through Bytes() and DataLength() after
 * Close(true); AttachForeign() instead opens a caller's bytes for reading only. The tests compare
 * the result with a disk container, probe the ends of a foreign buffer, and write raw bytes across
 * gaps. Record calls return nullptr or an error text, while ReadCode and WriteCode return 0 or an
 * error number.
 */
#include "data/XtdMemFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/XtdDataFile.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

Arry Ramp(uint32_t n, double first, double last)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(first, last);
    return a;
}

}  // namespace

TEST(XtdMemFile, HoldsTheSameBytesAsADiskContainer)
{
    Arry a = Ramp(3000, 0, 1);
    std::string path = TestTempPath("same.xdf");
    {
        // The inner scope ends the disk file's life before FileBytes() reads it back.
        XtdDataFile disk;
        ASSERT_EQ(disk.Create(path.c_str(), 7, "Titel"), nullptr);
        ASSERT_EQ(disk.WriteArray(a, 0, 5), nullptr);
        ASSERT_EQ(disk.WriteCString("Text", 6, 1), nullptr);
        ASSERT_EQ(disk.Close(true), nullptr);
    }
    XtdMemFile mem;
    // The same number and title as for the disk file; any difference would show in the byte
    // comparison.
    mem.InitForWriting(7, "Titel");
    ASSERT_EQ(mem.WriteArray(a, 0, 5), nullptr);
    ASSERT_EQ(mem.WriteCString("Text", 6, 1), nullptr);
    ASSERT_EQ(mem.Close(true), nullptr);
    ASSERT_NE(mem.Bytes(), nullptr);
    // A copy, so the reader below works on bytes that do not belong to the writing stream.
    std::vector<uint8_t> bytes(mem.Bytes(), mem.Bytes() + mem.DataLength());
    EXPECT_EQ(bytes, FileBytes(path));

    // Read back through a foreign buffer.
    XtdMemFile reader;
    ASSERT_EQ(reader.AttachForeign(bytes.data(), bytes.size()), nullptr);
    EXPECT_STREQ(reader.GetTitle(), "Titel");
    Arry* read = nullptr;
    ASSERT_EQ(reader.ReadArray(0, read, 0, -1), nullptr);
    // ReadArray creates the array and leaves it to the caller, so the unique_ptr takes it over at
    // once, before a check can fail.
    std::unique_ptr<Arry> owned(read);
    EXPECT_EQ(read->GetSize1D(), 3000u);
    EXPECT_EQ(read->GetDouble1D(2999), a.GetDouble1D(2999));
    NewStr text;
    // Passing 0 finds the text although the array was written before it.
    const char* error = reader.ReadCString(0, text);
    ASSERT_EQ(error, nullptr) << error;
    EXPECT_STREQ(text.Text(), "Text");
}

TEST(XtdMemFile, ForeignBufferIsReadOnlyAndBounded)
{
    XtdMemFile writer;
    writer.InitForWriting(0, "");
    ASSERT_EQ(writer.Close(true), nullptr);
    std::vector<uint8_t> bytes(writer.Bytes(), writer.Bytes() + writer.DataLength());
    ASSERT_EQ(bytes.size(), 1024u);

    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);
    // Close(true) reports that nothing was open for writing but closes the stream all the same,
    // hence the second AttachForeign.
    EXPECT_STREQ(f.Close(true), "Keine Datei zum Schreiben geöffnet");
    EXPECT_FALSE(f.IsOpen());
    ASSERT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);
    EXPECT_TRUE(f.IsForeign());
    // Seeking past the end of a foreign buffer stops at its last position, 1024.
    EXPECT_EQ(f.SeekTo(5000), 1024);
    uint8_t b = 0;
    EXPECT_EQ(f.ReadCode(&b, 1), 17225);
    EXPECT_EQ(f.SeekBy(-24), 1000);
    uint8_t tail[30] = {};
    // From 1000 only 24 of the 30 bytes exist. The call reports the error, yet the position still
    // moves to the end.
    EXPECT_EQ(f.ReadCode(tail, 30), 17225);
    EXPECT_EQ(f.Position(), 1024u);
    EXPECT_EQ(f.WriteCode(&b, 1), 17224);
    EXPECT_NE(f.WriteCString("x", 1, 0), nullptr);
    EXPECT_EQ(bytes, std::vector<uint8_t>(writer.Bytes(), writer.Bytes() + 1024));

    // Bytes that hold no container are refused and leave the stream closed.
    std::vector<uint8_t> junk(2000, 0x55);
    EXPECT_NE(f.AttachForeign(junk.data(), junk.size()), nullptr);
    EXPECT_FALSE(f.IsOpen());
    // Only 10 bytes are offered, fewer than an empty container has.
    EXPECT_NE(f.AttachForeign(junk.data(), 10), nullptr);
}

TEST(XtdMemFile, GrowsPastItsFirstBufferAndSeeksBeyondTheEnd)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    std::vector<uint8_t> data(5000);
    // 7 is odd, so the pattern repeats only after 256 bytes and a shifted block would not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(f.SeekTo(100), 100);
    ASSERT_EQ(f.WriteCode(data.data(), 5000), 0);
    EXPECT_EQ(f.DataLength(), 5100u);
    // Unlike a foreign buffer, a writable stream may seek past its end. Writing 10 bytes at 9000
    // makes the length 9010, with a gap from 5100 on.
    ASSERT_EQ(f.SeekTo(9000), 9000);
    ASSERT_EQ(f.WriteCode(data.data(), 10), 0);
    EXPECT_EQ(f.DataLength(), 9010u);
    // Bytes() is asked again after the last write, because growing may move the buffer.
    EXPECT_EQ(std::vector<uint8_t>(f.Bytes() + 100, f.Bytes() + 5100), data);
    EXPECT_EQ(std::vector<uint8_t>(f.Bytes() + 9000, f.Bytes() + 9010),
              std::vector<uint8_t>(data.begin(), data.begin() + 10));
    // Starting anew discards everything written so far.
    f.InitForWriting(0, "");
    EXPECT_EQ(f.DataLength(), 0u);
}

}  // namespace ORV_UNITY_ID
