// Reference-counted element blocks and the reuse rule that spares allocation
// churn when images of nearly the same size follow each other.
#include "base/ArryBuffer.h"

#include <cstdlib>
#include <new>

#include "base/BlockMemory.h"
#include "base/Errors.h"

namespace {

// Blocks from this size on (a plane of doubles of a whole frame) are mapped
// on their own from a 2 MiB boundary with huge pages (BlockMapHuge), where
// the heap would map them anyway but leave the first 2 MiB to 4 KiB faults.
// The capacity, which never changes, tells how a block was taken.
constexpr uint32_t kMappedBytes = uint32_t(32) << 20;

} // namespace

ArryBuffer* ArryBuffer::Head(const uint8_t* data)
{
    return reinterpret_cast<ArryBuffer*>(const_cast<uint8_t*>(data) - sizeof(ArryBuffer));
}

uint8_t* ArryBuffer::Alloc(uint32_t n)
{
    if (n == 0)
        throw ArryError(ArryErrorCode::BadSize, 0);
    static_assert(sizeof(ArryBuffer) == 8, "the head keeps doubles 8-byte aligned");
    void* block = n >= kMappedBytes ? BlockMapHuge(sizeof(ArryBuffer) + static_cast<size_t>(n))
                                    : std::malloc(sizeof(ArryBuffer) + static_cast<size_t>(n));
    if (!block)
        throw std::bad_alloc();
    ArryBuffer* head = static_cast<ArryBuffer*>(block);
    head->refCount = 1;
    head->capacity = n;
    return reinterpret_cast<uint8_t*>(head + 1);
}

void ArryBuffer::Reuse(uint8_t*& data, uint32_t n)
{
    if (n == 0)
        throw ArryError(ArryErrorCode::BadSize, 0);
    if (data) {
        const ArryBuffer* head = Head(data);
        if (head->refCount == 1 && head->capacity >= n) {
            uint32_t spare = head->capacity - n;
            if (spare < 100 || spare < n / 8)
                return;
        }
    }
    Release(data);
    data = Alloc(n);
}

void ArryBuffer::ReleaseRaw(uint8_t* data)
{
    if (!data)
        return;
    ArryBuffer* head = Head(data);
    if (--head->refCount > 0)
        return;
    if (head->capacity >= kMappedBytes)
        BlockUnmapHuge(head, sizeof(ArryBuffer) + static_cast<size_t>(head->capacity));
    else
        std::free(head);
}

void ArryBuffer::Release(uint8_t*& data)
{
    ReleaseRaw(data);
    data = nullptr;
}

void ArryBuffer::Share(uint8_t*& data, uint8_t* other)
{
    if (other == data)
        return;
    Release(data);
    if (other)
        AddRef(data, other);
}

void ArryBuffer::AddRef(uint8_t*& data, uint8_t* other)
{
    data = other;
    if (other)
        ++Head(other)->refCount;
}

int32_t ArryBuffer::RefCount(const uint8_t* data)
{
    return data ? Head(data)->refCount : 0;
}

uint32_t ArryBuffer::Capacity(const uint8_t* data)
{
    return data ? Head(data)->capacity : 0;
}
