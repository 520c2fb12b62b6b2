// User buttons and event handlers: the records as bytes, their round trip
// through a container, records that must be ignored, and the trigger
// searches and upkeep (dropping, renumbering) of the handlers.
#include "data/UserButtonSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/MoveRecord.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Commands and text data end with a zero byte in a record. Passing false leaves it off, which is
// how the unterminated cases below are built.
std::vector<uint8_t> Bytes(const std::string& text, bool zero = true)
{
    std::vector<uint8_t> b(text.begin(), text.end());
    if (zero)
        b.push_back(0);
    return b;
}

// The first argument is taken by value, so appending changes only this function's copy and calls
// can be nested.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A container as a project holds the set: a leading record, on which the
// reader's cursor stands, then the set's records.
std::vector<uint8_t> Written(const UserButtonSet& set)
{
    // The bytes belong to the writer, which is gone when this function returns, so they are copied
    // out, and only after Close has finished the container.
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(WriteRawRecord(w, XdfLayerNames, Hex("04 00 00 00 01 02 03 04")), nullptr);
    EXPECT_EQ(set.WriteToProject(w), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// The count is that of the set's own records, without the leading one. The returned set outlives
// the reader, so its entries must not depend on it.
UserButtonSet ReadBack(const std::vector<uint8_t>& container, int32_t count)
{
    UserButtonSet set;
    XtdMemFile r;
    EXPECT_EQ(r.AttachForeign(container.data(), container.size()), nullptr);
    EXPECT_EQ(set.ReadFromProject(r, count), nullptr);
    return set;
}

// Gives the triggers as stored, so a handler with a mask has the mask at index 0 and its first id
// at index 1.
std::vector<int32_t> Triggers(const UserButtonSet::Entry& e)
{
    std::vector<int32_t> t;
    for (int32_t i = 0; i < e.TriggerCount(); ++i)
        t.push_back(e.Trigger(i));
    return t;
}

}  // namespace

TEST(UserButtonSet, ButtonRecordHasItsGoldenBytes)
{
    UserButtonSet set;
    ASSERT_NE(set.Define(2, std::string("Plot"), "P=PLOT()", 1), nullptr);
    // Byte 1 is the offset of the data (10), byte 2 the number, byte 3 the flags and bytes 8 and 9
    // the data length. The text has 27 characters plus its zero, which is 28 or 0x1C; with the
    // 10-byte head and 9 bytes of command that makes 47.
    const auto expected = Cat(Cat(Hex("00 0A 02 01 00 00 00 00 1C 00"), Bytes("Plot\nToolButton 3: P=PLOT()")),
                              Bytes("P=PLOT()"));
    ASSERT_EQ(expected.size(), 47u);
    EXPECT_EQ(set.Record(set.Entries().front()), expected);
    // The key is 15970 plus the number, here 15970 + 2. Handlers have negative numbers and so sort
    // before the buttons.
    EXPECT_EQ(set.Entries().front().key, 15972);
}

TEST(UserButtonSet, HandlerRecordHasItsGoldenBytes)
{
    UserButtonSet set;
    ASSERT_NE(set.Define(-1, TriggerDescription{0, {15302, 4 + UserButtonSet::kSetTrigger}}, "X=1", 0), nullptr);
    // Number -1 is stored as the byte FF, and the length 8 covers two 32-bit triggers. 15302 is
    // 0x3BC6, written as C6 3B 00 00; the second trigger shows kSetTrigger as 0x10000 added to the
    // set number 4.
    const auto expected = Cat(Hex("00 0A FF 00 00 00 00 00 08 00 C6 3B 00 00 04 00 01 00"), Bytes("X=1"));
    EXPECT_EQ(set.Record(set.Entries().front()), expected);
    // A mask comes first, with its top bit set.
    ASSERT_NE(set.Define(-2, TriggerDescription{0x21, {3}}, "Y=1", 0), nullptr);
    // The cast is needed because 0x80000021 does not fit a signed 32-bit value, and a braced list
    // rejects such a narrowing.
    EXPECT_EQ(Triggers(*set.Find(15968)), (std::vector<int32_t>{static_cast<int32_t>(0x80000021u), 3}));
}

TEST(UserButtonSet, WriteReadWriteKeepsTheBytes)
{
    UserButtonSet set;
    set.Define(3, std::string("Stapeln"), "S=STACK(\"ä\")", 0);
    set.Define(0, std::string(), "D=1", 1);
    // Defined last but stored first: its key is 15965, before 15970 and 15973. The comparison by
    // index below relies on reading back in that same order.
    set.Define(-5, TriggerDescription{0x110, {25303, 8, 7 + UserButtonSet::kSetTrigger}}, "H=2", 4);
    const auto first = Written(set);
    const UserButtonSet back = ReadBack(first, 3);
    ASSERT_EQ(back.Entries().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Entries()[i].key, set.Entries()[i].key);
        EXPECT_EQ(back.Entries()[i].flags, set.Entries()[i].flags);
        EXPECT_EQ(back.Entries()[i].data, set.Entries()[i].data);
        EXPECT_EQ(back.Entries()[i].command, set.Entries()[i].command);
    }
    EXPECT_EQ(Written(back), first);
    // One object read by its directory entry.
    UserButtonSet one;
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(first.data(), first.size()), nullptr);
    // Index 2 counts from the leading record: that one is 0, handler -5 is 1 and button 0 is 2,
    // hence the command "D=1".
    ASSERT_EQ(one.LoadObject(r, 2), nullptr);
    ASSERT_EQ(one.Entries().size(), 1u);
    EXPECT_EQ(one.Entries()[0].command, "D=1");
}

TEST(UserButtonSet, ReadingPastTheRecordsGivesTheFileError)
{
    UserButtonSet set;
    set.Define(1, std::string("A"), "A=1", 0);
    const auto container = Written(set);
    UserButtonSet back;
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(container.data(), container.size()), nullptr);
    // Two records are asked for but only one follows the leading record. The call reports the
    // error, yet the record read before it stays in the set, so a caller that gets an error may
    // hold a partly filled set.
    EXPECT_NE(back.ReadFromProject(r, 2), nullptr);
    EXPECT_EQ(back.Entries().size(), 1u);
}

TEST(UserButtonSet, IgnoresRecordsThatBreakTheirBounds)
{
    // A valid record for button 1: data offset 10, data length 2, then the data 41 00 and the
    // command. It is 16 bytes long, and most cases below alter one part of it.
    const auto good = Cat(Hex("00 0A 01 00 00 00 00 00 02 00 41 00"), Bytes("A=1"));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A data length of 0 means text that runs to its own zero byte, as in "text data". The
        // offset is a signed byte, so 0x80 is negative, while 0x7F is 127 and lies beyond the 16
        // bytes. Number 0x14 is 20, which Define refuses as well.
        bool loads;
    } cases[] = {
        {"whole", good, true},
        {"text data", Cat(Cat(Hex("00 0A 01 00 00 00 00 00 00 00"), Bytes("Go")), Bytes("G=1")), true},
        {"empty", {}, false},
        {"head cut", Hex("00 0A 01 00 00 00 00"), false},
        {"byte 0", Cat(Hex("01 0A 01 00 00 00 00 00 02 00 41 00"), Bytes("A=1")), false},
        {"offset not positive", Cat(Hex("00 80 01 00 00 00 00 00 02 00 41 00"), Bytes("A=1")), false},
        {"byte 4", Cat(Hex("00 0A 01 00 07 00 00 00 02 00 41 00"), Bytes("A=1")), false},
        {"data beyond the record", Cat(Hex("00 0A 01 00 00 00 00 00 FF FF 41 00"), Bytes("A=1")), false},
        {"data offset beyond", Cat(Hex("00 7F 01 00 00 00 00 00 02 00 41 00"), Bytes("A=1")), false},
        {"unterminated command", Cat(Hex("00 0A 01 00 00 00 00 00 02 00 41 00"), Bytes("A=1", false)), false},
        {"unterminated text data", Cat(Hex("00 0A 01 00 00 00 00 00 00 00"), Bytes("Go", false)), false},
        {"empty command", Hex("00 0A 01 00 00 00 00 00 02 00 41 00 00"), false},
        {"number out of range", Cat(Hex("00 0A 14 00 00 00 00 00 02 00 41 00"), Bytes("A=1")), false},
    };
    for (const Case& c : cases) {
        UserButtonSet set;
        EXPECT_EQ(set.LoadRecord(c.bytes.data(), c.bytes.size()), c.loads) << c.name;
        // A refused record must leave nothing behind, not even a half-filled entry.
        EXPECT_EQ(set.Entries().size(), c.loads ? 1u : 0u) << c.name;
    }
}

TEST(UserButtonSet, DefiningKeepsOneEntryPerNumberInKeyOrder)
{
    UserButtonSet set;
    set.Define(3, std::string("A"), "A=1", 0);
    set.Define(-3, TriggerDescription{0, {5}}, "H=1", 0);
    set.Define(0, std::string("B"), "B=1", 0);
    // Defining number 3 again replaces the command in the existing entry. As monostate brings no
    // new data, the old text stays, including the "A=1" that was built into it from the first
    // command.
    const auto* again = set.Define(3, std::monostate{}, "A=2", 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text(), "A\nToolButton 4: A=1") << "without a source the data stays";
    EXPECT_EQ(again->command, "A=2");
    std::vector<int32_t> keys;
    for (const auto& e : set.Entries())
        keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{15967, 15970, 15973}));
    EXPECT_EQ(set.CountButtons(), 2);
    // An empty command or a number out of range gives null and adds no entry; the final size check
    // would show one.
    EXPECT_EQ(set.Define(4, std::string("C"), "", 0), nullptr);
    EXPECT_EQ(set.Define(20, std::string("C"), "C=1", 0), nullptr);
    EXPECT_TRUE(set.Remove(0));
    EXPECT_FALSE(set.Remove(0));
    // Remove and Clear return whether they took anything out. Handler -3 and button 3 are left at
    // this point; the first Clear reduces them to one entry, and repeating it changes nothing.
    EXPECT_TRUE(set.Clear(2));
    EXPECT_FALSE(set.Clear(2));
    EXPECT_EQ(set.Entries().size(), 1u);
}

TEST(UserButtonSet, NextFreeHandlerNumberFindsGapsAndTheEnd)
{
    UserButtonSet set;
    // The search starts at the lowest number, -127, and goes upwards. Since 0 is a button's
    // number, it can serve as the answer when all 127 handler numbers are taken.
    EXPECT_EQ(set.NextFreeHandlerNumber(), -127);
    for (int32_t n = -127; n < 0; ++n)
        set.Define(n, TriggerDescription{0, {1}}, "X=1", 0);
    EXPECT_EQ(set.NextFreeHandlerNumber(), 0);
    set.Remove(-40);
    EXPECT_EQ(set.NextFreeHandlerNumber(), -40);
}

TEST(UserButtonSet, DroppingTriggersRemovesEmptyHandlers)
{
    const int32_t window = 25303;
    const int32_t set4 = 4 + UserButtonSet::kSetTrigger;
    UserButtonSet set;
    // This handler has a mask and a single id. Once the id is dropped the mask alone could select
    // nothing, so the whole entry has to go, while handler -2 lives on through its set trigger.
    set.Define(-1, TriggerDescription{0x10, {window}}, "A=1", 0);
    set.Define(-2, TriggerDescription{0, {window, set4}}, "B=1", 0);
    set.Define(1, std::string("K"), "K=1", 0);
    set.DropTrigger(window);
    EXPECT_EQ(set.Find(15969), nullptr) << "only its mask was left";
    ASSERT_NE(set.Find(15968), nullptr);
    EXPECT_EQ(Triggers(*set.Find(15968)), (std::vector<int32_t>{set4}));
    set.DropTrigger(set4);
    EXPECT_EQ(set.Find(15968), nullptr);
    EXPECT_NE(set.Find(15971), nullptr) << "buttons have no triggers";
}

TEST(UserButtonSet, SetTriggersFollowMovedSets)
{
    const int32_t s = UserButtonSet::kSetTrigger;
    UserButtonSet set;
    set.Define(-1, TriggerDescription{0x10, {2 + s, 25303, 5 + s}}, "A=1", 0);
    // Sets from 1 on move up by 2, so 2 becomes 4 and 5 becomes 7. The window id 25303 is also
    // above 1 but lacks the kSetTrigger offset and must stay as it is.
    set.RenumberSets({1, -1, 2});   // two sets inserted at 1
    EXPECT_EQ(Triggers(*set.Find(15969)),
              (std::vector<int32_t>{static_cast<int32_t>(0x80000010u), 4 + s, 25303, 7 + s}));
    set.RenumberSets({7, 0, 0});    // sets 7 and 0 exchanged
    // Index 3 is the last trigger, since the mask takes index 0. It had become 7 in the step
    // before and is now exchanged for 0.
    EXPECT_EQ(Triggers(*set.Find(15969))[3], 0 + s);
}

TEST(UserButtonSet, WindowEventsFindHandlersByIdKindAndMask)
{
    const int32_t id = 25303;
    const int32_t kind = 8;
    struct Case {
        const char* name;
        TriggerDescription triggers;
        int32_t code;
        bool found;
    } cases[] = {
        {"id, no mask", {0, {id}}, 0x21, true},
        {"kind, no mask", {0, {kind}}, 0x21, true},
        {"other id", {0, {id + 1, 3}}, 0x21, false},
        {"mask shares a class", {0x30, {id}}, 0x21, true},
        {"mask of another class", {0x40, {id}}, 0x21, false},
        {"same sub-code", {0x21, {id}}, 0x21, true},
        {"other sub-code", {0x22, {id}}, 0x21, false},
        {"set trigger only", {0, {id + UserButtonSet::kSetTrigger}}, 0x21, false},
    };
    for (const Case& c : cases) {
        UserButtonSet set;
        // The button sorts behind the handler, so a search that finds no match also comes across
        // an entry without triggers and must pass over it.
        set.Define(0, std::string("B"), "B=1", 0);
        set.Define(-1, c.triggers, "H=1", 0);
        size_t position = 0;
        const auto* found = set.NextWindowEventHandler(position, id, kind, c.code);
        EXPECT_EQ(found != nullptr, c.found) << c.name;
    }
}

TEST(UserButtonSet, ChangedSetHandlersNameTheirFirstChangedSet)
{
    const int32_t s = UserButtonSet::kSetTrigger;
    UserButtonSet set;
    // Set 1 has not changed, so the search must go on to the second trigger and name set 6.
    // Handler -2 has only a window id and must not be reported.
    set.Define(-3, TriggerDescription{0, {1 + s, 6 + s}}, "A=1", 0);
    set.Define(-2, TriggerDescription{0, {25303}}, "B=1", 0);
    set.Define(-1, TriggerDescription{0x10, {6 + s}}, "C=1", 0);
    const auto changed = [](int32_t n) { return n == 6; };
    std::vector<std::pair<int32_t, int32_t>> found;
    size_t position = 0;
    int32_t setKey = 0;
    for (; const auto* h = set.NextChangedSetHandler(position, changed, setKey); ++position)
        found.emplace_back(h->key, setKey);
    // The set comes back as its number plus one, so set 6 is reported as 7. The handlers are 15970
    // - 3 and 15970 - 1.
    EXPECT_EQ(found, (std::vector<std::pair<int32_t, int32_t>>{{15967, 7}, {15969, 7}}));
}

}  // namespace ORV_UNITY_ID
