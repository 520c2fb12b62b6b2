// The star-fringe map of the image computation: for every pixel of the
// computed region its own brightness, the brightness envelope of brighter
// objects within a disc around it and the mean level of its darker
// surroundings, all on the 8-bit scale, four bytes per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class StarFringeMap {
public:
    // Bytes of one element.
    enum : int { kEnvelope = 0, kBackground = 1, kBrightness = 2, kElementSize = 4 };

    // A new map of w x h elements from the pixels' brightness (w x h bytes,
    // x fastest) with the disc radius r (at least 1); the key values are
    // stored with it.
    void Build(const uint8_t* brightness, uint32_t w, uint32_t h, int16_t r, int16_t key);
    void Free();

    // Built for this radius, key and region size.
    bool Matches(int16_t r, int16_t key, uint32_t w, uint32_t h) const;
    bool Empty() const { return map_.empty(); }
    const uint8_t* Data() const { return map_.data(); }
    // The element of pixel (x, y).
    const uint8_t* At(uint32_t x, uint32_t y) const { return map_.data() + (size_t(y) * width_ + x) * kElementSize; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    int16_t fringeWidth = 0;
    int16_t fringeKey = 0;

private:
    std::vector<uint8_t> map_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};
