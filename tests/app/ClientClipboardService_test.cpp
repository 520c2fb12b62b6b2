// The client's clipboard service for programs on a clipboard in memory: the
// texts and arrays COPY hands over, what PASTE gets back by its bits (text
// first, the program's array format, a bitmap as packed pixels), and a busy
// clipboard.
#include "app/ClientClipboardService.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/DibPacking.h"
#include "script/CmdImageRecords.h"

namespace ORV_UNITY_ID {

namespace {

// Both helpers pass a request to the service and hand back its status, with the fake clipboard as
// the only state that carries data from a copy to a later paste. Copying answers 1 when something
// was put there and 0 otherwise. Pasting answers with the kind it delivered, 0 when nothing on the
// clipboard fits the request, and -1 when the clipboard is busy. Tests reach into the fake
// directly to set up a busy clipboard, a text beside an array, or a missing text.
int32_t Copy(FakeClipboard& clip, CmdCopyKind kind, const std::string& text, const Arry* array = nullptr)
{
    CmdClipboardCopy copy;
    copy.kind = kind;
    copy.text = text;
    copy.array = array;
    return ServeClipboardCopy(clip, copy);
}

struct Pasted {
    int32_t status = 0;
    std::string text;
    std::unique_ptr<Arry> array;
};

Pasted Paste(FakeClipboard& clip, int32_t bits)
{
    Pasted out;
    out.status = ServeClipboardPaste(clip, nullptr, bits, out.text, out.array);
    return out;
}

// Reads the raw storage as doubles, so the array must have the element type Double. The result is
// flat; the shape has to be compared separately.
std::vector<double> Doubles(const Arry& a)
{
    const auto* p = reinterpret_cast<const double*>(a.Data());
    return std::vector<double>(p, p + a.GetElemCount());
}

}  // namespace

TEST(ClientClipboardService, CopyPutsTheTextOrTheNumbersText)
{
    FakeClipboard clip;
    EXPECT_EQ(Copy(clip, CMD_COPY_TEXT, "a;b|c"), 1);
    EXPECT_EQ(clip.text, "a;b|c");
    EXPECT_EQ(Copy(clip, CMD_COPY_NUMBER, "0.3333333333333"), 1);
    EXPECT_EQ(clip.text, "0.3333333333333");
    clip.busy = true;
    EXPECT_EQ(Copy(clip, CMD_COPY_TEXT, "x"), 0);
    clip.busy = false;
    EXPECT_EQ(Copy(clip, static_cast<CmdCopyKind>(7), "x"), 0);
    // Still the number from before: neither the busy clipboard nor the unknown kind has touched
    // the contents.
    EXPECT_EQ(clip.text, "0.3333333333333");
    // An array kind without an array puts nothing there.
    EXPECT_EQ(Copy(clip, CMD_COPY_ARRAY, "x"), 0);
    EXPECT_EQ(clip.text, "0.3333333333333");
}

TEST(ClientClipboardService, AnArrayTravelsAsTheProgramsFormatAndComesBack)
{
    FakeClipboard clip;
    Arry source;
    const int32_t extents[2] = {2, 3};
    // Two by three elements, filled below with 0, 1.5 and so on up to 7.5, so that a swapped
    // element would show.
    source.InitN(ArryElemType::Double, 2, extents);
    for (int i = 0; i < 6; ++i)
        reinterpret_cast<double*>(source.Data())[i] = i * 1.5;
    ASSERT_EQ(Copy(clip, CMD_COPY_ARRAY, "", &source), 1);
    EXPECT_EQ(clip.formats.count(ClipFormatRegName(ClipArray)), 1u);

    Pasted p = Paste(clip, CMD_PASTE_TAKE_ARRAY);
    ASSERT_EQ(p.status, CMD_PASTE_ARRAY);
    ASSERT_TRUE(p.array);
    EXPECT_TRUE(p.array->SameShape(source));
    EXPECT_EQ(Doubles(*p.array), Doubles(source));
    // Without the array bit nothing applies: the format is no text.
    clip.hasText = false;
    EXPECT_EQ(Paste(clip, 0).status, 0);
}

TEST(ClientClipboardService, TextGoesFirstWhenAskedForOrWhenNoFormatOfTheProgramIsThere)
{
    FakeClipboard clip;
    ASSERT_TRUE(clip.Open());
    clip.SetText("1 2\r\n3 4");
    clip.Close();
    // Only the array bit is set, yet the text is delivered, because the clipboard holds no format
    // of the program.
    Pasted p = Paste(clip, CMD_PASTE_TAKE_ARRAY);
    EXPECT_EQ(p.status, CMD_PASTE_TEXT);
    EXPECT_EQ(p.text, "1 2\r\n3 4");
    EXPECT_FALSE(p.array);

    // The program's array beside a text: the array, unless text comes first.
    Arry source;
    // The values are left unset, as only the status of the paste is checked here.
    source.Init1D(ArryElemType::Double, 2);
    ASSERT_EQ(Copy(clip, CMD_COPY_ARRAY, "", &source), 1);
    ASSERT_TRUE(clip.Open());
    // The text is added without emptying the clipboard, so the array stays beside it and the bits
    // alone decide between them.
    clip.SetText("Text daneben");
    clip.Close();
    EXPECT_EQ(Paste(clip, CMD_PASTE_TAKE_ARRAY).status, CMD_PASTE_ARRAY);
    p = Paste(clip, CMD_PASTE_PREFER_TEXT | CMD_PASTE_TAKE_ARRAY);
    EXPECT_EQ(p.status, CMD_PASTE_TEXT);
    EXPECT_EQ(p.text, "Text daneben");

    clip.busy = true;
    EXPECT_EQ(Paste(clip, CMD_PASTE_TAKE_ARRAY).status, -1);
}

TEST(ClientClipboardService, ABitmapBecomesAnArrayOfPackedPixels)
{
    FakeClipboard clip;
    std::unique_ptr<Dib> dib = NewDib24(3, 2);
    ASSERT_TRUE(dib);
    // The whole row is cleared, including any padding after the 9 bytes of its three pixels.
    std::memset(dib->Row(0), 0, dib->RowBytes());
    std::memset(dib->Row(1), 0, dib->RowBytes());
    // Pixel (1, 0): blue 10, green 20, red 30.
    dib->Row(0)[3] = 10;
    dib->Row(0)[4] = 20;
    dib->Row(0)[5] = 30;
    ASSERT_EQ(CopyBitmapToClipboard(clip, *dib), nullptr);
    EXPECT_EQ(Paste(clip, 0).status, 0);  // arrays not asked for
    Pasted p = Paste(clip, CMD_PASTE_TAKE_ARRAY);
    ASSERT_EQ(p.status, CMD_PASTE_ARRAY);
    ASSERT_TRUE(p.array);
    int32_t counts[Arry::kMaxRank];
    ASSERT_EQ(p.array->GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 2);
    // The same bitmap converted directly serves as the reference for the pasted array.
    Arry expected;
    ASSERT_EQ(DibToImageArray(nullptr, expected, *dib, kDibHighBytes), nullptr);
    // Each element is a packed bit pattern in the storage of a double, so the 6 × 8 = 48 bytes are
    // compared rather than numbers.
    EXPECT_EQ(std::memcmp(p.array->Data(), expected.Data(), 6 * sizeof(double)), 0);
    uint64_t bits = 0;
    // The second index runs fastest: with two rows, pixel (x, y) is element 2x + y, so (1, 0) is
    // element 2, at byte 16.
    std::memcpy(&bits, p.array->Data() + 2 * sizeof(double), sizeof bits);  // (1, 0)
    EXPECT_EQ(bits >> 48, 0xBF8Du);
    // Bits 32 to 47 carry blue in their high byte: 10 becomes 10 × 256 = 2560.
    EXPECT_EQ((bits >> 32) & 0xFFFF, 10u << 8);
}

}  // namespace ORV_UNITY_ID
