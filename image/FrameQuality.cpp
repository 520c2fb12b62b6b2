// Sharpness of a bitmap section: blocks of bx x by pixels are averaged into
// 16-bit channels (x 256); inside a 10 % border every channel value of at
// least 40 x 256 marks its 3 x 3 neighbourhood. The result is the mean
// absolute difference to the right and lower neighbours over the marked
// values, in percent of the mean bright value.
#include "image/FrameQuality.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/Dib.h"

namespace {

// The colour of pixel x of a stored row as R + 256 G + 65536 B.
uint32_t PixelColour(const Dib& dib, const uint8_t* row, int32_t x)
{
    switch (dib.BitCount()) {
    case 1:
        return dib.PaletteColour((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return dib.PaletteColour((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8:
        return dib.PaletteColour(row[x]);
    case 16: {
        const uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        return Colour555(v);
    }
    case 24:
        return PackColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 32:
        return PackColour(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    default:
        return 0;
    }
}

} // namespace

double FrameQuality(const Dib& dib)
{
    return FrameQuality(dib, DibRect{0, 0, dib.Width(), dib.Height()});
}

double FrameQuality(const Dib& dib, const DibRect& section)
{
    const int32_t x0 = std::max(0, section.x), y0 = std::max(0, section.y);
    const int32_t width = std::min(section.x + section.width, dib.Width()) - x0;
    const int32_t height = std::min(section.y + section.height, dib.Height()) - y0;
    if (width <= 0 || height <= 0)
        return -1.0;
    const int32_t bx = std::clamp(width / 30, 2, 5), by = std::clamp(height / 30, 2, 5);
    const int32_t w = width / bx, h = height / by;
    if (w <= 2 || h <= 2)
        return -1.0;

    // The averaged channels, top row first, three values a cell.
    std::vector<int32_t> avg(static_cast<size_t>(w) * h * 3, 0);
    for (int32_t r = 0; r < h * by; ++r) {
        const uint8_t* row = dib.Row(y0 + height - 1 - r);
        int32_t* cells = &avg[static_cast<size_t>(r / by) * w * 3];
        for (int32_t x = 0; x < w * bx; ++x) {
            const uint32_t c = PixelColour(dib, row, x0 + x);
            int32_t* cell = cells + (x / bx) * 3;
            cell[0] += static_cast<int32_t>(c & 0xFF);
            cell[1] += static_cast<int32_t>((c >> 8) & 0xFF);
            cell[2] += static_cast<int32_t>((c >> 16) & 0xFF);
        }
    }
    for (int32_t& v : avg)
        v = v * 256 / (bx * by);

    const int32_t borderX = static_cast<int32_t>(0.1 * w) + 1, borderY = static_cast<int32_t>(0.1 * h) + 1;
    std::vector<uint8_t> marks(avg.size(), 0);
    double sumBright = 0.0;
    int64_t countBright = 0;
    for (int32_t y = borderY; y < h - borderY; ++y)
        for (int32_t x = borderX; x < w - borderX; ++x)
            for (int c = 0; c < 3; ++c) {
                const int32_t v = avg[(static_cast<size_t>(y) * w + x) * 3 + c];
                if (v < 40 * 256)
                    continue;
                sumBright += v;
                ++countBright;
                for (int32_t j = y - 1; j <= y + 1; ++j)
                    for (int32_t i = x - 1; i <= x + 1; ++i)
                        marks[(static_cast<size_t>(j) * w + i) * 3 + c] = 1;
            }
    double sumGradient = 0.0;
    int64_t countGradient = 0;
    // A marked value needs its right and lower neighbours.
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = (static_cast<size_t>(y) * w + x) * 3 + c;
                if (!marks[at])
                    continue;
                sumGradient += std::abs(avg[at] - avg[at + 3]) + std::abs(avg[at] - avg[at + static_cast<size_t>(w) * 3]);
                ++countGradient;
            }
    if (countGradient == 0 || countBright == 0 || sumBright <= 0.0)
        return -1.0;
    return 100.0 * (sumGradient / countGradient) / (sumBright / countBright);
}
