// Filling and copying large memory blocks over the cores: the sums of a
// stack and the copies of whole frames are hundreds of megabytes, and
// spreading their first touch also spreads the kernel's zeroing of fresh
// pages. Small blocks stay on one core; the bytes written are the same.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

// Sets bytes bytes at p to zero. An empty block may be null.
void BlockZero(void* p, size_t bytes);
// Copies bytes bytes from src to dst; overlapping blocks are moved as
// memmove does.
void BlockCopy(void* dst, const void* src, size_t bytes);

struct BlockFree {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using ZeroedBlock = std::unique_ptr<T[], BlockFree>;

// n zeroed elements of a type whose zero has every bit clear. Fresh pages
// come zeroed from the system, so a large block is not written twice.
// std::bad_alloc when the block cannot be had.
template <class T>
ZeroedBlock<T> AllocZeroed(size_t n)
{
    void* p = std::calloc(n != 0 ? n : 1, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return ZeroedBlock<T>(static_cast<T*>(p));
}
