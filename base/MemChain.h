// A chain of heap blocks used as a byte stream, and its read cursor. The head
// node is embedded in its owner; the chain owns every further node and every
// block, and frees them all when the head is destroyed.
#pragma once

#include <cstdint>

class MemChain {
public:
    MemChain() = default;
    ~MemChain() { Free(); }
    MemChain(const MemChain&) = delete;
    MemChain& operator=(const MemChain&) = delete;

    void* Data() const { return data_; }
    uint64_t Size() const { return size_; }
    MemChain* Next() const { return next_; }

    // Allocates a block of n bytes in the last node, or in a new node behind
    // it when the last node already holds one, and returns the block.
    void* AddBlock(uint64_t n);

    // Moves the head's block into a new node directly behind the head and
    // gives the head a fresh block of n bytes, which it returns: the newest
    // block is always at the head.
    void* PushBlock(uint64_t n);

    // Frees every node behind the head with its block, then the head's block.
    void Free() noexcept;

    // Sum of the sizes of all nodes that hold a block.
    uint64_t TotalSize() const;

private:
    void* data_ = nullptr;
    uint64_t size_ = 0;
    MemChain* next_ = nullptr;
};

// Read cursor over a chain: a node and the position within its block.
class MemChainReader {
public:
    explicit MemChainReader(const MemChain& chain) : node_(&chain) {}

    uint64_t Offset() const { return offset_; }
    const MemChain* Node() const { return node_; }

    // Copies up to n bytes from the cursor onwards across the nodes (nodes
    // without a block are skipped) and advances the cursor; a null
    // destination skips the bytes. Returns the number of bytes read, less
    // than n only at the end of the chain.
    uint64_t Read(void* destination, uint64_t n);

private:
    uint64_t offset_ = 0;
    const MemChain* node_ = nullptr;
};
