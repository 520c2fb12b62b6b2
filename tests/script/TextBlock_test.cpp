/*
 * Checks how a control's text and selection are packed into a chain of bytes and unpacked again,
 * against bytes written out by hand as well as by round trips. SaveCmdText reads from FakeControl
 * and LoadCmdText sets it; values put in beforehand show whether a load touched it. Bytes and Fill
 * convert between a MemChain and a plain vector, so a test can inspect a saved block or build a
 * damaged one. The table feeds such blocks through LoadCmdText, and the last test takes a saved
 * chain through an xdf file and back.
 */
#include "script/TextBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "base/MemChain.h"
#include "base/NewMem.h"
#include "data/xdfile.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A control that keeps text and selection.
class FakeControl : public CmdTextControl {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void GetSelection(int32_t* s, int32_t* e) const override
    {
        *s = start;
        *e = end;
    }
    void SetSelection(int32_t s, int32_t e) override
    {
        start = s;
        end = e;
    }

    std::string text;
    // No case expects -7 from a load that succeeds, so finding it afterwards means the selection
    // was never set.
    int32_t start = -7;
    int32_t end = -7;
};

std::vector<uint8_t> Bytes(const MemChain& chain)
{
    std::vector<uint8_t> out(chain.TotalSize());
    MemChainReader reader(chain);
    reader.Read(out.data(), out.size());
    return out;
}

// An empty vector still adds a block, of size zero. The copy is skipped then, because memcpy must
// not be given a null pointer even for no bytes.
void Fill(MemChain& chain, const std::vector<uint8_t>& bytes)
{
    void* p = chain.AddBlock(bytes.size());
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
}

TEST(TextBlock, SaveWritesTheHeadThenTheStoredText)
{
    FakeControl control;
    control.text = "Größe";
    control.start = 2;
    control.end = 4;
    MemChain chain;
    SaveCmdText(chain, control);
    // Two magic bytes, the head length 36 in 16 bits, four bytes of flags, then the selection at
    // offsets 8 and 12, the margins from 16 and the units at 32. The text follows in Windows-1252
    // with a closing zero: ö and ß take one byte each here, but two in UTF-8.
    const std::vector<uint8_t> expected = {
        0xAF, 0x38, 36, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 'G', 'r', 0xF6, 0xDF, 'e', 0};
    EXPECT_EQ(Bytes(chain), expected);

    FakeControl back;
    // Starts with values other than zero, so the zeros checked below must come from the block.
    TextBlockMargins margins{1, 2, 3, 4};
    ASSERT_TRUE(LoadCmdText(chain, back, &margins));
    EXPECT_EQ(back.text, "Größe");
    EXPECT_EQ(back.start, 2);
    EXPECT_EQ(back.end, 4);
    EXPECT_EQ(margins.left, 0);
    EXPECT_EQ(margins.bottom, 0);
}

TEST(TextBlock, MarginsAreStoredTopLeftBottomRight)
{
    TextBlock block;
    block.flags = TextBlock::kRichText;
    // The members run left, top, right, bottom, while the block swaps each pair: 20, 10, 40, 30.
    block.margins = {10, 20, 30, 40};
    block.units = 8;
    block.text = "{\\rtf1}";
    MemChain chain;
    WriteTextBlock(chain, block);
    const std::vector<uint8_t> bytes = Bytes(chain);
    // The seven characters of the RTF text end the block; no zero byte follows them.
    ASSERT_EQ(bytes.size(), 36u + 7u);
    EXPECT_EQ(GetU32LE(bytes.data() + 4), 1u);
    EXPECT_EQ(GetU32LE(bytes.data() + 16), 20u);
    EXPECT_EQ(GetU32LE(bytes.data() + 20), 10u);
    EXPECT_EQ(GetU32LE(bytes.data() + 24), 40u);
    EXPECT_EQ(GetU32LE(bytes.data() + 28), 30u);
    EXPECT_EQ(GetU32LE(bytes.data() + 32), 8u);
    TextBlock back;
    ASSERT_TRUE(ReadTextBlock(bytes.data(), bytes.size(), back));
    EXPECT_TRUE(back.hasMargins);
    EXPECT_EQ(back.margins.left, 10);
    EXPECT_EQ(back.margins.top, 20);
    EXPECT_EQ(back.margins.right, 30);
    EXPECT_EQ(back.margins.bottom, 40);
    EXPECT_EQ(back.text, "{\\rtf1}");
}

// A stored block and what the control shows after loading it.
struct LoadCase {
    const char* name;
    std::vector<uint8_t> block;
    bool loads;
    const char* text;
    int32_t start;
    int32_t end;
    // True needs a head that reaches over the margins; one of 16 bytes ends right before them and
    // leaves the -1s in place.
    bool marginsTaken;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBlockLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(TextBlockLoad, ShowsTheTextWithoutReadingPastTheBlock)
{
    const LoadCase& c = GetParam();
    MemChain chain;
    Fill(chain, c.block);
    FakeControl control;
    control.text = "alt";
    TextBlockMargins margins{-1, -1, -1, -1};
    EXPECT_EQ(LoadCmdText(chain, control, &margins), c.loads);
    EXPECT_EQ(control.text, c.text);
    EXPECT_EQ(control.start, c.start);
    EXPECT_EQ(control.end, c.end);
    EXPECT_EQ(margins.left != -1, c.marginsTaken);
}

// Writes the length as told, low byte first, whatever the size of rest, so a head can claim more
// than the block holds. The first four bytes count towards it: Head(16, ...) takes twelve bytes of
// rest, and the text starts after them.
std::vector<uint8_t> Head(uint16_t length, std::vector<uint8_t> rest)
{
    std::vector<uint8_t> b = {0xAF, 0x38, uint8_t(length), uint8_t(length >> 8)};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Without the magic the whole block is text and the cursor goes to its end, counted in characters:
// "abä" gives 3 although it has four UTF-8 bytes. A head longer than the block refuses the load
// and leaves the control alone. A stored selection of 5 is passed on even where the text has three
// characters.
const LoadCase kLoads[] = {
    {"NoMagic", {'a', 'b', 0xE4, 0}, true, "abä", 3, 3, false},
    {"ShorterThanTheMagic", {'x', 'y'}, true, "xy", 2, 2, false},
    {"Empty", {}, true, "", 0, 0, false},
    {"ShortHeadSkipped", Head(16, {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0}), true, "hi", 1, 2, false},
    {"HeadBeyondTheBlock", Head(400, {0, 0, 0, 0, 'x'}), false, "alt", -7, -7, false},
    {"HeadLengthZero", Head(0, {'o', 'k', 0}), true, "ok", 0, 0, false},
    {"TextWithoutZero", Head(36, std::vector<uint8_t>(32, 0)), true, "", 0, 0, true},
    {"MissingZeroKeepsTheText",
     Head(36, {0, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 'e',
               'n', 'd'}),
     true, "end", 5, 5, true},
};
// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Blocks, TextBlockLoad, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(TextBlock, TravelsAsAnXdfRecord)
{
    FakeControl control;
    control.text = "VAR A\nA += 1 // Ω";
    control.start = control.end = 5;
    MemChain chain;
    SaveCmdText(chain, control);
    const std::string path = TestTempPath("textblock.xdf");
    {
        // The writing object lives in its own scope and is gone before the file is opened again
        // for reading.
        xdfile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(f.WriteChain(XdfRtf, chain, 0), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    xdfile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    NewMem<char> buffer;
    uint32_t size = 0;
    ASSERT_EQ(f.ReadBlockInto(0, XdfRtf, buffer, nullptr, &size), nullptr);
    (void)f.Close(false);
    MemChain read;
    const auto* stored = reinterpret_cast<const uint8_t*>(buffer.Data());
    // The record is copied with the size the read reported, as the load takes the end of the text
    // from the length of the chain when no zero closes it.
    Fill(read, std::vector<uint8_t>(stored, stored + size));
    FakeControl back;
    ASSERT_TRUE(LoadCmdText(read, back, nullptr));
    // A character outside Windows-1252 keeps the text in UTF-8.
    EXPECT_EQ(back.text, control.text);
    EXPECT_EQ(back.start, 5);
}

}  // namespace

}  // namespace ORV_UNITY_ID
