// Every record the document writes reads back into a new document and is
// written again byte for byte: the image-processing record of a new window
// and of a window with everything in it, the image-list record and the view
// parameters on their own.
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"
#include "data/XtdMemFile.h"
#include "imagedoc/ListFileImport.h"
#include "imagedoc/ProcessingRecord.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Writer = std::function<const char*(xdfile&)>;
using Reader = std::function<const char*(xdfile&)>;

// Runs the writer on an in-memory file and returns a copy of the bytes, so they outlive the local
// file. A null return means success for the writer and for Close, and the bytes are fetched only
// after Close.
std::vector<uint8_t> Write(const Writer& write)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(write(w), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// Feeds the bytes to the reader. The ASSERT macros need a void function and leave only this
// helper, so after a failed read the calling test still goes on to write and compare.
void Read(const std::vector<uint8_t>& bytes, const Reader& read)
{
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ASSERT_EQ(read(r), nullptr);
}

// The first bytes that differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Only the common length is compared. If one record is the beginning of the other, the loop
    // finds nothing and the two sizes are reported instead.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " then " + std::to_string(b[i]);
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Member order matters: questions is built before doc, which takes it in its constructor, and the
// list is lent in the constructor body, when all three exist.
struct Window {
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    ImageList list;
    Window() { doc.LendList(&list); }
};

// Gives the window contents a new one lacks. The reading window starts out new, so a value the
// reader drops changes the second record only if it differs from the new window's.
void FillWindow(Window& w)
{
    w.doc.SetLocalImage(DocImage(6, 5, [](int x, int y) {
        // The first word grows to 259 at x 5, y 4 (100 + 35 + 124), so both of its bytes are in
        // use.
        return dRGB16Pixel(static_cast<uint16_t>(100 + 7 * x + 31 * y), 9, static_cast<uint16_t>(x * y));
    }), false);
    w.doc.SetDescription("Summe aus 12 Bildern");
    w.doc.View().zoom = 768;
    w.doc.Masters().flat.image = GreyDocImage(6, 5, 30000);
    w.doc.Masters().flat.description = "Flat";
    w.doc.Masters().flat.weight = 12;
    w.doc.Masters().dark.image = GreyDocImage(6, 5, 200);
    w.doc.Masters().dark.weight = 7;
    w.doc.Sections().Regions() = GreyDocImage(5, 1, 3);
    // Each range is start, count, step: x 1 to 4 and y 0 to 2, inside the 6 x 5 image.
    SubFieldRange s[2] = {{1, 4, 1}, {0, 3, 1}};
    w.doc.Sections().Set(2, s);
    w.doc.Sections().SetActive(2);
    w.list.SetEntry(0, "/Bilder/a.fit");
    w.list.SetEntry(1, "/Bilder/b.fit");
    // The entry is changed in a local copy, so it has to be put back to reach the list.
    ImageListEntry e = w.list.GetEntry(1);
    e.X = 300.5f, e.Y = -20.25f, e.Mismatch = 1234;
    w.list.PutEntry(1, e);
    w.list.Master_Index = 0;
    // 5 occurs nowhere among the words of a new window's state, so a state that is not read back
    // shows up in the second record.
    w.doc.Alignment().manualAlignState[AlignmentState::kPixelResolutionWord] = 5;
    w.doc.View().ownParams.displayFlags = 0x0011;
}

// The table is built before any window exists, so writer and reader are factories: the test binds
// the one to window a and then to b, the other to b.
struct RecordCase {
    const char* name;
    std::function<Writer(Window&)> writer;
    std::function<Reader(Window&)> reader;
    bool fill;
};

class RecordRoundTrip : public testing::TestWithParam<RecordCase> {};

// Window a is written, a new window b reads those bytes, and b is written in turn. Window b is
// never filled, so what its record holds beyond the defaults came through the reader.
TEST_P(RecordRoundTrip, WrittenAgainByteForByte)
{
    const RecordCase& c = GetParam();
    Window a;
    if (c.fill)
        FillWindow(a);
    const std::vector<uint8_t> first = Write(c.writer(a));
    Window b;
    Read(first, c.reader(b));
    const std::vector<uint8_t> second = Write(c.writer(b));
    EXPECT_EQ(first, second) << FirstDifference(first, second);
    // The reader may return null and still have reported an error through the questions object, so
    // that is checked separately.
    EXPECT_TRUE(b.questions.errors.empty());
}

// The static string is built at the first call and lives until the program ends, so the c_str()
// pointers handed to the reader stay valid.
const std::string& Source()
{
    static const std::string path = TestTempPath("roundtrip.qim");
    return path;
}

// The inner lambdas hold the window by reference and must run while it lives. The last two cases
// call the list and the view parameters directly, without the processing record around them.
INSTANTIATE_TEST_SUITE_P(
    Documents, RecordRoundTrip,
    testing::Values(
        RecordCase{"NewWindowProcessing",
                   [](Window& w) -> Writer { return [&w](xdfile& f) { return w.doc.WriteProcessing(f, false); }; },
                   [](Window& w) -> Reader {
                       return [&w](xdfile& f) { return w.doc.ReadProcessing(f, 0, 0, Source().c_str()); };
                   },
                   false},
        RecordCase{"FullWindowProcessing",
                   [](Window& w) -> Writer { return [&w](xdfile& f) { return w.doc.WriteProcessing(f, false); }; },
                   [](Window& w) -> Reader {
                       return [&w](xdfile& f) { return w.doc.ReadProcessing(f, 0, 0, Source().c_str()); };
                   },
                   true},
        RecordCase{"ImageList",
                   [](Window& w) -> Writer { return [&w](xdfile& f) { return w.list.WriteRecord(f, 0); }; },
                   [](Window& w) -> Reader {
                       return [&w](xdfile& f) { return w.list.ReadRecord(f, 0, nullptr); };
                   },
                   true},
        RecordCase{"ViewParameters",
                   [](Window& w) -> Writer { return [&w](xdfile& f) { return w.doc.View().ownParams.Write(f); }; },
                   [](Window& w) -> Reader { return [&w](xdfile& f) { return w.doc.View().ownParams.Read(f, 0); }; },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// The state of a new window is the documented one, and the pixel
// resolution is its thirteenth word.
TEST(RecordRoundTrip, NewWindowHasTheManualAlignmentDefaults)
{
    Window w;
    // The value 3 stands at index 7 and at index 12. The import settings below must report the
    // latter as the pixel resolution.
    const uint16_t expected[22] = {44, 0xFFFF, 1, 1, 0, 0, 0, 3, 1, 2, 0, 0x817C, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(w.doc.Alignment().manualAlignState[i], expected[i]) << i;
    EXPECT_EQ(ListFileImport(w.doc).Settings().PixelResolution, 3);
}

} // namespace

}  // namespace ORV_UNITY_ID
