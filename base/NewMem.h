// Growable element buffers: NMMgr is the untyped block with its capacity,
// NewMem<T> its typed view and NewList<T> an array list on top of it. Elements
// are plain bytes (trivially copyable); growth never overflows a byte size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// The untyped core: a heap block of `capacity` elements of a size the caller
// gives to every operation. A buffer without a block has capacity 0.
// Allocation failure throws std::bad_alloc and leaves the buffer unchanged.
class NMMgr {
public:
    NMMgr() = default;
    ~NMMgr();
    NMMgr(const NMMgr&) = delete;
    NMMgr& operator=(const NMMgr&) = delete;
    NMMgr(NMMgr&& other) noexcept;
    NMMgr& operator=(NMMgr&& other) noexcept;

    uint64_t Capacity() const { return capacity_; }
    void* Data() const { return data_; }

    // Replaces the block by one of n elements (old contents dropped).
    void Alloc(uint64_t n, size_t size);

    // Copies n elements from source; when the capacity is below n the block
    // is first replaced by one of exactly n elements. Nothing for a null
    // source or n = 0.
    void Assign(const void* source, uint64_t n, size_t size);

    // Ensures capacity > n, growing to max(n + 1, 2 x capacity) so that
    // element-by-element appends stay linear; contents are kept.
    void Reserve(uint64_t n, size_t size);

    // Without a block, allocates n elements (16 for n = 0). Otherwise adds n
    // elements (n = 0 doubles), halving the increment while the byte size
    // would not fit into 64 bits; false when nothing could be added.
    [[nodiscard]] bool Grow(uint64_t n, size_t size);

    // Grow, then copies the size-byte value into every new element.
    [[nodiscard]] bool GrowFill(uint64_t n, size_t size, const void* value);

    // Copies the value into elements i up to the capacity.
    void FillFrom(uint64_t i, size_t size, const void* value);

    // Index of the first of the first `count` elements (at most the capacity)
    // equal to the value, or -1. Sizes 1, 2, 4 and 8 compare as integers,
    // other sizes byte by byte.
    int64_t Find(size_t size, const void* value, uint64_t count) const;

    // The largest increment inc / 2^k (k >= 0) for which (capacity + inc)
    // elements of the size still have a byte size that fits into 64 bits;
    // 0 when even one more element would not fit.
    static uint64_t FittingIncrement(uint64_t capacity, uint64_t increment, size_t size);

private:
    void Resize(uint64_t n, size_t size);

    uint64_t capacity_ = 0;
    void* data_ = nullptr;
};

// NMMgr with a typed view of its block; every operation passes sizeof(T).
template <class T>
class NewMem : public NMMgr {
    static_assert(std::is_trivially_copyable_v<T>,
                  "NewMem moves its elements as raw bytes");

public:
    NewMem() = default;

    T* Data() { return static_cast<T*>(NMMgr::Data()); }
    const T* Data() const { return static_cast<const T*>(NMMgr::Data()); }
    T& operator[](uint64_t i) { return Data()[i]; }
    const T& operator[](uint64_t i) const { return Data()[i]; }

    void Alloc(uint64_t n) { NMMgr::Alloc(n, sizeof(T)); }
    void Assign(const T* source, uint64_t n) { NMMgr::Assign(source, n, sizeof(T)); }
    void Reserve(uint64_t n) { NMMgr::Reserve(n, sizeof(T)); }
    [[nodiscard]] bool Grow(uint64_t n) { return NMMgr::Grow(n, sizeof(T)); }
    [[nodiscard]] bool GrowFill(uint64_t n, const T& value) { return NMMgr::GrowFill(n, sizeof(T), &value); }
    void FillFrom(uint64_t i, const T& value) { NMMgr::FillFrom(i, sizeof(T), &value); }
    int64_t Find(const T& value, uint64_t count) const { return NMMgr::Find(sizeof(T), &value, count); }
};

// An array list: a NewMem with the number of elements in use.
template <class T>
class NewList : public NewMem<T> {
public:
    NewList() = default;
    NewList(NewList&& other) noexcept
        : NewMem<T>(std::move(other)), count_(std::exchange(other.count_, 0)) {}
    NewList& operator=(NewList&& other) noexcept
    {
        NewMem<T>::operator=(std::move(other));
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    uint64_t Count() const { return count_; }

    // Appends a copy of the value and returns its index.
    uint64_t Add(const T& value)
    {
        T copy = value;  // the value may live in the block that Reserve moves
        this->Reserve(count_);
        this->Data()[count_] = copy;
        return count_++;
    }

    // Forgets the elements; the block is kept for reuse.
    void Clear() { count_ = 0; }

private:
    uint64_t count_ = 0;
};
