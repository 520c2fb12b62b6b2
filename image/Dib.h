// The program's device-independent bitmap: bottom-up rows padded to 4 bytes,
// 1, 4, 8, 16 (5-5-5 or 5-6-5), 24 or 32 bits per pixel, with a palette for the depths
// up to 8 bits. Images, BMP files and the clipboard meet here.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Bytes of a DIB are left alone by the vector: Dib::Create zeroes them itself,
// spread over the cores, so the pages of a large bitmap are not all first
// touched by one thread.
template <class T>
struct DibByteAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DibByteAllocator<U>;
    };
    DibByteAllocator() = default;
    template <class U>
    DibByteAllocator(const DibByteAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Dib {
public:
    // A DIB of width x height (both at least 1) and a supported depth, bits
    // zeroed; null for another depth, a size beyond the limit or when memory
    // runs out. Depths up to 8 bits get a grey palette of 2^bits entries.
    static std::unique_ptr<Dib> Create(int32_t width, int32_t height, int bitCount);

    // Bytes of one stored row: ((width x bits + 31) and not 31) / 8.
    static uint64_t RowBytesFor(int32_t width, int bitCount);
    static bool IsSupportedDepth(int bitCount);
    // Largest pixel block a DIB may hold (1 GiB).
    static constexpr uint64_t kMaxBitsBytes = 1ull << 30;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    uint32_t RowBytes() const { return rowBytes_; }
    // 2^bits for the palette depths, 0x1000000 above.
    double ColourCount() const;

    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    uint64_t BitsSize() const { return bits_.size(); }
    // Stored row y; row 0 is the bottom row of the picture.
    uint8_t* Row(int32_t y) { return bits_.data() + static_cast<uint64_t>(y) * rowBytes_; }
    const uint8_t* Row(int32_t y) const { return bits_.data() + static_cast<uint64_t>(y) * rowBytes_; }

    // Palette entries as colours with red in the low byte, blue in the third
    // and the entry's reserved byte (kept for writing back) in the fourth.
    const std::vector<uint32_t>& Palette() const { return palette_; }
    void SetPalette(std::vector<uint32_t> palette) { palette_ = std::move(palette); }
    // Entry i of the palette; an index beyond it reads as black.
    uint32_t PaletteColour(uint32_t i) const
    {
        return i < palette_.size() ? palette_[i] & 0xFFFFFF : 0;
    }

    // 16-bit pixels with 6 bits of green (red in bits 11-15) instead of 5-5-5.
    bool rgb565 = false;

    // Resolution kept from a file and written back (pixels per metre).
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;

private:
    Dib() = default;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int bitCount_ = 0;
    uint32_t rowBytes_ = 0;
    std::vector<uint8_t, DibByteAllocator<uint8_t>> bits_;
    std::vector<uint32_t> palette_;
};

// A colour as R + 256 G + 65536 B (red in the low byte).
inline uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// A channel of 5 or 6 bits widened to 8 bits as Windows shows it: the top
// bits repeated into the low ones, so the largest value becomes 255.
inline uint8_t Widen5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The colour of a 16-bit pixel: 5-5-5 (R = bits 10-14, G = bits 5-9,
// B = bits 0-4) or 5-6-5 (R = bits 11-15, G = bits 5-10).
inline uint32_t Colour555(uint16_t v)
{
    return PackColour(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
}
inline uint32_t Colour565(uint16_t v)
{
    return PackColour(Widen5((v >> 11) & 31), Widen6((v >> 5) & 63), Widen5(v & 31));
}
