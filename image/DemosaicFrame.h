// The view that the demosaicing kernels work on: the 16-bit channel words of
// packed pixels reached by byte steps from the first pixel, so a section of a
// larger array works the same way. Words are moved with memcpy, never through
// the double they are packed in.
#pragma once

#include "image/BayerPhase.h"

#include <cstdint>
#include <cstring>

class Arr2DIter;

struct DemosaicFrame {
    uint8_t* base = nullptr;
    int64_t stepX = 0; // bytes between columns (lane 0)
    int64_t stepY = 0; // bytes between rows (lane 1)
    int32_t width = 0;
    int32_t height = 0;
    BayerPhase phase;

    // From a cursor over a 2-D array of dRGB16Pixel: lane 0 the columns,
    // lane 1 the rows.
    DemosaicFrame(BayerPhase ph, Arr2DIter& frame);
    DemosaicFrame() = default;

    uint8_t* At(int32_t x, int32_t y) const { return base + x * stepX + y * stepY; }
    int Colour(int32_t x, int32_t y) const { return phase.ColourAt(x, y); }
    // Small frames stay on one thread: starting the team costs more than
    // the work.
    bool Parallel() const { return static_cast<int64_t>(width) * height >= 200000; }
};

inline int32_t GetWord(const uint8_t* pixel, int c)
{
    uint16_t v;
    std::memcpy(&v, pixel + 2 * c, 2);
    return v;
}

inline void SetWord(uint8_t* pixel, int c, int32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(pixel + 2 * c, &w, 2);
}

inline int32_t Clip16(int32_t v)
{
    return v < 0 ? 0 : (v > 65535 ? 65535 : v);
}

// v limited to the closed interval between a and b, whichever is smaller.
inline int32_t LimitBetween(int32_t v, int32_t a, int32_t b)
{
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Number of threads the kernels may spread columns over (1 without OpenMP).
int DemosaicThreads();
