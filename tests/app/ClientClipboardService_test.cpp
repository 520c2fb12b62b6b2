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
#include "script/CmdWindowRequests.h"

namespace ORV_UNITY_ID {

namespace {

CmdPanelRequest CopyRequest(int32_t kind, CmdRef b, CmdRef c)
{
    CmdPanelRequest r;
    r.code = CMD_CLIENT_COPY;
    r.argA.value = kind;
    r.argB.ref = b;
    r.argC.ref = c;
    return r;
}

struct Pasted {
    int32_t status = 0;
    std::string text;
    std::unique_ptr<Arry> array;
};

Pasted Paste(FakeClipboard& clip, int32_t bits)
{
    Pasted out;
    Arry* array = nullptr;
    CmdPanelRequest r;
    r.code = CMD_CLIENT_PASTE;
    r.argA.value = bits;
    r.argB.ref = &array;
    r.argC.ref = &out.text;
    ServeClipboardPaste(clip, r);
    out.status = r.status;
    out.array.reset(array);
    return out;
}

std::vector<double> Doubles(const Arry& a)
{
    const auto* p = reinterpret_cast<const double*>(a.Data());
    return std::vector<double>(p, p + a.GetElemCount());
}

}  // namespace

TEST(ClientClipboardService, CopyPutsTheTextOrTheNumbersText)
{
    FakeClipboard clip;
    CmdPanelRequest r = CopyRequest(CMD_COPY_TEXT, "a;b|c", CmdRef{});
    ServeClipboardCopy(clip, r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(clip.text, "a;b|c");
    const double third = 1.0 / 3;
    r = CopyRequest(CMD_COPY_NUMBER, &third, "0.3333333333333");
    ServeClipboardCopy(clip, r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(clip.text, "0.3333333333333");
    clip.busy = true;
    r = CopyRequest(CMD_COPY_TEXT, "x", CmdRef{});
    ServeClipboardCopy(clip, r);
    EXPECT_EQ(r.status, 0);
    clip.busy = false;
    r = CopyRequest(7, "x", CmdRef{});
    ServeClipboardCopy(clip, r);
    EXPECT_EQ(r.status, 0);
}

TEST(ClientClipboardService, AnArrayTravelsAsTheProgramsFormatAndComesBack)
{
    FakeClipboard clip;
    Arry source;
    const int32_t extents[2] = {2, 3};
    source.InitN(ArryElemType::Double, 2, extents);
    for (int i = 0; i < 6; ++i)
        reinterpret_cast<double*>(source.Data())[i] = i * 1.5;
    CmdPanelRequest r = CopyRequest(CMD_COPY_ARRAY, &source, CmdRef{});
    ServeClipboardCopy(clip, r);
    ASSERT_EQ(r.status, 1);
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
    Pasted p = Paste(clip, CMD_PASTE_TAKE_ARRAY);
    EXPECT_EQ(p.status, CMD_PASTE_TEXT);
    EXPECT_EQ(p.text, "1 2\r\n3 4");
    EXPECT_FALSE(p.array);

    // The program's array beside a text: the array, unless text comes first.
    Arry source;
    source.Init1D(ArryElemType::Double, 2);
    CmdPanelRequest r = CopyRequest(CMD_COPY_ARRAY, &source, CmdRef{});
    ServeClipboardCopy(clip, r);
    ASSERT_TRUE(clip.Open());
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
    Arry expected;
    ASSERT_EQ(DibToImageArray(nullptr, expected, *dib, kDibHighBytes), nullptr);
    EXPECT_EQ(std::memcmp(p.array->Data(), expected.Data(), 6 * sizeof(double)), 0);
    uint64_t bits = 0;
    std::memcpy(&bits, p.array->Data() + 2 * sizeof(double), sizeof bits);  // (1, 0)
    EXPECT_EQ(bits >> 48, 0xBF8Du);
    EXPECT_EQ((bits >> 32) & 0xFFFF, 10u << 8);
}

}  // namespace ORV_UNITY_ID
