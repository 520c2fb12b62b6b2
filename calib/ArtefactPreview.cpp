// Scaling of the display bitmap's channels by the artefact multipliers of
// the pixel's Bayer cell (bytes B, G, R; channel 0 red).
#include "calib/ArtefactPreview.h"

#include "image/Dib.h"

#include <algorithm>
#include <new>

std::unique_ptr<Dib> ArtefactPreviewDib(const Dib& display, const uint32_t matrix[4][3])
{
    if (display.BitCount() != 24)
        return nullptr;
    std::unique_ptr<Dib> out = Dib::Create(display.Width(), display.Height(), 24);
    if (!out)
        throw std::bad_alloc();
#pragma omp parallel for schedule(static)
    for (int32_t y = 0; y < display.Height(); ++y) {
        const uint8_t* s = display.Row(y);
        uint8_t* d = out->Row(y);
        for (int32_t x = 0; x < display.Width(); ++x, s += 3, d += 3) {
            const uint32_t* m = matrix[(x & 1) + 2 * (y & 1)];
            for (int c = 0; c < 3; ++c) {
                const uint64_t v = (uint64_t(s[2 - c]) * m[c]) >> 10;
                d[2 - c] = uint8_t(std::min<uint64_t>(v, 255));
            }
        }
    }
    return out;
}
