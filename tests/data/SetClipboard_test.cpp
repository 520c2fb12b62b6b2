// Data sets through the clipboard: a copied set pasted into another is the
// same set, data sets, arrays and bitmaps of others fill what they hold,
// objects that are no data say so under "Fehler beim Einfügen".
#include "data/SetClipboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/XtdClipbdFile.h"
#include "ExportTestUtil.h"
#include "FakeClipboard.h"
#include "ImportFakes.h"
#include "TextImportFakes.h"

namespace ORV_UNITY_ID {

namespace {

// Answers what a paste asks its host: which field an array goes to, and whether there is a bitmap.
// Errors are kept as "caption|text", so one comparison covers both.
struct PasteHost : SetPasteHost {
    void ShowError(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption) + "|" + text);
    }
    // The answer is taken from field: 2 sends the array to Z and -1 cancels. The counter shows how
    // often a paste had to ask.
    int32_t AskArrayField() override
    {
        ++asked;
        return field;
    }
    bool HasBitmap() override { return !bitmap.empty(); }
    const char* PasteBitmap(Arry& z) override
    {
        // Six doubles are copied whatever the size of bitmap, so a test that fills it must supply
        // at least six values for the 3 by 2 array.
        const int32_t extents[2] = {3, 2};
        z.InitN(ArryElemType::Double, 2, extents);
        std::memcpy(z.FirstElemAddress(), bitmap.data(), 6 * sizeof(double));
        return nullptr;
    }
    std::vector<std::string> errors;
    std::vector<double> bitmap;
    int32_t field = 0;
    int asked = 0;
};

// One store of six sets, numbered 0 to 5, with a loader, a fake clipboard and a host. Each test or
// case builds its own, so no clipboard content carries over.
struct Clip {
    Clip() : loader(store, importHost, ui) { (void)store.InsertSets(0, 6); }
    QuelmoData& Set(int n) { return *store.GetSet(uint32_t(n)); }
    bool Paste(int n, uint32_t flags = 0) { return PasteIntoSet(port, loader, n, flags, host); }
    // Joins the three arrays with bars; an empty array appears as "-".
    std::string Bytes(int n) { return ValueBytes(Set(n).X) + "|" + ValueBytes(Set(n).Y) + "|" + ValueBytes(Set(n).Z); }

    // Members are constructed in the order declared, and the loader takes the store, the import
    // host and the ui, so it has to stay below them.
    DataSetStore store;
    ScriptedImportHost importHost;
    ScriptedTextImportUi ui;
    DataLoader loader;
    FakeClipboard port;
    PasteHost host;
};

}  // namespace

// A set shown through a section travels whole with its section; pasting
// with private arrays (the set manager's "Nur Ausschnitt der Daten
// einfügen") keeps only the section, plain pasting keeps all of it.
TEST(SetClipboard, PrivateArraysKeepOnlyTheSection)
{
    struct Case {
        uint32_t flags;
        int32_t extent;
        std::vector<double> x;
    };
    // Without kPastePrivate all 8 stored values arrive and the section still shows four of them;
    // with it the array itself shrinks to those 4.
    const Case cases[] = {
        {kPasteHeaderOnly, 8, {0.5, 0.75, 1.0, 1.25}},
        {kPasteHeaderOnly | kPastePrivate, 4, {0.5, 0.75, 1.0, 1.25}},
    };
    for (const Case& k : cases) {
        Clip c;
        FillValues(c.Set(1).X, {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75});
        FillValues(c.Set(1).Y, {3.1, 3.4, 9.7, 8.8, 9.9, 3.2, 3.0, 2.9});
        // The section starts at index 2 and takes 4 elements in steps of 1, so X shows 0.5 to 1.25
        // and Y begins at 9.7.
        for (Arry* a : {&c.Set(1).X, &c.Set(1).Y})
            (void)a->SetDimRangeArgs(2, 4, 1, 0);
        ASSERT_TRUE(CopySetToClipboard(c.port, c.store, 1));
        ASSERT_TRUE(c.Paste(4, k.flags));
        for (Arry* a : {&c.Set(4).X, &c.Set(4).Y}) {
            int32_t extent = 0;
            // GetExtents reports the stored extent, GetElemCount the elements visible through the
            // section; the two differ in the first case, 8 against 4.
            a->GetExtents(&extent);
            EXPECT_EQ(extent, k.extent) << k.flags;
            EXPECT_EQ(a->GetElemCount(), 4u) << k.flags;
        }
        // The index counts within the section, so 0 is the first visible value in both cases.
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.Set(4).X.GetDouble1D(i), k.x[i]) << k.flags;
        EXPECT_EQ(c.Set(4).Y.GetDouble1D(0), 9.7);
    }
}

TEST(SetClipboard, ACopiedSetPastesIntoAnotherAsTheSame)
{
    Clip c;
    FillValues(c.Set(2).X, {1, 2, 3});
    // 1e300 is beyond the range of float, so a detour through single precision would change the
    // bytes.
    FillValues(c.Set(2).Y, {-0.5, 1e300, 7});
    (void)c.store.SetSetName(2, "Spannung µV ä");
    c.Set(2).SetComment("/daten/messung.txt");
    ASSERT_TRUE(CopySetToClipboard(c.port, c.store, 2));
    EXPECT_TRUE(c.port.HasData(ClipFormatRegName(ClipStoreSet)));
    ASSERT_TRUE(c.Paste(5));
    EXPECT_EQ(c.Bytes(5), c.Bytes(2));
    EXPECT_STREQ(c.Set(5).Title(), "Spannung µV ä");
    EXPECT_STREQ(c.Set(5).Comment(), "/daten/messung.txt");
    EXPECT_TRUE(c.host.errors.empty());
    // Set 6 lies just past the last one; copying and pasting both return false without a message.
    EXPECT_FALSE(CopySetToClipboard(c.port, c.store, 6));
    EXPECT_FALSE(c.Paste(6));
    EXPECT_TRUE(c.host.errors.empty());
}

TEST(SetClipboard, DataSetsAndArraysOfOthersFillTheirFields)
{
    Clip c;
    Arry x, y;
    FillValues(x, {1, 2});
    FillValues(y, {3, 4});
    {
        XtdClipbdFile stream;
        // The null entry leaves out Z, which is why the pasted set shows "-" in its place.
        const Arry* arrays[3] = {&x, &y, nullptr};
        ASSERT_EQ(stream.WriteArrays(arrays, 2, 0, "Kurve", 0), nullptr);
        ASSERT_EQ(stream.PutOnClipboard(c.port, nullptr, ClipDataSet), nullptr);
    }
    // An old comment that must be gone after the paste, because the new data do not come from that
    // file.
    c.Set(1).SetComment("alt.txt");
    ASSERT_TRUE(c.Paste(1)) << (c.host.errors.empty() ? "" : c.host.errors[0]);
    EXPECT_EQ(c.Bytes(1), ValueBytes(x) + "|" + ValueBytes(y) + "|-");
    EXPECT_STREQ(c.Set(1).Title(), "Kurve");
    EXPECT_EQ(c.Set(1).Comment(), nullptr);

    // An array into field 2 replaces Z only; cancel pastes nothing.
    c.port.formats.clear();
    {
        XtdClipbdFile stream;
        ASSERT_EQ(stream.WriteArray(y, 0, 0), nullptr);
        ASSERT_EQ(stream.PutOnClipboard(c.port, nullptr, ClipArray), nullptr);
    }
    // X and Y must survive from the first paste while Z takes the values of y.
    c.host.field = 2;
    ASSERT_TRUE(c.Paste(1));
    EXPECT_EQ(c.Bytes(1), ValueBytes(x) + "|" + ValueBytes(y) + "|" + ValueBytes(y));
    c.host.field = -1;
    EXPECT_FALSE(c.Paste(0));
    // Two questions for the two array pastes; pasting the data set asked nothing, and the
    // cancelled paste reported no error.
    EXPECT_EQ(c.host.asked, 2);
    EXPECT_TRUE(c.host.errors.empty());
}

TEST(SetClipboard, ABitmapBecomesZWithIndexAxes)
{
    Clip c;
    // With nothing on the clipboard and no bitmap offered, the paste ends in the general format
    // message.
    EXPECT_FALSE(c.Paste(0));
    EXPECT_EQ(c.host.errors, std::vector<std::string>{"Fehler beim Einfügen|Kein geeignetes Datenformat!"});
    // Six values fill the 3 by 2 array, so X becomes 0, 1, 2 and Y becomes 0, 1.
    c.host.bitmap = {1, 256, 65536, 0, 5, 6};
    c.Set(0).SetComment("alt.txt");
    ASSERT_TRUE(c.Paste(0));
    EXPECT_EQ(ImportedValues(c.Set(0).X), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(ImportedValues(c.Set(0).Y), (std::vector<double>{0, 1}));
    EXPECT_EQ(c.Set(0).Z.GetElemCount(), 6u);
    EXPECT_EQ(c.Set(0).Comment(), nullptr);
}

TEST(SetClipboard, ObjectsThatAreNoDataAreRefused)
{
    Clip c;
    const std::vector<uint8_t> axis(548, 0);
    ASSERT_EQ(PutClipboardBlock(c.port, axis.data(), uint32_t(axis.size()), nullptr, ClipAxis), nullptr);
    EXPECT_FALSE(c.Paste(3));
    EXPECT_EQ(c.host.errors,
              std::vector<std::string>{"Fehler beim Einfügen|Achsen können nicht in Datensätze eingefügt werden!"});
    // The quiet flag suppresses the message but not the failure, so the count of errors stays at
    // 1.
    EXPECT_FALSE(c.Paste(3, kPasteQuiet));
    EXPECT_EQ(c.host.errors.size(), 1u);
    ASSERT_TRUE(CopySetToClipboard(c.port, c.store, 1));
    // Set after the copy has succeeded, so the refusal that follows comes from the blocked
    // clipboard and not from the axis object.
    c.port.busy = true;
    EXPECT_FALSE(c.Paste(3));
    EXPECT_EQ(c.host.errors.back(),
              "Fehler beim Einfügen|Die Zwischenablage wird momentan von einer anderen Applikation blockiert!");
}

}  // namespace ORV_UNITY_ID
