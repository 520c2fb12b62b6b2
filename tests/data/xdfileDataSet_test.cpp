// Data-set records: the count chosen for a set, the stored head, reading by
// count selector, damaged member arrays, and the store's data-set records
// (type 29) with their title and extra records.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/QuelmoData.h"
#include "data/XtdDataFile.h"
#include "data/d3DPtrSet.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Each test writes records through w_, reopens the file and checks what r_ gives back. Seq fills
// its arrays with a running value, so one element shows which array arrived, and Slots receives
// the arrays a read hands out and frees them. The damage tests close the writer first, patch
// single bytes on disk and only then open the reader. The store test builds its heads by hand and
// must write title, extras and data set in the order the head's flags announce.
Arry Seq(std::initializer_list<int32_t> extents, double first = 0)
{
    Arry a;
    std::vector<int32_t> e(extents);
    a.InitN(ArryElemType::Double, static_cast<int>(e.size()), e.data());
    // The block is filled as one flat run whatever the extents are: Seq({4}, 20) holds 20, 21, 22,
    // 23.
    for (uint32_t k = 0; k < a.GetBlockElemCount(); ++k)
        reinterpret_cast<double*>(a.Data())[k] = first + k;
    return a;
}

// The arrays a read puts here belong to the caller, so the destructor deletes them. Each read gets
// a fresh Slots, because pointers from an earlier read would otherwise be overwritten and lost.
struct Slots {
    Arry* a[3] = {nullptr, nullptr, nullptr};
    ~Slots()
    {
        for (Arry* p : a)
            delete p;
    }
    // A slot without an array counts as 0, so a missing array fails the comparison instead of
    // crashing the test.
    uint64_t Count(int i) const { return a[i] ? a[i]->GetElemCount() : 0; }
};

class XdfSets : public XdfWriteThenRead {
protected:
    XdfSets() : XdfWriteThenRead("sets.xdf") {}
};

}  // namespace

TEST_F(XdfSets, ChoosesTheCountFromTheSet)
{
    QuelmoData grid;
    grid.SetSize(4, 3);
    QuelmoData pairs;
    pairs.SetSize(5, 0);
    QuelmoData onlyY;
    onlyY.Y = Seq({6});
    onlyY.Set2D(true);
    CurveData points;
    Arry x = Seq({7}), y = Seq({7}), z = Seq({7});
    points.SetArrays(&x, &y, &z, d3DPtrSet::Refer);

    ASSERT_EQ(w_.WriteDataSet(grid, 0, 0, "Gitter", 11), nullptr);
    ASSERT_EQ(w_.WriteDataSet(pairs, -1, 0, "Paare", 12), nullptr);
    ASSERT_EQ(w_.WriteDataSet(onlyY, -1, 0, "", 13), nullptr);
    ASSERT_EQ(w_.WriteCurveData(points, 0, 0, "Punkte", 14), nullptr);
    // An explicit count of 2 wins over what the grid holds: its Z is left out and the key becomes
    // 2, while the same grid with 0 above gets 30000.
    ASSERT_EQ(w_.WriteDataSet(grid, 2, 0, "nur XY", 15), nullptr);
    Reopen();

    // The directory key carries the chosen count: 30000 for the two sets stored with three arrays,
    // 2 for the rest.
    const uint16_t keys[] = {30000, 2, 2, 30000, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r_.GetEntryKey(i, XdfDataSet), keys[i]) << i;
    EXPECT_EQ(r_.CountEntries(XdfArray), 3u + 2 + 2 + 3 + 2);
    // The empty X of the third set is written as an empty array.
    EXPECT_EQ(r_.GetEntryKey(5, XdfArray), 13);

    std::vector<uint8_t> bytes = FileBytes(path_);
    std::vector<uint8_t> head = Slice(bytes, r_.GetEntry(0).offset, 84);
    // The head stores the real number of arrays, 3, at offset 2, although the key says 30000. The
    // title starts at offset 4 and is padded with zeros.
    EXPECT_EQ(Slice(head, 0, 12), Hex("00 00 03 00 47 69 74 74 65 72 00 00"));
    // The head takes 84 bytes, and the first array follows it directly.
    EXPECT_EQ(r_.GetEntry(1).offset, r_.GetEntry(0).offset + 84);

    Slots s;
    std::string title;
    uint16_t firstKey = 0;
    ASSERT_EQ(r_.ReadDataSetArrays(0, s.a, -30000, -1, &title, &firstKey), nullptr);
    EXPECT_EQ(title, "Gitter");
    EXPECT_EQ(firstKey, 11);
    // The grid of 4 by 3 gives 12 values in Z.
    EXPECT_EQ(s.Count(2), 12u);
}

TEST_F(XdfSets, CountSelectorFindsAndTrimsSets)
{
    const Arry x = Seq({3}), y = Seq({3}, 10), z = Seq({3, 3}, 20);
    const Arry* three[3] = {&x, &y, &z};
    ASSERT_EQ(w_.WriteArrays(three, 2, 0, "a", 0), nullptr);
    ASSERT_EQ(w_.WriteArrays(three, 30000, 0, "b", 0), nullptr);
    ASSERT_EQ(w_.WriteArrays(three, 2, 0, "c", 0), nullptr);
    // A set has room for three arrays, so a count of 4 is refused at writing.
    ASSERT_EQ(w_.WriteArrays(three, 4, 0, "d", 0), DataFileErrorText(DFE_TooManyValues));
    Reopen();

    std::string title;
    Slots second;
    // With a positive selector the index counts only sets with that key: "a" is 0 and "c" is 1,
    // "b" is passed over, and index 2 finds nothing.
    ASSERT_EQ(r_.ReadDataSetArrays(1, second.a, 2, -1, &title, nullptr), nullptr);
    EXPECT_EQ(title, "c");
    Slots none;
    EXPECT_STREQ(r_.ReadDataSetArrays(2, none.a, 2, -1, &title, nullptr), DataFileErrorText(DFE_UnknownObject));
    // A negative selector wants that many arrays of a set of another count.
    Slots trimmed;
    ASSERT_EQ(r_.ReadDataSetArrays(1, trimmed.a, -2, -1, &title, nullptr), nullptr);
    EXPECT_EQ(title, "b");
    EXPECT_EQ(trimmed.Count(1), 3u);
    EXPECT_EQ(trimmed.a[2], nullptr);

    QuelmoData twoD;
    twoD.Set2D(true);
    twoD.Z = Seq({1});
    // With -1 the receiving set decides: the two-dimensional one asks for two arrays, while the
    // other one below skips "a" and gets "b", the first set with three.
    ASSERT_EQ(r_.ReadDataSet(0, twoD, -1, nullptr, nullptr), nullptr);
    EXPECT_EQ(twoD.X.GetElemCount(), 3u);
    EXPECT_EQ(twoD.Z.GetElemCount(), 1u);   // a two-dimensional set keeps its Z
    QuelmoData threeD;
    ASSERT_EQ(r_.ReadDataSet(0, threeD, -1, &title, nullptr), nullptr);
    EXPECT_EQ(title, "b");
    EXPECT_EQ(threeD.GetShapeKind(), 3);
    EXPECT_EQ(threeD.Z.GetDimSize(1), 3u);
}

TEST_F(XdfSets, DamagedSecondArrayGivesNoArrayAtAll)
{
    const Arry x = Seq({3}), y = Seq({3}, 10);
    const Arry* two[3] = {&x, &y, nullptr};
    ASSERT_EQ(w_.WriteArrays(two, 2, 0, "", 0), nullptr);
    uint32_t second = 0;
    ASSERT_EQ(w_.Close(true), nullptr);
    {
        // The probe only looks up where the second array lies. Its scope ends before the file is
        // rewritten.
        XtdDataFile probe;
        ASSERT_EQ(probe.Open(path_.c_str(), 0), nullptr);
        second = probe.GetEntry(static_cast<uint32_t>(probe.FindEntry(1, XdfArray))).offset;
    }
    std::vector<uint8_t> bytes = FileBytes(path_);
    // The first word of an array record gives its element type, so this value makes the second
    // array unreadable while the first stays intact.
    PutU16LE(&bytes[second], 0x1234);
    WriteFileBytes(path_, bytes);
    ASSERT_EQ(r_.Open(path_.c_str(), 0), nullptr);
    Slots s;
    EXPECT_STREQ(r_.ReadDataSetArrays(0, s.a, 0, -1, nullptr, nullptr), DataFileErrorText(DFE_UnknownDataType));
    // The first array could be read, but a failed read must hand out nothing, so that callers
    // never see half a set.
    EXPECT_EQ(s.a[0], nullptr);
    EXPECT_EQ(s.a[1], nullptr);
    QuelmoData d;
    d.SetSize(2, 0);
    EXPECT_NE(r_.ReadDataSet(0, d, 2, nullptr, nullptr), nullptr);
}

TEST_F(XdfSets, HeadNamingMoreThanThreeArraysIsRefused)
{
    const Arry x = Seq({3});
    const Arry* one[3] = {&x, nullptr, nullptr};
    ASSERT_EQ(w_.WriteArrays(one, 1, 0, "", 0), nullptr);
    const uint32_t at = w_.GetEntry(0).offset;
    ASSERT_EQ(w_.Close(true), nullptr);
    std::vector<uint8_t> bytes = FileBytes(path_);
    // Only the count in the head is changed, the key stays 1. The reader has to check the head's
    // number before it fills three slots.
    PutU16LE(&bytes[at + 2], 9);
    WriteFileBytes(path_, bytes);
    ASSERT_EQ(r_.Open(path_.c_str(), 0), nullptr);
    Slots s;
    EXPECT_STREQ(r_.ReadDataSetArrays(0, s.a, 0, -1, nullptr, nullptr), DataFileErrorText(DFE_TooManyValues));
}

namespace {

// Builds a 44-byte head with the tag at 0, the identifier at 4 and the flags at 8. Flag bits 1, 2
// and 4 name the X, Y and Z arrays present, 0x20000 announces a title, 0x40000 and 0x80000 one
// extra record each.
std::vector<uint8_t> StoreHead(uint32_t identifier, uint32_t flags, uint16_t tag = 26191)
{
    std::vector<uint8_t> h(44, 0);
    PutU16LE(h.data(), tag);
    PutU32LE(&h[4], identifier);
    PutU32LE(&h[8], flags);
    return h;
}

}  // namespace

// Store records as the application shell writes them: head, title string,
// extra records, then the data set holding the existing arrays.
TEST_F(XdfSets, ReadsStoreSetsWithTitleAndExtras)
{
    const Arry x = Seq({4}), y = Seq({4}, 10), z = Seq({4}, 20);
    // Set 7: X and Z only (Z moves back to its slot), a title and one extra.
    ASSERT_EQ(WriteRawRecord(w_, XdfStoreSet, StoreHead(7, 1 | 4 | 0x20000 | 0x40000)), nullptr);
    ASSERT_EQ(w_.WriteCString("Spektrum", 0, 31), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfRtf, {0, 0, 0, 0}), nullptr);
    // The arrays are stored without a gap, so Z is second here. Only the flags 1 | 4 tell the
    // reader to put it into slot 2.
    const Arry* xz[3] = {&x, &z, nullptr};
    ASSERT_EQ(w_.WriteArrays(xz, 2, 0, "", 0), nullptr);
    // Set 9: Y only, both extras.
    ASSERT_EQ(WriteRawRecord(w_, XdfStoreSet, StoreHead(9, 2 | 0x40000 | 0x80000)), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfRtf, {0, 0, 0, 0}), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfRtf, {0, 0, 0, 0}), nullptr);
    const Arry* yOnly[3] = {&y, nullptr, nullptr};
    ASSERT_EQ(w_.WriteArrays(yOnly, 1, 0, "", 0), nullptr);
    // Set 5 with a wrong tag.
    ASSERT_EQ(WriteRawRecord(w_, XdfStoreSet, StoreHead(5, 0, 1234)), nullptr);
    Reopen();

    Slots first;
    std::string title;
    uint32_t id = 0;
    ASSERT_EQ(r_.ReadStoreSet(0, first.a, &title, &id), nullptr);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(title, "Spektrum");
    EXPECT_EQ(first.Count(0), 4u);
    EXPECT_EQ(first.a[1], nullptr);
    ASSERT_TRUE(first.a[2]);
    EXPECT_EQ(first.a[2]->GetDouble1D(0), 20);

    Slots found;
    // The search goes by identifier, not by index: 9 is the second store record. Its only array
    // lands in slot 1, and element 3 is 10 + 3 = 13.
    ASSERT_EQ(r_.FindStoreSet(9, found.a), nullptr);
    EXPECT_EQ(found.a[0], nullptr);
    ASSERT_TRUE(found.a[1]);
    EXPECT_EQ(found.a[1]->GetDouble1D(3), 13);

    Slots missing;
    EXPECT_STREQ(r_.FindStoreSet(8, missing.a), DataFileErrorText(DFE_UnknownDataType));
    Slots bad;
    EXPECT_STREQ(r_.ReadStoreSet(2, bad.a, &title, &id), DataFileErrorText(DFE_UnknownDataType));
    uint8_t head[44];
    // Three store records exist, so index 3 is an unknown object, whereas index 2 exists but fails
    // on its tag.
    EXPECT_STREQ(r_.ReadStoreSetHead(3, head), DataFileErrorText(DFE_UnknownObject));
}

}  // namespace ORV_UNITY_ID
