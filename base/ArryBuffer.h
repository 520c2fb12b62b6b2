// The reference-counted element block behind every array: an 8-byte head
// {reference count, capacity in bytes} followed by the element bytes. Arrays
// hold a pointer to the first element byte. Counts are plain integers: arrays
// live on the one UI thread.
#pragma once

#include <cstdint>

struct ArryBuffer {
    int32_t refCount;
    uint32_t capacity;

    // A new block of n bytes (uninitialised) with one reference; returns the
    // pointer to its element bytes. n = 0 raises ArryError 4.
    static uint8_t* Alloc(uint32_t n);
    // Keeps the block at data when it is unshared, large enough for n bytes and
    // its spare room (capacity - n) is below 100 bytes or below n / 8; else
    // releases it and allocates n bytes. Contents are undefined afterwards.
    static void Reuse(uint8_t*& data, uint32_t n);
    // Drops one reference (freeing the block at the last) and clears data.
    static void Release(uint8_t*& data);
    // Drops one reference of a data pointer.
    static void ReleaseRaw(uint8_t* data);
    // Releases data's block and takes a reference to other's (none for null).
    static void Share(uint8_t*& data, uint8_t* other);
    // Stores other into data and adds a reference to it.
    static void AddRef(uint8_t*& data, uint8_t* other);
    // The reference count, 0 for null.
    static int32_t RefCount(const uint8_t* data);
    // The capacity in bytes, 0 for null.
    static uint32_t Capacity(const uint8_t* data);

private:
    static ArryBuffer* Head(const uint8_t* data);
};
