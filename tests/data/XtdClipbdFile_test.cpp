/*
 * Copies arrays, data sets, text and file records onto a FakeClipboard and pastes them back,
 * checking bytes, format choice and error texts. A typical test fills an XtdClipbdFile, hands it
 * over with PutOnClipboard and reads the result through PasteArrays or a second XtdClipbdFile
 * opened on the same clipboard. The fake keeps one byte block per format name in formats and the
 * plain text in text, so a test can inspect or damage what was stored between copy and paste. Its
 * busy and refuseData switches bring about the failure paths. Copy and paste calls that return a
 * string give nullptr on success and the error text otherwise.
 */
#include "data/XtdClipbdFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/ClipboardTexts.h"
#include "data/ClipboardTransfer.h"
#include "data/XtdDataFile.h"
#include "data/d2DSet.h"
#include "data/d3DPtrSet.h"
#include "FakeClipboard.h"
#include "XdfTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Evenly spaced doubles with both ends included: Ramp(5, 10, 50) holds 10, 20, 30, 40, 50.
Arry Ramp(uint32_t n, double first, double last)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(first, last);
    return a;
}

// A null array gives an empty vector, because the loop condition tests the pointer first. A paste
// that left a slot empty therefore shows up as a failed comparison and not as a crash.
std::vector<double> Values(const Arry* a)
{
    std::vector<double> v;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        v.push_back(a->GetDouble1D(i));
    return v;
}

// The arrays that PasteArrays puts into the slots belong to the caller. Setting each slot back to
// null after the delete lets the same three slots serve the next paste.
void Drop(Arry* out[3])
{
    for (int i = 0; i < 3; ++i) {
        delete out[i];
        out[i] = nullptr;
    }
}

// Puts a data set of two ramps under the format.
const char* CopyDataSet(FakeClipboard& clip, int32_t format, const char* text = nullptr)
{
    Arry x = Ramp(5, 1, 5);
    Arry y = Ramp(5, 10, 50);
    // Only two arrays are written, so the third slot stays null.
    const Arry* arrays[3] = {&x, &y, nullptr};
    XtdClipbdFile stream;
    if (const char* error = stream.WriteArrays(arrays, 2, 0, "Messreihe", 0))
        return error;
    // The format is the caller's choice, not tied to the content: the same two ramps go out as a
    // data set, a curve or a store set in the tests below.
    return stream.PutOnClipboard(clip, text, format);
}

}  // namespace

TEST(ClipFormat, TableOfNamesTitlesTypesAndMasks)
{
    EXPECT_STREQ(ClipFormatRegName(ClipAxis), "Quelmo-Achse");
    EXPECT_STREQ(ClipFormatRegName(ClipBitmapView), "Quelmo-Bitmapansicht");
    EXPECT_EQ(ClipFormatRegName(21), nullptr);
    EXPECT_STREQ(ClipFormatTitle(ClipDataSet), "Datensätze");
    EXPECT_STREQ(ClipFormatTitle(-1), "???");
    EXPECT_EQ(ClipFormatEntryType(-1), 0);
    EXPECT_EQ(ClipFormatEntryType(ClipColorRef), 0);
    EXPECT_EQ(ClipFormatEntryType(ClipImageList), XdfImageFileList);
    EXPECT_TRUE(ClipFormatAccepts(ClipPlot, ClipDataSet));
    EXPECT_FALSE(ClipFormatAccepts(ClipPlot, ClipStoreSet));
    EXPECT_TRUE(ClipFormatAccepts(ClipDiagram, ClipLegend));
    // Acceptance has an upper end: the index directly after ClipDiagram is already refused, as is
    // 40 for ClipArray further down.
    EXPECT_FALSE(ClipFormatAccepts(ClipDiagram, ClipDiagram + 1));
    EXPECT_TRUE(ClipFormatAccepts(ClipBitmapView, ClipImageList));
    EXPECT_FALSE(ClipFormatAccepts(ClipArray, ClipDataSet));
    EXPECT_FALSE(ClipFormatAccepts(ClipArray, 40));
    EXPECT_TRUE(ClipFormatIsText(ClipLegend));
    EXPECT_TRUE(ClipFormatIsText(ClipSubtitle));
    EXPECT_FALSE(ClipFormatIsText(ClipColorRef));
    // Going from format to entry type and back need not end at the same index. It is enough that
    // the format found accepts k or is k.
    for (int32_t k = 0; k < ClipFormatEnd; ++k) {
        uint16_t type = ClipFormatEntryType(k);
        // Every type a format holds maps back to a format that serves as it.
        if (type != 0 && type != XdfStrings) {
            // Type 0 has no record to map back, and XdfStrings maps to kClipAsText, which is
            // tested separately below, so both are kept out of this check.
            EXPECT_TRUE(ClipFormatAccepts(EntryTypeClipFormat(type), k) || EntryTypeClipFormat(type) == k) << k;
        }
    }
    EXPECT_EQ(EntryTypeClipFormat(XdfStrings), kClipAsText);
    EXPECT_EQ(EntryTypeClipFormat(XdfRtf), kClipAsText);
    // -1 means that no format exists for the type. CopyRecordToClipboard treats such a record as
    // nothing to copy, see record 10 of RecordFile().
    EXPECT_EQ(EntryTypeClipFormat(XdfGaussPeak), -1);
}

// Pins the layout other running programs exchange: a 24-byte head, then the data, then the text
// with its closing zero.
TEST(XtdClipbdFile, BlockHeadIsByteExact)
{
    FakeClipboard clip;
    const uint8_t data[3] = {7, 8, 9};
    ASSERT_EQ(PutClipboardBlock(clip, data, 3, "ab", ClipArray), nullptr);
    const std::vector<uint8_t>& block = clip.formats["Quelmo-Array"];
    // 24 bytes of head, 3 of data, and 3 for "ab" because the closing zero is stored and counted
    // too.
    ASSERT_EQ(block.size(), 24u + 3 + 3);
    // Four little-endian 32-bit fields: format index 13, data length 3, text length 3, and a fixed
    // fourth value.
    EXPECT_EQ(Slice(block, 0, 16), Hex("0d 00 00 00 03 00 00 00 03 00 00 00 34 12 00 00"));
    // The last 8 bytes of the head hold the address of the source data. It changes from run to
    // run, so it is compared with the pointer and not with golden bytes.
    EXPECT_EQ(GetU64LE(&block[16]), reinterpret_cast<uintptr_t>(data));
    EXPECT_EQ(Slice(block, 24, 6), Hex("07 08 09 61 62 00"));
    // The text is stored twice, inside the block and as plain text for programs that do not know
    // the format.
    EXPECT_EQ(clip.text, "ab");

    uint8_t back[3] = {};
    NewStr text;
    EXPECT_EQ(ReadClipboardBlock(clip, back, 3, &text, ClipArray), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), Hex("07 08 09"));
    EXPECT_STREQ(text.Text(), "ab");
    // The block holds 3 data bytes, so a request for 4 fails as a whole. This is a different error
    // from the missing format in the next check.
    EXPECT_STREQ(ReadClipboardBlock(clip, back, 4, nullptr, ClipArray), kClipAccessFailedText);
    EXPECT_STREQ(ReadClipboardBlock(clip, back, 3, nullptr, ClipCurve), kClipNoFormatText);
    // The block is present and the size fits, so from here on the busy clipboard is the only
    // possible cause of the error.
    clip.busy = true;
    EXPECT_STREQ(ReadClipboardBlock(clip, back, 3, nullptr, ClipArray), kClipBusyText);
    EXPECT_STREQ(PutClipboardBlock(clip, data, 3, nullptr, ClipArray), kClipBusyText);
}

TEST(XtdClipbdFile, DataSetPastesBackEqualWithItsTitleAndText)
{
    FakeClipboard clip;
    ASSERT_EQ(CopyDataSet(clip, ClipDataSet, "1 10\n2 20"), nullptr);
    EXPECT_EQ(clip.text, "1 10\n2 20");
    // Null slots at the start, so that a slot the paste does not fill can be recognised
    // afterwards.
    Arry* out[3] = {nullptr, nullptr, nullptr};
    std::string title;
    // -1 asks for no particular element type; the next test passes Int instead and gets Int
    // arrays.
    ASSERT_EQ(PasteArrays(clip, out, -1, &title), nullptr);
    EXPECT_EQ(title, "Messreihe");
    EXPECT_EQ(Values(out[0]), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(out[1]), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(out[2], nullptr);
    Drop(out);
    // PasteArrays must close the clipboard itself, otherwise other programs would stay locked out.
    EXPECT_FALSE(clip.open);

    // A reader made from the clipboard keeps it open from its constructor until Release(), so it
    // should be held only briefly.
    XtdClipbdFile reader(clip, ClipDataSet);
    EXPECT_EQ(reader.CheckOpen(), nullptr);
    EXPECT_TRUE(clip.open);
    NewStr text;
    ASSERT_TRUE(reader.GetText(text));
    EXPECT_STREQ(text.Text(), "1 10\n2 20");
    reader.Release();
    EXPECT_FALSE(clip.open);
    // After Release() the reader reports the busy text although nobody holds the clipboard:
    // CheckOpen() tells whether this stream has a block, not why it has none.
    EXPECT_STREQ(reader.CheckOpen(), kClipBusyText);

    // The pointer set becomes the owner of the pasted arrays, so there is no Drop() here, unlike
    // with the plain slots above.
    d3DPtrSet set;
    ASSERT_EQ(PasteIntoPtrSet(clip, set, &title), nullptr);
    EXPECT_EQ(Values(set.Get(1)), (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_TRUE(set.OwnsArray(0));
    EXPECT_TRUE(set.OwnsArray(1));
    EXPECT_FALSE(set.HasArray(2));
}

TEST(XtdClipbdFile, PastesTheFirstFormatInPriorityOrder)
{
    FakeClipboard clip;
    Arry single = Ramp(4, 0, 3);
    XtdClipbdFile array;
    ASSERT_EQ(array.WriteArray(single, 0, 0), nullptr);
    ASSERT_EQ(array.PutOnClipboard(clip, nullptr, ClipArray), nullptr);
    // A copy of the bytes, not a reference: the next copy empties the clipboard, and this block is
    // put back beside the curve afterwards.
    auto arrayBlock = clip.formats["Quelmo-Array"];
    Arry* out[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(PasteArrays(clip, out, -1, nullptr), nullptr);
    EXPECT_EQ(Values(out[0]), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(out[1], nullptr);
    Drop(out);
    // The array was stored as doubles; naming an element type converts it during the paste.
    ASSERT_EQ(PasteArrays(clip, out, static_cast<int32_t>(ArryElemType::Int), nullptr), nullptr);
    EXPECT_EQ(out[0]->ElemType(), ArryElemType::Int);
    Drop(out);

    // A curve beside the array: the curve (format 1) comes first and gives
    // the arrays of its data set.
    ASSERT_EQ(CopyDataSet(clip, ClipCurve), nullptr);
    // Put back only after CopyDataSet, which would have removed it. Now both formats lie on the
    // clipboard and the priority decides.
    clip.formats["Quelmo-Array"] = arrayBlock;
    EXPECT_EQ(GetPastableClipFormat(clip), ClipCurve);
    ASSERT_EQ(PasteArrays(clip, out, -1, nullptr), nullptr);
    EXPECT_EQ(Values(out[0]), (std::vector<double>{1, 2, 3, 4, 5}));
    Drop(out);

    // Formats without arrays.
    clip.formats.clear();
    EXPECT_STREQ(PasteArrays(clip, out, -1, nullptr), kClipNoFormatText);
    // Nothing is written into this stream. Its format is known but carries no arrays, which gives
    // another text than an empty clipboard does.
    XtdClipbdFile list;
    ASSERT_EQ(list.PutOnClipboard(clip, nullptr, ClipFileList), nullptr);
    EXPECT_STREQ(PasteArrays(clip, out, -1, nullptr), kClipNoArraysText);
    clip.formats.clear();
    ASSERT_EQ(CopyDataSet(clip, ClipStoreSet), nullptr);
    // Under ClipStoreSet the request for Int is refused, whereas the same request succeeded for
    // ClipArray above.
    EXPECT_STREQ(PasteArrays(clip, out, static_cast<int32_t>(ArryElemType::Int), nullptr), kClipConvertText);
}

// One way to spoil a valid block: cut shortens it to that many bytes, where 0 keeps its length,
// and then value overwrites the four bytes at offset.
struct DamagedBlockCase {
    const char* name;
    size_t cut;
    uint32_t offset;
    uint32_t value;
};

// googletest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes of the struct.
static void PrintTo(const DamagedBlockCase& c, std::ostream* os) { *os << c.name; }

// Blocks received from another program that state more than arrived.
const DamagedBlockCase kDamagedBlocks[] = {
    {"ShorterThanHead", 20, 0, 13},
    {"DataLengthPastEnd", 0, 4, 0x7FFFFFFF},
    {"TextLengthPastEnd", 0, 8, 1000},
    {"LengthsWrapAround", 0, 8, 0xFFFFFFF0},
    {"CutData", 100, 0, 13},
    {"OtherFormatIndex", 0, 0, 11},
    {"DataNoContainer", 0, 4, 100},
};

// The wrap-around case aims at sums in 32 bits: 24 + n + 0xFFFFFFF0 wraps to n + 8, which looks
// smaller than the block. The lengths must therefore be checked without such an overflow.
class ClipboardBlockDamage : public testing::TestWithParam<DamagedBlockCase> {};

// Starts from a block that is valid in every field, so the refusal can only come from the one
// damage applied.
TEST_P(ClipboardBlockDamage, IsRefused)
{
    const DamagedBlockCase& c = GetParam();
    FakeClipboard clip;
    // 40 doubles take 320 bytes by themselves, so cutting the block to 100 bytes really loses
    // data.
    Arry single = Ramp(40, 0, 3);
    XtdClipbdFile array;
    ASSERT_EQ(array.WriteArray(single, 0, 0), nullptr);
    ASSERT_EQ(array.PutOnClipboard(clip, "t", ClipArray), nullptr);
    // A reference into the fake's map, so the edits below change what the reader will find.
    std::vector<uint8_t>& block = clip.formats["Quelmo-Array"];
    // The cut comes before the overwrite, because the bounds check that follows must see the final
    // length.
    if (c.cut)
        block.resize(c.cut);
    // Keeps the write inside the shortened block. The two cut cases write 13 at offset 0, the
    // index already there, so that only the cut counts.
    if (block.size() >= c.offset + 4)
        PutU32LE(&block[c.offset], c.value);
    XtdClipbdFile reader(clip, ClipArray);
    EXPECT_STREQ(reader.CheckOpen(), kClipBusyText);
    // A refused block must not leave the clipboard open, even though the reader object still
    // exists.
    EXPECT_FALSE(clip.open);
    NewStr text;
    // The block was stored with the text "t", but no part of a refused block may be handed out.
    EXPECT_FALSE(reader.GetText(text));
    Arry* out[3] = {nullptr, nullptr, nullptr};
    // The wording depends on which check fails first, so only the presence of an error is
    // required. With all slots still null there is nothing to drop.
    EXPECT_NE(PasteArrays(clip, out, -1, nullptr), nullptr);
    EXPECT_EQ(out[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ClipboardBlockDamage, testing::ValuesIn(kDamagedBlocks),
                         NamedCaseName());

// Covers a clipboard that rejects the data, one that cannot be opened, and one that is empty.
TEST(XtdClipbdFile, FailuresOfTheClipboardAreReported)
{
    FakeClipboard clip;
    clip.refuseData = true;
    const uint8_t data[2] = {1, 2};
    EXPECT_STREQ(PutClipboardBlock(clip, data, 2, "text", ClipArray), kClipSetFailedText);
    // The text still went on, the clipboard emptied first.
    EXPECT_EQ(clip.text, "text");
    clip.refuseData = false;
    clip.busy = true;
    NewStr text;
    EXPECT_STREQ(PasteClipboardText(clip, text), kClipBusyText);
    EXPECT_STREQ(CopyTextToClipboard(clip, "x", 1), kClipBusyText);
    // A null text is no error, even while the clipboard is busy: there is nothing to copy.
    EXPECT_EQ(CopyTextToClipboard(clip, nullptr, 1), nullptr);
    // EXPECT_EQ compares the pointers here, so the function has to return the constant itself and
    // not an equal text.
    EXPECT_EQ(ClipboardBusyText(0), kClipBusyText);
    EXPECT_EQ(ClipboardBusyText(1), nullptr);
    clip.busy = false;
    // The word "text" from the first step is still stored; without emptying the clipboard the next
    // paste would succeed.
    clip.Open();
    clip.Empty();
    clip.Close();
    EXPECT_STREQ(PasteClipboardText(clip, text), kClipNoFormatText);
    ASSERT_EQ(CopyTextToClipboard(clip, "Zeile", 0), nullptr);
    ASSERT_EQ(PasteClipboardText(clip, text), nullptr);
    EXPECT_STREQ(text.Text(), "Zeile");
}

namespace {

// Plays the plot windows' part: reads the whole record and writes it unchanged, under the same
// type, into the clipboard container. A read error is passed on before anything is written.
const char* CopyPlotForTest(xdfile& source, uint16_t type, int32_t ordinal, xdfile& target)
{
    NewMem<char> block;
    uint32_t size = 0;
    if (const char* error = source.ReadBlockInto(ordinal, type, block, nullptr, &size))
        return error;
    return target.WriteBlock(type, block.Data(), size, 0);
}

// A file with one record of each kind the copy handles.
std::string RecordFile()
{
    std::string path = TestTempPath("records.xdf");
    XtdDataFile f;
    // EXPECT and not ASSERT throughout, since ASSERT needs a function that returns void and this
    // one returns the path.
    EXPECT_EQ(f.Create(path.c_str(), 0, "", 1), nullptr);
    Arry a = Ramp(6, 1, 6);
    Arry b = Ramp(6, 2, 12);
    const Arry* arrays[3] = {&a, &b, nullptr};
    EXPECT_EQ(f.WriteArray(a, 0, 3), nullptr);                     // 0
    EXPECT_EQ(f.WriteArrays(arrays, 2, 0, "Satz", 4), nullptr);    // 1 (+2, 3)
    // The data set before it took three entries, its own and one for each array, so this text is
    // entry 4 and not 2. The tests address records by these numbers, so a record inserted here
    // shifts those behind it.
    EXPECT_EQ(f.WriteCString("kurz", 5, 0), nullptr);              // 4
    std::vector<uint8_t> rtf = Hex("af 38 06 00 00 00 52 54 46");  // 5
    EXPECT_EQ(f.WriteBlock(XdfRtf, rtf.data(), rtf.size(), 0), nullptr);
    std::vector<uint8_t> axis(548, 0x41);                          // 6
    EXPECT_EQ(f.WriteBlock(XdfAxis, axis.data(), axis.size(), 0), nullptr);
    std::vector<uint8_t> plot(20, 0x21);                           // 7
    EXPECT_EQ(f.WriteBlock(XdfPlot, plot.data(), plot.size(), 0), nullptr);
    EXPECT_EQ(f.WriteBlock(XdfStoreSet, plot.data(), plot.size(), 0), nullptr);  // 8
    EXPECT_EQ(f.WriteBlock(XdfCurveFit, plot.data(), plot.size(), 0), nullptr);   // 9
    EXPECT_EQ(f.WriteBlock(XdfGaussPeak, plot.data(), plot.size(), 0), nullptr);  // 10
    // Must be finished before the path is used, because CopyRecordToClipboard opens the file by
    // name.
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

}  // namespace

// One clipboard serves all steps, so each check of the pastable format also shows that the
// previous copy is gone.
TEST(CopyRecordToClipboard, CopiesEachTypeInItsFormatOrRefuses)
{
    std::string path = RecordFile();
    FakeClipboard clip;
    Arry* out[3] = {nullptr, nullptr, nullptr};

    ASSERT_EQ(CopyRecordToClipboard(clip, path.c_str(), 0), nullptr);
    EXPECT_EQ(GetPastableClipFormat(clip), ClipArray);
    ASSERT_EQ(PasteArrays(clip, out, -1, nullptr), nullptr);
    EXPECT_EQ(Values(out[0]), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    Drop(out);

    ASSERT_EQ(CopyRecordToClipboard(clip, path.c_str(), 1), nullptr);
    EXPECT_EQ(GetPastableClipFormat(clip), ClipDataSet);
    std::string title;
    ASSERT_EQ(PasteArrays(clip, out, -1, &title), nullptr);
    EXPECT_EQ(title, "Satz");
    EXPECT_EQ(Values(out[1]), (std::vector<double>{2, 4, 6, 8, 10, 12}));
    Drop(out);

    ASSERT_EQ(CopyRecordToClipboard(clip, path.c_str(), 4), nullptr);
    EXPECT_EQ(clip.text, "kurz");
    // A text record goes on as plain text only. The -1 also proves that the data set copied before
    // was removed.
    EXPECT_EQ(GetPastableClipFormat(clip), -1);
    ASSERT_EQ(CopyRecordToClipboard(clip, path.c_str(), 5), nullptr);
    // Of the nine bytes of record 5 only the last three, 52 54 46, arrive as text.
    EXPECT_EQ(clip.text, "RTF");

    ASSERT_EQ(CopyRecordToClipboard(clip, path.c_str(), 6), nullptr);
    // The block is the 24-byte head followed by the 548 record bytes, with no text behind them;
    // byte 24 is the first of the record.
    ASSERT_EQ(clip.formats["Quelmo-Achse"].size(), 24u + 548);
    EXPECT_EQ(clip.formats["Quelmo-Achse"][24], 0x41);

    // Plots go through the plot windows' copier, when there is one.
    EXPECT_STREQ(CopyRecordToClipboard(clip, path.c_str(), 7), kClipCannotCopyText);
    SetPlotRecordCopier(CopyPlotForTest);
    EXPECT_EQ(CopyRecordToClipboard(clip, path.c_str(), 7), nullptr);
    // The copier is a global setting. Left in place it would change the result for plots in every
    // test that runs later.
    SetPlotRecordCopier(nullptr);
    EXPECT_EQ(GetPastableClipFormat(clip), ClipPlot);

    // A store data set is accepted and copies nothing.
    clip.formats.clear();
    EXPECT_EQ(CopyRecordToClipboard(clip, path.c_str(), 8), nullptr);
    // The formats were cleared beforehand, so the empty map shows that the successful call added
    // nothing.
    EXPECT_TRUE(clip.formats.empty());
    // The record holds the same bytes as the store set before it; the type alone decides between
    // silent acceptance and refusal.
    EXPECT_STREQ(CopyRecordToClipboard(clip, path.c_str(), 9), kClipCannotCopyText);
    // No format, no entry: nothing copied, no failure.
    EXPECT_EQ(CopyRecordToClipboard(clip, path.c_str(), 10), nullptr);
    EXPECT_EQ(CopyRecordToClipboard(clip, path.c_str(), 50), nullptr);
    EXPECT_EQ(CopyRecordToClipboard(clip, path.c_str(), -1), nullptr);
    EXPECT_TRUE(clip.formats.empty());
    // A missing file is a failure, unlike a missing entry in a file that can be opened.
    EXPECT_NE(CopyRecordToClipboard(clip, TestTempPath("missing.xdf").c_str(), 0), nullptr);
}

namespace {

// One pasted text with the two columns it must give; both vectors have one entry for each data
// row.
struct PastedTextCase {
    const char* name;
    const char* text;
    std::vector<double> x, y; // NaN stands for a placeholder entry
};

void PrintTo(const PastedTextCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<double> PastedValues(const Arry& a)
{
    return Values(&a);
}

// Comparing the vectors with == would fail on placeholders, because NaN is not equal to itself.
// The sizes are compared first so that want[i] stays in range.
bool SameValues(const std::vector<double>& got, const std::vector<double>& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))))
            return false;
    return true;
}

class PasteTextAsDataCases : public testing::TestWithParam<PastedTextCase> {};

}  // namespace

// Text that other programs put on the clipboard: its head lines are skipped
// and its decimal character found before the numbers are read.
TEST_P(PasteTextAsDataCases, ImportsTheTextAsColumns)
{
    const PastedTextCase& c = GetParam();
    FakeClipboard clip;
    // The text can be set only between Open() and Close(), and the clipboard must be closed again
    // for the paste to open it.
    ASSERT_TRUE(clip.Open());
    clip.SetText(c.text);
    clip.Close();
    d2DSet set;
    // Filled beforehand, so that the empty string afterwards proves that a successful paste clears
    // it.
    std::string error = "unberührt";
    ASSERT_TRUE(PasteTextAsData(clip, set, nullptr, &error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(SameValues(PastedValues(set.X), c.x)) << testing::PrintToString(PastedValues(set.X));
    EXPECT_TRUE(SameValues(PastedValues(set.Y), c.y)) << testing::PrintToString(PastedValues(set.Y));
    EXPECT_FALSE(clip.open);
}

// A missing value keeps its row: "#NV" becomes NaN and both columns stay three long. Otherwise
// 12.25 would move up beside 2.0. In the last case 4E-3 is read as 0.004, while the comma in -2,5
// is the decimal character.
INSTANTIATE_TEST_SUITE_P(
    Table, PasteTextAsDataCases,
    testing::Values(
        // A spreadsheet's cells: a header row, tabs, decimal commas, CR LF.
        PastedTextCase{"SpreadsheetCells", "Zeit\tSpannung\r\n0,5\t1,25\r\n1\t2,5\r\n1,5\t3,75\r\n",
                       {0.5, 1.0, 1.5}, {1.25, 2.5, 3.75}},
        // A logger's export: two comment lines, blanks, a missing value.
        PastedTextCase{"LoggerExport", "# Messung 3\n# Kanal A\n  1.0   10.5\n  2.0   #NV\n  3.0   12.25\n",
                       {1.0, 2.0, 3.0}, {10.5, NAN, 12.25}},
        // Semicolons from a German spreadsheet, no line end after the last row.
        PastedTextCase{"SemicolonsNoLastLineEnd", "x;y\n-2,5;4E-3\n0;-1,5",
                       {-2.5, 0.0}, {0.004, -1.5}}),
    PrintedCaseName());

TEST(PasteTextAsData, ClipboardFailuresLeaveTheTargetAlone)
{
    FakeClipboard clip;
    d2DSet set;
    // X is filled once and compared only after all three failures, so a change made by any of them
    // is noticed.
    set.X = Ramp(3, 1, 3);
    std::string error;
    // No plain text on the clipboard.
    EXPECT_FALSE(PasteTextAsData(clip, set, nullptr, &error));
    EXPECT_EQ(error, kClipNoFormatText);
    // Another program holds the clipboard.
    clip.busy = true;
    EXPECT_FALSE(PasteTextAsData(clip, set, nullptr, &error));
    EXPECT_EQ(error, kClipBusyText);
    // Text without a single number.
    clip.busy = false;
    ASSERT_TRUE(clip.Open());
    clip.SetText("Hallo Welt\r\nkeine Zahlen\r\n");
    clip.Close();
    EXPECT_FALSE(PasteTextAsData(clip, set, nullptr, &error));
    // The text for unreadable content is left open here; it only has to be there.
    EXPECT_NE(error, "");
    EXPECT_EQ(Values(&set.X), (std::vector<double>{1, 2, 3}));
}

}  // namespace ORV_UNITY_ID
