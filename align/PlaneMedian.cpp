// Square running median of a 16-bit plane. The 3 x 3 window, the one star
// detection uses by default, has its own exchange network; larger windows
// select the middle value of the gathered window. Rows spread over the
// cores; every output value depends on the input only.
#include "align/PlaneMedian.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

inline void Order(uint16_t& a, uint16_t& b)
{
    if (a > b)
        std::swap(a, b);
}

// The middle of nine values by the 19-exchange network (Paeth's median).
inline uint16_t Median9(uint16_t* p)
{
    Order(p[1], p[2]); Order(p[4], p[5]); Order(p[7], p[8]);
    Order(p[0], p[1]); Order(p[3], p[4]); Order(p[6], p[7]);
    Order(p[1], p[2]); Order(p[4], p[5]); Order(p[7], p[8]);
    Order(p[0], p[3]); Order(p[5], p[8]); Order(p[4], p[7]);
    Order(p[3], p[6]); Order(p[1], p[4]); Order(p[2], p[5]);
    Order(p[4], p[7]); Order(p[4], p[2]); Order(p[6], p[4]);
    Order(p[4], p[2]);
    return p[4];
}

inline int32_t Clamp(int32_t i, int32_t n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

void Median3Row(const uint16_t* in, uint16_t* out, int32_t width, int32_t height, int32_t y)
{
    const uint16_t* rows[3] = {in + static_cast<int64_t>(Clamp(y - 1, height)) * width,
                               in + static_cast<int64_t>(y) * width,
                               in + static_cast<int64_t>(Clamp(y + 1, height)) * width};
    uint16_t* o = out + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
        const int32_t xl = x > 0 ? x - 1 : 0;
        const int32_t xr = x + 1 < width ? x + 1 : width - 1;
        uint16_t v[9] = {rows[0][xl], rows[0][x], rows[0][xr], rows[1][xl], rows[1][x],
                         rows[1][xr], rows[2][xl], rows[2][x], rows[2][xr]};
        o[x] = Median9(v);
    }
}

void MedianRow(const uint16_t* in, uint16_t* out, int32_t width, int32_t height, int32_t y,
               int32_t rx, int32_t ry, std::vector<uint16_t>& window)
{
    uint16_t* o = out + static_cast<int64_t>(y) * width;
    const size_t middle = window.size() / 2;
    for (int32_t x = 0; x < width; ++x) {
        size_t k = 0;
        for (int32_t dy = -ry; dy <= ry; ++dy) {
            const uint16_t* row = in + static_cast<int64_t>(Clamp(y + dy, height)) * width;
            for (int32_t dx = -rx; dx <= rx; ++dx)
                window[k++] = row[Clamp(x + dx, width)];
        }
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(middle),
                         window.end());
        o[x] = window[middle];
    }
}

} // namespace

void MedianFilterPlane(const uint16_t* in, uint16_t* out, int32_t width, int32_t height,
                       int32_t radius)
{
    if (width <= 0 || height <= 0)
        return;
    if (radius <= 0) {
        std::memcpy(out, in, sizeof(uint16_t) * static_cast<size_t>(width) * height);
        return;
    }
    // The window never reaches beyond the plane: its sides are limited to
    // the plane's width and height (odd, so the median stays a pixel value).
    const int32_t rx = std::min(radius, (width - 1) / 2);
    const int32_t ry = std::min(radius, (height - 1) / 2);
    // Small planes stay on one thread: waking the others costs more.
    const bool wide = static_cast<int64_t>(width) * height > (1 << 18);
    if (rx == 1 && ry == 1) {
#pragma omp parallel for schedule(static) if (wide)
        for (int32_t y = 0; y < height; ++y)
            Median3Row(in, out, width, height, y);
        return;
    }
    const size_t area = static_cast<size_t>(2 * rx + 1) * (2 * ry + 1);
#pragma omp parallel if (wide)
    {
        std::vector<uint16_t> window(area);
#pragma omp for schedule(static)
        for (int32_t y = 0; y < height; ++y)
            MedianRow(in, out, width, height, y, rx, ry, window);
    }
}
