// Allocation of device-independent bitmaps with their row geometry and the
// default grey palette of the palette depths.
#include "image/Dib.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Bytes zeroed by one task of Dib::Create.
constexpr uint64_t kZeroBlock = 1u << 20;
} // namespace

bool Dib::IsSupportedDepth(int bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

uint64_t Dib::RowBytesFor(int32_t width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    // Rounds the row's bits up to a multiple of 32: 5 pixels of 24 bits are 120 bits, which become
    // 128 and so 16 bytes. The 64-bit product holds even the widest row of 32-bit pixels.
    return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) & ~uint64_t(31)) / 8;
}

double Dib::ColourCount() const
{
    return bitCount_ <= 8 ? static_cast<double>(1u << bitCount_) : 16777216.0;
}

std::unique_ptr<Dib> Dib::Create(int32_t width, int32_t height, int bitCount)
{
    if (width < 1 || height < 1 || !IsSupportedDepth(bitCount))
        return nullptr;
    const uint64_t rowBytes = RowBytesFor(width, bitCount);
    // Cannot wrap: a row stays below 2^33 bytes and there are fewer than 2^31 rows. The limits are
    // tested after it, before rowBytes is narrowed to 32 bits.
    const uint64_t total = rowBytes * static_cast<uint64_t>(height);
    if (rowBytes > UINT32_MAX || total > kMaxBitsBytes)
        return nullptr;
    try {
        std::unique_ptr<Dib> dib(new Dib);
        dib->width_ = width;
        dib->height_ = height;
        dib->bitCount_ = bitCount;
        dib->rowBytes_ = static_cast<uint32_t>(rowBytes);
        // The allocator leaves the new bytes uninitialised, so the memset loop below must cover
        // all of them.
        dib->bits_.resize(total);
        // Zeroed in blocks of rows, in parallel: the same zeros, faster.
        uint8_t* bits = dib->bits_.data();
        const int64_t blocks = static_cast<int64_t>((total + kZeroBlock - 1) / kZeroBlock);
#pragma omp parallel for schedule(static) if (blocks > 4)
        for (int64_t b = 0; b < blocks; ++b) {
            const uint64_t start = static_cast<uint64_t>(b) * kZeroBlock;
            // The last block may be short: 2.5 MiB makes three blocks, the third of 512 KiB.
            std::memset(bits + start, 0, std::min<uint64_t>(kZeroBlock, total - start));
        }
        if (bitCount <= 8) {
            const uint32_t n = 1u << bitCount;
            dib->palette_.resize(n);
            for (uint32_t i = 0; i < n; ++i) {
                // Spreads the entries evenly from black to white: with 4 bits n is 16 and entry i
                // is 17 * i, ending at 255. n is at least 2, so the divisor is never 0.
                const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
                dib->palette_[i] = PackColour(v, v, v);
            }
        }
        return dib;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
