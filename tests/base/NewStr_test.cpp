/*
 * Checks a growing C string whose heap block begins with a 4-byte link word, with the text right
 * behind it. Further texts can be added to the same block as a chain: a link word counts the
 * 4-byte steps to the next link word, and 0 ends the chain. The tests compare raw bytes, exact
 * capacities and text, because the capacity, which leaves out the first link word, follows fixed
 * rules for each operation. Several tests pass a string's own text back to it, where growing or
 * shifting could destroy the source. The rest cover editing, parts of a string and the handing
 * over of blocks.
 */
#include "base/NewStr.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The whole heap block: link word and capacity bytes.
std::vector<uint8_t> BlockBytes(const NewStr& s)
{
    // Text() points behind the link word, so the block starts 4 bytes earlier and is Capacity() +
    // 4 bytes long. The string must have a block, as a null text would give a meaningless address.
    const auto* p = reinterpret_cast<const uint8_t*>(s.Text()) - 4;
    return std::vector<uint8_t>(p, p + s.Capacity() + 4);
}

// The attribute lets the compiler check the arguments from the second on against the format in the
// first.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Sprintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The measuring call uses up its argument list, so the writing call needs a copy taken
    // beforehand.
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string out(static_cast<size_t>(n), '\0');
    // The size passed includes the terminator, which lands on the one the string already keeps
    // behind its last character.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    va_end(ap);
    return out;
}

}  // namespace

TEST(NewStrChain, AddEntryLaysOutLinkWordsByteByByte)
{
    NewStr s = NewStr::InitCopy("a");
    ASSERT_EQ(s.Capacity(), 2u);
    s.AddEntry("abc");
    // The first text takes link ((1 + 4) >> 2) + 1 = 2, so the second text starts 8 bytes behind
    // the first. With 4 bytes for "abc" and its terminator and one spare byte that makes 13.
    EXPECT_EQ(s.Capacity(), 13u);
    EXPECT_EQ(MultiStrCount(s.Text()), 2);
    EXPECT_EQ(MultiStrSize(s.Text()), 16u);
    // First link 2 (8 bytes on), the second link word 0, fillers zeroed.
    std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0, 0};
    EXPECT_EQ(BlockBytes(s), expected);
    EXPECT_STREQ(MultiStrEntry(s, 0), "a");
    EXPECT_STREQ(MultiStrEntry(s, 1), "abc");
    EXPECT_EQ(MultiStrEntry(s, 2), nullptr);
    EXPECT_EQ(MultiStrEntry(s, -1), nullptr);
}

TEST(NewStrChain, LinkWordIsLittleEndian)
{
    // A 1100-byte first text: link ((1100 + 4) >> 2) + 1 = 277 = 0x115.
    NewStr s = NewStr::InitCopy(std::string(1100, 'x').c_str());
    s.AddEntry("z", 3);
    std::vector<uint8_t> bytes = BlockBytes(s);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{0x15, 0x01, 0, 0}));
    EXPECT_EQ(MultiStrSize(s.Text()), 277u * 4 + 4 + 2);
    // Needed 277 * 4 + 2 = 1110, then the extra 3 and one more.
    EXPECT_EQ(s.Capacity(), 1110u + 3 + 1);
    EXPECT_STREQ(MultiStrEntry(s, 1), "z");
}

TEST(NewStrChain, FillersAreZeroedInAReusedBlock)
{
    NewStr s;
    s.AssignReserve("abcdefg", 20);
    s.KeepPart(0, 1);   // "a", with "cdefg" left behind its terminator
    s.AddEntry("x");
    EXPECT_EQ(s.Capacity(), 28u);   // no growth: the entry fits
    // Bytes 6 and 7 lie between the terminator of "a" and the next link word. They still held 'c'
    // and 'd' from the old text, so they must be cleared for the block's bytes to depend on the
    // entries alone.
    std::vector<uint8_t> bytes = BlockBytes(s);
    std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 'x', 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), expected);
}

TEST(NewStrChain, EntriesOnEmptyAndMissingBlocks)
{
    NewStr none;
    none.AddEntry(nullptr, 4);
    // A null entry counts as empty text: 0 characters, the extra 4 and the terminator give 5. With
    // no block before it, it becomes the first text and not a second one.
    EXPECT_EQ(none.Capacity(), 5u);
    EXPECT_EQ(MultiStrCount(none.Text()), 1);

    // An empty first text stays as an entry of its own.
    NewStr empty = NewStr::InitCopy("");
    empty.AddEntry("xy");
    EXPECT_EQ(MultiStrCount(empty.Text()), 2);
    EXPECT_STREQ(MultiStrEntry(empty, 0), "");
    EXPECT_STREQ(MultiStrEntry(empty, 1), "xy");
    // The empty first text still takes 8 bytes: its link word, its terminator and three fillers. A
    // second link word and the 3 bytes of "xy" follow, 15 in all.
    EXPECT_EQ(MultiStrSize(empty.Text()), 8u + 4 + 3);

    EXPECT_EQ(MultiStrCount(nullptr), 0);
    EXPECT_EQ(MultiStrSize(nullptr), 0u);
    EXPECT_EQ(MultiStrEntry(NewStr(), 0), nullptr);
}

TEST(NewStrChain, AddEntryFromOwnEntryIsSafe)
{
    NewStr s = NewStr::InitCopy("first");
    s.AddEntry("second");
    s.AddEntry(MultiStrEntry(s, 1));   // the block grows while the text is read from it
    EXPECT_EQ(MultiStrCount(s.Text()), 3);
    EXPECT_STREQ(MultiStrEntry(s, 2), "second");
}

TEST(NewStrChain, AppendChainCopiesBytesAndKeepsLinks)
{
    NewStr other = NewStr::InitCopy("one");
    other.AddEntry("two");
    other.AddEntry("three");

    NewStr s = NewStr::InitCopy("zero");
    s.AppendChain(other.Text());
    ASSERT_EQ(MultiStrCount(s.Text()), 4);
    const char* expected[] = {"zero", "one", "two", "three"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(MultiStrEntry(s, i), expected[i]);
    // "zero" takes 12 bytes with its link word, then the other chain's bytes
    // follow unchanged.
    uint32_t size = MultiStrSize(other.Text());
    EXPECT_EQ(MultiStrSize(s.Text()), 12 + size);
    // The other chain measures 8 + 8 + 10 = 26 bytes, so the joined chain has 38. Without the
    // first link word that is 34, plus one spare byte.
    EXPECT_EQ(s.Capacity(), 12 + size - 4 + 1);
    // Links are distances and not addresses, so the copied bytes need no correction at their new
    // place. The offset of 8 from the text is byte 12 of the block.
    EXPECT_EQ(std::memcmp(s.Text() + 8, other.Text() - 4, size), 0);

    NewStr fresh;
    fresh.AppendChain(other.Text());
    // An empty string takes the chain as an exact copy, without the spare byte.
    EXPECT_EQ(fresh.Capacity(), size - 4);
    fresh.AppendChain(nullptr);
    EXPECT_EQ(MultiStrCount(fresh.Text()), 3);

    // The source's last link word must be copied while it is still 0; once it points to the added
    // part, the copy would no longer end there.
    s.AppendChain(s.Text());   // a chain appended to itself
    EXPECT_EQ(MultiStrCount(s.Text()), 8);
    EXPECT_STREQ(MultiStrEntry(s, 7), "three");
}

TEST(NewStrChain, CopyChainIsExactAndCopyAllKeepsCapacity)
{
    NewStr src = NewStr::InitCopy("ab");
    src.AddEntry("cde", 20);
    uint32_t size = MultiStrSize(src.Text());

    NewStr chain = NewStr::InitCopy("old");
    chain.CopyChain(src.Text());
    // The chain uses 8 + 4 + 4 = 16 bytes, so the copy has capacity 12. The source keeps its
    // reserve, 8 + 4 + 20 + 1 = 33, and only CopyAll carries that over.
    EXPECT_EQ(chain.Capacity(), size - 4);
    EXPECT_EQ(std::memcmp(chain.Text() - 4, src.Text() - 4, size), 0);
    chain.CopyChain(nullptr);
    EXPECT_EQ(chain.Text(), nullptr);
    EXPECT_EQ(chain.Capacity(), 0u);

    NewStr all;
    all.CopyAll(src);
    EXPECT_EQ(all.Capacity(), src.Capacity());
    EXPECT_EQ(BlockBytes(all), BlockBytes(src));
    all.CopyAll(NewStr());
    EXPECT_EQ(all.Text(), nullptr);
}

TEST(NewStrChain, ValidatesStoredChains)
{
    NewStr s = NewStr::InitCopy("ab");
    s.AddEntry("cd");
    EXPECT_TRUE(MultiStrValid(s.Text(), s.Capacity()));
    // The second text starts 8 bytes behind the first and needs 3 bytes, so 11 is the least
    // capacity that holds the chain.
    EXPECT_FALSE(MultiStrValid(s.Text(), 9));   // the last text runs past a 9-byte capacity
    EXPECT_FALSE(MultiStrValid(nullptr, 4));

    char* link = s.Text() - 4;
    // A link of 1 leads 4 bytes on, exactly to where the first text begins.
    link[0] = 1;   // next link word inside the first text
    EXPECT_FALSE(MultiStrValid(s.Text(), s.Capacity()));
    // Nine steps are 36 bytes, while the block has only 12 + 4.
    link[0] = 9;   // next link word beyond the block
    EXPECT_FALSE(MultiStrValid(s.Text(), s.Capacity()));
    link[0] = static_cast<char>(0xFF);
    link[1] = link[2] = link[3] = static_cast<char>(0xFF);   // -1: backwards
    EXPECT_FALSE(MultiStrValid(s.Text(), s.Capacity()));
    std::memset(link, 0, 4);
    // With the link at 0 this is a single text, and the search for its end has to stop at the
    // capacity and not run on until it meets a zero.
    std::memset(s.Text(), 'x', s.Capacity());   // no terminator at all
    EXPECT_FALSE(MultiStrValid(s.Text(), s.Capacity()));
}

TEST(NewStr, CapacitiesFollowTheReserves)
{
    struct Case {
        const char* name;
        std::function<NewStr()> make;
        const char* text;
        uint32_t capacity;
    };
    // Builds a row that starts from a given text and applies one operation. The inner function
    // copies both arguments because it runs only after this call has returned.
    auto on = [](const char* start, std::function<void(NewStr&)> op) {
        return [start, op] {
            NewStr s = NewStr::InitCopy(start);
            op(s);
            return s;
        };
    };
    // The reserve counts the format's own length, not that of the output. InitFormatStr adds 4 for
    // the format, 2 for the argument and 1 for the terminator, so "<ab>" gets 7 bytes. The integer
    // rows come to the format length plus 14, and an append adds the old length as well: 3 + 2 +
    // 14 = 19. FormatDbl reserves more than InitFormatDbl for the same "%g" format, 63 against 28.
    // Where the old block is large enough, the capacity does not change.
    const Case cases[] = {
        {"InitCopy", [] { return NewStr::InitCopy("abc"); }, "abc", 4},
        {"InitCopy null", [] { return NewStr::InitText(nullptr); }, "", 1},
        {"InitFormatStr", [] { return NewStr::InitFormatStr("<%s>", "ab"); }, "<ab>", 7},
        {"InitFormatInt", [] { return NewStr::InitFormatInt("n=%d", 42); }, "n=42", 18},
        {"InitFormatDbl", [] { return NewStr::InitFormatDbl("%g", 1.5); }, "1.5", 28},
        {"InitPrintf", [] { return NewStr::InitPrintf(5, "%d-%d", 1, 2); }, "1-2", 11},
        {"Reserve 0 on empty", [] { NewStr s; s.Reserve(0); return s; }, "", 1},
        {"Reserve 5 below capacity", on("abcdefg", [](NewStr& s) { s.Reserve(5); }), "abcdefg", 8},
        {"Reserve 20 keeps text", on("abcdefg", [](NewStr& s) { s.Reserve(20); }), "abcdefg", 21},
        {"SetCapacity discards", on("abc", [](NewStr& s) { s.SetCapacity(4); }), "", 5},
        {"SetCapacity below", on("abc", [](NewStr& s) { s.SetCapacity(3); }), "abc", 4},
        {"Assign null keeps block", on("abc", [](NewStr& s) { s.Assign(nullptr); }), "", 4},
        {"Assign grows", on("abc", [](NewStr& s) { s.Assign("wxyz"); }), "wxyz", 5},
        {"Assign fits", on("abc", [](NewStr& s) { s.Assign("xyz"); }), "xyz", 4},
        {"AssignN", on("", [](NewStr& s) { s.AssignN("abcdef", 3); }), "abc", 4},
        {"AssignN null", on("ab", [](NewStr& s) { s.AssignN(nullptr, 9); }), "ab", 3},
        {"AssignReserve", on("", [](NewStr& s) { s.AssignReserve("ab", 10); }), "ab", 13},
        {"AssignReserve null", on("", [](NewStr& s) { s.AssignReserve(nullptr, 3); }), "", 4},
        {"Printf", on("", [](NewStr& s) { s.Printf(10, "%d", 5); }), "5", 13},
        {"FormatStr", on("", [](NewStr& s) { s.FormatStr("[%s]", "xy"); }), "[xy]", 7},
        {"FormatInt", on("", [](NewStr& s) { s.FormatInt("%d", 7); }), "7", 16},
        {"FormatDbl", on("", [](NewStr& s) { s.FormatDbl("%g", 2.5); }), "2.5", 63},
        {"FormatInt fits", on("xxxxxxxxxxxxxxxxxxxx", [](NewStr& s) { s.FormatInt("%d", 7); }), "7", 21},
        {"AppendN", on("abc", [](NewStr& s) { s.AppendN("defgh", 2); }), "abcde", 6},
        {"AppendN fits", on("abcdefgh", [](NewStr& s) { s.KeepPart(0, 2); s.AppendN("xyz", 9); }), "abxyz", 9},
        {"AppendPrintf", on("abc", [](NewStr& s) { s.AppendPrintf(10, "%d", 5); }), "abc5", 14},
        {"AppendFormatStr null", on("abc", [](NewStr& s) { s.AppendFormatStr("%s!", nullptr); }), "abc!", 7},
        {"AppendFormatInt", on("abc", [](NewStr& s) { s.AppendFormatInt("%d", 12); }), "abc12", 19},
        {"AppendFormatDbl", on("abc", [](NewStr& s) { s.AppendFormatDbl("%g", 0.5); }), "abc0.5", 66},
        {"AppendRoom", on("abc", [](NewStr& s) { s.AppendRoom(10, 5)[0] = 0; }), "abc", 19},
        {"EndForAppend", on("abc", [](NewStr& s) { std::memcpy(s.EndForAppend(2), "de", 3); }), "abcde", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewStr s = c.make();
        // A null text would make the next comparison meaningless, so the test stops here.
        ASSERT_NE(s.Text(), nullptr);
        EXPECT_STREQ(s.Text(), c.text);
        EXPECT_EQ(s.Capacity(), c.capacity);
    }
}

TEST(NewStr, EmptyStringHasNoBlockUntilNeeded)
{
    NewStr s;
    EXPECT_EQ(s.Text(), nullptr);
    EXPECT_EQ(s.Length(), 0);
    s.Assign(nullptr);
    EXPECT_EQ(s.Text(), nullptr);
    // On a string without a block the edits do nothing and the searches report no match.
    s.KeepPart(0, 1);
    EXPECT_EQ(s.ReplaceChar('a', 'b'), 0);
    EXPECT_EQ(s.Find(0, "a"), -1);
    s.AppendN("xy", 5);
    EXPECT_STREQ(s.Text(), "xy");
    // The room follows the requested count of 5 plus the terminator, not the two characters that
    // were there to copy.
    EXPECT_EQ(s.Capacity(), 6u);
}

// "%f" of 1e300 is 308 characters, far beyond every fixed reserve: each
// format operation grows to fit instead of cutting or overrunning.
TEST(NewStrFormat, LongOutputGrowsThroughEveryOperation)
{
    const std::string big = Sprintf("%f", 1e300);
    const std::string wide = Sprintf("%400d", 7);
    const std::string longText(500, 's');
    struct Case {
        const char* name;
        std::function<void(NewStr&)> op;
        std::string expected;
    };
    const Case cases[] = {
        {"InitFormatDbl", [](NewStr& s) { s = NewStr::InitFormatDbl("%f", 1e300); }, big},
        {"InitFormatInt", [](NewStr& s) { s = NewStr::InitFormatInt("%400d", 7); }, wide},
        {"InitPrintf", [](NewStr& s) { s = NewStr::InitPrintf(0, "%f", 1e300); }, big},
        {"InitFormatStr", [&](NewStr& s) { s = NewStr::InitFormatStr("%600s", "x"); }, Sprintf("%600s", "x")},
        {"FormatDbl", [](NewStr& s) { s.FormatDbl("%f", 1e300); }, big},
        {"FormatInt", [](NewStr& s) { s.FormatInt("%400d", 7); }, wide},
        {"Printf", [](NewStr& s) { s.Printf(1, "%f", 1e300); }, big},
        {"FormatStr", [](NewStr& s) { s.FormatStr("%600s", "x"); }, Sprintf("%600s", "x")},
        {"AppendFormatDbl", [](NewStr& s) { s.AppendFormatDbl("%f", 1e300); }, "pre" + big},
        {"AppendFormatInt", [](NewStr& s) { s.AppendFormatInt("%400d", 7); }, "pre" + wide},
        {"AppendPrintf", [](NewStr& s) { s.AppendPrintf(2, "%f", 1e300); }, "pre" + big},
        {"AppendFormatStr", [](NewStr& s) { s.AppendFormatStr("%600s", "x"); }, "pre" + Sprintf("%600s", "x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small start makes the usual reserve too short in each row: FormatDbl would provide
        // 63 bytes where the output needs 309. "pre" must survive the append rows and vanish in
        // the others.
        NewStr s = NewStr::InitCopy("pre");
        c.op(s);
        EXPECT_EQ(std::string(s.Text()), c.expected);
        // Grown to fit exactly: the text and its terminator.
        EXPECT_EQ(s.Capacity(), c.expected.size() + 1);
    }
}

TEST(NewStrFormat, ArgumentsMayPointIntoTheString)
{
    NewStr s = NewStr::InitCopy("abc");
    s.FormatStr("[%s]", s.Text());   // grows: the old block is freed after formatting
    EXPECT_STREQ(s.Text(), "[abc]");
    s.AppendFormatStr("-%s", s.Text());
    EXPECT_STREQ(s.Text(), "[abc]-[abc]");
    // The source ends at the terminator that the append overwrites, so its length has to be fixed
    // beforehand; otherwise the copy would run into its own output.
    s.AppendN(s.Text(), 100);
    EXPECT_STREQ(s.Text(), "[abc]-[abc][abc]-[abc]");
    s.Printf(0, "<%s>", s.Text() + 17);   // in place
    EXPECT_STREQ(s.Text(), "<[abc]>");
    // The text moves one byte to the left over itself, so source and target overlap.
    s.Assign(s.Text() + 1);
    EXPECT_STREQ(s.Text(), "[abc]>");
}

TEST(NewStrFormat, PrintfInPlaceNeverGrows)
{
    NewStr s;
    // Without a block there is nothing to write into, so the call fails and does not allocate.
    EXPECT_EQ(s.PrintfInPlace("%d", 1), -1);
    s.SetCapacity(5);   // capacity 6
    EXPECT_EQ(s.PrintfInPlace("%d", 12345), 5);
    EXPECT_STREQ(s.Text(), "12345");
    EXPECT_EQ(s.PrintfInPlace("%d", 123456), -1);   // needs 7 bytes
    // A refused call leaves the previous text whole, with no part of the longer number in it.
    EXPECT_STREQ(s.Text(), "12345");
    EXPECT_EQ(s.PrintfInPlace("%f", 1e300), -1);
    EXPECT_EQ(s.Capacity(), 6u);
}

TEST(NewStrFormat, AppendNCutsOnCharacterBoundary)
{
    NewStr s = NewStr::InitCopy("x");
    s.AppendN("a\xC3\xBC" "b", 2);   // "aü": the cut after 2 bytes would split "ü"
    EXPECT_STREQ(s.Text(), "xa");
    // Three bytes hold one whole character and half of the next, so only two are taken.
    s.AssignN("\xC3\xBC\xC3\xBC", 3);
    EXPECT_STREQ(s.Text(), "\xC3\xBC");
}

TEST(NewStrEdit, ReplaceInPlaceAndInNewBlock)
{
    NewStr s = NewStr::InitCopy("hello world");   // capacity 12
    EXPECT_EQ(s.Replace(6, 5, "you"), 6);
    EXPECT_STREQ(s.Text(), "hello you");
    EXPECT_EQ(s.Capacity(), 12u);
    EXPECT_EQ(s.Replace(0, 5, "goodbye"), 0);   // 11 characters: still below 12
    EXPECT_STREQ(s.Text(), "goodbye you");
    EXPECT_EQ(s.Capacity(), 12u);
    EXPECT_EQ(s.Replace(8, 0, "all "), 8);   // 15 characters: a new block of 16
    EXPECT_STREQ(s.Text(), "goodbye all you");
    EXPECT_EQ(s.Capacity(), 16u);
    // 13 + 3 is 16 but the text has 15 characters; the part is refused and not clipped, unlike in
    // KeepPart.
    EXPECT_EQ(s.Replace(13, 3, "x"), -1);   // beyond the end: unchanged
    EXPECT_EQ(s.Replace(-1, 1, "x"), -1);
    EXPECT_STREQ(s.Text(), "goodbye all you");
    EXPECT_EQ(s.Replace(0, 8, nullptr), 0);
    EXPECT_STREQ(s.Text(), "all you");
    // Inserting at the front shifts the tail, and with it the source "you", so the inserted text
    // must be secured before anything moves.
    EXPECT_EQ(s.Replace(0, 0, s.Text() + 4), 0);   // from its own text
    EXPECT_STREQ(s.Text(), "youall you");
}

TEST(NewStrEdit, FindAndReplaceFirst)
{
    NewStr s = NewStr::InitCopy("a.b.c");
    EXPECT_EQ(s.Find(0, "."), 1);
    EXPECT_EQ(s.Find(2, "."), 3);
    EXPECT_EQ(s.Find(4, "."), -1);
    // A start beyond the end finds nothing and must not read behind the terminator.
    EXPECT_EQ(s.Find(9, "a"), -1);
    // The search begins at index 2, so the point at 1 stays, and the result is the index in the
    // whole text.
    EXPECT_EQ(s.ReplaceFirst(2, ".", "::"), 3);
    EXPECT_STREQ(s.Text(), "a.b::c");
    EXPECT_EQ(s.ReplaceFirst(0, "x", "y"), -1);
    EXPECT_STREQ(s.Text(), "a.b::c");
    EXPECT_EQ(s.ReplaceChar(':', '-'), 2);
    EXPECT_STREQ(s.Text(), "a.b--c");
}

TEST(NewStrEdit, KeepPartTable)
{
    struct Case {
        int pos, n;
        const char* kept;
    };
    // A negative position counts from the end: -4 in six characters is index 2, so {-4, 2} keeps
    // "cd". Positions before the start become 0 without shortening the count, so {-10, 2} keeps
    // "ab". A position past the end, or a count of 0 or less, keeps nothing.
    const Case cases[] = {
        {-3, 10, "def"}, {2, 2, "cd"}, {7, 1, ""}, {6, 1, ""}, {0, 0, ""}, {1, -2, ""},
        {-10, 2, "ab"}, {-10, 20, "abcdef"}, {-4, 2, "cd"}, {4, 10, "ef"}, {0, 6, "abcdef"},
    };
    for (const Case& c : cases) {
        NewStr s = NewStr::InitCopy("abcdef");
        s.KeepPart(c.pos, c.n);
        EXPECT_STREQ(s.Text(), c.kept) << c.pos << "," << c.n;
        EXPECT_EQ(s.Capacity(), 7u);
    }
}

TEST(SubStr, ReplacesItsPartAndKeepsDistanceFromEnd)
{
    NewStr s = NewStr::InitCopy("name.txt");
    SubStr ext;
    // The part covers "txt", given by its distance from the end.
    ext.Init(&s, -3, 3);
    ext.Assign("jpeg");
    EXPECT_STREQ(s.Text(), "name.jpeg");
    // The new part is one character longer, so its start moves to -4; left at -3 it would cover
    // only "peg" on the next assignment.
    EXPECT_EQ(ext.start, -4);
    EXPECT_EQ(ext.length, 4);
    ext.Assign("gz");
    EXPECT_STREQ(s.Text(), "name.gz");
    EXPECT_EQ(ext.start, -2);

    SubStr head;
    head.Init(&s, 0, 4);
    // The source "gz" lies behind the part being replaced and moves when four characters shrink to
    // two.
    head.Assign(s.Text() + 5);   // from the owner's own text
    EXPECT_STREQ(s.Text(), "gz.gz");
    EXPECT_EQ(head.length, 2);

    SubStr beyond;
    beyond.Init(&s, 50, 3);   // clipped to the end: appends
    beyond.Assign("!");
    EXPECT_STREQ(s.Text(), "gz.gz!");

    NewStr none;
    SubStr orphan;
    orphan.Init(&none, 0, 1);
    // An owner without a block stays without one; the assignment has no effect.
    orphan.Assign("x");
    EXPECT_EQ(none.Text(), nullptr);
}

TEST(NewStrOwnership, DetachTakeOverAndMove)
{
    NewStr a = NewStr::InitCopy("abc");
    NewStr b;
    b.TakeOver(a);
    EXPECT_EQ(a.Text(), nullptr);
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_STREQ(b.Text(), "abc");

    NewStr c(std::move(b));
    EXPECT_EQ(b.Text(), nullptr);
    EXPECT_STREQ(c.Text(), "abc");

    char* block = c.Detach();
    EXPECT_EQ(c.Text(), nullptr);
    EXPECT_STREQ(block, "abc");
    // Detaching makes the caller the owner of the block. The pointer is to the text, 4 bytes into
    // the allocation, so it must go back through FreeBlock and not to a plain free.
    NewStr::FreeBlock(block);

    NewStr d;
    d.AllocEmpty(9);
    EXPECT_EQ(d.Capacity(), 10u);
    EXPECT_STREQ(d.Text(), "");
    d.Free();
    EXPECT_EQ(d.Text(), nullptr);
}

}  // namespace ORV_UNITY_ID
