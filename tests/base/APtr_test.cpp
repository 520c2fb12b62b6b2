/*
 * Exercises the owning list APtr with entries that count themselves: constructing an Entry raises
 * a static counter and destroying one lowers it. The fixture zeroes the counter before a test and
 * expects zero after it, so a leak or a double delete fails even where the list's contents look
 * right. Names turns a list into one string, which lets a test compare order and length together.
 */
#include "base/APtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// An entry that counts the live instances, so that ownership shows.
struct Entry {
    static int live;
    std::string name;

    Entry() { ++live; }
    explicit Entry(std::string n) : name(std::move(n)) { ++live; }
    Entry(const Entry& other) : name(other.name)
    {
        // The throw comes before the increment because no destructor runs for an object whose
        // constructor threw; counting it first would leave live one too high.
        if (other.name == "uncopyable")
            throw std::runtime_error("copy refused");
        ++live;
    }
    ~Entry() { --live; }
};
int Entry::live = 0;

// An empty name shows as "_", so "a" followed by two grown entries gives "a _ _ ".
std::string Names(const PtrBase<Entry>& list)
{
    std::string s;
    for (size_t i = 0; i < list.Count(); ++i)
        s += (list[i].name.empty() ? std::string("_") : list[i].name) + " ";
    return s;
}

class APtrTest : public testing::Test {
protected:
    void SetUp() override { Entry::live = 0; }
    void TearDown() override { EXPECT_EQ(Entry::live, 0) << "entries leaked or freed twice"; }

    static void Fill(APtr<Entry>& list, std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            list.Add(std::make_unique<Entry>(n));
    }
};

}  // namespace

TEST_F(APtrTest, AddReturnsTheIndexAndAtIsNullOutside)
{
    APtr<Entry> list;
    EXPECT_EQ(list.Add(std::make_unique<Entry>("a")), 0u);
    EXPECT_EQ(list.Add(std::make_unique<Entry>("b")), 1u);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(1)->name, "b");
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(Entry::live, 2);
}

TEST_F(APtrTest, GrowAppendsEmptyEntriesAndReturnsTheOldCount)
{
    APtr<Entry> list;
    Fill(list, {"a"});
    EXPECT_EQ(list.Grow(2), 1u);
    EXPECT_EQ(Names(list), "a _ _ ");
    EXPECT_EQ(list.Grow(0), 3u);
    EXPECT_EQ(Entry::live, 3);
}

TEST_F(APtrTest, RemoveAtDeletesAndMovesTheLaterEntriesUp)
{
    struct Case { size_t index; size_t count; const char* names; };
    // Index 3 is the last entry, with nothing behind it to move; 4 equals the count and 99 lies
    // far beyond, and both leave the list as it was.
    const Case cases[] = {
        {0, 3, "b c d "}, {1, 3, "a c d "}, {3, 3, "a b c "},
        {4, 4, "a b c d "}, {99, 4, "a b c d "},
    };
    for (const Case& c : cases) {
        APtr<Entry> list;
        Fill(list, {"a", "b", "c", "d"});
        EXPECT_EQ(list.RemoveAt(c.index), c.count) << c.index;
        EXPECT_EQ(Names(list), c.names) << c.index;
        EXPECT_EQ(Entry::live, static_cast<int>(c.count));
    }
}

TEST_F(APtrTest, TruncateAndClearDeleteTheirEntries)
{
    APtr<Entry> list;
    Fill(list, {"a", "b", "c"});
    list.Truncate(5);
    EXPECT_EQ(list.Count(), 3u);
    list.Truncate(1);
    EXPECT_EQ(Names(list), "a ");
    EXPECT_EQ(Entry::live, 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Entry::live, 0);
}

TEST_F(APtrTest, CopyDuplicatesEveryEntry)
{
    APtr<Entry> a;
    Fill(a, {"x", "y"});
    APtr<Entry> b;
    Fill(b, {"old"});
    b = a;
    EXPECT_EQ(Names(b), "x y ");
    EXPECT_NE(&a[0], &b[0]);
    // Two originals and two duplicates; "old" was deleted by the assignment.
    EXPECT_EQ(Entry::live, 4);

    APtr<Entry> c(std::move(a));
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(Names(c), "x y ");
    b = std::move(c);
    // The move deletes b's two entries and takes over c's two without copying.
    EXPECT_EQ(Entry::live, 2);
}

TEST_F(APtrTest, FailedCopyLeavesTheTargetUnchanged)
{
    APtr<Entry> a;
    Fill(a, {"x", "uncopyable"});
    APtr<Entry> b;
    Fill(b, {"kept"});
    EXPECT_THROW(b = a, std::runtime_error);
    EXPECT_EQ(Names(b), "kept ");
    // "x" and "uncopyable" in a, "kept" in b: a duplicate of "x" made before the throw must be
    // gone again.
    EXPECT_EQ(Entry::live, 3);
}

}  // namespace ORV_UNITY_ID
