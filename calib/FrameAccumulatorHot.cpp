// The hot-pixel image of an accumulated dark: each value is compared with a
// reference from its neighbourhood (none, the window mean, a banded median,
// or the mean of the values near the window mean), and what rises more than
// the threshold above it is written into the image.
#include "calib/FrameAccumulator.h"

#include "base/Arry.h"
#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <vector>

namespace {


// Reference level of a window of values for the option bits 0x04 (median)
// and 0x08 (mean).
uint32_t Reference(std::vector<uint32_t>& values, uint32_t options, uint32_t threshold)
{
    const uint64_t cnt = values.size();
    uint64_t sum = 0;
    for (uint32_t v : values)
        sum += v;
    const int64_t a = int64_t(sum / cnt);
    const int64_t quarter = threshold / 4;
    const bool median = (options & 0x04) != 0;
    const bool mean = (options & 0x08) != 0;
    if (median && !mean) {
        std::sort(values.begin(), values.end());
        int64_t k = -1, j = -1;
        for (size_t i = 0; i < values.size(); ++i) {
            if (int64_t(values[i]) <= a + quarter)
                k = int64_t(i);
            if (int64_t(values[i]) <= a - quarter)
                j = int64_t(i);
        }
        return values[size_t((j + k + 1) / 2)];
    }
    if (median && mean) {
        // The tolerance widens until a value qualifies; it grows by at
        // least 1, so it ends also for means below 8.
        for (int64_t t = quarter;; t += std::max<int64_t>(a / 8, 1)) {
            uint64_t s = 0, n = 0;
            for (uint32_t v : values)
                if (std::llabs(int64_t(v) - a) <= t) {
                    s += v;
                    ++n;
                }
            if (n)
                return uint32_t(s / n);
        }
    }
    return uint32_t(a);
}

} // namespace

uint32_t FrameAccumulator::MakeHotPixelImage(Arry& image, uint32_t threshold, uint32_t options, uint32_t radius,
                                             uint32_t saturation, int pattern)
{
    if (!HasBuffer())
        return 0;
    Average();
    const int top = std::clamp(topChannel, 0, 2);
    const uint32_t w = Width(), h = Height();
    const bool sameSize = MatchesSize(image);
    Arr2DIter io;
    if (sameSize && (options & 0x10)) {
        io.Init(&image);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint64_t bits = LoadBits(io.SetPos(x, y));
                uint32_t* c = Cell(x, y);
                for (int i = top; i >= 0; --i)
                    c[i] = c[i] > Field(bits, i) ? c[i] - Field(bits, i) : 0;
            }
    }
    const int32_t r = (options & 0x0C) ? int32_t(radius) : 0;
    if (!sameSize) {
        const int32_t ext[2] = {int32_t(w), int32_t(h)};
        image.InitN(ArryElemType::Double, 2, ext);
    }
    io.Init(&image);
    if (!(sameSize && (options & 0x02)))
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                StoreBits(io.SetPos(x, y), WithField(dRGB16Pixel::kBlackBits, 3, std::min(Cell(x, y)[3], 65535u)));

    // Plane passes: start (x, y) and step; one pass over all pixels
    // without a mosaic window.
    struct Pass {
        uint32_t x0, y0, step;
    };
    std::vector<Pass> passes;
    const bool planes = r > 0 && pattern >= 0;
    if (planes)
        passes = {{0, 0, 2}, {1, 1, 2}, {0, 1, 2}, {1, 0, 2}};
    else
        passes = {{0, 0, 1}};
    const int lastWord = planes ? 0 : top;

    uint32_t hot = 0;
    std::vector<uint32_t> window;
    for (const Pass& p : passes) {
        if (p.x0 >= w || p.y0 >= h)
            continue;
        // Plane positions: count along each axis.
        const int32_t nx = int32_t((w - p.x0 + p.step - 1) / p.step);
        const int32_t ny = int32_t((h - p.y0 + p.step - 1) / p.step);
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                const uint32_t x = p.x0 + uint32_t(i) * p.step;
                const uint32_t y = p.y0 + uint32_t(j) * p.step;
                const uint32_t* cell = Cell(x, y);
                for (int c = lastWord; c >= 0; --c) {
                    const uint32_t v = cell[c];
                    uint32_t ref = 0;
                    if (options & 0x0C) {
                        window.clear();
                        for (int32_t jj = std::max(j - r, 0); jj <= std::min(j + r, ny - 1); ++jj)
                            for (int32_t ii = std::max(i - r, 0); ii <= std::min(i + r, nx - 1); ++ii)
                                window.push_back(Cell(p.x0 + uint32_t(ii) * p.step, p.y0 + uint32_t(jj) * p.step)[c]);
                        ref = Reference(window, options, threshold);
                    }
                    if (uint64_t(v) <= uint64_t(threshold) + ref)
                        continue;
                    const uint32_t excess = v >= saturation ? v : v - ref;
                    uint8_t* px = io.SetPos(x, y);
                    uint64_t bits = LoadBits(px);
                    if (topChannel == 0) {
                        const uint32_t nv = uint32_t(std::min<uint64_t>(uint64_t(Field(bits, 0)) + excess, 65535));
                        for (int k = 0; k < 3; ++k)
                            bits = WithField(bits, k, nv);
                    } else {
                        bits = WithField(bits, c,
                                         uint32_t(std::min<uint64_t>(uint64_t(Field(bits, c)) + excess, 65535)));
                    }
                    StoreBits(px, bits);
                    ++hot;
                }
            }
    }
    return hot;
}
