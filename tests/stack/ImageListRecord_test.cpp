// The image list as record type 38: the head's layout, a round trip of every
// setting and entry, older records with groups left out and shorter entries,
// appending to a list, and damaged records.
#include "stack/ImageList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/XtdMemFile.h"

namespace ORV_UNITY_ID {

namespace {

// Gives the settings and entries distinct values, nearly all unlike those a load falls back to, so
// a field that is dropped or swapped shows up in the comparisons. A new setting needs a value
// here, a line in ExpectSameSettings and a row in the table of HeadLayoutAndLength.
ImageList FullList()
{
    ImageList list;
    list.Dark_Intensity_Limit = 0x1234;
    list.Dark_Difference_Limit = 0x0456;
    list.StackOptions = 0xA5C3;
    list.StackScaling = 5;
    list.MixLimitLow = 0x1111;
    list.MixLimitHigh = 0xF0F0;
    // The head keeps this weight in four bytes, so the number must be exact as a float for the
    // equality checks to hold. 2.5 is exact (0x40200000); 0.1 is not.
    list.MixWeight = 2.5;
    list.SelectLimit = 1.75f;
    list.ZeroOffset = 0x0300;
    list.NormalGain = 0.5f;
    list.AlignPosition = 3;
    list.RangeFirst = 2;
    list.RangeLast = 9;
    list.VarianceClipHigh = -2500;
    list.VarianceClipLow = 7000;
    list.SigmaKappa = 275;
    list.Sections[0][0] = {10, 100, 1};
    list.Sections[0][1] = {20, 0xFFFFFFFFu, 2};
    list.Sections[1][0] = {1, 2, 3};
    list.Sections[1][1] = {4, 5, 6};
    list.Master_Index = 1;
    list.Is_Active = true;
    for (int i = 0; i < 3; ++i) {
        // The middle name has a letter outside ASCII and a different length from its neighbours,
        // so both the conversion of names and the step from entry to entry are exercised.
        list.SetEntry(i, i == 1 ? "/Bilder/Nacht ä/M31.fit" : "f" + std::to_string(i) + ".png");
        ImageListEntry e = GetDefaultEntry();
        e.X = 12.5f * static_cast<float>(i);
        e.Angle = 0.01f;
        e.Trans.order = 3;
        e.Trans.P = 1e-9 * i;
        e.Select = static_cast<uint16_t>(i);
        e.Mismatch = static_cast<uint16_t>(100 * i);
        // Numbers run 2, 1, 0 against the positions 0, 1, 2, so mixing up number and position is
        // noticed.
        e.Number = 2 - i;
        e.Frameindex = static_cast<uint32_t>(i);
        e.Width = 6000;
        e.Drift = 0.25;
        list.PutEntry(i, e);
    }
    return list;
}

// Wraps hand-made record bytes in a container without going through WriteRecord, so damaged or
// older layouts reach the reader just as given. The bytes go in behind a new directory entry,
// which then gets its type and length; the result is copied out after Close.
std::vector<uint8_t> Container(const std::vector<uint8_t>& record)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    uint32_t entry = 0;
    EXPECT_EQ(w.AddEntry(&entry, 5), nullptr);
    w.RawWrite(record.data(), static_cast<uint32_t>(record.size()));
    w.SetEntryType(entry, ImageList::kRecordType);
    EXPECT_EQ(w.AdvanceEnd(static_cast<uint32_t>(record.size())), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// The counterpart of Container for a real list: WriteRecord produces the record. The checks are
// EXPECT because the fatal ASSERT macros return without a value and do not compile in a function
// that returns one.
std::vector<uint8_t> Written(ImageList& list)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(list.WriteRecord(w, 5), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// The record's own bytes inside a container written by Written.
std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& container)
{
    XtdMemFile r;
    EXPECT_EQ(r.AttachForeign(container.data(), container.size()), nullptr);
    int32_t index = r.FindEntry(0, ImageList::kRecordType);
    EXPECT_GE(index, 0);
    uint32_t at = r.GetEntry(static_cast<uint32_t>(index)).offset;
    // The slice runs to the end of the container, not to the end of the record, so callers walk it
    // by the stored lengths or cut it to size themselves.
    return std::vector<uint8_t>(container.begin() + at, container.end());
}

// Returns the reader's error text, null on success. With append the entries are added through
// ReadRecord and the list keeps its settings; otherwise LoadRecord replaces entries and settings
// alike.
const char* Load(ImageList& list, const std::vector<uint8_t>& container, bool append = false)
{
    XtdMemFile r;
    EXPECT_EQ(r.AttachForeign(container.data(), container.size()), nullptr);
    uint16_t key = 0;
    return append ? list.ReadRecord(r, 0, &key) : list.LoadRecord(r, 0, &key);
}

// Compares settings only, entries are checked by the callers. Passing a fresh ImageList as b
// checks that a list still has its default settings.
void ExpectSameSettings(const ImageList& a, const ImageList& b)
{
    EXPECT_EQ(a.Dark_Intensity_Limit, b.Dark_Intensity_Limit);
    EXPECT_EQ(a.Dark_Difference_Limit, b.Dark_Difference_Limit);
    EXPECT_EQ(a.StackOptions, b.StackOptions);
    EXPECT_EQ(a.StackScaling, b.StackScaling);
    EXPECT_EQ(a.MixLimitLow, b.MixLimitLow);
    EXPECT_EQ(a.MixLimitHigh, b.MixLimitHigh);
    EXPECT_EQ(a.MixWeight, b.MixWeight);
    EXPECT_EQ(a.SelectLimit, b.SelectLimit);
    EXPECT_EQ(a.ZeroOffset, b.ZeroOffset);
    EXPECT_EQ(a.NormalGain, b.NormalGain);
    EXPECT_EQ(a.AlignPosition, b.AlignPosition);
    EXPECT_EQ(a.RangeFirst, b.RangeFirst);
    EXPECT_EQ(a.RangeLast, b.RangeLast);
    EXPECT_EQ(a.VarianceClipHigh, b.VarianceClipHigh);
    EXPECT_EQ(a.VarianceClipLow, b.VarianceClipLow);
    EXPECT_EQ(a.SigmaKappa, b.SigmaKappa);
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(a.Sections[s][x].start, b.Sections[s][x].start) << s << x;
            EXPECT_EQ(a.Sections[s][x].count, b.Sections[s][x].count) << s << x;
            EXPECT_EQ(a.Sections[s][x].step, b.Sections[s][x].step) << s << x;
        }
    EXPECT_EQ(a.Master_Index, b.Master_Index);
    EXPECT_EQ(a.Is_Active, b.Is_Active);
}

// A head as an older version wrote it: the fixed part, then the groups given.
std::vector<uint8_t> OldHead(uint32_t groups, const std::vector<uint8_t>& packed)
{
    // The head is 172 bytes whatever the groups are, and packed starts at 48, so at most 124 bytes
    // of groups fit; the copy below does not check this.
    std::vector<uint8_t> h(172, 0);
    PutU16LE(h.data(), 172);
    h[2] = 4;
    PutI32LE(h.data() + 4, 264);
    PutI32LE(h.data() + 8, 0);
    PutI32LE(h.data() + 36, 0);
    // The groups present follow each other without gaps, so the offset of a value depends on which
    // groups come before it. The options sit at 72 in a full head, but at 48 when the 24 bytes of
    // the second section pair are left out.
    PutU32LE(h.data() + 40, groups);
    PutU16LE(h.data() + 44, 3);  // dark intensity limit in whole units
    PutU16LE(h.data() + 46, 2);  // dark difference limit in whole units
    std::copy(packed.begin(), packed.end(), h.begin() + 48);
    return h;
}

// Adds one entry behind the record and raises the count at offset 8. Only the first storedSize
// bytes of the encoded entry are kept, so storedSize may not exceed kSize and has to match the
// prefix size the head gives at offset 4.
void AppendEntry(std::vector<uint8_t>& record, const ImageListEntry& e, const std::string& name, int storedSize)
{
    uint8_t bytes[ImageListEntry::kSize];
    e.Encode(bytes);
    uint8_t length[4];
    // The length covers entry and name but not its own four bytes: 264 + 5 = 269 for "x.fit".
    PutU32LE(length, static_cast<uint32_t>(storedSize + static_cast<int>(name.size())));
    record.insert(record.end(), length, length + 4);
    record.insert(record.end(), bytes, bytes + storedSize);
    record.insert(record.end(), name.begin(), name.end());
    PutI32LE(record.data() + 8, GetI32LE(record.data() + 8) + 1);
}

}  // namespace

TEST(ImageListRecord, HeadLayoutAndLength)
{
    ImageList list = FullList();
    std::vector<uint8_t> r = RecordBytes(Written(list));
    struct Field {
        int offset;
        int size;
        uint32_t value;
    };
    // Expected values come from FullList. Signed values appear as their unsigned bits, such as
    // -2500 as 0xF63C at 112, and floats as their IEEE pattern, such as 1.75 as 0x3FE00000 at 88.
    // The group flags 0x3FD are bits 0 to 9 without 0x2.
    const Field fields[] = {
        {0, 2, 172}, {2, 1, 4}, {3, 1, 0}, {4, 4, 264}, {8, 4, 3}, {12, 4, 10}, {16, 4, 100},
        {24, 4, 20}, {28, 4, 0xFFFFFFFF}, {32, 4, 2}, {36, 4, 1}, {40, 4, 0x3FD}, {44, 2, 0x1234},
        {46, 2, 0x456}, {48, 4, 1}, {68, 4, 6}, {72, 2, 0xA5C3}, {74, 2, 5}, {76, 4, 0x1111},
        {80, 4, 0xF0F0}, {84, 4, 0x40200000}, {88, 4, 0x3FE00000}, {92, 2, 0x300}, {94, 2, 275},
        {96, 4, 0x3F000000}, {100, 4, 3}, {104, 4, 2}, {108, 4, 9}, {112, 2, 0xF63C}, {114, 2, 7000},
    };
    for (const Field& f : fields) {
        uint32_t v = f.size == 1 ? r[f.offset] : f.size == 2 ? GetU16LE(&r[f.offset]) : GetU32LE(&r[f.offset]);
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }
    // The head ends with 56 bytes, 116 to 171, that must be written as zero.
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 116, r.begin() + 172), std::vector<uint8_t>(56, 0));
    // Each entry: its length, the 264-byte entry and the name without a zero.
    size_t at = 172;
    for (int i = 0; i < 3; ++i) {
        ASSERT_LE(at + 4, r.size());
        uint32_t length = GetU32LE(&r[at]);
        uint8_t expected[ImageListEntry::kSize];
        list.GetEntry(i).Encode(expected);
        EXPECT_EQ(0, std::memcmp(&r[at + 4], expected, ImageListEntry::kSize)) << i;
        // The next entry starts after the four length bytes and the length itself: 172 + 4 + 270 =
        // 446 for the second one.
        at += 4 + length;
    }
    EXPECT_EQ(GetU32LE(&r[172]), 264u + 6u);
    // Names are stored with one byte for the ä (0xE4), not its two UTF-8 bytes, so this length is
    // 264 + 23 = 287. The round trip test checks that the name comes back as UTF-8.
    EXPECT_EQ(GetU32LE(&r[172 + 4 + 270]), 264u + std::string("/Bilder/Nacht \xE4/M31.fit").size());
}

TEST(ImageListRecord, RoundTripsEverySettingAndEntry)
{
    ImageList list = FullList();
    std::vector<uint8_t> container = Written(list);
    ImageList read;
    // An entry already in the list must disappear on loading; if it stayed, the count below would
    // be 4.
    read.SetEntry(0, "wird ersetzt");
    ASSERT_EQ(Load(read, container), nullptr);
    ExpectSameSettings(read, list);
    ASSERT_EQ(read.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.EntryText(i), list.EntryText(i)) << i;
    }
    EXPECT_EQ(read.Name(1), "/Bilder/Nacht ä/M31.fit");
}

TEST(ImageListRecord, AppendingRaisesNumbersAndKeepsSettings)
{
    ImageList stored = FullList();
    std::vector<uint8_t> container = Written(stored);
    ImageList list;
    list.SetEntry(0, "a.png");
    list.SetEntry(1, "b.png");
    ASSERT_EQ(Load(list, container, true), nullptr);
    ASSERT_EQ(list.Count(), 5);
    // The stored numbers 2, 1, 0 are raised by the two entries already present and become 4, 3, 2,
    // so they do not collide with the existing ones.
    EXPECT_EQ(list.GetEntry(2).Number, 4);
    EXPECT_EQ(list.GetEntry(4).Number, 2);
    ExpectSameSettings(list, ImageList());
}

TEST(ImageListRecord, OlderHeadWithoutFineUnitsAndDeviationGroups)
{
    // Groups 0x8, 0x10 and 0x40 only, packed behind the fixed part.
    std::vector<uint8_t> packed(32, 0);
    PutU16LE(&packed[0], 0x2004);  // options
    PutI16LE(&packed[2], 2);       // scaling
    PutU32LE(&packed[4], 40);      // mix limits in whole units
    PutU32LE(&packed[8], 160);
    PutU32LE(&packed[12], 0x40A00000);  // mix weight 5.0
    PutU32LE(&packed[16], 0x40000000);  // select limit 2.0
    PutU16LE(&packed[20], 4);           // zero offset in whole units
    PutU16LE(&packed[22], 999);         // no kappa group: not read
    PutI32LE(&packed[24], 3);           // range
    PutI32LE(&packed[28], 8);
    // The kappa slot at packed[22] lies among the values of these groups but counts only if its
    // own group is flagged, hence the 999 that must not turn up. The missing gain group takes no
    // room, so the range follows directly at packed[24].
    std::vector<uint8_t> record = OldHead(0x8 | 0x10 | 0x40 | 0x1, packed);
    AppendEntry(record, GetDefaultEntry(), "x.fit", 264);

    ImageList list;
    // Values set before loading, to prove that a group missing from the record gives the default
    // and does not leave the old value: gain 1.0, align position -1, section start 0.
    list.NormalGain = 3.0f;
    list.AlignPosition = 7;
    list.Sections[1][0].start = 5;
    ASSERT_EQ(Load(list, Container(record)), nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Is_Active);
    EXPECT_EQ(list.StackOptions, 0x2004);
    EXPECT_EQ(list.StackScaling, 2);
    // Without the fine units group the stored limits are whole units and are multiplied by 256 on
    // reading, so 3 becomes 768. The mix limits and the zero offset are scaled the same way.
    EXPECT_EQ(list.Dark_Intensity_Limit, 3 * 256);
    EXPECT_EQ(list.Dark_Difference_Limit, 2 * 256);
    EXPECT_EQ(list.MixLimitLow, 40 * 256);
    EXPECT_EQ(list.MixLimitHigh, 160 * 256);
    EXPECT_EQ(list.MixWeight, 5.0);
    EXPECT_EQ(list.SelectLimit, 2.0f);
    EXPECT_EQ(list.ZeroOffset, 4 * 256);
    EXPECT_EQ(list.RangeFirst, 3);
    EXPECT_EQ(list.RangeLast, 8);
    EXPECT_EQ(list.NormalGain, 1.0f);
    EXPECT_EQ(list.AlignPosition, -1);
    EXPECT_EQ(list.VarianceClipHigh, 1000);
    EXPECT_EQ(list.VarianceClipLow, 10000);
    EXPECT_EQ(list.SigmaKappa, 300);
    EXPECT_EQ(list.Sections[1][0].start, 0u);
    EXPECT_EQ(list.Sections[1][0].count, 0xFFFFFFFFu);
}

TEST(ImageListRecord, DeviationGroupWithoutKappaGroupGivesKappa)
{
    std::vector<uint8_t> packed(4, 0);
    PutI16LE(&packed[0], 250);
    PutU16LE(&packed[2], 5000);
    std::vector<uint8_t> record = OldHead(0x80 | 0x100, packed);
    ImageList list;
    ASSERT_EQ(Load(list, Container(record)), nullptr);
    EXPECT_EQ(list.VarianceClipHigh, 250);
    EXPECT_EQ(list.VarianceClipLow, 5000);
    // With no kappa stored, kappa takes the high clip value, 250. The older head above has neither
    // group and ends with the default of 300.
    EXPECT_EQ(list.SigmaKappa, 250);
    // Here the limits count as fine units already, so the same 3 and 2 from OldHead are taken
    // without the factor 256.
    EXPECT_EQ(list.Dark_Intensity_Limit, 3);
    EXPECT_EQ(list.Dark_Difference_Limit, 2);
}

TEST(ImageListRecord, ShorterStoredEntriesAreUpgraded)
{
    ImageList stored = FullList();
    std::vector<uint8_t> record = RecordBytes(Written(stored));
    // Keeps the current head with all its groups and drops the entries; count and prefix size are
    // then rewritten for one entry of 44 bytes.
    record.resize(172);
    PutI32LE(record.data() + 8, 0);
    PutI32LE(record.data() + 4, 44);
    ImageListEntry e = GetDefaultEntry();
    // The 44-byte layout: floats, format, then select, mismatch, number,
    // frame, width and height.
    std::vector<uint8_t> old(44, 0);
    uint8_t full[ImageListEntry::kSize];
    e.X = 512.0f;
    e.Encode(full);
    // The old layout matches the current encoding only in these first 28 bytes. The rest is
    // written field by field, which is why AppendEntry cannot be used here.
    std::memcpy(old.data(), full, 28);
    PutU16LE(&old[28], 1);
    PutU16LE(&old[30], 300);
    PutI32LE(&old[32], 0);
    PutU32LE(&old[36], 4);
    PutU16LE(&old[40], 640);
    PutU16LE(&old[42], 480);
    uint8_t length[4];
    PutU32LE(length, 44 + 5);
    record.insert(record.end(), length, length + 4);
    record.insert(record.end(), old.begin(), old.end());
    for (char c : std::string("o.fit"))
        record.push_back(static_cast<uint8_t>(c));
    PutI32LE(record.data() + 8, 1);

    ImageList list;
    ASSERT_EQ(Load(list, Container(record)), nullptr);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Name(0), "o.fit");
    ImageListEntry read = list.GetEntry(0);
    EXPECT_EQ(read.X, 512.0f);
    EXPECT_EQ(read.Mismatch, 300);
    EXPECT_EQ(read.Frameindex, 4u);
    EXPECT_EQ(read.Width, 640);
    EXPECT_EQ(read.Height, 480);
    EXPECT_EQ(read.Trans.order, 1);
    // The short entry stores no transform, so reading has to build a first-order one from the old
    // fields: X 512 gives A 2.0, which is 512 / 256.
    EXPECT_DOUBLE_EQ(read.Trans.A, 2.0);
}

TEST(ImageListRecord, BadRecordsLeaveTheListAlone)
{
    ImageList stored = FullList();
    const std::vector<uint8_t> good = RecordBytes(Written(stored));
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        const char* error;  // null: any error
    };
    std::vector<uint8_t> newer = good;
    // One more than the current entry size of 264, the smallest value that counts as a newer
    // version.
    PutI32LE(newer.data() + 4, 265);
    std::vector<uint8_t> pastEnd = good;
    PutU32LE(pastEnd.data() + 172, 0x10000000);
    std::vector<uint8_t> secondPastEnd = good;
    // The first entry is intact and only the second has a bad length, so a reader that adds
    // entries as it goes would leave one behind and fail the count check.
    PutU32LE(secondPastEnd.data() + 172 + 4 + 270, 5000);
    std::vector<uint8_t> shortLength = good;
    // A length of 100 cannot hold the 264 bytes the head promises for each entry, so there would
    // be no valid place where the name starts.
    PutU32LE(shortLength.data() + 172, 100);
    const Case cases[] = {
        {"newer prefix", newer, "Falscher Objekttyp (aus neuerer Programm-Version oder beschädigter Datei)!"},
        {"entry past the end", pastEnd, nullptr},
        {"later entry past the end", secondPastEnd, nullptr},
        {"entry shorter than its prefix", shortLength, nullptr},
    };
    for (const Case& c : cases) {
        ImageList list;
        list.SetEntry(0, "bleibt.fit");
        list.StackOptions = 0x80;
        list.PutEntry(0, GetDefaultEntry());
        const std::string before = list.EntryText(0);
        // Loaded in append mode onto a list with one entry and its own options, so entries added
        // or settings overwritten before the error would show.
        const char* error = Load(list, Container(c.record), true);
        ASSERT_NE(error, nullptr) << c.what;
        if (c.error) {
            EXPECT_STREQ(error, c.error) << c.what;
        }
        ASSERT_EQ(list.Count(), 1) << c.what;
        EXPECT_EQ(list.EntryText(0), before) << c.what;
        EXPECT_EQ(list.StackOptions, 0x80) << c.what;
    }
}

TEST(ImageListRecord, ScaleIndexOutsideTheTableIsReset)
{
    // 7 is the highest index accepted and must survive; 8, 99 and -1 become 0. The rest of the
    // record still loads, so a bad scale is no error.
    for (int16_t scaling : {int16_t(8), int16_t(99), int16_t(-1), int16_t(7)}) {
        ImageList stored = FullList();
        stored.StackScaling = scaling;
        ImageList list;
        ASSERT_EQ(Load(list, Written(stored)), nullptr);
        EXPECT_EQ(list.StackScaling, scaling == 7 ? 7 : 0) << scaling;
        EXPECT_EQ(list.Count(), 3);
    }
}

}  // namespace ORV_UNITY_ID
