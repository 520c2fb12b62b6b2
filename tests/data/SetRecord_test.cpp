/*
 * Sends data sets out to record files and back, and checks the bytes, the set index used and the
 * errors. The round-trip tests fill a set in a Store, write it with WriteSets and read it into a
 * second Store with ReadInto; the damage tests change bytes of the file in between. SetBytes turns
 * a set into one comparable string, and RecordOffset finds where a record starts so that a test
 * can patch its fields. WriteSets closes its file before anything opens it for reading.
 */
#include "data/SetRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/RecordIO.h"
#include "data/CurveLayout.h"
#include "data/DataFileError.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "TextImportFakes.h"
#include "XdfTestUtil.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

std::string PathOf(const std::string& name)
{
    return ImportTestPath("setrecord", name);
}

// Everything a record keeps of a set.
std::string SetBytes(const QuelmoData& set, bool withLayout = true)
{
    // A missing comment gets its own text, so that it does not compare equal to an empty one.
    std::string s = std::string(set.Title()) + "|" + (set.Comment() ? set.Comment() : "<none>") + "|";
    for (const Arry* a : {&set.X, &set.Y, &set.Z})
        s += ValueBytes(*a) + "|";
    // Stays last: PastingTheHeadOnlyKeepsLayoutAndLabels cuts off the part made without layout and
    // takes the rest as the layout bytes.
    if (withLayout) {
        uint8_t block[kStoredLayoutSize];
        WriteRecord(static_cast<const CurveLayout&>(set), block);
        s += std::string(reinterpret_cast<const char*>(block), sizeof block);
        if (const DataLabelParams* labels = set.DataLabels()) {
            uint8_t label[DataLabelParams::kSize] = {};
            WriteRecord(*labels, label);
            s += std::string(reinterpret_cast<const char*>(label), sizeof label);
        }
    }
    return s;
}

// A store with its loader and the scripted answers for it. Members are built in declaration order,
// so loader, made from the other three, has to come last. The constructor inserts one set, which
// is why a refused read leaves SetCount at 1.
struct Store {
    Store() : loader(store, host, ui) { (void)store.InsertSets(0, 1); }
    QuelmoData& Set(int n)
    {
        EXPECT_TRUE(store.EnsureSet(n));
        return *store.GetSet(uint32_t(n));
    }
    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    DataLoader loader;
};

// Writes the given sets of the store into a new file, each as a record.
std::string WriteSets(const std::string& name, const DataSetStore& store, std::vector<int> sets)
{
    // Tests reuse names such as kopf.xdf and index.xdf, so an earlier file is removed before
    // Create.
    const std::string path = PathOf(name);
    (void)::unlink(path.c_str());
    XtdDataFile w;
    EXPECT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
    for (int n : sets)
        EXPECT_EQ(WriteSetRecord(w, store, n), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return path;
}

// Reads record k of the file into store; the index used, or the error.
std::string ReadInto(Store& s, const std::string& path, int k, int32_t index, bool headerOnly = false)
{
    XtdDataFile r;
    if (const char* error = r.Open(path.c_str(), 0))
        return error;
    // index goes in as the wished target and comes out as the set used: -2 takes the number stored
    // in the record, so a record of set 1 yields "1". An error text comes back in the same string,
    // so callers compare with one or the other.
    if (const char* error = ReadSetRecord(s.loader, r, k, index, headerOnly))
        return error;
    return std::to_string(index);
}

// The bytes of the record k of type 29 and of the entries after it.
uint32_t RecordOffset(const std::string& path, int k, std::vector<uint16_t>* following = nullptr)
{
    XtdDataFile r;
    EXPECT_EQ(r.Open(path.c_str(), 0), nullptr);
    const int32_t at = r.FindEntry(k, XdfStoreSet);
    EXPECT_GE(at, 0);
    if (following)
        for (uint32_t i = uint32_t(at) + 1; i <= r.LastEntry() && r.GetEntryType(i) != XdfFree; ++i)
            following->push_back(r.GetEntryType(i));
    return r.GetEntry(uint32_t(at)).offset;
}

// NaN is unequal to itself, so sets holding it can only be compared through their bytes, as
// SetBytes does.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(SetRecord, HeadOfASetWithXYAndTitleIsByteExact)
{
    Store s;
    QuelmoData& set = s.Set(2);
    FillValues(set.X, {1, 2, 3});
    FillValues(set.Y, {4, 5, 6});
    set.SetTitle("Probe");
    const std::string path = WriteSets("kopf.xdf", s.store, {2});
    std::vector<uint16_t> after;
    const uint32_t at = RecordOffset(path, 0, &after);
    // Numbers are little-endian. Bytes 4 to 7 are the set number 2, and bytes 8 to 11, read as
    // 0x0002001B, are the word that says which parts belong to the record; a later test sets one
    // more bit there to promise a comment.
    std::vector<uint8_t> expected = Hex("4F 66 00 00 02 00 00 00 1B 00 02 00");
    expected.resize(44, 0);
    EXPECT_EQ(Slice(FileBytes(path), at, 44), expected);
    // Title, then the arrays as one data-set record of two arrays.
    EXPECT_EQ(after, (std::vector<uint16_t>{XdfStrings, XdfDataSet, XdfArray, XdfArray}));
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.GetEntryKey(0, XdfStoreSet), 2u);
    EXPECT_EQ(r.GetEntryKey(0, XdfDataSet), 2u);
}

TEST(SetRecord, AZMatrixOverXAndYIsWrittenWithTheGridCount)
{
    Store s;
    QuelmoData& set = s.Set(0);
    FillValues(set.X, {1, 2, 3});
    FillValues(set.Y, {1, 2});
    // The extents match the lengths of X and Y. With such a Z the data-set entry gets the key
    // 30000, where the set with only X and Y above gets 2.
    const int32_t extents[2] = {3, 2};
    set.Z.InitN(ArryElemType::Double, 2, extents);
    const std::string path = WriteSets("gitter.xdf", s.store, {0});
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.GetEntryKey(0, XdfDataSet), 30000u);
}

// Sets of every kind go out and come back unchanged, and writing what was
// read gives the same bytes.
TEST(SetRecord, WriteReadWriteKeepsEverySetBitForBit)
{
    struct Case {
        const char* name;
        void (*make)(QuelmoData&);
    };
    const Case cases[] = {
        {"xy", [](QuelmoData& d) {
             FillValues(d.X, {0, 1, 2});
             FillValues(d.Y, {kNan, kInf, -kInf});
             d.SetTitle("Spannung µV ä");
             d.SetComment("/messung/a.txt");
         }},
        {"matrix", [](QuelmoData& d) {
             FillValues(d.X, {1, 2, 3});
             FillValues(d.Y, {5, 6});
             const int32_t extents[2] = {3, 2};
             d.Z.InitN(ArryElemType::Double, 2, extents);
             auto* z = reinterpret_cast<double*>(d.Z.FirstElemAddress());
             for (int i = 0; i < 6; ++i)
                 z[i] = i == 4 ? kNan : 0.1 * i;
             d.SetTitle("Gitter");
         }},
        {"points", [](QuelmoData& d) {
             FillValues(d.X, {1, 2});
             FillValues(d.Y, {3, 4});
             // -0.0 equals 0.0 under ==; the byte comparison notices if its sign is lost.
             FillValues(d.Z, {5, -0.0});
         }},
        {"y only with labels", [](QuelmoData& d) {
             FillValues(d.Y, {1e-300, 1e300});
             // Has to precede the next lines, since DataLabels() is null as long as no labels are
             // shown.
             d.ShowDataLabels(true);
             d.DataLabels()->interval = 3;
             d.DataLabels()->SetFormat("%.2f µ");
             d.symbol = 7;
             d.colors.meshColor = 0x123456;
         }},
        {"z only", [](QuelmoData& d) { FillValues(d.Z, {9}); }},
        {"empty with comment", [](QuelmoData& d) { d.SetComment("nur Kommentar"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        c.make(s.Set(1));
        const std::string first = WriteSets("runde1.xdf", s.store, {1});
        Store back;
        // Stale contents of the target are replaced.
        QuelmoData& old = back.Set(1);
        FillValues(old.X, {7, 7, 7, 7});
        FillValues(old.Z, {7});
        old.SetTitle("alt");
        old.SetComment("alt");
        EXPECT_EQ(ReadInto(back, first, 0, -2), "1");
        EXPECT_EQ(SetBytes(*back.store.GetSet(1)), SetBytes(*s.store.GetSet(1)));
        // The 2D state must agree with Z: sets with a Z read back as not 2D, those without as 2D,
        // the set holding nothing but a comment included.
        EXPECT_EQ(back.store.GetSet(1)->Is2D(), back.store.GetSet(1)->Z.IsEmpty());
        const std::string second = WriteSets("runde2.xdf", back.store, {1});
        EXPECT_EQ(FileBytes(second), FileBytes(first));
        EXPECT_TRUE(back.host.log.empty());
    }
}

TEST(SetRecord, AGivenIndexFillsThatSetCreatingTheSetsBeforeIt)
{
    Store s;
    FillValues(s.Set(2).Y, {1, 2});
    s.Set(2).SetTitle("zwei");
    const std::string path = WriteSets("index.xdf", s.store, {2});
    Store back;
    EXPECT_EQ(ReadInto(back, path, 0, 5), "5");
    // Sets 0 to 5 make six. The number 2 stored in the record plays no part, so set 2 stays empty.
    EXPECT_EQ(back.store.SetCount(), 6u);
    EXPECT_STREQ(back.store.GetSet(5)->Title(), "zwei");
    EXPECT_EQ(ImportedValues(back.store.GetSet(5)->Y), (std::vector<double>{1, 2}));
    EXPECT_TRUE(back.store.GetSet(2)->Y.IsEmpty());
}

TEST(SetRecord, PastingTheHeadOnlyKeepsLayoutAndLabels)
{
    Store s;
    QuelmoData& from = s.Set(0);
    FillValues(from.X, {1});
    FillValues(from.Y, {2});
    from.SetTitle("neu");
    from.symbol = 9;
    from.ShowDataLabels(true);
    const std::string path = WriteSets("kopf.xdf", s.store, {0});
    Store back;
    QuelmoData& to = back.Set(0);
    to.symbol = 3;
    FillValues(to.Z, {4});
    to.SetComment("alt");
    // SetBytes puts the layout last, so what follows the shorter string is layout and labels
    // alone. It is taken before the read to show that symbol stays 3 rather than becoming 9.
    const std::string layout = SetBytes(to).substr(SetBytes(to, false).size());
    EXPECT_EQ(ReadInto(back, path, 0, 0, true), "0");
    EXPECT_EQ(SetBytes(to).substr(SetBytes(to, false).size()), layout);
    EXPECT_EQ(to.DataLabels(), nullptr);
    EXPECT_EQ(SetBytes(to, false), SetBytes(from, false));
}

TEST(SetRecord, ReadingClearsTheUnsavedMark)
{
    Store s;
    FillValues(s.Set(0).X, {1});
    const std::string path = WriteSets("mark.xdf", s.store, {0});
    Store back;
    back.Set(0).SetFlags(1, CSF_Modified);
    EXPECT_EQ(ReadInto(back, path, 0, 0), "0");
    EXPECT_EQ(back.store.GetSet(0)->flags & CSF_Modified, 0u);
}

// Old layout blocks are brought to the current version as they are read.
TEST(SetRecord, LayoutBlocksOfEveryVersionAreUpgraded)
{
    uint8_t current[kStoredLayoutSize];
    // A default layout in stored form is the base; the parts below patch its tag at offset 12 and
    // its interval at offset 122.
    WriteRecord(CurveLayout(), current);
    uint8_t defaultRef[CurveColorRef::kSize];
    WriteRecord(GetDefaultColorRef(), defaultRef);

    // 47761: the colour reference from the default, then as 47762.
    std::vector<uint8_t> b(current, current + kStoredLayoutSize);
    PutU16LE(&b[12], kLayoutTagColorRef);
    // A filler that the default must overwrite: 36 bytes from 86 end just before the interval at
    // 122.
    std::memset(&b[86], 0xEE, 36);
    PutU16LE(&b[122], 0);
    UpgradeLayoutBlock(b.data());
    EXPECT_EQ(GetU16LE(&b[12]), kLayoutTagCurrent);
    EXPECT_EQ(GetU16LE(&b[122]), 9000);
    EXPECT_EQ(std::vector<uint8_t>(&b[86], &b[122]), std::vector<uint8_t>(defaultRef, defaultRef + 36));

    // 47762: a zero interval becomes 9000, the tag stays; others stay.
    for (uint16_t interval : {0, 250}) {
        std::vector<uint8_t> l(current, current + kStoredLayoutSize);
        PutU16LE(&l[12], kLayoutTagLabels);
        PutU16LE(&l[122], interval);
        UpgradeLayoutBlock(l.data());
        EXPECT_EQ(GetU16LE(&l[12]), kLayoutTagLabels);
        EXPECT_EQ(GetU16LE(&l[122]), interval == 0 ? 9000 : interval);
    }

    // The current block is kept as it is.
    std::vector<uint8_t> same(current, current + kStoredLayoutSize);
    // The same zero that became 9000 above stays here, so the tag, not the value, decides about
    // the change.
    PutU16LE(&same[122], 0);
    UpgradeLayoutBlock(same.data());
    EXPECT_EQ(GetU16LE(&same[122]), 0);

    // An old block: its fields move to their new places.
    for (uint32_t colour : {0x00ABCDEFu, 0x00123457u}) {
        SCOPED_TRACE(colour);
        uint8_t old[kStoredLayoutSize];
        // Each byte differs from its neighbours, so a field moved to a wrong place is noticed.
        // Bytes 12 and 13 then read as the tag 0x0E0D, and the block is treated as an old one.
        for (uint32_t i = 0; i < kStoredLayoutSize; ++i)
            old[i] = uint8_t(i + 1);
        PutU32LE(old + 42, colour);
        uint8_t up[kStoredLayoutSize];
        // The upgrade works in place and its source and target ranges overlap, so old keeps the
        // original for comparison.
        std::memcpy(up, old, sizeof up);
        UpgradeLayoutBlock(up);
        // For example, the two bytes at 12 go to 42 because 12 now holds the tag, and the colour
        // that stood at 42 goes to 46.
        const struct {
            uint32_t to, from, n;
        } moves[] = {{0, 0, 2}, {2, 2, 2}, {4, 4, 8}, {42, 12, 2}, {30, 14, 2}, {14, 16, 16},
                     {50, 32, 4}, {32, 36, 2}, {38, 38, 2}, {40, 40, 2}};
        for (const auto& m : moves)
            EXPECT_EQ(std::memcmp(up + m.to, old + m.from, m.n), 0) << m.to;
        EXPECT_EQ(GetU16LE(up + 36), 0);
        EXPECT_EQ(GetU16LE(up + 122), 9000);
        EXPECT_EQ(GetU16LE(up + 12), kLayoutTagCurrent);
        // This one old colour value is replaced by the default mesh colour and brings its own
        // values at 62 to 75; the other colour is carried over unchanged.
        if (colour == 0x123457) {
            EXPECT_EQ(GetU32LE(up + 46), GetDefaultColors().meshColor);
            EXPECT_EQ(GetU32LE(up + 62), 0x000000FFu);
            EXPECT_EQ(GetU32LE(up + 66), 0x008000FFu);
            EXPECT_EQ(GetU32LE(up + 70), 0x00060004u);
            EXPECT_EQ(GetU16LE(up + 74), 0);
        } else {
            EXPECT_EQ(GetU32LE(up + 46), colour);
            // The rest of the new block is the default layout.
            EXPECT_EQ(std::memcmp(up + 54, current + 54, 32), 0);
            EXPECT_EQ(std::memcmp(up + 124, current + 124, kStoredLayoutSize - 124), 0);
        }
    }
}

TEST(SetRecord, AnOldLayoutInAFileIsUpgradedOnReading)
{
    Store s;
    s.Set(0).symbol = 5;
    const std::string path = WriteSets("alt.xdf", s.store, {0});
    std::vector<uint8_t> bytes = FileBytes(path);
    // The layout block follows the head directly, so its offsets 12 and 122 are counted from here.
    const uint32_t at = RecordOffset(path, 0) + kStoreSetHeadSize;
    PutU16LE(&bytes[at + 12], kLayoutTagLabels);
    PutU16LE(&bytes[at + 122], 0);
    WriteFileBytes(path, bytes);
    Store back;
    EXPECT_EQ(ReadInto(back, path, 0, 0), "0");
    EXPECT_EQ(back.store.GetSet(0)->symbol, 5);
    // maxSlope is the field at 122, turned from 0 into 9000; the mark keeps the older tag, as in
    // the test above.
    EXPECT_EQ(back.store.GetSet(0)->maxSlope, 9000);
    EXPECT_EQ(back.store.GetSet(0)->mark, kLayoutTagLabels);
}

TEST(SetRecord, AWrongTagOrAMissingPartIsAnError)
{
    Store s;
    s.Set(0).SetTitle("Titel");
    FillValues(s.Set(0).X, {1, 2});
    const std::string path = WriteSets("falsch.xdf", s.store, {0});
    std::vector<uint8_t> bytes = FileBytes(path);
    const uint32_t at = RecordOffset(path, 0);
    std::vector<uint8_t> wrongTag = bytes;
    wrongTag[at] = 0x50;
    WriteFileBytes(path, wrongTag);
    Store back;
    EXPECT_EQ(ReadInto(back, path, 0, 0), DataFileErrorText(DFE_UnknownDataType));
    EXPECT_STREQ(DataFileErrorText(DFE_UnknownDataType), DataFileErrorText(17229));
    // A head that promises a comment that is not there.
    std::vector<uint8_t> noComment = bytes;
    // Sets the bit that announces a comment although no such entry was written, so the search for
    // it fails.
    PutU32LE(&noComment[at + 8], GetU32LE(&noComment[at + 8]) | 0x40000);
    WriteFileBytes(path, noComment);
    EXPECT_EQ(ReadInto(back, path, 0, 0), DataFileErrorText(DFE_UnknownObject));
}

// Cut files and damaged bytes give an error, never a crash or a flood of sets.
TEST(SetRecord, DamagedRecordsGiveErrorsAndBoundedWork)
{
    Store s;
    QuelmoData& set = s.Set(1);
    FillValues(set.X, {1, 2, 3});
    FillValues(set.Y, {4, 5, 6});
    set.SetTitle("Titel");
    set.SetComment("Kommentar");
    set.ShowDataLabels(true);
    const std::string good = WriteSets("gut.xdf", s.store, {1});
    const std::vector<uint8_t> bytes = FileBytes(good);
    const uint32_t at = RecordOffset(good, 0);
    const std::string path = PathOf("kaputt.xdf");
    // The result does not matter, only the bound: the store starts with one set and the record
    // asks for set 1, so two sets are the maximum.
    for (size_t cut = 64; cut < bytes.size(); cut += 64) {
        WriteFileBytes(path, Slice(bytes, 0, cut));
        Store back;
        (void)ReadInto(back, path, 0, -2);
        EXPECT_LE(back.store.SetCount(), 2u);
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = bytes;
        for (int k = 0; k < 4; ++k) {
            // A fixed seed and a linear congruential step, wrapping in unsigned arithmetic, give
            // the same damage in every run.
            seed = seed * 1103515245u + 12345u;
            // Positions start at the record, so the file's beginning stays whole and the damage
            // hits the record and what follows it.
            const uint32_t pos = at + (seed >> 8) % uint32_t(bytes.size() - at);
            damaged[pos] = uint8_t(seed >> 3);
        }
        WriteFileBytes(path, damaged);
        Store back;
        (void)ReadInto(back, path, 0, -2);
        EXPECT_LE(back.store.SetCount(), 1u + DataImporter::kNewSetRoom + 1);
    }
    // A huge stored number: the set cannot be made, said once.
    std::vector<uint8_t> huge = bytes;
    PutU32LE(&huge[at + 4], 0x7FFFFFFF);
    WriteFileBytes(path, huge);
    Store back;
    EXPECT_EQ(ReadInto(back, path, 0, -2), "Kann Datensatz nicht erzeugen!");
    // Still only the set the Store began with: nothing was created on the way to the refused
    // number.
    EXPECT_EQ(back.store.SetCount(), 1u);
    EXPECT_EQ(back.host.log, (std::vector<std::string>{"error|<product>|Kann Datensatz nicht erzeugen!"}));
}

TEST(SetRecord, AWriteFailureClosesTheFileWithoutItsDirectory)
{
    Store s;
    FillValues(s.Set(0).X, {1, 2});
    s.Set(0).SetTitle("a");
    s.Set(0).SetComment("b");
    int failures = 0;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const std::string path = PathOf("fehler.xdf");
        (void)::unlink(path.c_str());
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
        // A null result means that the fault for this n did not strike. At least four of the eight
        // runs have to fail, so that several places in the writing are covered.
        const char* error = WithWriteFault(n, [&] { return WriteSetRecord(w, s.store, 0); });
        if (!error) {
            (void)w.Close(true);
            continue;
        }
        ++failures;
        // WriteSetRecord closes the file itself when it fails, so there is no Close on this path.
        EXPECT_FALSE(w.IsOpen());
    }
    EXPECT_GE(failures, 4);
    XtdDataFile w;
    const std::string path = PathOf("index.xdf");
    (void)::unlink(path.c_str());
    ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
    // Set 4 does not exist in this store; that refusal closes the file too.
    EXPECT_NE(WriteSetRecord(w, s.store, 4), nullptr);
    EXPECT_FALSE(w.IsOpen());
}

// Loading object 29 of a file reads it into the target set.
TEST(SetRecord, LoadingTheObjectReadsTheSetIntoTheChosenTarget)
{
    Store s;
    FillValues(s.Set(3).Y, {8, 9});
    s.Set(3).SetTitle("Objekt");
    const std::string path = WriteSets("objekt.xdf", s.store, {3});
    Store back;
    // Answers the target question with set 0, which wins over the 3 stored in the record.
    back.host.indexAnswers.push_back({0, true});
    EXPECT_EQ(back.loader.LoadObject(path.c_str(), 0), 1);
    EXPECT_STREQ(back.store.GetSet(0)->Title(), "Objekt");
    EXPECT_EQ(ImportedValues(back.store.GetSet(0)->Y), (std::vector<double>{8, 9}));
    // A cancelled target question reads nothing and says nothing more.
    const size_t before = back.host.log.size();
    // The one scripted answer is used up, so the question now counts as cancelled. The log grows
    // by just that question, an entry that begins with index|.
    EXPECT_EQ(back.loader.LoadObject(path.c_str(), 0), 0);
    EXPECT_EQ(back.host.log.size(), before + 1);
    EXPECT_EQ(back.host.log.back().rfind("index|", 0), 0u);
}

}  // namespace ORV_UNITY_ID
