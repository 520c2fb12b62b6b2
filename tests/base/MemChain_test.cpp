/*
 * Checks a chain of memory blocks through the sizes, addresses and totals its nodes report, and a
 * reader that treats such a chain as one stream of bytes. The chain tests walk Next() from the
 * head and turn the sizes into one string, so a wrong order or a stray node changes that string.
 * The reader tests fill blocks with consecutive letters, so a byte read back shows which position
 * it came from.
 */
#include "base/MemChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// Fills a block with consecutive letters starting at `first`.
void Letters(void* block, uint64_t n, char first)
{
    for (uint64_t i = 0; i < n; ++i)
        static_cast<char*>(block)[i] = static_cast<char>(first + i);
}

// The sizes of the chain's nodes in order; "-" for a node without a block.
std::string Layout(const MemChain& chain)
{
    std::string s;
    for (const MemChain* node = &chain; node; node = node->Next())
        s += (node->Data() ? std::to_string(node->Size()) : std::string("-")) + " ";
    return s;
}

}  // namespace

TEST(MemChain, AddBlockAppendsAndUsesAnEmptyHead)
{
    MemChain chain;
    EXPECT_EQ(chain.TotalSize(), 0u);
    void* first = chain.AddBlock(4);
    // The first block goes into the head itself; had a second node been added for it, the layout
    // would begin with "- ".
    EXPECT_EQ(first, chain.Data());
    chain.AddBlock(8);
    chain.AddBlock(0);
    EXPECT_EQ(Layout(chain), "4 8 0 ");
    EXPECT_EQ(chain.TotalSize(), 12u);
}

TEST(MemChain, PushBlockPutsTheNewestBlockAtTheHead)
{
    MemChain chain;
    void* a = chain.PushBlock(3);   // empty head: used directly
    EXPECT_EQ(Layout(chain), "3 ");
    void* b = chain.PushBlock(5);
    void* c = chain.PushBlock(7);
    EXPECT_EQ(Layout(chain), "7 5 3 ");
    EXPECT_EQ(chain.Data(), c);
    // Older blocks move one node further with each push but keep their addresses, so pointers
    // handed out earlier still match.
    EXPECT_EQ(chain.Next()->Data(), b);
    EXPECT_EQ(chain.Next()->Next()->Data(), a);
    EXPECT_EQ(chain.TotalSize(), 15u);
}

TEST(MemChain, FreeLeavesAnEmptyReusableHead)
{
    MemChain chain;
    for (int i = 0; i < 1000; ++i)
        chain.AddBlock(16);
    chain.Free();
    EXPECT_EQ(chain.Data(), nullptr);
    EXPECT_EQ(chain.Size(), 0u);
    EXPECT_EQ(chain.Next(), nullptr);
    EXPECT_EQ(chain.TotalSize(), 0u);
    chain.AddBlock(2);
    EXPECT_EQ(Layout(chain), "2 ");
}

TEST(MemChainReader, ReadsAcrossBlocks)
{
    MemChain chain;
    Letters(chain.AddBlock(4), 4, 'a');
    Letters(chain.AddBlock(8), 8, 'e');
    MemChainReader reader(chain);

    char out[16] = {};
    EXPECT_EQ(reader.Read(out, 10), 10u);
    EXPECT_EQ(std::string(out), "abcdefghij");
    EXPECT_EQ(reader.Node(), chain.Next());
    // Four bytes come from the first block and six from the second, which leaves the reader in the
    // second node at offset 6.
    EXPECT_EQ(reader.Offset(), 6u);

    // Without clearing, the old bytes 'c' to 'j' would follow "kl" and the string comparison would
    // fail.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(reader.Read(out, 10), 2u);  // only two bytes left
    EXPECT_EQ(std::string(out), "kl");
    EXPECT_EQ(reader.Read(out, 1), 0u);
}

TEST(MemChainReader, SkipsWithoutDestinationAndOverEmptyBlocks)
{
    MemChain chain;
    Letters(chain.AddBlock(3), 3, 'a');
    chain.AddBlock(0);
    Letters(chain.AddBlock(3), 3, 'd');
    MemChainReader reader(chain);

    EXPECT_EQ(reader.Read(nullptr, 2), 2u);
    char out[8] = {};
    // After 'a' and 'b' are skipped, this read takes 'c', crosses the block of size 0 and takes
    // 'd' and 'e'; only 'f' remains for the last skip.
    EXPECT_EQ(reader.Read(out, 3), 3u);
    EXPECT_EQ(std::string(out), "cde");
    EXPECT_EQ(reader.Read(nullptr, 5), 1u);
}

TEST(MemChainReader, ContinuesIntoBlocksAddedAfterTheEnd)
{
    MemChain chain;
    Letters(chain.AddBlock(2), 2, 'a');
    MemChainReader reader(chain);
    char out[8] = {};
    EXPECT_EQ(reader.Read(out, 5), 2u);
    // The reader has already met the end here, so it must keep its place in the old last node and
    // look for a successor again on the next read.
    Letters(chain.AddBlock(2), 2, 'c');
    EXPECT_EQ(reader.Read(out + 2, 5), 2u);
    EXPECT_EQ(std::string(out), "abcd");
}

TEST(MemChainReader, EmptyChainReadsNothing)
{
    MemChain chain;
    MemChainReader reader(chain);
    char c = 'x';
    EXPECT_EQ(reader.Read(&c, 1), 0u);
    EXPECT_EQ(c, 'x');
}

}  // namespace ORV_UNITY_ID
