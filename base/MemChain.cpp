// Chain of heap blocks and its read cursor (see MemChain.h).
#include "base/MemChain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A block of n bytes (at least one, so that a 0-byte block still counts as a
// block); throws std::bad_alloc.
void* AllocateBlock(uint64_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

struct BlockDeleter {
    void operator()(void* p) const { std::free(p); }
};
using BlockPtr = std::unique_ptr<void, BlockDeleter>;

}  // namespace

void* MemChain::AddBlock(uint64_t n)
{
    MemChain* last = this;
    while (last->next_)
        last = last->next_;
    BlockPtr block(AllocateBlock(n));
    if (last->data_) {
        last->next_ = new MemChain;
        last = last->next_;
    }
    last->data_ = block.release();
    last->size_ = n;
    return last->data_;
}

void* MemChain::PushBlock(uint64_t n)
{
    BlockPtr block(AllocateBlock(n));
    if (data_) {
        auto* node = new MemChain;
        node->data_ = data_;
        node->size_ = size_;
        node->next_ = next_;
        next_ = node;
    }
    data_ = block.release();
    size_ = n;
    return data_;
}

void MemChain::Free() noexcept
{
    // Unlink the nodes one by one so that each node's own destructor finds no
    // further node: no recursion however long the chain.
    MemChain* node = next_;
    next_ = nullptr;
    while (node) {
        MemChain* following = node->next_;
        node->next_ = nullptr;
        delete node;
        node = following;
    }
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

uint64_t MemChain::TotalSize() const
{
    uint64_t total = 0;
    for (const MemChain* node = this; node; node = node->next_)
        if (node->data_)
            total += node->size_;
    return total;
}

uint64_t MemChainReader::Read(void* destination, uint64_t n)
{
    auto* out = static_cast<unsigned char*>(destination);
    uint64_t done = 0;
    while (done < n && node_) {
        if (!node_->Data() || offset_ >= node_->Size()) {
            if (!node_->Next())
                break;
            node_ = node_->Next();
            offset_ = 0;
            continue;
        }
        const uint64_t k = std::min(n - done, node_->Size() - offset_);
        if (out)
            std::memcpy(out + done, static_cast<const unsigned char*>(node_->Data()) + offset_, k);
        offset_ += k;
        done += k;
    }
    return done;
}
