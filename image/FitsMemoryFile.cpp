// The growing mapping behind FitsMemoryFile: doubled with mremap, which
// moves the pages instead of copying them; untouched pages cost nothing.
#include "image/FitsMemoryFile.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFirstMapping = size_t(1) << 20;

size_t WholePages(size_t n)
{
    constexpr size_t kPage = 4096;
    return (n + kPage - 1) / kPage * kPage;
}

}  // namespace

uint8_t* FitsMemoryFile::Extend(size_t n)
{
    // size_ never passes SIZE_MAX / 4, so neither this subtraction nor size_ + n can wrap.
    if (n > SIZE_MAX / 4 - size_)
        return nullptr;
    const size_t wanted = size_ + n;
    if (wanted > mapped_) {
        // With 1 MiB mapped and full, one byte more maps 2 MiB, so small appends seldom remap.
        const size_t grown = WholePages(std::max({wanted, mapped_ * 2, kFirstMapping}));
        void* moved = data_ ? ::mremap(data_, mapped_, grown, MREMAP_MAYMOVE)
                            : ::mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mremap leaves the old mapping in place, so the bytes so far stay valid.
        if (moved == MAP_FAILED)
            return nullptr;
        // The block may have moved: pointers from earlier Extend calls are then dead.
        data_ = moved;
        mapped_ = grown;
    }
    uint8_t* at = static_cast<uint8_t*>(data_) + size_;
    size_ = wanted;
    return at;
}

void FitsMemoryFile::Truncate(size_t size)
{
    size_ = std::min(size, size_);
}

bool FitsMemoryFile::PadTo(size_t block)
{
    const size_t rest = size_ % block;
    if (rest == 0)
        return true;
    uint8_t* pad = Extend(block - rest);
    if (!pad)
        return false;
    // Truncate leaves dropped bytes in the mapping, so the pad may hold old data.
    std::memset(pad, 0, block - rest);
    return true;
}

void FitsMemoryFile::Release()
{
    // The length is mapped_, not size_, so the unused tail goes too.
    if (data_)
        ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}
