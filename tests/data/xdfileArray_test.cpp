// Array records: every element type in the complete (raw and deflated) and
// compact forms, views, shape-only records, shared storage and references,
// the stored bytes of each layout, and damaged records.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "XdfTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Element k of a test array: distinct values that survive every type.
double Value(uint32_t k)
{
    // The cast comes before the subtraction, since unsigned arithmetic would wrap below zero.
    // Values run from -40 (k = 0) to 56 (k = 96) and then repeat, so they fit a signed 8-bit Char.
    return static_cast<double>(static_cast<int32_t>(k % 97) - 40);
}

// An array of the type with the extents, element k (storage order) = Value(k);
// Complex elements get Value(k) + i * (k + 0.5).
Arry Filled(ArryElemType type, std::initializer_list<int32_t> extents)
{
    Arry a;
    std::vector<int32_t> e(extents);
    a.InitN(type, static_cast<int>(e.size()), e.data());
    // Counts the whole storage, not a visible part, so elements that a later view hides also have
    // known values.
    const uint64_t n = a.GetBlockElemCount();
    for (uint32_t k = 0; k < n; ++k) {
        uint8_t* p = a.Data() + uint64_t(k) * a.ElemSize();
        const double v = Value(k);
        switch (type) {
        case ArryElemType::Char: *reinterpret_cast<int8_t*>(p) = static_cast<int8_t>(v); break;
        case ArryElemType::Int:
        // Scaling gives -40000 to 56000, which a 16-bit path would cut off.
        case ArryElemType::Long: *reinterpret_cast<int32_t*>(p) = static_cast<int32_t>(v) * 1000; break;
        // A quarter is exact in binary, so widening to Double on the way back loses nothing.
        case ArryElemType::Float: *reinterpret_cast<float*>(p) = static_cast<float>(v) + 0.25f; break;
        case ArryElemType::Complex:
            reinterpret_cast<double*>(p)[0] = v;
            reinterpret_cast<double*>(p)[1] = k + 0.5;
            break;
        // Double and LDouble are both filled as 8-byte doubles; eighths are exact too.
        default: *reinterpret_cast<double*>(p) = v / 8; break;
        }
    }
    return a;
}

// The visible values of an array in order, as doubles (Complex: both parts).
std::vector<double> Visible(const Arry& a)
{
    // The copy gathers the visible elements without gaps, whatever starts, steps or fixed indices
    // the source has. Complex keeps its type because a conversion to real is refused. As other
    // types become Double here, equal results do not prove equal element types; tests check those
    // separately.
    Arry compact;
    compact.InitCopy(a, a.ElemType() == ArryElemType::Complex ? ArryElemType::Complex : ArryElemType::Double, 0);
    const uint32_t per = compact.ElemType() == ArryElemType::Complex ? 2 : 1;
    const double* d = reinterpret_cast<const double*>(compact.Data());
    return std::vector<double>(d, d + compact.GetElemCount() * per);
}

// Gives the narrowed counts, not the stored extents: a {10, 20} array narrowed to five rows gives
// {5, 20}.
std::vector<uint32_t> Counts(const Arry& a)
{
    int32_t c[Arry::kMaxRank];
    int n = a.GetCounts(c);
    return std::vector<uint32_t>(c, c + n);
}

// Tests write through w_, call Reopen and then read through r_. The compression settings are
// static and outlive a test, so the fixture keeps their values from construction.
class XdfArrays : public XdfWriteThenRead {
protected:
    XdfArrays() : XdfWriteThenRead("array.xdf") {}

    // Restores the settings also after a failed assertion, so a test that switches compression off
    // cannot change the stored flags seen by later tests.
    void TearDown() override
    {
        DataFile::SetCompressionLevel(level_);
        DataFile::SetCompressionLimit(limit_);
    }

    // Hands the array over to the caller, or returns null and leaves the message in error_. With
    // wanted = -1 no particular type is asked for; acceptShape = 1 also admits records without
    // data.
    std::unique_ptr<Arry> Read(int32_t n, int32_t wanted = -1, uint8_t acceptShape = 0)
    {
        Arry* a = nullptr;
        error_ = r_.ReadArray(n, a, acceptShape, wanted);
        if (error_) {
            EXPECT_EQ(a, nullptr);
        }
        return std::unique_ptr<Arry>(a);
    }

    // Flags word of the n-th array record as stored.
    uint16_t StoredFlags(int32_t n)
    {
        // Reads the file bytes directly, so the check does not depend on how the reader interprets
        // flags. They follow tag, dimension count and type, two bytes each, hence offset 6. The
        // record must exist, because the lookup result is used as an index unchecked.
        std::vector<uint8_t> bytes = FileBytes(path_);
        xdfile::Entry e = r_.GetEntry(static_cast<uint32_t>(r_.FindEntry(n, XdfArray)));
        return GetU16LE(&bytes[e.offset + 6]);
    }

    const char* error_ = nullptr;
    int32_t level_ = DataFile::CompressionLevel();
    uint32_t limit_ = DataFile::CompressionLimit();
};

// readAs is the type a plain read hands back; it differs from the written type for Float, which
// returns as Double.
struct TypeCase {
    ArryElemType type;
    ArryElemType readAs;
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << ElemTypeName(c.type) << " read as " << ElemTypeName(c.readAs);
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the one of XdfArrays.
class XdfArrayTypes : public XdfArrays, public testing::WithParamInterface<TypeCase> {};

const TypeCase kTypes[] = {
    {ArryElemType::Char, ArryElemType::Char},     {ArryElemType::Int, ArryElemType::Int},
    {ArryElemType::Long, ArryElemType::Long},     {ArryElemType::Float, ArryElemType::Double},
    {ArryElemType::Double, ArryElemType::Double}, {ArryElemType::LDouble, ArryElemType::LDouble},
    {ArryElemType::Complex, ArryElemType::Complex},
};

}  // namespace

// Complete raw (small), complete deflated (large), compact and compact of a
// view: the values and shapes come back; Float comes back as Double.
TEST_P(XdfArrayTypes, RoundTripsInEveryForm)
{
    const TypeCase c = GetParam();
    Arry small = Filled(c.type, {3, 5});
    // 4000 elements exceed the compression limit even for Char at one byte each, while the 15
    // elements of the small array stay below it even for Complex at 16 bytes each.
    Arry large = Filled(c.type, {40, 100});
    Arry view = Filled(c.type, {6, 9});
    // Start 1, count 3, step 2 on dimension 0 shows rows 1, 3 and 5; the next call shows columns 2
    // to 5. So 12 of the 54 elements are visible.
    view.NarrowDimArgs(1, 3, 2, 0);
    view.NarrowDimArgs(2, 4, 1, 1);
    // The second argument picks the form: 0 complete, 1 compact. The third is the key stored in
    // the directory entry.
    ASSERT_EQ(w_.WriteArray(small, 0, 7), nullptr);
    ASSERT_EQ(w_.WriteArray(large, 0, 7), nullptr);
    ASSERT_EQ(w_.WriteArray(large, 1, 7), nullptr);
    ASSERT_EQ(w_.WriteArray(view, 1, 7), nullptr);
    ASSERT_EQ(w_.WriteArray(view, 0, 7), nullptr);
    // One row fixed: its mark is a byte offset in the stored element size.
    Arry row = Filled(c.type, {4, 5});
    // Row 2 begins 10 elements into the storage, so the mark is 1 + 10 * element size: 11 for
    // Char, 81 for Double.
    row.FixIndex(2, 0);
    ASSERT_EQ(w_.WriteArray(row, 0, 7), nullptr);
    Reopen();
    // Flag 1 means the complete form and 16 deflated data; a compact record has neither.
    EXPECT_EQ(StoredFlags(0), 1);
    EXPECT_EQ(StoredFlags(1), 1 + 16);
    EXPECT_EQ(StoredFlags(2), 0);   // the compact form is never deflated
    EXPECT_EQ(StoredFlags(3), 0);

    // Must stay in the order of the writes above, because the index serves as the record ordinal.
    // Record 5 is checked on its own below.
    const Arry* written[] = {&small, &large, &large, &view, &view};
    for (int i = 0; i < 5; ++i) {
        auto back = Read(i);
        ASSERT_EQ(error_, nullptr) << i;
        EXPECT_EQ(back->ElemType(), c.readAs);
        EXPECT_EQ(Counts(*back), Counts(*written[i])) << i;
        std::vector<double> expected = Visible(*written[i]);
        std::vector<double> got = Visible(*back);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_DOUBLE_EQ(got[k], expected[k]) << i << " " << k;
        EXPECT_EQ(r_.GetEntryKey(i, XdfArray), 7);
    }
    // The complete form keeps the view over the whole storage.
    auto full = Read(4);
    // All 6 * 9 elements came back, where the compact record of the same view holds just 12.
    EXPECT_EQ(full->GetBlockElemCount(), 54u);
    EXPECT_EQ(full->GetDimRecord(0).start, 1u);
    EXPECT_EQ(full->GetDimRecord(0).step, 2u);
    auto fixedRow = Read(5);
    ASSERT_TRUE(fixedRow);
    // The fixed dimension does not count towards the rank.
    EXPECT_EQ(fixedRow->Rank(), 1);
    EXPECT_EQ(Visible(*fixedRow), Visible(row));
}

INSTANTIATE_TEST_SUITE_P(AllTypes, XdfArrayTypes, testing::ValuesIn(kTypes), PrintedCaseName());

TEST_F(XdfArrays, CompressesFromTheLimitAndNotAtLevelZero)
{
    // 100 doubles are 800 bytes and 128 are 1024 bytes, one on each side of the default limit.
    Arry a100 = Filled(ArryElemType::Double, {100});
    Arry a128 = Filled(ArryElemType::Double, {128});
    ASSERT_EQ(w_.WriteArray(a100, 0, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(a128, 0, 0), nullptr);
    // The level is applied when a record is written, so the two records already in the file keep
    // their form and the same array is now stored raw.
    DataFile::SetCompressionLevel(0);
    ASSERT_EQ(w_.WriteArray(a128, 0, 0), nullptr);
    Reopen();
    EXPECT_EQ(StoredFlags(0), 1);
    EXPECT_EQ(StoredFlags(1), 1 + 16);
    EXPECT_EQ(StoredFlags(2), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Visible(*Read(i)), Visible(i == 0 ? a100 : a128));
}

// Head, dimension block and data of the complete and the compact form.
TEST_F(XdfArrays, StoresTheDocumentedLayouts)
{
    Arry a;
    const int32_t n = 3;
    a.InitN(ArryElemType::Int, 1, &n);
    for (int i = 0; i < 3; ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = i + 1;
    Arry m = Filled(ArryElemType::Char, {2, 3});
    // The Char values run from -40 to -35, bytes d8 to dd; the second row is -37, -36, -35, bytes
    // db dc dd.
    m.FixIndex(1, 0);   // the second row only
    // The four records follow each other without padding: 1024 + 46 = 1070, + 60 = 1130, + 21 =
    // 1151. An odd offset is therefore normal.
    ASSERT_EQ(w_.WriteArray(a, 0, 0x1234), nullptr);
    ASSERT_EQ(w_.WriteArray(m, 0, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(m, 1, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(m, 2, 0), nullptr);
    Reopen();
    std::vector<uint8_t> bytes = FileBytes(path_);
    // The first directory entry, little-endian: type 0x000d, key 0x1234 and the record offset
    // 0x400 = 1024.
    EXPECT_EQ(Slice(bytes, 120, 8), Hex("0d 00 34 12 00 04 00 00"));
    // 14 bytes of head, 20 of dimension block and 12 of data. The head ends with the block size
    // 0x14 and the data size 0x0c.
    EXPECT_EQ(Slice(bytes, 1024, 46), Hex("6c 72 01 00 01 00 01 00 14 00 0c 00 00 00 "
                                          "03 00 00 00  00 00 00 00 03 00 00 00 01 00 00 00  00 00 00 00 "
                                          "01 00 00 00 02 00 00 00 03 00 00 00"));
    // Two records, the first fixed at row 1: mark = 1 + 1 * 3 bytes.
    EXPECT_EQ(Slice(bytes, 1070, 60), Hex("6c 72 02 00 00 00 01 00 28 00 06 00 00 00 "
                                          "02 00 00 00 03 00 00 00 "
                                          "00 00 00 00 02 00 00 00 01 00 00 00  00 00 00 00 03 00 00 00 01 00 00 00 "
                                          "04 00 00 00 00 00 00 00 "
                                          "d8 d9 da db dc dd"));
    // Compact: one active dimension of 3, the visible values only.
    EXPECT_EQ(Slice(bytes, 1130, 21), Hex("6c 72 01 00 00 00 00 00 04 00 03 00 00 00  03 00 00 00  db dc dd"));
    // Shape only: complete block, flag 2, no data.
    EXPECT_EQ(Slice(bytes, 1151, 14), Hex("6c 72 02 00 00 00 03 00 28 00 00 00 00 00"));
    // The shape-only record ends after its head and the 40-byte block for two dimensions.
    EXPECT_EQ(r_.NextFreeOffset(), 1151u + 14 + 40);

    // A complete record stores all six values, yet the mark restores the fixed row, so three are
    // visible.
    auto fixed = Read(1);
    ASSERT_EQ(error_, nullptr);
    EXPECT_EQ(fixed->Rank(), 1);
    EXPECT_EQ(Visible(*fixed), (std::vector<double>{-37, -36, -35}));
}

TEST_F(XdfArrays, ShapeOnlyRecordsNeedAcceptShape)
{
    Arry a = Filled(ArryElemType::Float, {4, 5});
    // Form 2 keeps the complete dimension block and form 3 the compact one; neither stores values.
    ASSERT_EQ(w_.WriteArray(a, 2, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(a, 3, 0), nullptr);
    Reopen();
    EXPECT_FALSE(Read(0));
    EXPECT_STREQ(error_, "Das Array besitzt keine Daten");
    // Accepted as a shape, the record gives an array with extents and type but a null data
    // pointer, which callers have to expect.
    auto shape = Read(0, -1, 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Data(), nullptr);
    EXPECT_EQ(shape->ElemType(), ArryElemType::Double);
    EXPECT_EQ(Counts(*shape), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(Counts(*Read(1, 1, 1)), (std::vector<uint32_t>{4, 5}));

    // The shape query has no option to accept such a record and reports the same error, although
    // the extents are in the file.
    ArryShape s;
    int32_t type = -1;
    EXPECT_STREQ(r_.ReadArrayShape(0, s, &type), "Das Array besitzt keine Daten");
}

TEST_F(XdfArrays, ReportsShapeAndConvertsOnRequest)
{
    Arry f = Filled(ArryElemType::Float, {2, 7});
    Arry z = Filled(ArryElemType::Complex, {3});
    ASSERT_EQ(w_.WriteArray(f, 1, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(z, 0, 0), nullptr);
    Reopen();
    ArryShape s;
    int32_t type = -1;
    ASSERT_EQ(r_.ReadArrayShape(0, s, &type), nullptr);
    // The query names the type a read would return, not the Float that was written.
    EXPECT_EQ(type, static_cast<int32_t>(ArryElemType::Double));
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s[1], 7);

    auto asInt = Read(0, static_cast<int32_t>(ArryElemType::Int));
    ASSERT_TRUE(asInt);
    EXPECT_EQ(asInt->ElemType(), ArryElemType::Int);
    EXPECT_FALSE(Read(1, static_cast<int32_t>(ArryElemType::Double)));
    EXPECT_STREQ(error_, "Konvertierung komplex nach reell nicht möglich");

    // Reading into an existing array keeps the target's element type and replaces its size: one
    // Char becomes 2 * 7 = 14.
    Arry target;
    target.Init1D(ArryElemType::Char, 1);
    ASSERT_EQ(r_.ReadArrayInto(0, target, 0), nullptr);
    EXPECT_EQ(target.ElemType(), ArryElemType::Char);
    EXPECT_EQ(target.GetElemCount(), 14u);
    // Complex cannot become Double, and the failed read must leave the two old elements in place.
    Arry keep = Filled(ArryElemType::Double, {2});
    EXPECT_NE(r_.ReadArrayInto(1, keep, 0), nullptr);
    EXPECT_EQ(keep.GetElemCount(), 2u);
}

// Two arrays over one storage: the first record holds the data (flag 8), the
// second refers to it (flag 4); read in order they share again, and the
// second read alone gets storage of its own.
TEST_F(XdfArrays, SharedStorageIsStoredOnceAndSharedAgain)
{
    Arry base = Filled(ArryElemType::Double, {10, 20});
    Arry view;
    view.Assign(base, ArryCopyMode::Share);
    view.NarrowDimArgs(2, 5, 1, 0);
    // Order matters: the record written first gets the data, and later records over the same
    // storage refer back to it.
    ASSERT_EQ(w_.WriteArray(base, 0, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(view, 0, 0), nullptr);
    Reopen();
    // 200 doubles are 1600 bytes, so the shared data is deflated as well. The referring record has
    // no data of its own and hence no flag 16.
    EXPECT_EQ(StoredFlags(0), 1 + 8 + 16);
    EXPECT_EQ(StoredFlags(1), 1 + 4);
    std::vector<uint8_t> bytes = FileBytes(path_);
    xdfile::Entry second = r_.GetEntry(static_cast<uint32_t>(r_.FindEntry(1, XdfArray)));
    // In a referring record the data word is not a size but the ordinal of the record with the
    // data, here 0.
    EXPECT_EQ(GetU32LE(&bytes[second.offset + 10]), 0u);

    {
        // A separate reader, because r_ would remember storage it has already read. Nothing reads
        // record 0 here, so the reference has to be followed in the file.
        XtdDataFile alone;
        ASSERT_EQ(alone.Open(path_.c_str(), 0), nullptr);
        Arry* only = nullptr;
        ASSERT_EQ(alone.ReadArray(1, only, 0, -1), nullptr);
        std::unique_ptr<Arry> owned(only);
        EXPECT_EQ(Visible(*owned), Visible(view));
        (void)alone.Close(false);
        EXPECT_FALSE(owned->IsShared());
    }
    // Reading record 0 first puts its storage on the reader's list, where the read of record 1
    // finds it.
    auto a = Read(0);
    auto b = Read(1);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->SharesBuffer(*b));
    EXPECT_EQ(Visible(*b), Visible(view));
    EXPECT_EQ(Counts(*b), (std::vector<uint32_t>{5, 20}));
    (void)r_.Close(false);
    // The list's reference is gone with the container.
    EXPECT_EQ(Visible(*a), Visible(base));
    // The array from the file never shares with the array that was written, even though the values
    // are equal.
    EXPECT_FALSE(a->SharesBuffer(base));

    // Opened for appending, references are followed but not shared.
    ASSERT_EQ(r_.Open(path_.c_str(), 1), nullptr);
    auto appendB = Read(1);
    ASSERT_TRUE(appendB);
    EXPECT_EQ(Visible(*appendB), Visible(view));
    // In append mode the list stays empty, so each read makes its own storage.
    EXPECT_TRUE(r_.Shared().empty());
}

TEST_F(XdfArrays, CompactOrDistinctArraysAreNeverReferences)
{
    Arry base = Filled(ArryElemType::Int, {8});
    Arry view;
    view.Assign(base, ArryCopyMode::Share);
    // Same type and values as base but separate storage: the writer compares storage, not
    // contents.
    Arry other = Filled(ArryElemType::Int, {8});
    ASSERT_EQ(w_.WriteArray(other, 0, 0), nullptr);
    // Compact records hold just the visible values, so they neither refer to others nor serve as a
    // source. The complete write of base further down is therefore the first to carry flag 8, and
    // the view after it refers to that one.
    ASSERT_EQ(w_.WriteArray(base, 1, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(view, 1, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(base, 0, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(view, 0, 0), nullptr);
    Reopen();
    EXPECT_EQ(StoredFlags(0), 1);
    EXPECT_EQ(StoredFlags(1), 0);
    EXPECT_EQ(StoredFlags(2), 0);
    EXPECT_EQ(StoredFlags(3), 1 + 8);
    EXPECT_EQ(StoredFlags(4), 1 + 4);
}

TEST_F(XdfArrays, EmptyArrayRoundTripsWithoutDimensions)
{
    Arry empty;
    ASSERT_EQ(w_.WriteArray(empty, 0, 0), nullptr);
    Reopen();
    // A bare head: no dimensions, block size 0 and data size 0, but still marked as complete.
    EXPECT_EQ(Slice(FileBytes(path_), 1024, 14), Hex("6c 72 00 00 04 00 01 00 00 00 00 00 00 00"));
    auto back = Read(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RecordCount(), 0);
}

TEST_F(XdfArrays, FailedWriteClosesWithoutFinishing)
{
    Arry a = Filled(ArryElemType::Double, {300});
    Arry view = Filled(ArryElemType::Double, {30, 30});
    view.NarrowDimArgs(0, 30, 3, 1);
    for (int nth = 1; nth <= 3; ++nth) {
        // A failed write closes the container, so each pass needs a new one. The first two passes
        // write the complete form and the third the compact form of a stepped view.
        XtdDataFile f;
        std::string path = TestTempPath("fail.xdf");
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        const char* error = WithWriteFault(nth, [&] { return f.WriteArray(nth == 3 ? view : a, nth == 3 ? 1 : 0, 0); });
        EXPECT_STREQ(error, "Diskette/Platte voll") << nth;
        EXPECT_FALSE(f.IsOpen());
    }
}

TEST_F(XdfArrays, RoundTripsTheHighestRankWithFixedDimensions)
{
    Arry a;
    // Ten is the highest rank a record may have. The storage has 2 * 3 * 2^7 * 3 = 2304 elements.
    const int32_t extents[10] = {2, 3, 2, 2, 2, 2, 2, 2, 2, 3};
    a.InitN(ArryElemType::Long, 10, extents);
    for (uint32_t k = 0; k < a.GetBlockElemCount(); ++k)
        reinterpret_cast<int32_t*>(a.Data())[k] = static_cast<int32_t>(k * 7);
    // Fixing a dimension renumbers the active ones, so the order of these calls matters. After
    // this line, active dimension 0 is the stored dimension 1, and the last call, for active
    // dimension 3, fixes the stored dimension 4.
    a.FixIndex(1, 0);
    a.NarrowDimArgs(1, 2, 1, 0);   // the former dimension 1, now the first active one
    a.FixIndex(0, 3);
    ASSERT_EQ(w_.WriteArray(a, 0, 0), nullptr);
    ASSERT_EQ(w_.WriteArray(a, 1, 0), nullptr);
    Reopen();
    auto complete = Read(0);
    auto compact = Read(1);
    ASSERT_TRUE(complete && compact);
    // The complete form keeps the two fixed dimensions as records, giving 10 records at rank 8.
    // The compact form drops them and stores 8.
    EXPECT_EQ(complete->RecordCount(), 10);
    EXPECT_EQ(complete->Rank(), 8);
    EXPECT_EQ(compact->RecordCount(), 8);
    EXPECT_EQ(Counts(*complete), Counts(a));
    EXPECT_EQ(Visible(*complete), Visible(a));
    EXPECT_EQ(Visible(*compact), Visible(a));
}

}  // namespace ORV_UNITY_ID
