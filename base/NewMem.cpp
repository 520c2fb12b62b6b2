// The untyped growable block (see NewMem.h). Sizes are checked before every
// multiplication: a byte size that does not fit into 64 bits never wraps into
// a small allocation.
#include "base/NewMem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kFirstGrowth = 16;

// Dividing the limit avoids the product that could wrap: for 8-byte elements the largest n is 2^61
// - 1. Size 0 is answered first, since it would divide by zero.
bool FitsBytes(uint64_t n, size_t size)
{
    return size == 0 || n <= kMax / size;
}

// At least one byte, so that a block is never confused with "no block".
size_t BlockBytes(uint64_t n, size_t size)
{
    if (!FitsBytes(n, size))
        throw std::bad_alloc();
    return std::max<size_t>(n * size, 1);
}

void* AllocateBytes(uint64_t n, size_t size)
{
    void* p = std::malloc(BlockBytes(n, size));
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

NMMgr::~NMMgr()
{
    std::free(data_);
}

// The source is left with no block and capacity 0, so its destructor frees nothing and it can be
// used again.
NMMgr::NMMgr(NMMgr&& other) noexcept
    : capacity_(std::exchange(other.capacity_, 0)), data_(std::exchange(other.data_, nullptr))
{
}

NMMgr& NMMgr::operator=(NMMgr&& other) noexcept
{
    // Without this test a self-move would free the block and then keep the pointer to it.
    if (this != &other) {
        std::free(data_);
        capacity_ = std::exchange(other.capacity_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

uint64_t NMMgr::FittingIncrement(uint64_t capacity, uint64_t increment, size_t size)
{
    // The first comparison guards the sum in the second against wrapping. With 8-byte elements,
    // capacity 2^61 - 8 and increment 16, the values 16 and 8 are too large and 4 is returned.
    while (increment > 0 && (increment > kMax - capacity || !FitsBytes(capacity + increment, size)))
        increment /= 2;
    return increment;
}

void NMMgr::Resize(uint64_t n, size_t size)
{
    // The result goes into a local first: when realloc fails, the old block is still valid and
    // data_ must keep owning it. With a null data_, realloc allocates a first block. Added
    // elements are uninitialized.
    void* p = std::realloc(data_, BlockBytes(n, size));
    if (!p)
        throw std::bad_alloc();
    data_ = p;
    capacity_ = n;
}

void NMMgr::Alloc(uint64_t n, size_t size)
{
    // Allocating before freeing keeps the old block intact if this throws. n = 0 ends with no
    // block at all.
    void* p = n ? AllocateBytes(n, size) : nullptr;
    std::free(data_);
    data_ = p;
    capacity_ = n;
}

void NMMgr::Assign(const void* source, uint64_t n, size_t size)
{
    if (!source || n == 0)
        return;
    if (capacity_ < n) {
        // The source may lie in the old block: copy before freeing it.
        void* p = AllocateBytes(n, size);
        std::memcpy(p, source, n * size);
        std::free(data_);
        data_ = p;
        capacity_ = n;
        return;
    }
    // The source may overlap the target inside this block, hence memmove. The capacity stays as it
    // is, even if larger than n.
    std::memmove(data_, source, n * size);
}

void NMMgr::Reserve(uint64_t n, size_t size)
{
    if (n < capacity_)
        return;
    // n + 1 below would wrap to 0.
    if (n == kMax)
        throw std::bad_alloc();
    const uint64_t doubled = capacity_ > kMax / 2 ? kMax : 2 * capacity_;
    // Capacity 16 with n = 16 gives max(17, 32) = 32; with n = 100 it gives 101. An empty buffer
    // with n = 0 gets one element.
    const uint64_t wanted = std::max(n + 1, doubled);
    const uint64_t increment = FittingIncrement(capacity_, wanted - capacity_, size);
    // Halving may have cut the increment so far that element n still has no place.
    if (capacity_ + increment <= n)
        throw std::bad_alloc();
    Resize(capacity_ + increment, size);
}

bool NMMgr::Grow(uint64_t n, size_t size)
{
    if (!data_) {
        // An oversized request is halved, not refused: 2^61 elements of 8 bytes become 2^60.
        const uint64_t first = FittingIncrement(0, n ? n : kFirstGrowth, size);
        Alloc(first, size);
        return first > 0;
    }
    const uint64_t increment = FittingIncrement(capacity_, n ? n : capacity_, size);
    if (increment == 0)
        return false;
    Resize(capacity_ + increment, size);
    return true;
}

bool NMMgr::GrowFill(uint64_t n, size_t size, const void* value)
{
    // The old capacity is the index of the first new element. If Grow adds nothing, it equals the
    // capacity and FillFrom copies nothing.
    const uint64_t old = capacity_;
    const bool grown = Grow(n, size);
    FillFrom(old, size, value);
    return grown;
}

void NMMgr::FillFrom(uint64_t i, size_t size, const void* value)
{
    auto* bytes = static_cast<unsigned char*>(data_);
    for (uint64_t e = i; e < capacity_; ++e)
        std::memcpy(bytes + e * size, value, size);
}

namespace {

template <class U>
int64_t FindAs(const void* data, const void* value, uint64_t count)
{
    U wanted;
    std::memcpy(&wanted, value, sizeof(U));
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (uint64_t i = 0; i < count; ++i) {
        U element;
        std::memcpy(&element, bytes + i * sizeof(U), sizeof(U));
        if (element == wanted)
            return static_cast<int64_t>(i);
    }
    return -1;
}

}  // namespace

int64_t NMMgr::Find(size_t size, const void* value, uint64_t count) const
{
    // Clamping keeps the search inside the block when the caller's count exceeds it.
    count = std::min(count, capacity_);
    if (!data_ || count == 0)
        return -1;
    switch (size) {
    case 1: return FindAs<uint8_t>(data_, value, count);
    case 2: return FindAs<uint16_t>(data_, value, count);
    case 4: return FindAs<uint32_t>(data_, value, count);
    case 8: return FindAs<uint64_t>(data_, value, count);
    default: break;
    }
    const auto* bytes = static_cast<const unsigned char*>(data_);
    // memcmp also compares padding bytes, so structs with equal members but different padding do
    // not match.
    for (uint64_t i = 0; i < count; ++i)
        if (std::memcmp(bytes + i * size, value, size) == 0)
            return static_cast<int64_t>(i);
    return -1;
}
